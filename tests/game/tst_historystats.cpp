#include "HistoryStats.h"

#include <QtTest>

#include <cmath>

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
    void averageSlidesOverTenGames();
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
    QCOMPARE(s.games, games);
    QVERIFY2(near(s.mean, mean), qPrintable(QString::number(s.mean, 'f', 6)));
    QCOMPARE(s.median, median);
    QCOMPARE(s.best, best);
    QVERIFY2(near(s.meanLast10, last10), qPrintable(QString::number(s.meanLast10, 'f', 6)));
    QCOMPARE(static_cast<int>(s.totals.size()), games);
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
    // Games without the figure are left out; before ten games the average
    // is that of all so far.
    const ModeStats three = statsFor(fixture(), "3");
    const std::vector<double> lost{20.50, 12.00, 30.25, 8.00, 5.75, 18.00, 14.50, 10.00, 9.25, 6.50};
    QCOMPARE(three.pointsLost, lost);
    const double average[] = {20.5, 16.25, 62.75 / 3, 17.6875, 15.3, 15.75, 109.0 / 7, 14.875, 14.25, 13.475};
    QCOMPARE(three.pointsLostAverage.size(), lost.size());
    for (std::size_t i = 0; i < lost.size(); ++i)
        QVERIFY2(near(three.pointsLostAverage[i], average[i]), qPrintable(QString::number(i)));

    const ModeStats five = statsFor(fixture(), "5");
    QCOMPARE(five.pointsLost, (std::vector<double>{4.00, 7.50, 3.25}));
    QVERIFY(near(five.pointsLostAverage.back(), 14.75 / 3));
}

void TestHistoryStats::averageSlidesOverTenGames()
{
    std::vector<HistoryRecord> history;
    for (int i = 1; i <= 12; ++i) {
        HistoryRecord r = record(Fixture[0]);
        r.pointsLost = i;
        history.push_back(r);
    }
    const ModeStats s = statsFor(history, "3");
    QCOMPARE(s.pointsLostAverage.size(), std::size_t(12));
    QVERIFY(near(s.pointsLostAverage[9], 5.5));   // 1 to 10
    QVERIFY(near(s.pointsLostAverage[10], 6.5));  // 2 to 11
    QVERIFY(near(s.pointsLostAverage[11], 7.5));  // 3 to 12
}

void TestHistoryStats::emptyAndUnlimited()
{
    QCOMPARE(unlimitedGames(fixture()), 2);
    const ModeStats none = statsFor({}, "3");
    QCOMPARE(none.games, 0);
    QCOMPARE(none.mean, 0.0);
    QCOMPARE(none.best, 0);
    QVERIFY(none.totals.empty() && none.pointsLostAverage.empty());
    QCOMPARE(unlimitedGames({}), 0);
}

QTEST_APPLESS_MAIN(TestHistoryStats)
#include "tst_historystats.moc"
