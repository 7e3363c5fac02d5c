/*
 * Checks the captions that preview what the current dice would score in each open box. The
 * table-driven test prepares the open boxes, rolls, and compares the visible captions with a list.
 * The other two tests lay dice with setDice and call ToolTips themselves, so they see the preview
 * pass apart from what a roll does around it. Each test builds its own Table, so no state passes
 * between them.
 */
#include "Table.h"

#include <QtTest>

using namespace kwintop;

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void showsWhatOpenBoxesWouldScore_data();
    void showsWhatOpenBoxesWouldScore();
    void changesNothingButScratch();
    void onlyShows();
};

void TestPreview::showsWhatOpenBoxesWouldScore_data()
{
    QTest::addColumn<QString>("dice");
    QTest::addColumn<QList<int>>("closed");  // boxes already committed
    QTest::addColumn<bool>("extraOpen");
    // Entries must be in ascending box order, because the test collects them that way. Upper boxes
    // show the number of matching dice in braces before the points, so 3 3 5 3 5 gives "{3} 9" for
    // box 2.
    QTest::addColumn<QStringList>("shown");  // "box=caption" for every visible preview

    QTest::newRow("full house of threes and fives")
        << "3 3 5 3 5" << QList<int>{} << false
        << QStringList{"2={3} 9", "4={2} 10", "6=19", "8=25", "12=19"};
    QTest::newRow("five sixes, kwintop open")
        << "6 6 6 6 6" << QList<int>{} << false
        << QStringList{"5={5} 30", "6=30", "7=30", "8=25", "11=50", "12=30"};
    QTest::newRow("five alike after a scored kwintop")
        << "2 2 2 2 2" << QList<int>{11} << true
        << QStringList{"1={5} 10", "6=10", "7=10", "8=25", "12=10", "13=100"};
    QTest::newRow("large straight")
        << "5 3 1 2 4" << QList<int>{} << false
        << QStringList{"0={1} 1", "1={1} 2", "2={1} 3", "3={1} 4", "4={1} 5", "9=30", "10=40", "12=15"};
    QTest::newRow("committed boxes never preview")
        << "3 3 5 3 5" << QList<int>{2, 8, 12} << false
        << QStringList{"4={2} 10", "6=19"};
}

void TestPreview::showsWhatOpenBoxesWouldScore()
{
    QFETCH(QString, dice);
    QFETCH(QList<int>, closed);
    QFETCH(bool, extraOpen);
    QFETCH(QStringList, shown);

    Table t;
    // Boxes are closed before the roll because the captions are read straight after it, with no
    // separate ToolTips call.
    for (int b : closed)
        t.state().BoxOpen[b] = false;
    t.state().BoxOpen[ExtraBox] = extraOpen;
    const auto faces = dice.split(' ');
    t.roll({faces[0].toInt(), faces[1].toInt(), faces[2].toInt(), faces[3].toInt(), faces[4].toInt()});

    QStringList actual;
    for (int b = 0; b < BoxCount; ++b)
        if (t.board.previewVisible[b])
            actual << QStringLiteral("%1=%2").arg(b).arg(QString::fromStdString(t.board.preview[b]));
    QCOMPARE(actual, shown);
}

void TestPreview::changesNothingButScratch()
{
    Table t;
    // One point short of 63, so the 30 points of five sixes would earn the bonus if the preview
    // really scored them.
    t.state().PartOneTotal = 62;
    t.state().BoxScore[ChanceBox] = 17;
    t.mod.TotalScore = 90;
    t.setDice({6, 6, 6, 6, 6});
    t.game.ToolTips();

    QVERIFY(!t.state().KwintopFlag);
    QVERIFY(!t.state().BonusFlag);
    QCOMPARE(t.state().PartOneTotal, int16_t(62));
    QCOMPARE(t.mod.TotalScore, int16_t(90));
    QCOMPARE(t.state().BoxScore[ChanceBox], int16_t(17));
    QCOMPARE(t.board.partOne, std::string("0")); // untouched by the preview
}

void TestPreview::onlyShows()
{
    // A label shown earlier keeps its caption when a later call has nothing
    // to say; only a roll clears the previews.
    Table t;
    t.setDice({6, 6, 6, 6, 6});
    t.game.ToolTips();
    t.setDice({1, 2, 3, 4, 6});
    t.game.ToolTips();
    QVERIFY(t.board.previewVisible[KwintopBox]);
    QCOMPARE(t.board.preview[KwintopBox], std::string("50"));

    // The same faces again, but rolled: the stale 50 goes and the small straight shows.
    t.roll({1, 2, 3, 4, 6});
    QVERIFY(!t.board.previewVisible[KwintopBox]);
    QVERIFY(t.board.previewVisible[SmallStraight]);
}

QTEST_APPLESS_MAIN(TestPreview)
#include "tst_preview.moc"
