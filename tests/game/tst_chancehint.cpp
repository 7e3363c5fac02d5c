/*
 * Compares the advice for two goals, entering the top twenty and beating the highest score, word
 * for word with expected texts. The data-driven cases play a Table to one late position, turn its
 * state into a TurnPosition and pass that with a ChanceEngine to ChanceHint::lines. A strategy
 * table solved before the first test serves the engines of both tests.
 */
#include "ChanceEngine.h"
#include "ChanceHint.h"
#include "StrategyTable.h"
#include "Table.h"
#include "TurnAdvisor.h"

#include <QtTest>

using namespace kwintop;

// The hint's lines on the top twenty, for a game on a board double: the
// points needed for each goal, the best chance and its move, best play's
// move and chance, and the cases without a chance to give.
class TestChanceHint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lines_data();
    void lines();
    void earlyInTheGame();

private:
    // Filled by initTestCase() and owned here. The engines get a plain pointer to it, so it has to
    // outlive them.
    std::unique_ptr<StrategyTable> m_table;
};

namespace {

// Eleven boxes filled, 4 of Kind and Chance left open, and the second roll
// of the turn showing 3 4 5 4 5: a total of 214 with the bonus.
void playToTheEnd(Table& t)
{
    t.load();
    t.play(Ones, {1, 1, 1, 2, 3});
    t.play(Twos, {2, 2, 2, 5, 6});
    t.play(Threes, {3, 3, 3, 1, 1});
    t.play(Fours, {4, 4, 4, 1, 1});
    t.play(Fives, {5, 5, 5, 1, 1});
    t.play(Sixes, {6, 6, 6, 1, 1});
    t.play(ThreeOfAKind, {6, 6, 6, 2, 1});
    t.play(FullHouseBox, {2, 2, 3, 3, 3});
    t.play(SmallStraight, {1, 2, 3, 4, 6});
    t.play(LargeStraight, {2, 3, 4, 5, 6});
    // Not five of a kind, so the box closes at 0. The total is 63 + 35 for the upper boxes and 21
    // + 25 + 30 + 40 below.
    t.play(KwintopBox, {1, 2, 3, 4, 6});
    t.roll({3, 4, 5, 4, 5});
}

} // namespace

void TestChanceHint::initTestCase()
{
    m_table = StrategyTable::solve(3);
    // A failure here makes QtTest skip the test functions, so none of them runs with a null table.
    QVERIFY(m_table);
}

void TestChanceHint::lines_data()
{
    // A limit has to be beaten, not equalled, so the points needed are the offset plus one: 22
    // gives 23.
    QTest::addColumn<int>("lowest");  // above the total
    QTest::addColumn<int>("highest"); // above the total
    QTest::addColumn<QStringList>("expected");

    // The two open boxes give at most 30 each, with five sixes, so 61 more points is the first
    // goal out of reach.
    QTest::newRow("moves differ, highest out of reach")
        << 22 << 60
        << QStringList{"To enter the top twenty you need 23 more points. Best chance: hold 4 4 5 5, 77.5%. The "
                       "best-score move (hold 5 5) gives 54.2%.",
                       "For a new highest score you need 61 more points. That is out of reach."};
    // One move has two chances: 32.1% if later play aims at the goal too, 27.6% if it goes for the
    // score.
    QTest::newRow("same move") << 29 << 39
                               << QStringList{"To enter the top twenty you need 30 more points. Best chance: hold 5 5, "
                                              "32.1%, the best-score move too (27.6% if the rest is played for the "
                                              "score).",
                                              "For a new highest score you need 40 more points. Best chance: hold 5 "
                                              "5, 24.3%, the best-score move too (20.4% if the rest is played for "
                                              "the score)."};
    // An offset of -214 makes the limit 0, which means a free place. Chance takes the dice as they
    // lie, 3 + 4 + 5 + 4 + 5 = 21, which covers the 11 points needed.
    QTest::newRow("free place") << -214 << 10
                                << QStringList{"The top twenty has a free place: any score enters.",
                                               "For a new highest score you need 11 more points. Best chance: fill "
                                               "Chance with 21 points, 100%. The best-score move (hold 5 5) gives "
                                               "over 99.9%."};
    QTest::newRow("empty list") << -214 << -214
                                << QStringList{"The top twenty has a free place: any score enters.",
                                               "Any score is a new highest score."};
    // A limit of 213 is already beaten; one of 214 is merely equalled.
    QTest::newRow("already entered") << -1 << 0
                                     << QStringList{"Your score already enters the top twenty.",
                                                    "For a new highest score you need 1 more point. Best chance: "
                                                    "hold 5 5, 100%, the best-score move too."};
    QTest::newRow("already highest") << -20 << -1
                                     << QStringList{"Your score already enters the top twenty.",
                                                    "Your score is already a new highest score."};
    // With the lower goal out of reach the higher one is too, and the hint stays empty.
    QTest::newRow("top twenty out of reach") << 61 << 80 << QStringList{};
}

void TestChanceHint::lines()
{
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(QStringList, expected);
    Table t;
    playToTheEnd(t);
    const TurnPosition position = TurnPosition::of(t.state(), t.mod.TotalScore);
    // The expected texts hold for this position, so a wrong setup stops here.
    QCOMPARE(position.total, 214);
    QCOMPARE(position.rollsLeft, 1);
    ChanceEngine engine(3, m_table.get());
    QStringList got;
    for (const std::string& line : ChanceHint::lines(engine, position, position.total + lowest, position.total + highest))
        got << QString::fromStdString(line);
    QCOMPARE(got, expected);
}

void TestChanceHint::earlyInTheGame()
{
    // Before seven boxes or fewer are open, only the points are given.
    Table t;
    t.load();
    t.play(ChanceBox, {6, 6, 5, 5, 4});
    ChanceEngine engine(3, m_table.get());
    const TurnPosition position = TurnPosition::of(t.state(), t.mod.TotalScore);
    // These limits are scores, not offsets. Chance brought 26, so the needs are 200 - 26 + 1 = 175
    // and 300 - 26 + 1 = 275.
    std::vector<std::string> lines = ChanceHint::lines(engine, position, 200, 300);
    // A failed QCOMPARE leaves the function, so the indexing below can rely on two lines.
    QCOMPARE(lines.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(lines[0]), QStringLiteral("To enter the top twenty you need 175 more points."));
    QCOMPARE(QString::fromStdString(lines[1]), QStringLiteral("For a new highest score you need 275 more points."));
}

QTEST_APPLESS_MAIN(TestChanceHint)
#include "tst_chancehint.moc"
