#include "BestPlay.h"
#include "GameState.h"
#include "StrategyTable.h"

#include <QtTest>

#include <cmath>
#include <numeric>

using namespace kwintop;

// Best play's figures: the box means come forward through the states from
// the table, so they must add up to what the table expects from the start;
// the totals of games played with the same choices must centre on it too.
class TestBestPlay : public QObject {
    Q_OBJECT
private slots:
    void figuresAgreeWithTheTable_data();
    void figuresAgreeWithTheTable();
};

void TestBestPlay::figuresAgreeWithTheTable_data()
{
    QTest::addColumn<int>("rolls");
    QTest::newRow("3 rolls") << 3;
    QTest::newRow("5 rolls") << 5;
}

void TestBestPlay::figuresAgreeWithTheTable()
{
    QFETCH(int, rolls);
#ifdef KWINTOP_SANITIZED
    // Some minutes a mode there; 5 rolls runs the same code as 3.
    if (rolls == 5)
        QSKIP("5 rolls only in a build without the sanitizers");
#endif
    const auto table = StrategyTable::solve(rolls);
    // Fewer games than the program's figures: enough to show a fault.
    constexpr long Games = 20000;
    const auto figures = bestPlayFigures(*table, Games, 7);
    QVERIFY(figures);
    QCOMPARE(figures->rollsPerTurn, rolls);
    QCOMPARE(figures->expectedTotal, table->expected(0, 0, false));

    const auto& m = figures->boxMeans;
    const double sum = std::accumulate(m.begin(), m.end(), 0.0);
    QVERIFY2(std::fabs(sum - figures->expectedTotal) < 1e-6,
             qPrintable(QStringLiteral("%1 against %2").arg(sum, 0, 'f', 9).arg(figures->expectedTotal, 0, 'f', 9)));

    // Each box within what it can hold, none left out: every box is filled
    // in every game and the best play scores in each more often than not.
    constexpr double Most[15] = {5, 10, 15, 20, 25, 30, 30, 30, 25, 30, 40, 50, 30, 35, 1e9};
    for (int box = 0; box < 15; ++box)
        QVERIFY2(m[box] > 0 && m[box] < Most[box], qPrintable(QString::number(box)));
    // More rolls find more of everything upper.
    for (int box = Ones; box < Sixes; ++box)
        QVERIFY(m[box] < m[box + 1]);

    // The simulated totals: shares that add up to one, centred on the
    // table's expectation within what chance allows.
    QVERIFY(figures->totalsSimulated);
    QCOMPARE(figures->simulatedGames, Games);
    const auto& share = figures->totalShare;
    QVERIFY(std::fabs(std::accumulate(share.begin(), share.end(), 0.0) - 1.0) < 1e-9);
    double mean = 0, squares = 0;
    for (std::size_t t = 0; t < share.size(); ++t) {
        mean += t * share[t];
        squares += double(t) * t * share[t];
    }
    const double standardError = std::sqrt((squares - mean * mean) / Games);
    QVERIFY2(std::fabs(mean - figures->expectedTotal) < 4 * standardError,
             qPrintable(QStringLiteral("mean %1, standard error %2").arg(mean).arg(standardError)));
}

QTEST_APPLESS_MAIN(TestBestPlay)
#include "tst_bestplay.moc"
