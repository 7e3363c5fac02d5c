/*
 * Runs the kwintop-strategy program as a process of its own and checks its exit status and printed
 * lines. One pair of slots covers positions it answers, the other those it refuses; Qt Test calls
 * the slot once per row that its _data partner adds. Both pairs go through the same helper, which
 * waits for the program to end and splits what it printed. The build must define KWINTOP_STRATEGY
 * as a string literal.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// kwintop-strategy's answer for one position: its lines, their order and
// form, and one line on stderr with status 2 for what it cannot answer.
class TestChanceTool : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void refuses_data();
    void refuses();

private:
    // Gives the exit code, or -1 when the program did not start, ran past five minutes or crashed.
    // Both callers expect 0 or 2, so -1 fails them; on a timeout out and err stay as passed in.
    static int run(const QStringList& args, QStringList& out, QString& err)
    {
        QProcess p;
        p.start(QStringLiteral(KWINTOP_STRATEGY), args);
        if (!p.waitForFinished(300000))
            return -1;
        // The newline at the end would leave an empty last part; skipping it keeps out.last() on
        // real text.
        out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

void TestChanceTool::answers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("first");    // the first line
    QTest::addColumn<QString>("best");     // the best move's line, when the turn has moves
    QTest::addColumn<QString>("last");     // the last line
    QTest::addColumn<int>("moves");        // how many move lines
    QTest::addColumn<bool>("holds");       // keeps among them

    // Roll 2 of 3, so one more roll may follow and keeps count as moves. Keeping zero to two 3s,
    // zero to two 5s and the 1 or not gives 3 * 3 * 2 = 18 ways, less all five.
    const QStringList example{"--rolls", "3", "--need", "45", "--open", "Full House,Chance", "--upper", "0",
                              "--roll", "2", "--dice", "3 3 5 5 1"};
    // Every different set of 3 3 5 5 1 to keep but all five (17), and the
    // two boxes; with the extra box, 2 2 2 2 6 keeps nine ways.
    QTest::newRow("in a turn") << example << "best chance 0.4252403667" << "0.4252403667 keep 3 3 5 5"
                               << "best-score chance 0.4149961790" << 19 << true;
    QTest::newRow("before the turn") << QStringList{"--need", "45", "--open", "Full House,Chance"}
                                     << "best chance 0.4789364503" << QString() << "best-score chance 0.4662520819"
                                     << 0 << false;
    // The dice add up to 24, which covers the need of 20 in Chance, hence certainty. The open list
    // also has a space after its comma here.
    QTest::newRow("no roll left: boxes only")
        << QStringList{"--need", "20", "--open", "Chance, Full House", "--roll", "3", "--dice", "6 6 6 5 1"}
        << "best chance 1.0000000000" << "1.0000000000 box Chance" << "best-score chance 1.0000000000" << 2 << false;
    // The chances are left out of this row; answers() compares beginnings and ends of lines, so
    // these parts still match. Nine keeps and two boxes make 11.
    QTest::newRow("extra box open, five rolls")
        << QStringList{"--rolls", "5", "--need", "130", "--open", "Chance", "--upper", "70", "--xtra", "--roll", "4",
                       "--dice", "2 2 2 2 6"}
        << "best chance " << "keep 2 2 2 2" << "best-score chance " << 11 << true;
}

void TestChanceTool::answers()
{
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    QFETCH(QString, best);
    QFETCH(QString, last);
    QFETCH(int, moves);
    QFETCH(bool, holds);
    QStringList out;
    QString err;
    QCOMPARE(run(args, out, err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // The first and last lines frame the moves, so the moves are out[1] to out[moves].
    QCOMPARE(out.size(), moves + 2);
    QVERIFY2(out.first().startsWith(first), qPrintable(out.first()));
    QVERIFY2(out.last().startsWith(last), qPrintable(out.last()));
    const QRegularExpression chance(QStringLiteral("^(best chance |best-score chance )?([01]\\.\\d{10})"));
    QVERIFY(chance.match(out.first()).hasMatch());
    QVERIFY(chance.match(out.last()).hasMatch());
    if (moves == 0)
        return;
    QVERIFY2(out[1].endsWith(best), qPrintable(out[1]));
    // Best first, the first line's chance at the top.
    const QRegularExpression move(QStringLiteral("^([01]\\.\\d{10}) (keep none|keep( [1-6])+|box [A-Za-z0-9 ]+)$"));
    // Above any chance, so the first move passes; equal neighbours pass too.
    double before = 2;
    bool kept = false;
    for (int i = 1; i <= moves; ++i) {
        const auto m = move.match(out[i]);
        QVERIFY2(m.hasMatch(), qPrintable(out[i]));
        const double c = m.captured(1).toDouble();
        QVERIFY2(c <= before, qPrintable(out[i]));
        before = c;
        kept = kept || out[i].contains(QLatin1String(" keep"));
    }
    // Compared as printed digits, so no rounding comes in.
    QCOMPARE(chance.match(out.first()).captured(2), move.match(out[1]).captured(1));
    QCOMPARE(kept, holds);
}

void TestChanceTool::refuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");

    QTest::newRow("unknown box") << QStringList{"--need", "5", "--open", "Chanse"} << "no box is called 'Chanse'";
    QTest::newRow("a box twice") << QStringList{"--need", "5", "--open", "Chance,Chance"} << "named twice";
    QTest::newRow("extra box beside an open Kwintop box")
        << QStringList{"--need", "5", "--open", "Kwintop", "--xtra"} << "Kwintop box holds 50";
    QTest::newRow("no box open") << QStringList{"--need", "5", "--open", ""} << "no box is open";
    QTest::newRow("Part I total the boxes cannot make")
        << QStringList{"--need", "5", "--open", "Twos,Threes,Fours,Fives,Sixes", "--upper", "6"}
        << "cannot add up to 6";
    QTest::newRow("a roll without dice") << QStringList{"--need", "5", "--open", "Chance", "--roll", "1"}
                                         << "--roll and --dice go together";
    QTest::newRow("a seventh face") << QStringList{"--need", "5", "--open", "Chance", "--roll", "1", "--dice",
                                                   "1 2 3 4 7"}
                                    << "--dice wants a whole number from 1 to 6";
    QTest::newRow("four dice") << QStringList{"--need", "5", "--open", "Chance", "--roll", "1", "--dice", "1 2 3 4"}
                               << "five dice";
    QTest::newRow("a roll past the limit")
        << QStringList{"--need", "5", "--open", "Chance", "--roll", "4", "--dice", "1 2 3 4 5"} << "has 3 rolls";
    QTest::newRow("no need") << QStringList{"--open", "Chance"} << "--need is missing";
    // Eight names, one past the limit.
    QTest::newRow("eight boxes open")
        << QStringList{"--need", "100", "--open", "Ones,Twos,Threes,Fours,Fives,Sixes,Chance,Kwintop"}
        << "at most 7 of the 13 boxes open";
}

void TestChanceTool::refuses()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QStringList out;
    QString err;
    QCOMPARE(run(args, out, err), 2);
    QVERIFY(out.isEmpty());
    QVERIFY2(err.startsWith(QLatin1String("kwintop-strategy: ")) && err.contains(says), qPrintable(err));
    // One newline means one message, ended properly.
    QCOMPARE(err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestChanceTool)
#include "tst_chancetool.moc"
