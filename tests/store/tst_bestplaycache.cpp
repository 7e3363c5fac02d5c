#include "BestPlayCache.h"
#include "StrategyTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kwintop;

namespace {

BestPlayFigures sample()
{
    BestPlayFigures f;
    f.rollsPerTurn = 3;
    f.expectedTotal = 256.49221523683473;
    for (int i = 0; i < 15; ++i)
        f.boxMeans[i] = 0.1 * i + 1.0 / 3.0;
    f.totalShare = {0, 0.25, 1e-7, 0.75 - 1e-7};
    f.totalsSimulated = true;
    f.simulatedGames = BestPlaySimulatedGames;
    return f;
}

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
    void workedOutOnceThenKept();
    void folderFromTheEnvironment();
};

void TestBestPlayCache::readsBackExactly()
{
    const BestPlayFigures f = sample();
    const auto back = BestPlayCache::parse(BestPlayCache::text(f), 3, f.expectedTotal);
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
    auto changed = [&good](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    QTest::newRow("another version") << changed("best play 1", "best play 0") << 3 << f.expectedTotal;
    QTest::newRow("another mode") << good << 5 << f.expectedTotal;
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

void TestBestPlayCache::workedOutOnceThenKept()
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.filePath("cache/kwintop")).toStdString();
    const BestPlayCache cache(folder);
    const auto table = StrategyTable::solve(3);
    std::atomic<bool> cancel{false};
    int worked = 0;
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
    QCOMPARE(worked, 1);
    QVERIFY(kept && same(*kept, *made));
    QCOMPARE(QFileInfo(dir.filePath("cache")).permissions() & QFile::ReadOther, QFile::Permissions());

    // A damaged file is worked out again and replaced.
    QFile file(QString::fromStdString(cache.path(3)));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kwintop best play 1\nrolls 3\n") > 0);
    file.close();
    QVERIFY(!cache.load(*table));
    const auto again = maker(*table, cancel);
    QCOMPARE(worked, 2);
    QVERIFY(again && same(*again, *made));
    QVERIFY(cache.load(*table));
}

void TestBestPlayCache::folderFromTheEnvironment()
{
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
    if (cache.isNull())
        qunsetenv("XDG_CACHE_HOME");
}

QTEST_GUILESS_MAIN(TestBestPlayCache)
#include "tst_bestplaycache.moc"
