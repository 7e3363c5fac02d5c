#include "GameReview.h"
#include "StrategyTable.h"
#include "Table.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace kwintop;

namespace {

// The last turn of a game: every box filled but Chance.
void lastTurnOnChance(Table& t)
{
    t.load();
    for (int b = 0; b < ScoredBoxCount; ++b)
        t.state().BoxOpen[b] = b == ChanceBox;
    t.state().TurnsDone = 12;
    t.state().RollNum = 1;
    t.mod.TotalScore = 200;
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void recordsEveryChoiceWithItsState();
    void refusedZeroIsNoChoice();
    void restartForgetsTheGame();
    void review_data();
    void review();
    void reviewWaitsForItsTables();

private:
    std::unique_ptr<StrategyTable> m_three;
};

void TestReview::initTestCase()
{
    m_three = StrategyTable::solve(3);
    QVERIFY(m_three);
}

void TestReview::recordsEveryChoiceWithItsState()
{
    Table t;
    t.rng.queueFaces({2, 2, 5, 1, 6});
    t.load();
    QVERIFY(t.game.decisions().empty()); // the first dice are no choice

    t.game.ToggleHold(0);
    t.game.ToggleHold(1);
    t.roll({2, 2, 2, 4, 3});
    t.state().PartOneTotal = 10; // as if earlier upper boxes had scored
    t.commit(Twos);              // 6 points, taken after the first choice
    t.roll({1, 1, 1, 1, 1});     // the new turn's player roll

    const auto& d = t.game.decisions();
    QCOMPARE(d.size(), std::size_t(3));
    QCOMPARE(d[0].kind, Decision::Kind::Roll);
    QCOMPARE(d[0].turn, 1);
    QCOMPARE(d[0].before.HoldFlag, (std::array<bool, 5>{true, true, false, false, false}));
    QCOMPARE(d[0].before.DieVal, (std::array<int16_t, 5>{2, 2, 5, 1, 6}));
    QCOMPARE(d[0].before.RollNum, int16_t(1));

    QCOMPARE(d[1].kind, Decision::Kind::Commit);
    QCOMPARE(d[1].turn, 1);
    QCOMPARE(d[1].box, int(Twos));
    QCOMPARE(d[1].before.DieVal, (std::array<int16_t, 5>{2, 2, 2, 4, 3}));
    QCOMPARE(d[1].before.PartOneTotal, int16_t(10)); // before the commit added its 6
    QVERIFY(d[1].before.BoxOpen[Twos]);
    QCOMPARE(d[1].totalBefore, int16_t(0));

    // The automatic roll that opened turn 2 is not there; the player's is.
    QCOMPARE(d[2].kind, Decision::Kind::Roll);
    QCOMPARE(d[2].turn, 2);
    QCOMPARE(d[2].before.RollNum, int16_t(1));
    QCOMPARE(d[2].totalBefore, int16_t(6));
}

void TestReview::refusedZeroIsNoChoice()
{
    Table t;
    t.load();
    t.setDice({1, 1, 1, 1, 1});
    t.board.answers = {2, 1}; // Cancel, then OK
    t.commit(Sixes);
    QVERIFY(t.game.decisions().empty());
    t.commit(Sixes);
    QCOMPARE(t.game.decisions().size(), std::size_t(1));
    QCOMPARE(t.game.decisions()[0].box, int(Sixes));
}

void TestReview::restartForgetsTheGame()
{
    Table t;
    t.load();
    t.roll({3, 3, 3, 3, 3});
    t.game.noteHintShown();
    t.game.restart();
    QVERIFY(t.game.decisions().empty());
    QVERIFY(!t.game.hintShown());
    t.roll({3, 3, 3, 3, 3});
    QCOMPARE(t.game.decisions()[0].turn, 1);
}

void TestReview::review_data()
{
    // A script of the last turn: "dice ..." lays the first roll, "hold i"
    // toggles die i (1..5), "roll ..." rolls to these faces, "fill b"
    // commits box b, "code ..." enters an access code.
    QTest::addColumn<QString>("script");
    QTest::addColumn<double>("cost");
    QTest::addColumn<int>("unreviewed");
    QTest::addColumn<QString>("costliest"); // roll number, what was done, what was best

    QTest::newRow("best play") << "dice 6 6 6 6 6; fill 12" << 0.0 << 0 << "";
    // Two more rolls make each die worth 4.25: five of them against 5 points.
    QTest::newRow("ones filled at once") << "dice 1 1 1 1 1; fill 12" << 16.25 << 0 << "1 fill 12 / hold -----";
    // Holding the 1 as well wastes a roll: the 1 is rerolled once (3.5)
    // instead of twice (4.25).
    QTest::newRow("all five held for a roll")
        << "dice 5 5 5 5 1; hold 1; hold 2; hold 3; hold 4; hold 5; roll 5 5 5 5 1; hold 5; roll 5 5 5 5 3; fill 12"
        << 0.75 << 0 << "1 hold xxxxx / hold xxxx-";
    QTest::newRow("unlimited rolls are not reviewed") << "dice 2 2 2 2 2; code marble; fill 12" << 0.0 << 1 << "";
}

void TestReview::review()
{
    QFETCH(QString, script);
    QFETCH(double, cost);
    QFETCH(int, unreviewed);
    QFETCH(QString, costliest);

    Table t;
    lastTurnOnChance(t);
    for (const QString& step : script.split(QStringLiteral("; "))) {
        const QStringList w = step.split(' ');
        auto faces = [&w] {
            std::array<int, 5> f{};
            for (int i = 0; i < 5; ++i)
                f[i] = w[i + 1].toInt();
            return f;
        };
        if (w[0] == QLatin1String("dice")) {
            const auto f = faces();
            t.setDice({f[0], f[1], f[2], f[3], f[4]});
        } else if (w[0] == QLatin1String("hold")) {
            t.game.ToggleHold(w[1].toInt() - 1);
        } else if (w[0] == QLatin1String("roll")) {
            const auto f = faces();
            t.roll({f[0], f[1], f[2], f[3], f[4]});
        } else if (w[0] == QLatin1String("fill")) {
            t.commit(w[1].toInt());
        } else if (w[0] == QLatin1String("code")) {
            t.enter(w[1].toStdString());
        }
    }
    QVERIFY(t.state().GameOverFlag);

    const GameReview r = GameReview::of(t.game.decisions(), [this](int rolls) {
        return rolls == 3 ? m_three.get() : nullptr;
    });
    QVERIFY(r.ready);
    QVERIFY2(std::fabs(r.totalCost - cost) < 1e-9, qPrintable(QString::number(r.totalCost, 'g', 17)));
    QCOMPARE(r.unreviewed, unreviewed);

    auto describe = [](const Choice& c) {
        if (c.kind == Choice::Kind::Fill)
            return QStringLiteral("fill %1").arg(c.box);
        QString s = QStringLiteral("hold ");
        for (bool h : c.hold)
            s += h ? 'x' : '-';
        return s;
    };
    if (costliest.isEmpty()) {
        QVERIFY(r.costliest.empty());
    } else {
        QCOMPARE(r.costliest.size(), std::size_t(1));
        const ReviewedChoice& c = r.costliest[0];
        QCOMPARE(QStringLiteral("%1 %2 / %3").arg(c.rollNum).arg(describe(c.made), describe(c.best)), costliest);
        QCOMPARE(c.turn, 1);
        QVERIFY(std::fabs(c.cost - cost) < 1e-9);
    }
}

void TestReview::reviewWaitsForItsTables()
{
    Table t;
    lastTurnOnChance(t);
    t.enter("tulip"); // five rolls
    t.setDice({4, 4, 4, 4, 4});
    t.commit(ChanceBox);
    const GameReview r = GameReview::of(t.game.decisions(), [this](int rolls) {
        return rolls == 3 ? m_three.get() : nullptr;
    });
    QVERIFY(!r.ready);
}

QTEST_APPLESS_MAIN(TestReview)
#include "tst_review.moc"
