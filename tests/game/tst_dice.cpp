/*
 * Checks the random source behind the dice and the text of the game clock. The generator is drawn
 * from many times for range and fairness, then given equal values to mix in. The clock text is
 * tested in two forms: from an elapsed time, and from a current time with a start time, where an
 * unset start shows the local time of day.
 */
#include "GameClock.h"
#include "RandomSource.h"

#include <QtTest>

#include <array>
#include <chrono>
#include <ctime>

using namespace kwintop;
using namespace std::chrono;

class TestDiceAndClock : public QObject {
    Q_OBJECT
private slots:
    void generatorStaysBelowOneAndIsFair();
    void reseedNeverRestartsTheSequence();
    void clockText_data();
    void clockText();
    void clockBeforeTheStartShowsLocalTime_data();
    void clockBeforeTheStartShowsLocalTime();
};

void TestDiceAndClock::generatorStaysBelowOneAndIsFair()
{
    ClockRandom rng;
    std::array<int, 6> faces{};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        // Reseeding 1200 times along the way shows whether it skews the faces.
        if (i % 50 == 0)
            rng.reseed();
        const float r = rng.next();
        QVERIFY(r >= 0.0f && r < 1.0f);
        // Truncation maps 0.5 to 4, index 3. A draw of 1.0 would give index 6, past the array,
        // hence the check before it.
        ++faces[static_cast<int>(r * 6.0 + 1.0) - 1];
    }
    double chi2 = 0;
    for (int n : faces)
        chi2 += (n - draws / 6.0) * (n - draws / 6.0) / (draws / 6.0);
    QVERIFY2(chi2 < 25.0, qPrintable(QString::number(chi2))); // 5 degrees of freedom; p < 0.0002
}

void TestDiceAndClock::reseedNeverRestartsTheSequence()
{
    // Two rolls within the same clock reading must still differ.
    ClockRandom rng;
    // Both calls mix in the same value, so the draws differ only if the generator's state carries
    // over.
    rng.mix(42);
    const float first = rng.next();
    rng.mix(42);
    const float second = rng.next();
    QVERIFY(first != second);

    ClockRandom other;
    other.mix(42);
    QVERIFY(other.next() != rng.next());
}

void TestDiceAndClock::clockText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("start") << 0 << "00:00";
    QTest::newRow("7m42s") << 7 * 60 + 42 << "07:42";
    QTest::newRow("last of the first hour") << 3599 << "59:59";
    QTest::newRow("1h7m42s") << 3600 + 7 * 60 + 42 << "07:42";
    // The texts fit h:mm:ss without its first two characters: 1:07:42 gives 07:42, but 10:07:42
    // keeps a colon.
    QTest::newRow("10h7m42s") << 36000 + 7 * 60 + 42 << ":07:42";
    // The hours wrap at 24; otherwise a colon would lead here too.
    QTest::newRow("a day and a minute") << 86400 + 60 << "01:00";
    QTest::newRow("clock went back") << -30 << "00:00";
}

void TestDiceAndClock::clockText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    // The extra 900 ms must be cut off, not rounded up. The qualified name is needed because the
    // test method of the same name hides the function.
    QCOMPARE(QString::fromStdString(kwintop::clockText(duration_cast<system_clock::duration>(seconds * 1s + 900ms))), text);
}

void TestDiceAndClock::clockBeforeTheStartShowsLocalTime_data()
{
    // TZ counts west as positive: XST-5:30 is ahead of UTC and makes 1:07:42 into 6:37:42.
    QTest::addColumn<QByteArray>("zone"); // as TZ gives it
    QTest::addColumn<QString>("text");

    // At 1:07:42 UTC; a half-hour offset shows in the minutes.
    QTest::newRow("UTC") << QByteArray("UTC0") << "07:42";
    QTest::newRow("east of Greenwich") << QByteArray("XST-5:30") << "37:42";
    QTest::newRow("west, the day before") << QByteArray("YST+3:30") << ":37:42";
}

void TestDiceAndClock::clockBeforeTheStartShowsLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    const QByteArray oldZone = qgetenv("TZ");
    // qgetenv() returns an empty array for an unset variable too, so this tells the two apart when
    // restoring.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    ::tzset();

    const auto now = system_clock::time_point(hours(24 * 20000) + 1h + 7min + 42s + 300ms);
    const std::string shown = kwintop::clockText(now, system_clock::time_point{});
    // Once the game has started, the elapsed time alone counts.
    const std::string started = kwintop::clockText(now, now - 2min);

    // Restored before the comparisons, because a failing one returns at once and would leave the
    // zone changed.
    if (hadZone)
        qputenv("TZ", oldZone);
    else
        qunsetenv("TZ");
    ::tzset();
    QCOMPARE(QString::fromStdString(shown), text);
    QCOMPARE(QString::fromStdString(started), QStringLiteral("02:00"));
}

QTEST_APPLESS_MAIN(TestDiceAndClock)
#include "tst_dice.moc"
