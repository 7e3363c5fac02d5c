#include "StrategyPlayer.h"
#include "StrategyTable.h"

#include <QtTest>

#include <cmath>

using namespace kwintop;

// The table and the rules agree: games played through the rules engine with
// the table's best choices average what the table expects from the start.
class TestStrategyPlayer : public QObject {
    Q_OBJECT
private slots:
    void meanMatchesTheTable_data();
    void meanMatchesTheTable();
};

void TestStrategyPlayer::meanMatchesTheTable_data()
{
    QTest::addColumn<int>("rolls");
    QTest::newRow("three rolls") << 3;
    QTest::newRow("five rolls") << 5;
}

void TestStrategyPlayer::meanMatchesTheTable()
{
    QFETCH(int, rolls);
    const auto table = StrategyTable::solve(rolls);
    QVERIFY(table);

    // 3,000 games a mode and three standard errors, with a fixed seed so a
    // run always gives the same answer; the figures in the README come
    // from 100,000 games a mode, where the standard error is about six
    // times smaller.
    constexpr long Games = 3000;
    const Simulation s = StrategyPlayer(*table, 20240611u + rolls).play(Games);
    const double expected = table->expected(0, 0, false);
    QCOMPARE(s.games, Games);
    QVERIFY(s.standardError > 0);
    qInfo("mean %.2f, standard error %.2f, expected %.4f", s.mean, s.standardError, expected);
    QVERIFY2(std::fabs(s.mean - expected) <= 3 * s.standardError,
             qPrintable(QStringLiteral("mean %1, standard error %2, expected %3")
                            .arg(s.mean)
                            .arg(s.standardError)
                            .arg(expected)));
}

QTEST_APPLESS_MAIN(TestStrategyPlayer)
#include "tst_strategyplayer.moc"
