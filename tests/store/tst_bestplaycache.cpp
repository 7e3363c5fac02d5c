/*
 * Tests how best play's figures are written as text, read back and kept in a folder. sample()
 * gives a set of figures that parse() accepts; the tests send it through text() and parse(), whole
 * or with one thing altered, and expect the exact figures or nothing. One test goes through a
 * cache on disk, counting how often the figures are worked out, and the last checks which folder
 * the environment selects.
 */
#include "BestPlayCache.h"
#include "StrategyTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numeric>

using namespace kwintop;

namespace {

BestPlayFigures sample()
{
    BestPlayFigures f;
    f.rollsPerTurn = 3;
    f.expectedTotal = 256.49221523683473;
    for (int i = 0; i < 14; ++i)
        f.boxMeans[i] = 0.1 * i + 1.0 / 3.0;
    // The means add up to the expected score, as best play's do.
    f.boxMeans[BestPlayFigures::ExtraIndex] = f.expectedTotal - std::accumulate(f.boxMeans.begin(), f.boxMeans.end() - 1, 0.0);
    // Adds up to one, with an exact zero and a very small share among the values to be written and
    // read.
    f.totalShare = {0, 0.25, 1e-7, 0.75 - 1e-7};
    f.totalsSimulated = true;
    f.simulatedGames = BestPlaySimulatedGames;
    return f;
}

// Compares doubles with == on purpose: a value that changed in its last bit on the way through the
// text counts as different.
bool same(const BestPlayFigures& a, const BestPlayFigures& b)
{
    return a.rollsPerTurn == b.rollsPerTurn && a.expectedTotal == b.expectedTotal && a.boxMeans == b.boxMeans
        && a.totalShare == b.totalShare && a.totalsSimulated == b.totalsSimulated
        && a.simulatedGames == b.simulatedGames;
}

} // namespace

// Best play's figures kept between runs: read back exactly, and never used
// when anything about the file is wrong.
class TestBestPlayCache : public QObject {
    Q_OBJECT
private slots:
    void readsBackExactly();
    void wrongFilesAreNotUsed_data();
    void wrongFilesAreNotUsed();
    void impossibleFiguresAreNotUsed_data();
    void impossibleFiguresAreNotUsed();
    void workedOutOnceThenKept();
    void folderFromTheEnvironment();
};

void TestBestPlayCache::readsBackExactly()
{
    const BestPlayFigures f = sample();
    const auto back = BestPlayCache::parse(BestPlayCache::text(f), 3, f.expectedTotal);
    // parse() gives nothing when it refuses the text, so this must hold before `back` is followed.
    QVERIFY(back);
    QVERIFY(same(*back, f));
}

void TestBestPlayCache::wrongFilesAreNotUsed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("rolls");
    QTest::addColumn<double>("expected");

    const BestPlayFigures f = sample();
    const QByteArray good = QByteArray::fromStdString(BestPlayCache::text(f));
    // Alters a copy, so each row starts from the whole text. If the words looked for were not in
    // it, the text would stay good, parse() would accept it and the row would fail.
    auto changed = [&good](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    QTest::newRow("another version") << changed("best play 1", "best play 0") << 3 << f.expectedTotal;
    QTest::newRow("another mode") << good << 5 << f.expectedTotal;
    // Near 256 neighbouring doubles lie about 5.7e-14 apart, so 1e-12 is a real difference, though
    // a tiny one. Figures made from a slightly different table must not be taken.
    QTest::newRow("another table") << good << 3 << f.expectedTotal + 1e-12;
    QTest::newRow("a changed figure") << changed("share 0.25", "share 0.26") << 3 << f.expectedTotal;
    QTest::newRow("cut short") << good.left(good.size() - 20) << 3 << f.expectedTotal;
    QTest::newRow("without its last line feed") << good.chopped(1) << 3 << f.expectedTotal;
    QTest::newRow("more after the end") << good + "share 0\n" << 3 << f.expectedTotal;
    QTest::newRow("fewer games") << changed("games 200000", "games 2000") << 3 << f.expectedTotal;
    QTest::newRow("empty") << QByteArray() << 3 << f.expectedTotal;
}

void TestBestPlayCache::wrongFilesAreNotUsed()
{
    QFETCH(QByteArray, text);
    QFETCH(int, rolls);
    QFETCH(double, expected);
    QVERIFY(!BestPlayCache::parse(text.toStdString(), rolls, expected));
}

void TestBestPlayCache::impossibleFiguresAreNotUsed_data()
{
    // Whole files with a right checksum, whose figures no best play can
    // have: each box within what it can hold, the means adding up to the
    // expected score, shares between 0 and 1 adding up to one.
    QTest::addColumn<int>("box");       // a box mean to change, or -1
    QTest::addColumn<double>("mean");
    QTest::addColumn<int>("share");     // a share to change, or -1
    QTest::addColumn<double>("value");
    const double nan = std::nan("");
    QTest::newRow("Ones 91.89") << 0 << 91.89 << -1 << 0.0;
    QTest::newRow("Chance below 0") << 12 << -0.5 << -1 << 0.0;
    QTest::newRow("bonus above 35") << 13 << 35.5 << -1 << 0.0;
    // Comparisons with NaN are false, so a check that only looks for values too low or too high
    // would let this one through.
    QTest::newRow("a box mean not a number") << 5 << nan << -1 << 0.0;
    // The sample holds about 0.63 here. 1.0 is a possible mean for the box, so the sum is what
    // gives it away.
    QTest::newRow("box means not adding up") << 3 << 1.0 << -1 << 0.0;
    QTest::newRow("share 1e308") << -1 << 0.0 << 1 << 1e308;
    QTest::newRow("share below 0") << -1 << 0.0 << 0 << -1e-3;
    // 0.25 becomes 0.5: each share is still between 0 and 1, but together they make 1.25.
    QTest::newRow("shares not adding up to one") << -1 << 0.0 << 1 << 0.5;
    QTest::newRow("a share not a number") << -1 << 0.0 << 2 << nan;
}

void TestBestPlayCache::impossibleFiguresAreNotUsed()
{
    QFETCH(int, box);
    QFETCH(double, mean);
    QFETCH(int, share);
    QFETCH(double, value);
    BestPlayFigures f = sample();
    if (box >= 0)
        f.boxMeans[box] = mean;
    if (share >= 0)
        f.totalShare[share] = value;
    // The text is made from the altered figures, and rolls and expected score agree with it, so
    // the figures themselves are the one reason left to refuse it.
    QVERIFY(!BestPlayCache::parse(BestPlayCache::text(f), 3, f.expectedTotal));
}

void TestBestPlayCache::workedOutOnceThenKept()
{
    QTemporaryDir dir;
    // Neither folder exists yet, so storing the first result has to create both.
    const std::string folder = QFile::encodeName(dir.filePath("cache/kwintop")).toStdString();
    const BestPlayCache cache(folder);
    const auto table = StrategyTable::solve(3);
    std::atomic<bool> cancel{false};
    int worked = 0;
    // Takes the place of the long calculation and counts its calls. The expected score comes from
    // the table, since load() is given that table to check against. The box means still add up to
    // the total in sample(), so that number has to agree with the solved table.
    const auto maker = cache.maker([&worked](const StrategyTable& t, const std::atomic<bool>&) {
        ++worked;
        auto f = std::make_unique<BestPlayFigures>(sample());
        f->expectedTotal = t.expected(0, 0, false);
        return f;
    });

    QVERIFY(!cache.load(*table));
    const auto made = maker(*table, cancel);
    QCOMPARE(worked, 1);
    const auto kept = maker(*table, cancel);
    // Still 1: the second call was answered from the file.
    QCOMPARE(worked, 1);
    QVERIFY(kept && same(*kept, *made));
    // The parent folder made on the way must not be readable by other users.
    QCOMPARE(QFileInfo(dir.filePath("cache")).permissions() & QFile::ReadOther, QFile::Permissions());

    // A damaged file is worked out again and replaced.
    QFile file(QString::fromStdString(cache.path(3)));
    // The first lines are right and the rest is missing, like a file cut off while being written.
    // Closing it puts the bytes on disk before load() reads them.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kwintop best play 1\nrolls 3\n") > 0);
    file.close();
    QVERIFY(!cache.load(*table));
    const auto again = maker(*table, cancel);
    QCOMPARE(worked, 2);
    QVERIFY(again && same(*again, *made));
    QVERIFY(cache.load(*table));

    // So is a whole one, checksum and all, whose figures cannot be.
    BestPlayFigures edited = *made;
    edited.boxMeans[0] = 91.89;
    // Opening for writing empties the file first, so nothing of the good text is left behind the
    // edited one.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray::fromStdString(BestPlayCache::text(edited))) > 0);
    file.close();
    QVERIFY(!cache.load(*table));
    const auto rebuilt = maker(*table, cancel);
    QCOMPARE(worked, 3);
    QVERIFY(rebuilt && same(*rebuilt, *made));
    QVERIFY(cache.load(*table));
}

void TestBestPlayCache::folderFromTheEnvironment()
{
    // Kept so that both variables can be put back at the end of the test.
    const QByteArray cache = qgetenv("XDG_CACHE_HOME"), home = qgetenv("HOME");
    qputenv("XDG_CACHE_HOME", "/somewhere/cache");
    QCOMPARE(BestPlayCache::defaultFolder(), std::string("/somewhere/cache/kwintop"));
    qunsetenv("XDG_CACHE_HOME");
    qputenv("HOME", "/home/player");
    QCOMPARE(BestPlayCache::defaultFolder(), std::string("/home/player/.cache/kwintop"));
    qputenv("XDG_CACHE_HOME", "relative"); // not absolute: not used
    QCOMPARE(BestPlayCache::defaultFolder(), std::string("/home/player/.cache/kwintop"));
    qputenv("XDG_CACHE_HOME", cache);
    qputenv("HOME", home);
    // qgetenv gives a null array for a variable that was not set. Putting that back leaves the
    // variable set but empty, so it is removed again.
    if (cache.isNull())
        qunsetenv("XDG_CACHE_HOME");
}

QTEST_GUILESS_MAIN(TestBestPlayCache)
#include "tst_bestplaycache.moc"
