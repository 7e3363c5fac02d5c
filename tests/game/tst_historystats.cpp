#include "HistoryStats.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <numeric>

using namespace kwintop;

namespace {

// A game in the fixture: the boxes that vary from game to game; the others
// always hold Twos 6, Threes 9, Fives 15, Sixes 18, 3 of Kind 20, Full House
// 25, Sml Straight 30 and Chance 22 (145 together). Totals worked out by hand.
struct Game {
    const char* rolls;
    int ones, fours, fourOfKind, largeStraight, kwintop, bonus, extra, total;
    double lost; // < 0: the game has no figure
};

// Oldest first, the roll modes interleaved as a player would play them.
const Game Fixture[] = {
    {"3", 2, 8, 0, 40, 0, 0, 0, 195, 20.50},
    {"3", 3, 12, 24, 40, 0, 35, 0, 259, 12.00},
    {"5", 3, 16, 24, 40, 50, 35, 0, 313, 4.00},
    {"3", 1, 4, 0, 0, 0, 0, 0, 150, 30.25},
    {"unlimited", 5, 20, 30, 40, 50, 35, 700, 1025, -1},
    {"3", 3, 16, 0, 40, 50, 35, 100, 389, 8.00},
    {"3", 2, 12, 17, 40, 0, 0, 0, 216, -1},
    {"5", 4, 12, 0, 40, 50, 35, 100, 386, -1},
    {"3", 4, 12, 26, 40, 50, 35, 0, 312, 5.75},
    {"3", 2, 8, 0, 40, 0, 0, 0, 195, 18.00},
    {"3", 3, 12, 0, 0, 0, 35, 0, 195, 14.50},
    {"unlimited", 1, 4, 0, 0, 0, 0, 0, 150, -1},
    {"3", 1, 8, 21, 40, 0, 0, 0, 215, 10.00},
    {"5", 2, 12, 22, 40, 0, 0, 0, 221, 7.50},
    {"3", 2, 12, 0, 40, 0, 0, 0, 199, 9.25},
    {"3", 3, 16, 28, 40, 0, 35, 0, 267, 6.50},
    {"5", 3, 12, 26, 40, 50, 35, 0, 311, 3.25},
};

HistoryRecord record(const Game& g)
{
    HistoryRecord r;
    r.finished = "2026-12-01T20:15:00+01:00";
    r.board = "dice";
    r.rolls = g.rolls;
    r.total = g.total;
    r.boxes = {g.ones, 6, 9, g.fours, 15, 18, 20, g.fourOfKind, 25, 30, g.largeStraight, g.kwintop, 22};
    r.bonus = g.bonus;
    r.extra = g.extra;
    r.gameTime = "12:34";
    if (g.lost >= 0)
        r.pointsLost = g.lost;
    return r;
}

std::vector<HistoryRecord> fixture()
{
    std::vector<HistoryRecord> history;
    for (const Game& g : Fixture)
        history.push_back(record(g));
    return history;
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

// A player's figures from a history, against values worked out by hand on
// the fixture above.
class TestHistoryStats : public QObject {
    Q_OBJECT
private slots:
    void summary_data();
    void summary();
    void boxes_data();
    void boxes();
    void pointsLostAndItsAverage();
    void longHistoriesAreGrouped();
    void hintedGamesAreLeftOutOfTheFigures();
    void firstAndLastTen();
    void impossibleFiguresAreRefused_data();
    void impossibleFiguresAreRefused();
    void emptyAndUnlimited();
};

void TestHistoryStats::summary_data()
{
    QTest::addColumn<QString>("rolls");
    QTest::addColumn<int>("games");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("median");
    QTest::addColumn<int>("best");
    QTest::addColumn<double>("last10");
    // Eleven games: the median is the sixth total, the last ten leave out
    // the first game (195).
    QTest::newRow("3 rolls") << "3" << 11 << 2592.0 / 11 << 215.0 << 389 << 239.7;
    // Four games: the median lies between the middle two, 311 and 313.
    QTest::newRow("5 rolls") << "5" << 4 << 307.75 << 312.0 << 386 << 307.75;
}

void TestHistoryStats::summary()
{
    QFETCH(QString, rolls);
    QFETCH(int, games);
    QFETCH(double, mean);
    QFETCH(double, median);
    QFETCH(int, best);
    QFETCH(double, last10);
    const ModeStats s = statsFor(fixture(), rolls.toLatin1().constData());
    QCOMPARE(s.games, static_cast<long long>(games));
    QVERIFY2(near(s.mean, mean), qPrintable(QString::number(s.mean, 'f', 6)));
    QCOMPARE(s.median, median);
    QCOMPARE(s.best, best);
    QVERIFY2(near(s.meanLast10, last10), qPrintable(QString::number(s.meanLast10, 'f', 6)));
    QCOMPARE(std::accumulate(s.totalCount.begin(), s.totalCount.end(), 0LL), static_cast<long long>(games));
}

void TestHistoryStats::boxes_data()
{
    QTest::addColumn<QString>("rolls");
    QTest::addColumn<int>("box"); // 13 the bonus, 14 the extra box
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("zeroShare");
    QTest::newRow("3: Ones") << "3" << 0 << 26.0 / 11 << 0.0;
    QTest::newRow("3: Fours") << "3" << 3 << 120.0 / 11 << 0.0;
    QTest::newRow("3: 4 of Kind") << "3" << 7 << 116.0 / 11 << 6.0 / 11;
    QTest::newRow("3: Lge Straight") << "3" << 10 << 360.0 / 11 << 2.0 / 11;
    QTest::newRow("3: Kwintop") << "3" << 11 << 100.0 / 11 << 9.0 / 11;
    QTest::newRow("3: Chance") << "3" << 12 << 22.0 << 0.0;
    QTest::newRow("3: bonus") << "3" << 13 << 175.0 / 11 << 6.0 / 11;
    QTest::newRow("3: extra box") << "3" << 14 << 100.0 / 11 << 10.0 / 11;
    QTest::newRow("5: Kwintop") << "5" << 11 << 37.5 << 0.25;
    QTest::newRow("5: bonus") << "5" << 13 << 26.25 << 0.25;
    QTest::newRow("5: extra box") << "5" << 14 << 25.0 << 0.75;
}

void TestHistoryStats::boxes()
{
    QFETCH(QString, rolls);
    QFETCH(int, box);
    QFETCH(double, mean);
    QFETCH(double, zeroShare);
    const ModeStats s = statsFor(fixture(), rolls.toLatin1().constData());
    QVERIFY2(near(s.boxMean[box], mean), qPrintable(QString::number(s.boxMean[box], 'f', 6)));
    QVERIFY2(near(s.zeroShare[box], zeroShare), qPrintable(QString::number(s.zeroShare[box], 'f', 6)));
}

void TestHistoryStats::pointsLostAndItsAverage()
{
    // Every game of the mode has its place, numbered from 1: the fifth game
    // with 3 rolls has no figure and leaves a gap. The running average takes
    // the figures of a game and the nine before it.
    const ModeStats three = statsFor(fixture(), "3");
    QCOMPARE(three.gamesPerGroup, 1LL);
    QCOMPARE(three.lost.size(), std::size_t(11));
    const double lost[] = {20.50, 12.00, 30.25, 8.00, -1, 5.75, 18.00, 14.50, 10.00, 9.25, 6.50};
    for (std::size_t i = 0; i < three.lost.size(); ++i) {
        const LostGroup& g = three.lost[i];
        QCOMPARE(g.firstGame, static_cast<long long>(i + 1));
        QCOMPARE(g.games, 1);
        QCOMPARE(g.withFigure, lost[i] < 0 ? 0 : 1);
        QCOMPARE(g.sum, lost[i] < 0 ? 0.0 : lost[i]);
    }
    const auto average = runningAverage(three.lost);
    QVERIFY(near(*average[0], 20.5));
    QVERIFY(near(*average[4], 70.75 / 4));  // the gap adds nothing
    QVERIFY(near(*average[9], 128.25 / 9)); // games 1 to 10
    QVERIFY(near(*average[10], 114.25 / 9)); // games 2 to 11
    QCOMPARE(three.lostGames, 10LL);
    QVERIFY(near(three.lostMean, 134.75 / 10));

    const ModeStats five = statsFor(fixture(), "5");
    QCOMPARE(five.lost.size(), std::size_t(4));
    QCOMPARE(five.lost[1].withFigure, 0); // the 386 game
    QVERIFY(near(*runningAverage(five.lost).back(), 14.75 / 3));
}

void TestHistoryStats::longHistoriesAreGrouped()
{
    // With room for 2 * 4 groups, 100 games end up in 7 groups of 16 (the
    // last one part full), the figures of each added up.
    HistoryTally tally(4);
    for (int i = 1; i <= 100; ++i) {
        HistoryRecord r = record(Fixture[0]);
        r.pointsLost = i;
        r.hinted = i % 10 == 0;
        tally.add(r);
    }
    const ModeStats s = tally.stats(3);
    QCOMPARE(s.gamesPerGroup, 16LL);
    QCOMPARE(s.lost.size(), std::size_t(7));
    long long games = 0;
    double sum = 0, hinted = 0;
    for (const LostGroup& g : s.lost) {
        QCOMPARE(g.firstGame, games + 1);
        games += g.games;
        sum += g.sum;
        hinted += g.hintedSum;
        QCOMPARE(g.withFigure + g.hintedWithFigure, g.games);
    }
    QCOMPARE(games, 100LL);
    QCOMPARE(hinted, 550.0); // 10 + 20 + ... + 100
    QCOMPARE(sum, 5050.0 - 550.0);
    QCOMPARE(s.lost[0].sum, 136.0 - 10.0); // games 1 to 16 but the 10th
}

void TestHistoryStats::hintedGamesAreLeftOutOfTheFigures()
{
    // The fixture's 3-roll games again, with a hinted game of 389 added
    // after each: counted and drawn apart, in no mean, share or trend.
    std::vector<HistoryRecord> history;
    for (const HistoryRecord& r : fixture()) {
        history.push_back(r);
        if (r.rolls == "3") {
            HistoryRecord hinted = record(Fixture[5]);
            hinted.hinted = true;
            hinted.pointsLost = 99.0;
            history.push_back(hinted);
        }
    }
    const ModeStats plain = statsFor(fixture(), "3");
    const ModeStats s = statsFor(history, "3");
    QCOMPARE(s.games, 22LL);
    QCOMPARE(s.hinted, 11LL);
    QCOMPARE(s.counted, 11LL);
    QCOMPARE(s.mean, plain.mean);
    QCOMPARE(s.median, plain.median);
    QCOMPARE(s.meanLast10, plain.meanLast10);
    QCOMPARE(s.boxMean, plain.boxMean);
    QCOMPARE(s.zeroShare, plain.zeroShare);
    QCOMPARE(s.lostMean, plain.lostMean);
    QCOMPARE(s.hintedTotalCount[389 - s.lowest], 11LL);
    QCOMPARE(s.totalCount[389 - s.lowest], 1LL);
    QCOMPARE(s.lost[1].hintedSum, 99.0);
    QCOMPARE(s.lost[1].withFigure, 0);
    QCOMPARE(*runningAverage(s.lost)[1], 20.5); // the hinted figure is not in it
}

void TestHistoryStats::firstAndLastTen()
{
    // Totals 100, 101, ..., 124 and figures 1, 2, ..., 25.
    HistoryTally tally;
    for (int i = 0; i < 25; ++i) {
        HistoryRecord r = record(Fixture[0]);
        r.total = 100 + i;
        r.pointsLost = i + 1;
        tally.add(r);
    }
    const ModeStats s = tally.stats(3);
    QCOMPARE(s.meanFirst10, 104.5);
    QCOMPARE(s.meanLast10, 119.5);
    QCOMPARE(s.lostFirst10, 5.5);
    QCOMPARE(s.lostLast10, 20.5);
    QCOMPARE(s.median, 112.0);
    QCOMPARE(s.lowest, 100);
    QCOMPARE(s.highest, 124);
}

void TestHistoryStats::impossibleFiguresAreRefused_data()
{
    QTest::addColumn<double>("lost");  // < 0: none
    QTest::addColumn<double>("limit"); // < 0: none set
    QTest::addColumn<int>("ones");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("counted");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("a plain game") << 12.5 << -1.0 << 2 << 195 << true;
    QTest::newRow("2000000000 points lost") << 2e9 << -1.0 << 2 << 195 << false;
    QTest::newRow("1e300 points lost") << 1e300 << -1.0 << 2 << 195 << false;
    QTest::newRow("infinitely many lost") << inf << -1.0 << 2 << 195 << false;
    QTest::newRow("more lost than a game can score") << 32767.5 << -1.0 << 2 << 195 << false;
    QTest::newRow("more lost than best play's mean") << 254.6 << 254.59 << 2 << 195 << false;
    QTest::newRow("just best play's mean lost") << 254.59 << 254.59 << 2 << 195 << true;
    QTest::newRow("Ones beyond five") << 10.0 << -1.0 << 6 << 195 << false;
    QTest::newRow("a total below 0") << 10.0 << -1.0 << 2 << -1 << false;
    QTest::newRow("a total beyond 32767") << 10.0 << -1.0 << 2 << 40000 << false;
}

void TestHistoryStats::impossibleFiguresAreRefused()
{
    QFETCH(double, lost);
    QFETCH(double, limit);
    QFETCH(int, ones);
    QFETCH(int, total);
    QFETCH(bool, counted);
    HistoryTally tally;
    if (limit >= 0)
        tally.setLostLimit(3, limit);
    HistoryRecord r = record(Fixture[0]);
    r.pointsLost = lost;
    r.boxes[Ones] = ones;
    r.total = total;
    QCOMPARE(tally.add(r), counted);
    QCOMPARE(tally.refused(), counted ? 0LL : 1LL);
    const ModeStats s = tally.stats(3);
    QCOMPARE(s.games, counted ? 1LL : 0LL);
    QCOMPARE(s.lost.size(), std::size_t(counted ? 1 : 0));
    QVERIFY(tally.lostHighest(3) <= (limit >= 0 ? limit : 32767));
}

void TestHistoryStats::emptyAndUnlimited()
{
    QCOMPARE(unlimitedGames(fixture()), 2);
    const ModeStats none = statsFor({}, "3");
    QCOMPARE(none.games, 0);
    QCOMPARE(none.mean, 0.0);
    QCOMPARE(none.best, 0);
    QVERIFY(none.totalCount.empty() && none.lost.empty());
    QCOMPARE(unlimitedGames({}), 0);
}

QTEST_APPLESS_MAIN(TestHistoryStats)
#include "tst_historystats.moc"
