#include "GameHistory.h"

#include "PathKinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kwintop;

Q_DECLARE_METATYPE(HistoryRecord)

namespace {

HistoryRecord sample()
{
    HistoryRecord r;
    r.finished = "2026-12-17T11:28:21+01:00";
    r.board = "numbers";
    r.rolls = "3";
    r.boxes = {3, 6, 9, 12, 15, 18, 24, 0, 25, 30, 40, 50, 22};
    r.bonus = 35;
    r.extra = 0;
    r.total = 3 + 6 + 9 + 12 + 15 + 18 + 35 + 24 + 0 + 25 + 30 + 40 + 50 + 22;
    r.gameTime = "07:42";
    r.hinted = false;
    r.pointsLost = 12.345;
    return r;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool same(const HistoryRecord& a, const HistoryRecord& b)
{
    return a.finished == b.finished && a.board == b.board && a.rolls == b.rolls && a.total == b.total
        && a.boxes == b.boxes && a.bonus == b.bonus && a.extra == b.extra && a.gameTime == b.gameTime
        && a.hinted == b.hinted && a.pointsLost.has_value() == b.pointsLost.has_value()
        && (!a.pointsLost || std::abs(*a.pointsLost - *b.pointsLost) < 0.005);
}

// What stops a write part-way.
enum class Limit { FullDisk, FileSize };

constexpr int Page = 4096;

// A history that ends `room` bytes short of a page's end: a line added to it
// fills that room first and then needs another page. Its last line is a
// damaged one of the right length, cut before its line feed when `cut`.
QByteArray historyShortOfAPage(int room, bool cut)
{
    QByteArray bytes = QByteArray(GameHistory::Header) + '\n' + QByteArray::fromStdString(GameHistory::line(sample()))
        + '\n';
    const qsizetype filler = Page - room - bytes.size() - (cut ? 0 : 1);
    bytes += QByteArray(filler, 'x');
    if (!cut)
        bytes += '\n';
    return bytes;
}

// A small file system of its own at `path`, seen only by this process,
// which then fills it up. Empty when it is there; otherwise why not.
QString mountSmallDisk(const QString& path)
{
    static bool ownMounts = false;
    if (::geteuid() != 0)
        return QStringLiteral("mounting a file system needs root");
    if (!ownMounts) {
        // Mounts of our own that nobody else sees and that go with the test.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("no mount namespace of our own: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ownMounts = true;
    }
    if (::mount("kwintop-test", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700")
        != 0)
        return QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// Takes every free page of the file system at `folder`.
bool fillUp(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0)
        return false;
    const QByteArray page(Page, 'f');
    while (::write(fd, page.constData(), Page) == Page) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace

Q_DECLARE_METATYPE(Limit)

class TestGameHistory : public QObject {
    Q_OBJECT

private slots:
    void lineFollowsTheHeader_data();
    void lineFollowsTheHeader();
    void damagedLinesAreSkippedAndKept();
    void lineCutShortDoesNotSwallowTheNext();
    void everyLineEndIsRead_data();
    void everyLineEndIsRead();
    void readAPieceAtATime();
    void pathKinds_data();
    void pathKinds();
    void twoProcessesNeverInterleave();
    void failedAppendLeavesTheFileAsItWas_data();
    void failedAppendLeavesTheFileAsItWas();
};

void TestGameHistory::lineFollowsTheHeader_data()
{
    QTest::addColumn<HistoryRecord>("record");
    QTest::addColumn<QString>("line");

    QTest::newRow("three rolls, numbers, figure rounded to two places")
        << sample()
        << "2026-12-17T11:28:21+01:00,numbers,3,289,3,6,9,12,15,18,35,24,0,25,30,40,50,22,0,07:42,0,12.35";

    HistoryRecord five = sample();
    five.board = "dice";
    five.rolls = "5";
    five.hinted = true;
    five.pointsLost = 0;
    five.finished = "2027-01-02T23:59:59-03:30";
    five.gameTime = ":07:42";
    QTest::newRow("five rolls, dice, hinted, no loss, ten hours on the clock")
        << five << "2027-01-02T23:59:59-03:30,dice,5,289,3,6,9,12,15,18,35,24,0,25,30,40,50,22,0,:07:42,1,0.00";

    HistoryRecord unlimited = sample();
    unlimited.rolls = "unlimited";
    unlimited.pointsLost.reset();
    unlimited.extra = 300;
    unlimited.total += 300;
    QTest::newRow("unlimited, extra box, no figure")
        << unlimited << "2026-12-17T11:28:21+01:00,numbers,unlimited,589,3,6,9,12,15,18,35,24,0,25,30,40,50,22,300,07:42,0,";
}

void TestGameHistory::lineFollowsTheHeader()
{
    QFETCH(HistoryRecord, record);
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(GameHistory::line(record)), line);
    QCOMPARE(line.count(','), QString::fromLatin1(GameHistory::Header).count(','));

    QTemporaryDir dir;
    const GameHistory history(QFile::encodeName(dir.filePath("kwintop-history.csv")).toStdString());
    QVERIFY(history.append(record));
    QCOMPARE(readAll(dir.filePath("kwintop-history.csv")),
             QByteArray(GameHistory::Header) + '\n' + line.toUtf8() + '\n');
    const auto read = history.read();
    QCOMPARE(read.size(), std::size_t(1));
    QVERIFY(same(read[0], record));
}

void TestGameHistory::damagedLinesAreSkippedAndKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kwintop-history.csv");
    const QByteArray good = QByteArray::fromStdString(GameHistory::line(sample()));
    auto variant = [&good](const char* from, const char* to) {
        QByteArray b = good;
        return b.replace(from, to);
    };
    const QByteArray before = QByteArray(GameHistory::Header) + '\n' + good + '\n'
        + good.left(good.size() / 2) + '\n'                      // cut short
        + good + ",extra\n"                                       // a field too many
        + variant(",numbers,", ",cards,") + '\n'                  // no such board
        + variant(",3,289,", ",4,289,") + '\n'                    // no such mode
        + variant(",289,", ",288,") + '\n'                        // total does not add up
        + variant(",3,6,9,", ",3,7,9,") + '\n'                    // seven in the Twos
        + variant(",12.35", ",12,35") + '\n'                      // a decimal comma
        + variant(",12.35", ",-1.00") + '\n'                      // a loss below nothing
        + variant("+01:00", "Z") + '\n'                           // not the time's form
        + variant(",07:42,", ",7 min,") + '\n'                    // not the clock's form
        + variant(",07:42,0,", ",07:42,2,") + '\n'                // hinted neither 0 nor 1
        + "\n"                                                    // empty
        + QByteArray("\xff\xfe garbage \x01\n")                   // not text at all
        + good + "\r\n";                                          // a line edited elsewhere
    QVERIFY(writeAll(path, before));

    const GameHistory history(QFile::encodeName(path).toStdString());
    QCOMPARE(history.read().size(), std::size_t(2));

    HistoryRecord next = sample();
    next.board = "dice";
    QVERIFY(history.append(next));
    const QByteArray after = readAll(path);
    QVERIFY(after.startsWith(before));
    QCOMPARE(after.mid(before.size()), QByteArray::fromStdString(GameHistory::line(next)) + '\n');
    const auto read = history.read();
    QCOMPARE(read.size(), std::size_t(3));
    QCOMPARE(read[2].board, std::string("dice"));
}

void TestGameHistory::lineCutShortDoesNotSwallowTheNext()
{
    // A write cut off by a full disk or a crash leaves a line without its
    // end; the next game starts a line of its own.
    QTemporaryDir dir;
    const QString path = dir.filePath("kwintop-history.csv");
    const QByteArray cut = QByteArray(GameHistory::Header) + '\n' + "2026-12-17T11:28:21+01:00,numbers,3,2";
    QVERIFY(writeAll(path, cut));
    const GameHistory history(QFile::encodeName(path).toStdString());
    QVERIFY(history.append(sample()));
    QCOMPARE(readAll(path), cut + '\n' + QByteArray::fromStdString(GameHistory::line(sample())) + '\n');
    QCOMPARE(history.read().size(), std::size_t(1));
}

void TestGameHistory::everyLineEndIsRead_data()
{
    QTest::addColumn<QByteArray>("end");       // after each line
    QTest::addColumn<QByteArray>("start");     // before the header
    QTest::addColumn<bool>("lastEnded");       // the last line has its end
    QTest::newRow("line feed") << QByteArray("\n") << QByteArray() << true;
    QTest::newRow("carriage return") << QByteArray("\r") << QByteArray() << true;
    QTest::newRow("carriage return and line feed") << QByteArray("\r\n") << QByteArray() << true;
    QTest::newRow("carriage return, the last line without") << QByteArray("\r") << QByteArray() << false;
    QTest::newRow("byte-order mark, carriage return") << QByteArray("\r") << QByteArray("\xEF\xBB\xBF") << true;
    QTest::newRow("blank lines between") << QByteArray("\n\r\n\r") << QByteArray() << true;
}

void TestGameHistory::everyLineEndIsRead()
{
    QFETCH(QByteArray, end);
    QFETCH(QByteArray, start);
    QFETCH(bool, lastEnded);
    QTemporaryDir dir;
    const QString path = dir.filePath("kwintop-history.csv");
    const QByteArray good = QByteArray::fromStdString(GameHistory::line(sample()));
    QByteArray bytes = start + GameHistory::Header + end;
    for (int i = 0; i < 3; ++i)
        bytes += good + (i < 2 || lastEnded ? end : QByteArray());
    QVERIFY(writeAll(path, bytes));
    const GameHistory history(QFile::encodeName(path).toStdString());
    long long seen = 0;
    const GameHistory::Reading reading = history.forEachGame([&seen](const HistoryRecord& r) {
        seen += same(r, sample()) ? 1 : 0;
    });
    QCOMPARE(reading.games, 3LL);
    QCOMPARE(seen, 3LL);
    QCOMPARE(reading.damaged, 0LL);
    QVERIFY(!reading.stopped);
}

void TestGameHistory::readAPieceAtATime()
{
    // Far more than one piece of the reading: lines cross the pieces'
    // edges, a line of 100,000 bytes is damaged but not gathered up, and
    // damaged lines are counted.
    QTemporaryDir dir;
    const QString path = dir.filePath("kwintop-history.csv");
    const QByteArray good = QByteArray::fromStdString(GameHistory::line(sample())) + '\n';
    QByteArray bytes = QByteArray(GameHistory::Header) + '\n';
    for (int i = 0; i < 3000; ++i) {
        bytes += good;
        if (i == 1000)
            bytes += QByteArray(100000, '7') + '\n';
        if (i == 2000)
            bytes += good.left(40) + '\n';
    }
    QVERIFY(writeAll(path, bytes));
    const GameHistory history(QFile::encodeName(path).toStdString());
    const GameHistory::Reading all = history.forEachGame([](const HistoryRecord&) {});
    QCOMPARE(all.games, 3000LL);
    QCOMPARE(all.damaged, 2LL);

    // A reading told to stop goes no further.
    std::atomic<bool> stop{false};
    long long seen = 0;
    const GameHistory::Reading stopped = history.forEachGame(
        [&](const HistoryRecord&) {
            if (++seen == 10)
                stop = true;
        },
        &stop);
    QVERIFY(stopped.stopped);
    QCOMPARE(seen, 10LL);
}

void TestGameHistory::pathKinds_data()
{
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<bool>("usable");
    pathkinds::addRows([](const char* tag, PathKind kind, bool usable) { QTest::newRow(tag) << kind << usable; });
}

void TestGameHistory::pathKinds()
{
    QFETCH(PathKind, kind);
    QFETCH(bool, usable);
    QTemporaryDir dir;
    const QString name = QStringLiteral("kwintop-history.csv");
    const QByteArray existing = QByteArray(GameHistory::Header) + '\n' + QByteArray::fromStdString(GameHistory::line(sample())) + '\n';
    const QString why = pathkinds::make(QDir(dir.path()), name, kind, existing);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const auto rescue = pathkinds::rescueFor(QDir(dir.path()), name, kind);

    const GameHistory history(QFile::encodeName(dir.filePath(name)).toStdString());
    QCOMPARE(history.read().size(), std::size_t(usable ? 1 : 0));
    // A missing file is made; anything else the game may not use is left
    // alone and the write fails.
    const bool writable = usable || kind == PathKind::Missing;
    QCOMPARE(history.append(sample()), writable);
    QCOMPARE(history.read().size(), std::size_t(usable ? 2 : writable ? 1 : 0));
    if (kind != PathKind::Missing)
        QVERIFY(pathkinds::unchanged(QDir(dir.path()), name, kind));
    if (kind == PathKind::ForeignLink)
        QCOMPARE(readAll(pathkinds::linkTarget(QDir(dir.path()), name)), existing);
    if (rescue)
        QVERIFY(!rescue->blocked());
}

void TestGameHistory::twoProcessesNeverInterleave()
{
    QTemporaryDir dir;
    const std::string path = QFile::encodeName(dir.filePath("kwintop-history.csv")).toStdString();
    constexpr int Lines = 400;

    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        QVERIFY(children[c] >= 0);
        if (children[c] == 0) {
            HistoryRecord r = sample();
            r.board = c == 0 ? "numbers" : "dice";
            // Two writers in a tight loop on a loaded machine can keep the
            // lock from each other far longer than two games ending at once
            // ever do; what is checked here is that lines never mix.
            const GameHistory history(path, std::chrono::seconds(60));
            int failed = 0;
            for (int i = 0; i < Lines; ++i) {
                r.pointsLost = i;
                failed += !history.append(r);
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const QList<QByteArray> lines = readAll(dir.filePath("kwintop-history.csv")).split('\n');
    QCOMPARE(lines.size(), 1 + 2 * Lines + 1); // the header, every game, and nothing after the last line feed
    QCOMPARE(lines.front(), QByteArray(GameHistory::Header));
    QVERIFY(lines.back().isEmpty());
    // Each program's lines come whole and in its own order.
    int next[2] = {0, 0};
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const auto r = GameHistory::parse(lines[i].toStdString());
        QVERIFY2(r, lines[i].constData());
        const int c = r->board == "numbers" ? 0 : 1;
        QCOMPARE(*r->pointsLost, double(next[c]++));
    }
    QCOMPARE(next[0], Lines);
    QCOMPARE(next[1], Lines);
}

void TestGameHistory::failedAppendLeavesTheFileAsItWas_data()
{
    QTest::addColumn<Limit>("limit");
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<qint64>("sizeLimit");  // for Limit::FileSize; -1: the file's size and a few bytes

    const QByteArray ends = historyShortOfAPage(40, false);
    const QByteArray cut = historyShortOfAPage(40, true);
    const QByteArray pageFull = historyShortOfAPage(0, false);
    QTest::newRow("full disk, no file") << Limit::FullDisk << QByteArray() << qint64(0);
    QTest::newRow("full disk, room for part of the line") << Limit::FullDisk << ends << qint64(0);
    QTest::newRow("full disk, after a cut line") << Limit::FullDisk << cut << qint64(0);
    QTest::newRow("full disk, the last page full") << Limit::FullDisk << pageFull << qint64(0);
    QTest::newRow("size limit 0, no file") << Limit::FileSize << QByteArray() << qint64(0);
    QTest::newRow("size limit 0, a file") << Limit::FileSize << ends << qint64(0);
    QTest::newRow("size limit a few bytes on") << Limit::FileSize << ends << qint64(-1);
    QTest::newRow("size limit a few bytes on, after a cut line") << Limit::FileSize << cut << qint64(-1);
}

void TestGameHistory::failedAppendLeavesTheFileAsItWas()
{
    QFETCH(Limit, limit);
    QFETCH(QByteArray, before);
    QFETCH(qint64, sizeLimit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (limit == Limit::FullDisk) {
        const QString why = mountSmallDisk(dir.path());
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }
    struct Unmount {
        QString path;
        bool mounted;
        ~Unmount()
        {
            if (mounted)
                ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
        }
    } unmount{dir.path(), limit == Limit::FullDisk};

    const QString path = dir.filePath("kwintop-history.csv");
    if (!before.isNull())
        QVERIFY(writeAll(path, before));
    if (limit == Limit::FullDisk)
        QVERIFY(fillUp(dir.path()));
    const GameHistory history(QFile::encodeName(path).toStdString());

    if (limit == Limit::FullDisk) {
        QVERIFY(!history.append(sample()));
    } else {
        // Under the limit in a process of its own, which the write past the
        // limit would end with SIGXFSZ were it tried.
        const rlim_t most = sizeLimit < 0 ? rlim_t(before.size() + 40) : rlim_t(sizeLimit);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit r{};
            ::getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = most;
            ::_exit(::setrlimit(RLIMIT_FSIZE, &r) != 0 ? 2 : history.append(sample()) ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "the write ended the program");
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    // Byte for byte as before; a file the append made is left empty.
    QCOMPARE(readAll(path), before.isNull() ? QByteArray("") : before);

    // Once there is room, the next game is added as if nothing had failed.
    if (limit == Limit::FullDisk)
        QVERIFY(QFile::remove(dir.filePath("filler")));
    QVERIFY(history.append(sample()));
    const QByteArray line = QByteArray::fromStdString(GameHistory::line(sample())) + '\n';
    const QByteArray expected = before.isEmpty() ? QByteArray(GameHistory::Header) + '\n' + line
        : before.endsWith('\n')                 ? before + line
                                                 : before + '\n' + line;
    QCOMPARE(readAll(path), expected);
}

QTEST_GUILESS_MAIN(TestGameHistory)
#include "tst_gamehistory.moc"
