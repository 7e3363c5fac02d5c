/*
 * Checks that reading and writing the high-score list, and saving the settings beside it, keep the
 * player's data through damage, failed writes and other games at work in the same folder. Each
 * test puts bytes into a temporary folder, acts through HighScoreFile or SaveConfig, and compares
 * the resulting bytes, parsed records and folder contents. The table from writers() pairs each way
 * of writing with the bytes it should produce, and several data slots turn it into rows. Two guard
 * classes take away write permission or cap the file size while they live, so the write under test
 * runs inside their scope and the results are compared after it.
 */
#include "ConfigFile.h"
#include "HighScoreFile.h"
#include "OtherGameHolds.h"
#include "PathKinds.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kwintop;

// A change that rewrites the list; the name a damaged list went to.
using Rewrite = std::function<bool(const HighScoreFile&, QString* keptAs)>;
// Test tables keep their values as QVariants, so the types used as columns must be known to the
// meta-type system.
Q_DECLARE_METATYPE(Rewrite)
// Files by name and their bytes.
using Copies = QMap<QString, QByteArray>;

namespace {

// Takes the folder from KWINTOP_TEST_DATA. A missing fixture ends the whole run through qFatal,
// because data slots call this too and an empty result there would quietly become an expected
// value.
QByteArray fixture(const QString& name)
{
    QFile file(qEnvironmentVariable("KWINTOP_TEST_DATA") + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A missing file and an empty one both come back as empty bytes, so a test that must tell them
// apart also looks at QFile::exists() or entries().
QByteArray contents(const QDir& dir, const QString& name)
{
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed check in here marks the test as failed but returns
// just from this helper, and the caller runs on.
void put(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The records that these bytes read as, standing as the list.
HighScoreList listOf(const QByteArray& bytes)
{
    // The reader works on a folder and finds the list by its name, so the bytes go into a folder
    // of their own under that name. This is how a backup can be read with the same parser as the
    // list.
    QTemporaryDir tmp;
    QFile file(QDir(tmp.path()).filePath("kwintop.dat"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a list to read");
    // QFile buffers what is written; without the close the reader could open the file before the
    // bytes are in it.
    file.close();
    return HighScoreFile(QDir(tmp.path())).read();
}

// Builds a whole list file out of one line, which must bring its own line end.
QByteArray repeatLine(const QByteArray& line)
{
    return line.repeated(HighScoreCount);
}

// One record as score|name|rolls|date|time, to compare whole lists at a glance.
QString summary(const HighScoreRecord& r)
{
    // The sixth value of a record, the true that entry() sets, is left out, so two lists that
    // differ in nothing else compare as equal here. Tests that care about how a time is written
    // compare bytes instead.
    return QStringLiteral("%1|%2|%3|%4|%5").arg(r.Score).arg(r.Name).arg(r.Rolls).arg(r.Date, r.Time);
}

QStringList summaries(const HighScoreList& list)
{
    QStringList out;
    for (const HighScoreRecord& r : list)
        out << summary(r);
    return out;
}

// Twenty empty slots except the ranks given (1-based).
QStringList slotsWith(const QMap<int, QString>& filled, int emptyRolls = 0)
{
    // An empty slot reads as "0||0||", or as "0||3||" when emptyRolls is 3, the form that a reset
    // leaves. With just rank 1 given, the result is that record followed by nineteen empty slots;
    // a rank outside 1 to HighScoreCount would be dropped without notice.
    QStringList out;
    for (int rank = 1; rank <= HighScoreCount; ++rank)
        out << filled.value(rank, QStringLiteral("0||%1||").arg(emptyRolls));
    return out;
}

// Date and time are fixed, so an expected summary can be spelled out: entry(260, "Next Game")
// gives "260|Next Game|3|06/15/01|12:34".
HighScoreRecord entry(int16_t score, const QString& name, int16_t rolls = 3)
{
    return HighScoreRecord{score, name, rolls, QStringLiteral("06/15/01"), QStringLiteral("12:34"), true};
}

// Each way the game writes one of its files, with the bytes it writes.
struct Writer {
    // Part of the row names, and also compared with "sort" and "reset" by data slots that leave
    // those writers out; a renamed tag would bring the rows back.
    const char* tag;
    QString target;
    std::function<bool(const QDir&)> write;
    QByteArray written; // for a sort of unordered-before.dat
    QStringList alsoWritten = {}; // beside the target, for the same file
};

// Builds a new table at each call. The lambda for the list and the one for the backup hold their
// own copy of the records, so a write copied into a test row still works after the table is gone.
std::vector<Writer> writers()
{
    HighScoreList list;
    list.fill(entry(100, "Someone"));
    const QByteArray someone = repeatLine("100,\"Someone\",3,\"06/15/01\",\"12:34\"\r\n");
    // The list writer has to stay first, since removesOwnLeftoversOnly_data() takes it with
    // front(). The sort is the one entry whose expected bytes depend on what the file held before;
    // the others produce the same bytes over any old contents.
    return {
        {"list", "kwintop.dat", [list](const QDir& d) { return HighScoreFile(d).write(list); }, someone},
        {"backup", "kwintop.bak", [list](const QDir& d) { return HighScoreFile(d).writeBackup(list); }, someone},
        {"reset", "kwintop.dat", [](const QDir& d) { return HighScoreFile(d).reset(); }, fixture("reset.dat")},
        {"sort", "kwintop.dat", [](const QDir& d) { return HighScoreFile(d).SortHighScores(); },
         fixture("unordered-after.dat"), {"kwintop.bak"}},
        {"settings file", "kwintop.cfg", [](const QDir& d) { return SaveConfig(ModKwintop{}, d); },
         QByteArray("\"W\",1,1\r\n")},
    };
}

// What a folder holds, everything included, in plain code point order.
QStringList entries(const QDir& dir)
{
    // Hidden and System are needed to see names with a leading dot, pipes and links that lead
    // nowhere; a leftover of such a kind would otherwise pass unnoticed. The sort is
    // case-sensitive, so "Kwintop" comes before "kwintop", and expected lists must be sorted the
    // same way.
    QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    names.sort();
    return names;
}

// A folder the process may read but not write. Root ignores permissions, so
// as root the file-system identity is dropped to an unprivileged user for
// the duration.
class ReadOnlyFolder {
public:
    // The mode is set while the process still has its own identity, since an unprivileged user
    // could not change it on a folder that belongs to root. Read and search permission stay for
    // everyone, so the list can still be opened.
    explicit ReadOnlyFolder(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), 0555);
        if (::geteuid() == 0) {
            constexpr uid_t Nobody = 65534;
            ::setfsuid(Nobody);
            // setfsuid() reports no error; it returns the previous identity whether or not it
            // changed anything. The second call therefore returns what the first one left, and
            // 65534 coming back shows that the change took hold.
            m_active = ::setfsuid(Nobody) == int(Nobody);
        } else {
            m_active = true;
        }
    }
    // The identity must come back before the chmod, which the unprivileged user could not do on
    // root's folder. Write permission has to return as well, or QTemporaryDir could not remove the
    // files when the test ends.
    ~ReadOnlyFolder()
    {
        // The effective user is still root here, because setfsuid() changes just the identity used
        // for file access. The same question as in the constructor therefore gets the same answer.
        if (::geteuid() == 0)
            ::setfsuid(0);
        ::chmod(m_path.constData(), 0700);
    }
    bool active() const { return m_active; }

private:
    QByteArray m_path;
    bool m_active = false;
};

// A disk that fills up after a few bytes: the limit on file size makes every
// write past it fail, for root as well.
class FullDisk {
public:
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored, the write returns an error that the code under test has to handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old limits so that the hard limit stays as it was. Without privileges
        // the soft limit may be raised again just up to the hard one, and the destructor depends
        // on that.
        rlimit tiny = m_old;
        // Four bytes let a write begin and then fail: of a line such as 100,"Someone",... no more
        // than the "100," would fit.
        tiny.rlim_cur = 4;
        m_active = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    // The limit is lifted before the signal handler returns; in the other order a write between
    // the two steps could end the process. Both settings hold for the whole process, so the object
    // should live no longer than the write under test.
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};

} // namespace

// A slot whose name ends in _data fills the table for the slot it is named after, which then runs
// once for each row. A test that writes makes its own QTemporaryDir, so no files pass from one row
// or test to the next.
class TestHighScoreFile : public QObject {
    Q_OBJECT

private slots:
    void sortWritesFile_data();
    void sortWritesFile();
    void readsEmptySlotForms_data();
    void readsEmptySlotForms();
    void resetClearsListOnly();
    void readsAndWritesWindows1252();
    void writersQuoteEveryTime();
    void keepsNamesOnTheirLine_data();
    void keepsNamesOnTheirLine();
    void readsDamagedFile_data();
    void readsDamagedFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void readOnlyFolderWritesFileInPlace_data();
    void readOnlyFolderWritesFileInPlace();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void writesOnlyRegularFiles_data();
    void writesOnlyRegularFiles();
    void removesOwnLeftoversOnly_data();
    void removesOwnLeftoversOnly();
    void followsCurrentDirectory();
    void readsRepairableKeepsDamaged_data();
    void readsRepairableKeepsDamaged();
    void oneCopyPerDamage_data();
    void oneCopyPerDamage();
    void twoGamesEnterAtOnce();
    void entryGoesIntoTheListAsItStands_data();
    void entryGoesIntoTheListAsItStands();
    void concurrentWritersAllSucceed_data();
    void concurrentWritersAllSucceed();
    void waitsForAnotherGameBriefly_data();
    void waitsForAnotherGameBriefly();
};

void TestHighScoreFile::sortWritesFile_data()
{
    QTest::addColumn<QString>("before"); // empty: no file
    QTest::addColumn<QString>("after");

    QTest::newRow("no file: twenty bare empty slots") << "" << "missing-sorted.dat";
    QTest::newRow("bare empty slots unchanged") << "missing-sorted.dat" << "missing-sorted.dat";
    QTest::newRow("reset file unchanged") << "reset.dat" << "reset.dat";
    QTest::newRow("ordered file unchanged") << "ordered.dat" << "ordered.dat";
    // 300, 250, 250, 200 ... with a new 250 put at rank 1: it ends at rank 2,
    // above both older 250s, which keep their order.
    QTest::newRow("new record among equal scores") << "tie-before.dat" << "tie-after.dat";
    // Ties come out in the order the exchanges leave them (Dee above Bob),
    // records brought forward get their Time quoted, and records that only
    // moved back or stayed keep a bare Time.
    QTest::newRow("unordered, bare and quoted times") << "unordered-before.dat" << "unordered-after.dat";
}

// Starts from the fixture named in the row, or from an empty folder, sorts once and compares the
// file byte for byte. A sort without a list has to create one, so exists() turns from false to
// true in that row.
void TestHighScoreFile::sortWritesFile()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    if (!before.isEmpty())
        put(dir, "kwintop.dat", fixture(before));
    const HighScoreFile file(dir);
    QCOMPARE(file.exists(), !before.isEmpty());

    QVERIFY(file.SortHighScores());

    QVERIFY(file.exists());
    QCOMPARE(contents(dir, "kwintop.dat"), fixture(after));
    // A list that the sort changes is first kept in the backup as it stood;
    // one that it leaves alone, or a missing one, makes no backup.
    const bool changed = !before.isEmpty() && fixture(before) != fixture(after);
    QCOMPARE(QFile::exists(dir.filePath("kwintop.bak")), changed);
    // Compared as records and not as bytes: the backup quotes each time, while the fixture may
    // hold bare ones.
    if (changed)
        QCOMPARE(summaries(listOf(contents(dir, "kwintop.bak"))), summaries(listOf(fixture(before))));
}

// The two forms of an empty slot differ in the rolls, 0 in a list made for a missing file and 3
// after a reset, and the reader has to keep that difference.
void TestHighScoreFile::readsEmptySlotForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rolls");
    QTest::newRow("made for a missing file") << "missing-sorted.dat" << 0;
    QTest::newRow("written by Reset") << "reset.dat" << 3;
}

void TestHighScoreFile::readsEmptySlotForms()
{
    QFETCH(QString, name);
    QFETCH(int, rolls);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    put(dir, "kwintop.dat", fixture(name));

    const HighScoreList list = HighScoreFile(dir).read();

    for (const HighScoreRecord& r : list)
        QCOMPARE(summary(r), QStringLiteral("0||%1||").arg(rolls));
}

// Puts a backup beside the list to show that a reset, unlike a sort that changes something,
// neither replaces nor removes it.
void TestHighScoreFile::resetClearsListOnly()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    put(dir, "kwintop.dat", fixture("ordered.dat"));
    put(dir, "kwintop.bak", fixture("tie-after.dat"));

    QVERIFY(HighScoreFile(dir).reset());

    QCOMPARE(contents(dir, "kwintop.dat"), fixture("reset.dat"));
    // Repeats the check against bytes spelled out here, which also pins down the fixture that
    // other tests use as the result of a reset.
    QCOMPARE(contents(dir, "kwintop.dat"), repeatLine("0,\"\",3,\"\",\"\"\r\n"));
    QCOMPARE(contents(dir, "kwintop.bak"), fixture("tie-after.dat"));
}

// Reads names with letters beyond ASCII, a comma and blanks at both ends, then writes the same
// records elsewhere. Equal bytes at the end show that neither direction loses anything.
void TestHighScoreFile::readsAndWritesWindows1252()
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    put(dir, "kwintop.dat", fixture("ordered.dat"));

    const HighScoreList list = HighScoreFile(dir).read();

    QCOMPARE(summary(list[0]), QStringLiteral("412|Expert Player|3|06/15/01|14:02"));
    QCOMPARE(summary(list[1]), QStringLiteral("287|Smith, Jr.|3|06/16/01|11:47"));
    QCOMPARE(summary(list[2]), QString::fromUtf8("250|Zoë|5|06/17/01|09:05"));
    QCOMPARE(list[3].Name, QString::fromUtf8("Ångström"));
    QCOMPARE(list[4].Name, QString::fromUtf8("€ Œuvre — «ß»"));
    QCOMPARE(list[5].Name, QStringLiteral("  spaced  "));
    QCOMPARE(summary(list[6]), QStringLiteral("0||0||"));

    // Written here and read by anyone with the same code page, byte for byte.
    QTemporaryDir other;
    // The second folder starts empty, so the bytes compared next can come from nowhere but the
    // list passed to write().
    QVERIFY(HighScoreFile(QDir(other.path())).write(list));
    QCOMPARE(contents(QDir(other.path()), "kwintop.dat"), fixture("ordered.dat"));
}

void TestHighScoreFile::writersQuoteEveryTime()
{
    // Only the sort keeps a bare Time; the backup and a new list written at
    // the end of a game quote every one.
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    put(dir, "kwintop.dat", fixture("unordered-before.dat"));
    const HighScoreFile file(dir);
    const HighScoreList list = file.read();

    // Writing the backup must leave the list as it is; the next line compares it before write()
    // replaces it.
    QVERIFY(file.writeBackup(list));
    QCOMPARE(contents(dir, "kwintop.dat"), fixture("unordered-before.dat"));
    QVERIFY(file.write(list));

    const QByteArray bak = contents(dir, "kwintop.bak");
    QCOMPARE(contents(dir, "kwintop.dat"), bak);
    // Splitting at the line feed leaves the carriage return on each line, and an empty piece after
    // the last line end, hence one piece more than there are records.
    const QList<QByteArray> lines = bak.split('\n');
    QCOMPARE(lines.size(), HighScoreCount + 1);
    QCOMPARE(lines[0], QByteArray("50,\"Ann\",3,\"06/01/01\",\"9:00\"\r"));
    QCOMPARE(lines[1], QByteArray("0,\"Zed\",3,\"06/08/01\",\"16:00\"\r"));
    QCOMPARE(lines[8], QByteArray("0,\"\",0,\"\",\"\"\r"));
    // The list was read out of order and comes back in that order: write() stores the ranks as
    // given and leaves ordering to the sort.
    QCOMPARE(summaries(HighScoreFile(dir).read()), summaries(list));
}

void TestHighScoreFile::keepsNamesOnTheirLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("comma") << "Smith, Jr." << "Smith, Jr.";
    QTest::newRow("code page letters") << QString::fromUtf8("Zoë Ångström") << QString::fromUtf8("Zoë Ångström");
    QTest::newRow("blanks at both ends") << "  Al  " << "  Al  ";
    QTest::newRow("double quote becomes apostrophe") << "Al \"Ace\" Bo" << "Al 'Ace' Bo";
    QTest::newRow("lone double quote") << "\"" << "'";
    // Each character of a break is replaced by itself, so the carriage return and line feed after
    // "Al" give two blanks and the lone line feed after "Bo" gives one.
    QTest::newRow("line breaks become blanks") << "Al\r\nBo\nCy" << "Al  Bo Cy";
    // The face takes two UTF-16 units in a QString, yet it has to come out as one question mark,
    // not two.
    QTest::newRow("outside the code page") << QString::fromUtf8("Δ Smile 😀") << "? Smile ?";
}

// The name under test stands at rank 2 between two plain records. If a quote or a line break in it
// got through to the file, the records at ranks 1 and 3 would be shifted or spoiled too, so all
// three are checked.
void TestHighScoreFile::keepsNamesOnTheirLine()
{
    QFETCH(QString, name);
    QFETCH(QString, readBack);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const HighScoreFile file(dir);
    HighScoreList list;
    list.fill(HighScoreFile::emptySlot());
    list[0] = entry(300, "First");
    list[1] = entry(250, name, 5);
    list[2] = entry(200, "Third");

    QVERIFY(file.write(list));

    const QByteArray bytes = contents(dir, "kwintop.dat");
    // The two counts together show that each line feed belongs to a full line end; a bare one from
    // a name would make the second count larger.
    QCOMPARE(bytes.count("\r\n"), HighScoreCount);
    QCOMPARE(bytes.count('\n'), HighScoreCount);
    const HighScoreList back = file.read();
    QCOMPARE(back[1].Name, readBack);
    QCOMPARE(summary(back[1]), QStringLiteral("250|%1|5|06/15/01|12:34").arg(readBack));
    QCOMPARE(summary(back[0]), QStringLiteral("300|First|3|06/15/01|12:34"));
    QCOMPARE(summary(back[2]), QStringLiteral("200|Third|3|06/15/01|12:34"));
}

// Gives each damaged fixture and the twenty summaries it must read as. A rank left out of the map
// is expected as an empty slot with 0 rolls, so damage must not move the records after it up.
void TestHighScoreFile::readsDamagedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("cut off inside a record") << "truncated.dat" << slotsWith({
        {1, "300|Whole 1|3|05/01/01|10:00"},
        {2, "290|Whole 2|3|05/01/01|10:00"},
        {3, "280|Whole 3|3|05/01/01|10:00"},
        {4, "270|Whole 4|3|05/01/01|10:00"},
        {5, "260|Whole 5|3|05/01/01|10:00"},
    });

    // Every bad line (wrong type, beyond 16 bits, too few or too many
    // fields, junk after a quote, blank line, unclosed quote, fraction, bare
    // sign) is an empty slot, and the good lines around it stay in place.
    QTest::newRow("garbled lines") << "garbled.dat" << slotsWith({
        {1, "300|Good One|3|05/01/01|10:00"},
        {10, "200|Blanks|3|05/01/01|10:00"},
        {11, "-32768|Low Edge|5|05/01/01|"},
        {12, "32767|High Edge|3|05/01/01|10:00"},
        {13, "190|Bare Name|3|05/01/01|10:00"},
        {14, "180|Good Two|3|05/01/01|10:00"},
        {16, "170|LF only|3|05/01/01|10:00"},
        {18, "160|Quoted Score|3|05/01/01|10:00"},
        {20, "150|Last Good|3|05/01/01|10:00"},
    });

    // Twenty-five lines, the second one 5000 characters long.
    QMap<int, QString> ranks{{1, "500|First|3|05/01/01|10:00"}};
    // Rank 3 has score 300 and rank 20 has 283. Rank 2, the overlong line, is left out and so
    // expected empty, and whatever follows the twentieth line is not read into the list.
    for (int rank = 3; rank <= HighScoreCount; ++rank)
        ranks.insert(rank, QStringLiteral("%1|Rank %2|3|05/01/01|10:00").arg(303 - rank).arg(rank));
    QTest::newRow("overlong line, more than twenty") << "oversized.dat" << slotsWith(ranks);

    // Lines at the length limit, which holds for a record as read and as it
    // will be written: the bare fields of rank 3 would grow past it when
    // quoted, so it is not taken either. Texts are taken as the writer will
    // put them back.
    QMap<int, QString> longLines{
        {1, QStringLiteral("100|%1|3|05/01/01|10:00").arg(QString(4067, QLatin1Char('A')))},
        {4, QStringLiteral("260|%1|0|05/01/01|10:00").arg(QString(4067, QLatin1Char('D')))},
        {5, "230|Car riage|3|05/01/01|10:00"},
        {6, "220|Al's Bar|3|05/01/01|10:00"},
        {7, QString::fromUtf8("240|Code \u0081\u008d\u008f\u0090\u009d page|5|05/01/01|10:00")},
    };
    // Thirteen scores for ranks 8 to 20, found at rank - 8: rank 8 gets 300 and rank 20 gets 245.
    // They go up and down so that the sort that follows has real work.
    const int scores[] = {300, 150, 290, 160, 280, 170, 270, 180, 260, 190, 250, 200, 245};
    for (int rank = 8; rank <= HighScoreCount; ++rank)
        longLines.insert(rank, QStringLiteral("%1|Rank %2|3|05/02/01|11:00").arg(scores[rank - 8]).arg(rank));
    // In the written form, the records with 4067 letters take 4 bytes for the score, 4069 for the
    // quoted name, 3 for the rolls and commas, 11 for the date and 7 for the time: 4094, or 4096
    // with the line end. Ranks 2 and 3 are missing from the map and so must read as empty.
    QTest::newRow("lines at the length limit") << "longlines.dat" << slotsWith(longLines);
}

// Follows one damaged file through reading, sorting, writing and sorting again. The first reading
// sets the records, and each later step may change their order or form but must not lose or alter
// one.
void TestHighScoreFile::readsDamagedFile()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    put(dir, "kwintop.dat", fixture(name));
    const HighScoreFile file(dir);

    const QStringList read = summaries(file.read());
    QCOMPARE(read, expected);

    // The sort turns it into a whole, ordered file with the same records.
    QVERIFY(file.SortHighScores());
    const QByteArray bytes = contents(dir, "kwintop.dat");
    QCOMPARE(bytes.count("\r\n"), HighScoreCount);
    QCOMPARE(bytes.count('\n'), HighScoreCount);
    QVERIFY(bytes.endsWith("\r\n"));
    const HighScoreList sorted = file.read();
    // Descending order with equal neighbours allowed: the check fails just where a score is higher
    // than the one above it.
    QVERIFY(std::is_sorted(sorted.begin(), sorted.end(),
                           [](const HighScoreRecord& a, const HighScoreRecord& b) { return a.Score > b.Score; }));
    // This form of is_permutation takes no end for the second range, so both must have the same
    // length; they do, as each list has HighScoreCount slots.
    QVERIFY(std::is_permutation(read.begin(), read.end(), summaries(sorted).begin()));

    // Whatever was read is written back in a form that reads the same.
    QVERIFY(file.write(sorted));
    QCOMPARE(summaries(file.read()), summaries(sorted));
    // Sorting what is already in order must change nothing, not even the order among equal scores.
    QVERIFY(file.SortHighScores());
    QCOMPARE(summaries(file.read()), summaries(sorted));
}

// Crosses each writer with both ways of failing, which gives rows such as "list, full disk" and
// "backup, read-only folder".
void TestHighScoreFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<std::function<bool(const QDir&)>>("writeIt");
    QTest::addColumn<bool>("fullDisk");

    for (const bool full : {false, true}) {
        for (const Writer& w : writers())
            QTest::addRow("%s, %s", w.tag, full ? "full disk" : "read-only folder") << w.target << w.write << full;
    }
}

// Whichever way the write fails, the call must say so, the old bytes must still be there, and
// nothing may be left beside them.
void TestHighScoreFile::failedWriteKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(std::function<bool(const QDir&)>, writeIt);
    QFETCH(bool, fullDisk);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // Out of order, so that the sort has something to write.
    const QByteArray old = fixture("unordered-before.dat");
    put(dir, target, old);

    bool written = true;
    if (fullDisk) {
        // The guard ends with this block, so the limit is lifted before the checks below run and
        // before the temporary folder is cleaned up.
        const FullDisk disk;
        if (!disk.active())
            QSKIP("cannot limit the file size here");
        written = writeIt(dir);
    } else {
        const ReadOnlyFolder folder(tmp.path());
        if (!folder.active())
            QSKIP("cannot take away write permission here");
        written = writeIt(dir);
    }

    QVERIFY(!written);
    QCOMPARE(contents(dir, target), old);
    // With the target as the sole entry, no temporary file is left, and for the sort no unfinished
    // backup either.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{target});
}

// Two rows for each writer: one where the file can be rewritten although its folder is closed, and
// one where the disk is full as well. Empty expected bytes stand for a write that has to fail and
// leave the old contents.
void TestHighScoreFile::readOnlyFolderWritesFileInPlace_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<std::function<bool(const QDir&)>>("writeIt");
    QTest::addColumn<QByteArray>("written"); // empty when the write must fail
    QTest::addColumn<bool>("fullDisk");

    for (const Writer& w : writers()) {
        // The sort keeps the list as it stood in the backup before it
        // rewrites it, and no backup can be made in this folder.
        const bool needsBackup = !w.alsoWritten.isEmpty();
        // Of the writers, just the sort names a second file, so its row expects failure here while
        // the others expect their normal bytes.
        QTest::addRow("%s", w.tag) << w.target << w.write << (needsBackup ? QByteArray() : w.written) << false;
        // The new contents do not fit: the old ones must still be whole.
        QTest::addRow("%s, full disk", w.tag) << w.target << w.write << QByteArray() << true;
    }
}

// A closed folder rules out the usual new file put in the old one's place, so the writer has to go
// into the existing file. That is riskier, since a failure half-way could destroy the old list,
// and the full-disk rows check that it does not.
void TestHighScoreFile::readOnlyFolderWritesFileInPlace()
{
    QFETCH(QString, target);
    QFETCH(std::function<bool(const QDir&)>, writeIt);
    QFETCH(QByteArray, written);
    QFETCH(bool, fullDisk);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QByteArray old = fixture("unordered-before.dat");
    put(dir, target, old);
    const QByteArray path = QFile::encodeName(dir.filePath(target));
    QVERIFY(::chmod(path.constData(), 0666) == 0); // writable also by whoever the folder shuts out
    struct stat before {};
    QVERIFY(::stat(path.constData(), &before) == 0);

    bool ok = false;
    {
        const ReadOnlyFolder folder(tmp.path());
        if (!folder.active())
            QSKIP("cannot take away write permission here");
        // Optional, so that the limit applies just to the rows that ask for it. Being declared
        // after the folder guard, it is destroyed first, and both are undone before the checks.
        std::optional<FullDisk> disk;
        if (fullDisk)
            disk.emplace();
        ok = writeIt(dir);
    }

    struct stat after {};
    QVERIFY(::stat(path.constData(), &after) == 0);
    // The same inode shows that the file itself was rewritten; a new file renamed over it would
    // have another number.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(ok, !written.isEmpty());
    QCOMPARE(contents(dir, target), written.isEmpty() ? old : written);
    QCOMPARE(entries(dir), QStringList{target});
}

// Takes the kinds of path from pathkinds::addRows(), where usable means here that the list can be
// read through that path.
void TestHighScoreFile::readsOnlyRegularFiles_data()
{
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<bool>("readable");
    pathkinds::addRows([](const char* tag, PathKind kind, bool usable) { QTest::newRow(tag) << kind << usable; });
}

// A path that may not be read counts as no list at all: exists() says false and read() returns
// twenty empty slots. The path itself must be left as it was found.
void TestHighScoreFile::readsOnlyRegularFiles()
{
    QFETCH(PathKind, kind);
    QFETCH(bool, readable);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // A reason comes back when this kind of path cannot be made here, for lack of rights for
    // example; the row is then skipped and does not count as a failure.
    const QString why = pathkinds::make(dir, "kwintop.dat", kind, fixture("ordered.dat"));
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const HighScoreFile file(dir);

    bool exists = false;
    QStringList read;
    {
        // Has to stand before the list is opened, so that an open that waits on a pipe is noticed.
        // It is asked once both calls are done, and is empty for kinds that do not need it.
        const auto rescue = pathkinds::rescueFor(dir, "kwintop.dat", kind);
        exists = file.exists();
        read = summaries(file.read());
        QVERIFY2(!rescue || !rescue->blocked(), "opening the list waited on a pipe");
    }

    QCOMPARE(exists, readable);
    QCOMPARE(read.first(), readable ? QStringLiteral("412|Expert Player|3|06/15/01|14:02") : QStringLiteral("0||0||"));
    if (!readable)
        QCOMPARE(read, slotsWith({}));
    QVERIFY(pathkinds::unchanged(dir, "kwintop.dat", kind));
}

void TestHighScoreFile::writesOnlyRegularFiles_data()
{
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("target");
    QTest::addColumn<std::function<bool(const QDir&)>>("writeIt");
    QTest::addColumn<QByteArray>("written");

    // The sort and the reset write the list as the list writer does.
    for (const Writer& w : writers()) {
        if (QByteArray(w.tag) == "sort" || QByteArray(w.tag) == "reset")
            continue;
        // The rows are added while addRows() runs, so holding the writer by reference is enough;
        // the values a row needs are copied into the table.
        pathkinds::addRows([&w](const char* tag, PathKind kind, bool usable) {
            // Writing differs from reading in one kind: a missing file cannot be read, but it can
            // be created.
            const bool writable = usable || kind == PathKind::Missing;
            QTest::addRow("%s, %s", w.tag, tag) << kind << writable << w.target << w.write << w.written;
        });
    }
}

// Checks the path, the file behind it and both folders. A writer that replaced a link by a plain
// file would give the right bytes when read back, so the kind of path is checked separately.
void TestHighScoreFile::writesOnlyRegularFiles()
{
    QFETCH(PathKind, kind);
    QFETCH(bool, writable);
    QFETCH(QString, target);
    QFETCH(std::function<bool(const QDir&)>, writeIt);
    QFETCH(QByteArray, written);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QByteArray old = "old contents\r\n";
    const QString why = pathkinds::make(dir, target, kind, old);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const bool linked = kind == PathKind::OwnLink || kind == PathKind::ForeignLink;

    bool ok = false;
    {
        const auto rescue = pathkinds::rescueFor(dir, target, kind);
        ok = writeIt(dir);
        QVERIFY2(!rescue || !rescue->blocked(), "the write waited on a pipe");
    }

    QCOMPARE(ok, writable);
    if (kind != PathKind::Missing)
        QVERIFY(pathkinds::unchanged(dir, target, kind)); // a link stays a link
    if (writable)
        QCOMPARE(contents(dir, target), written);
    // Through a link the new bytes must arrive in the file it leads to; where the write is
    // refused, that file must keep its old contents.
    if (linked)
        QCOMPARE(contents(QDir(), pathkinds::linkTarget(dir, target)), writable ? written : old);
    // No temporary file left, here or where the link leads.
    QStringList expected{target};
    // The folder that holds the link's target is listed too. Its name sorts before "kwintop", so
    // putting it first keeps the order that entries() returns.
    if (linked || kind == PathKind::OwnLinkToPipe)
        expected.prepend(QStringLiteral("elsewhere"));
    QCOMPARE(entries(dir), expected);
    if (linked || kind == PathKind::OwnLinkToPipe)
        QCOMPARE(entries(QDir(dir.filePath("elsewhere"))), QStringList{target});
}

// Each row names the files lying beside the target before the write and those that must remain
// after it. The target itself is added later by the test.
void TestHighScoreFile::removesOwnLeftoversOnly_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<std::function<bool(const QDir&)>>("writeIt");
    // Beside the file: "folder:", "link:" and "foreign:" mark a folder, a
    // link and another owner's file; the rest are the player's own files.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    // Two leftovers of the list and one each of the backup and the settings file, all with six
    // letters or digits after the dot.
    const QStringList ofEach{"kwintop.bak.000000", "kwintop.cfg.x9Y8z7", "kwintop.dat.ZZZZZZ", "kwintop.dat.a1B2c3"};
    for (const Writer& w : writers()) {
        QStringList after = ofEach;
        // A writer may clear away just the leftovers of the files it writes. Writing the list
        // removes the two that begin with "kwintop.dat." and keeps the others; the sort also
        // writes the backup, so of the four just "kwintop.cfg.x9Y8z7" stays.
        after.removeIf([&w](const QString& name) {
            return name.startsWith(w.target + QLatin1Char('.'))
                || std::any_of(w.alsoWritten.begin(), w.alsoWritten.end(),
                               [&name](const QString& also) { return name.startsWith(also + QLatin1Char('.')); });
        });
        after << w.alsoWritten;
        QTest::addRow("%s", w.tag) << w.target << w.write << ofEach << after;
    }

    // A copy, not a reference: the table that writers() returns is gone at the end of this
    // statement.
    const auto write = writers().front();
    // Each name misses the pattern in one way: five or seven characters in place of six, a hyphen,
    // an underscore or an accented letter among them, no dot before them, more text around them,
    // or a capital K. All of them must survive.
    const QStringList alike{"Kwintop.dat.abcdef", "kwintop.dat-abcdef", "kwintop.dat.12345", "kwintop.dat.1234567",
                            "kwintop.dat.ab-12c", "kwintop.dat.ab_12c", "kwintop.dat.abcdef.bak", "kwintop.dat~",
                            "kwintop.datXabcdef", "xkwintop.dat.abcdef", QString::fromUtf8("kwintop.dat.abcdé")};
    QTest::newRow("names that only look alike") << write.target << write.write << alike << alike;
    // Both names have exactly six characters after the dot, so the pattern alone would match; what
    // saves them is that they are a folder and a link. "Other1" and "Live01" below match in the
    // same way.
    QTest::newRow("not a regular file")
        << write.target << write.write << QStringList{"folder:kwintop.dat.Folder", "link:kwintop.dat.Link01"}
        << QStringList{"kwintop.dat.Folder", "kwintop.dat.Link01"};
    QTest::newRow("another owner's file") << write.target << write.write << QStringList{"foreign:kwintop.dat.Other1"}
                                          << QStringList{"kwintop.dat.Other1"};
    // Held under its writer's lock: that game is still writing it.
    QTest::newRow("another game's write in progress")
        << write.target << write.write << QStringList{"locked:kwintop.dat.Live01", "kwintop.dat.Dead01"}
        << QStringList{"kwintop.dat.Live01"};
}

// Lays out the files of the row, writes once, and compares the whole folder, so a file removed
// wrongly and one left wrongly both show.
void TestHighScoreFile::removesOwnLeftoversOnly()
{
    QFETCH(QString, target);
    QFETCH(std::function<bool(const QDir&)>, writeIt);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QTemporaryDir tmp;
    QTemporaryDir other;
    const QDir dir(tmp.path());
    put(dir, target, fixture("unordered-before.dat"));
    std::vector<int> writerLocks;
    for (const QString& entry : before) {
        // Takes what follows the last colon, which is the whole entry when it has no mark:
        // "link:kwintop.dat.Link01" gives "kwintop.dat.Link01".
        const QString name = entry.section(QLatin1Char(':'), -1);
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (entry.startsWith("folder:")) {
            QVERIFY(dir.mkdir(name));
        } else if (entry.startsWith("link:")) {
            put(QDir(other.path()), "kept", "kept");
            QVERIFY(::symlink(QFile::encodeName(other.filePath("kept")).constData(), path.constData()) == 0);
        } else {
            put(dir, name, "left behind");
            if (entry.startsWith("foreign:") && (::geteuid() != 0 || ::chown(path.constData(), 65534, 65534) != 0))
                QSKIP("a file of another owner needs root");
            if (entry.startsWith("locked:")) {
                // A flock() lock belongs to the open file description, so it also holds against
                // another open of the same file within this process. The descriptor therefore has
                // to stay open until the write is over.
                const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
                writerLocks.push_back(fd);
            }
        }
    }

    // Runs while the locks are still held; closing the descriptors lets them go, and doing that
    // earlier would turn the file in progress into an ordinary leftover.
    QVERIFY(writeIt(dir));
    for (const int fd : writerLocks)
        ::close(fd);

    QStringList expected = after;
    expected << target;
    expected.sort();
    QCOMPARE(entries(dir), expected);
    if (QFile::exists(other.filePath("kept")))
        QCOMPARE(contents(QDir(other.path()), "kept"), QByteArray("kept"));
}

void TestHighScoreFile::followsCurrentDirectory()
{
    // Files are found by bare name in whatever the current directory is when
    // the operation runs, not when the object was made.
    const QString start = QDir::currentPath();
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(QDir::setCurrent(first.path()));
    // Made while the first folder is current and used after the change to the second, so a path
    // fixed at construction would send the list to the wrong place.
    const HighScoreFile file;
    QVERIFY(QDir::setCurrent(second.path()));

    // The results are kept and the old directory is restored before anything is checked. A failing
    // check returns at once, and later tests would then run in a folder that no longer exists.
    const bool sorted = file.SortHighScores();
    const bool saved = SaveConfig(ModKwintop{});
    QDir::setCurrent(start);

    QVERIFY(sorted);
    QVERIFY(saved);
    QCOMPARE(contents(QDir(second.path()), "kwintop.dat"), fixture("missing-sorted.dat"));
    QCOMPARE(contents(QDir(second.path()), "kwintop.cfg"), QByteArray("\"W\",1,1\r\n"));
    QVERIFY(QDir(first.path()).isEmpty());
}

// Separates files that are merely in an unusual form, which are read whole and leave no damaged
// copy, from files in which something cannot be read, which do.
void TestHighScoreFile::readsRepairableKeepsDamaged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("damaged");      // holds something the reader cannot take
    QTest::addColumn<bool>("earlierCopy"); // a damaged copy of an earlier list stands there

    const QString day = QStringLiteral("|3|07/01/01|10:00");
    QTest::newRow("CR-only line ends") << "cr-only.dat"
                                       << slotsWith({{1, "300|Mac Ann" + day},
                                                     {2, "250|Mac Bob|5|07/01/01|10:00"},
                                                     {3, "200|Mac Cy" + day}},
                                                    3)
                                       << false << false;
    QTest::newRow("UTF-8 byte-order mark") << "byte-order-mark.dat"
                                           << slotsWith({{1, "310|Bom First" + day},
                                                         {2, QString::fromUtf8("290|Zoë Åsa") + day},
                                                         {3, "280|Bom Third" + day}},
                                                        3)
                                           << false << false;
    // A quote inside a name reads as the apostrophe the game writes for a
    // typed one, so the line reads the same once written back.
    QTest::newRow("doubled quotes") << "doubled-quotes.dat"
                                    << slotsWith({{1, "300|Bob 'Ace' Smith" + day},
                                                  {2, "250|'Quoted'" + day},
                                                  {3, "240|'" + day},
                                                  {4, "230|Plain|3|07/01/01|"}},
                                                 3)
                                    << false << false;
    // Rank 3 is the line that cannot be read. It comes out with 0 rolls, while the empty slots
    // that the file really holds keep their 3, and this tells the two apart in the expected list.
    // The same holds for rank 2 of the next fixture.
    QTest::newRow("NUL beside and inside a score") << "nul.dat"
                                                   << slotsWith({{1, "300|Nul After" + day},
                                                                 {2, "290|Nul Before" + day},
                                                                 {3, "0||0||"},
                                                                 {4, "270|After Nul" + day}},
                                                                3)
                                                   << true << false;
    // A line that cannot be read leaves its rank an empty slot.
    const QStringList junk =
        slotsWith({{1, "300|Before Junk" + day}, {2, "0||0||"}, {3, "280|After Junk" + day}}, 3);
    QTest::newRow("unreadable line, a record after the twentieth") << "unreadable-line.dat" << junk << true << false;
    QTest::newRow("an earlier damaged copy stays") << "unreadable-line.dat" << junk << true << true;
}

// Reads the list, rewrites it for the first time and then twice more. Just the first rewrite may
// set a damaged file aside, because after it the list is in the game's own form.
void TestHighScoreFile::readsRepairableKeepsDamaged()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QFETCH(bool, damaged);
    QFETCH(bool, earlierCopy);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QByteArray original = fixture(name);
    put(dir, "kwintop.dat", original);
    if (earlierCopy)
        put(dir, "kwintop.dat.damaged", "an earlier list");
    const HighScoreFile file(dir);

    QCOMPARE(summaries(file.read()), expected);

    // The first rewrite keeps a damaged file as it was, byte for byte, and
    // the list as read in the backup.
    HighScoreList sorted;
    QString keptAs;
    QVERIFY(file.SortHighScores(&sorted, &keptAs));
    // Empty when nothing was damaged. Otherwise the first free name is expected: with
    // "kwintop.dat.damaged" already taken by an earlier list, the copy gets ".1" and the earlier
    // one is not overwritten.
    const QString copy = !damaged ? QString() : earlierCopy ? "kwintop.dat.damaged.1" : "kwintop.dat.damaged";
    QCOMPARE(keptAs, copy);
    if (damaged)
        QCOMPARE(contents(dir, copy), original);
    if (earlierCopy)
        QCOMPARE(contents(dir, "kwintop.dat.damaged"), QByteArray("an earlier list"));
    // Expected in every row, even where the records already stand in order, because the rewrite
    // changes the bytes of the file.
    QCOMPARE(summaries(listOf(contents(dir, "kwintop.bak"))), expected);

    // No record lost: the list now holds every record read, in the game's
    // own form, and reads the same again.
    const QStringList rewritten = summaries(file.read());
    QCOMPARE(rewritten, summaries(sorted));
    QVERIFY(std::is_permutation(expected.begin(), expected.end(), rewritten.begin()));
    const QByteArray bytes = contents(dir, "kwintop.dat");
    QCOMPARE(bytes.count("\r\n"), HighScoreCount);
    QCOMPARE(bytes.count('\n'), HighScoreCount);

    // Whole now: neither the next sort nor an entry makes another copy.
    keptAs.clear();
    QVERIFY(file.SortHighScores(nullptr, &keptAs));
    // The list still has empty slots, so a score of 260 finds room; the entry is a second kind of
    // rewrite that must not make a copy of a whole list.
    QCOMPARE(file.enter(entry(260, "Next Game"), nullptr, &keptAs), HighScoreFile::Entry::Entered);
    QVERIFY(keptAs.isEmpty());
    QVERIFY(file.read().size() == HighScoreCount && summaries(file.read()).contains("260|Next Game|3|06/15/01|12:34"));
    QStringList files{"kwintop.bak", "kwintop.dat"};
    if (damaged)
        files << copy;
    if (earlierCopy)
        files << "kwintop.dat.damaged";
    files.sort();
    QCOMPARE(entries(dir), files);
}

// Gives the copies that already exist and the name under which the damaged bytes must be found
// afterwards. An existing copy counts just if it is a regular file with exactly the same bytes.
void TestHighScoreFile::oneCopyPerDamage_data()
{
    QTest::addColumn<Rewrite>("rewrite");
    QTest::addColumn<Copies>("copies"); // copies there before; null bytes: a link to the damaged bytes
    QTest::addColumn<QString>("keptAs");

    // Sorting and entering report success differently, so both are wrapped to take the same
    // arguments and return a bool, and one test can run either.
    const Rewrite sort = [](const HighScoreFile& f, QString* keptAs) { return f.SortHighScores(nullptr, keptAs); };
    const Rewrite enter = [](const HighScoreFile& f, QString* keptAs) {
        return f.enter(entry(260, "Next Game"), nullptr, keptAs) == HighScoreFile::Entry::Entered;
    };
    const QByteArray damaged = fixture("unreadable-line.dat");
    QByteArray lastByte = damaged;
    // The length stays the same, so comparing sizes is not enough to tell this copy from the
    // damaged list; the contents must be compared to the end.
    lastByte.back() = 'x';
    const QString first = QStringLiteral("kwintop.dat.damaged");
    const QString second = QStringLiteral("kwintop.dat.damaged.1");

    QTest::newRow("sort, game after game") << sort << Copies() << first;
    QTest::newRow("entry, game after game") << enter << Copies() << first;
    QTest::newRow("an earlier copy of other bytes") << sort << Copies{{first, "an earlier list"}}
                                                    << second;
    // The match stands behind a copy of other bytes. The search has to go on past the first name,
    // or each further game would add one more copy.
    QTest::newRow("the same bytes under a later number")
        << enter << Copies{{first, "an earlier list"}, {second, damaged}} << second;
    QTest::newRow("a copy that differs in its last byte") << sort << Copies{{first, lastByte}}
                                                          << second;
    // The damaged bytes are all there at the start of this file, so a comparison that stops where
    // the list ends would wrongly take it for a copy.
    QTest::newRow("a copy with more after the same bytes")
        << sort << Copies{{first, damaged + "more"}} << second;
    // The null value makes the test put a link under this name. Its target could change or vanish
    // later, so the bytes must be kept in a file of their own under the next name.
    QTest::newRow("a link to the same bytes is no copy") << sort << Copies{{first, QByteArray()}}
                                                          << second;
}

void TestHighScoreFile::oneCopyPerDamage()
{
    QFETCH(Rewrite, rewrite);
    QFETCH(Copies, copies);
    QFETCH(QString, keptAs);

    // A damaged list that cannot be rewritten (a folder stands in the
    // backup's way) stays damaged through game after game.
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QByteArray damaged = fixture("unreadable-line.dat");
    put(dir, "kwintop.dat", damaged);
    // The backup comes before the rewrite and cannot be written over a folder, so each attempt
    // fails after the damaged list has been set aside.
    QVERIFY(dir.mkdir("kwintop.bak"));
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        if (it.value().isNull()) {
            put(dir, "elsewhere", damaged);
            QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath(it.key())));
        } else {
            put(dir, it.key(), it.value());
        }
    }
    const QStringList before = entries(dir);
    const HighScoreFile file(dir);

    // The first round may make the copy; the next two must find it again and report the same name,
    // though the rewrite fails each time.
    for (int game = 0; game < 3; ++game) {
        QString kept;
        QVERIFY(!rewrite(file, &kept));
        QCOMPARE(kept, keptAs);
    }
    QCOMPARE(contents(dir, keptAs), damaged);
    QCOMPARE(contents(dir, "kwintop.dat"), damaged);
    // The folder may gain one entry at most, and none when the copy was there from the start.
    QStringList after = before;
    if (!after.contains(keptAs))
        after << keptAs;
    after.sort();
    QCOMPARE(entries(dir), after);
}

void TestHighScoreFile::twoGamesEnterAtOnce()
{
    // Two games in one folder enter ten scores each, every entry reading,
    // pausing and writing, interleaved as closely as threads allow. Each
    // game has a file object of its own, so its own descriptors and locks.
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // The failures are counted and not checked here, because the QTest macros belong in the test
    // function and not in a thread it starts.
    auto game = [&dir](int first, QChar letter, int& failures) {
        HighScoreFile file(dir);
        // The pause stretches the time between reading and writing, so that a game working on a
        // list read too early would overwrite the other's entry.
        file.setWhileHeld([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
        for (int i = 0; i < 10; ++i) {
            const auto score = int16_t(first + 2 * i);
            if (file.enter(entry(score, QStringLiteral("%1%2").arg(letter).arg(i))) != HighScoreFile::Entry::Entered)
                ++failures;
        }
    };
    int failuresA = 0;
    int failuresB = 0;
    // std::thread copies its arguments; std::ref makes it count into the variable out here. Each
    // counter belongs to one thread and is read after the join.
    std::thread a(game, 101, QLatin1Char('A'), std::ref(failuresA));
    std::thread b(game, 102, QLatin1Char('B'), std::ref(failuresB));
    a.join();
    b.join();

    QCOMPARE(failuresA, 0);
    QCOMPARE(failuresB, 0);
    QStringList expected;
    // A enters 101, 103 up to 119 and B enters 102, 104 up to 120. Score 120 is even, so it is
    // B's, with number (120 - 101) / 2 = 9: "120|B9|3|06/15/01|12:34". The twenty scores fill the
    // list exactly, so one lost entry would leave an empty slot.
    for (int score = 120; score > 100; --score)
        expected << QStringLiteral("%1|%2%3|3|06/15/01|12:34").arg(score).arg(score % 2 ? 'A' : 'B').arg((score - 101) / 2);
    QCOMPARE(summaries(HighScoreFile(dir).read()), expected);
    // The backup holds the list as it stood before the last entry.
    const QStringList backup = summaries(listOf(contents(dir, "kwintop.bak")));
    // Nineteen entries and one empty slot: the last entry read a list that already held all the
    // others, whichever game made it.
    QCOMPARE(backup.count(QStringLiteral("0||0||")), 1);
    QCOMPARE(entries(dir), (QStringList{"kwintop.bak", "kwintop.dat"}));
}

void TestHighScoreFile::entryGoesIntoTheListAsItStands_data()
{
    QTest::addColumn<QString>("before"); // empty: no file
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("after");

    const auto entered = int(HighScoreFile::Entry::Entered);
    QTest::newRow("list gone meanwhile") << "" << 150 << entered
                                         << slotsWith({{1, "150|New|3|06/15/01|12:34"}});
    // The last slot of this list has score 0, and a new 0 is not enough to take its place; a score
    // has to be higher than the last one.
    QTest::newRow("equal to the last score: no room") << "ordered.dat" << 0 << int(HighScoreFile::Entry::NoRoom)
                                                      << summaries(listOf(fixture("ordered.dat")));
}

// Checks the outcome, the list handed back, the file and the backup together, so that a refused
// entry shows as having changed nothing.
void TestHighScoreFile::entryGoesIntoTheListAsItStands()
{
    QFETCH(QString, before);
    QFETCH(int, score);
    QFETCH(int, outcome);
    QFETCH(QStringList, after);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    if (!before.isEmpty())
        put(dir, "kwintop.dat", fixture(before));
    // Empty when there is no file, and listOf() turns that into twenty empty slots, which is what
    // the backup has to hold in that row.
    const QByteArray old = contents(dir, "kwintop.dat");

    HighScoreList now;
    // The list comes back whatever the outcome, so the caller can show what stands in the file now
    // even when there was no room.
    QCOMPARE(int(HighScoreFile(dir).enter(entry(int16_t(score), "New"), &now)), outcome);

    QCOMPARE(summaries(now), after);
    QCOMPARE(summaries(HighScoreFile(dir).read()), after);
    const bool entered = outcome == int(HighScoreFile::Entry::Entered);
    // An entry makes a backup even when no list stood there before, whereas a sort of a missing
    // list makes none.
    QCOMPARE(QFile::exists(dir.filePath("kwintop.bak")), entered);
    if (entered)
        QCOMPARE(summaries(listOf(contents(dir, "kwintop.bak"))), summaries(listOf(old)));
    else
        QCOMPARE(contents(dir, "kwintop.dat"), old);
}

void TestHighScoreFile::concurrentWritersAllSucceed_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<std::function<bool(const QDir&)>>("writeIt");
    for (const Writer& w : writers()) {
        // The sort has no row here: the test starts from an ordered list, which a sort leaves as
        // it is.
        if (QByteArray(w.tag) != "sort")
            QTest::addRow("%s", w.tag) << w.target << w.write;
    }
}

void TestHighScoreFile::concurrentWritersAllSucceed()
{
    // Two games saving the same file in a loop: neither may take the
    // other's temporary file for a leftover and so fail its write.
    QFETCH(QString, target);
    QFETCH(std::function<bool(const QDir&)>, writeIt);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    put(dir, target, fixture("ordered.dat"));
    constexpr int Writes = 100;
    // Both threads call the same function object, which is fine as long as a writer merely reads
    // what it captured. Each call makes its own file object, as two separate games would.
    auto game = [&dir, &writeIt](int& failures) {
        for (int i = 0; i < Writes; ++i) {
            if (!writeIt(dir))
                ++failures;
        }
    };
    int failuresA = 0;
    int failuresB = 0;
    std::thread a(game, std::ref(failuresA));
    std::thread b(game, std::ref(failuresB));
    a.join();
    b.join();

    QCOMPARE(failuresA + failuresB, 0);
    // After 200 writes nothing but the target may remain, neither a temporary file nor a lock
    // file.
    QCOMPARE(entries(dir), QStringList{target});
}

void TestHighScoreFile::waitsForAnotherGameBriefly_data()
{
    QTest::addColumn<int>("heldFor"); // ms; -1: not released while we wait
    QTest::addColumn<bool>("written");
    QTest::newRow("lock file left by a game that is gone") << 0 << true;
    QTest::newRow("released while we wait") << 150 << true;
    QTest::newRow("held past the wait") << -1 << false;
}

// Another holder has the list while reset() is called with a wait of 600 ms. Both the result and
// the time taken are checked, since a call that returned the right answer too late would hold up
// the game.
void TestHighScoreFile::waitsForAnotherGameBriefly()
{
    QFETCH(int, heldFor);
    QFETCH(bool, written);
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    put(dir, "kwintop.dat", fixture("ordered.dat"));
    const HighScoreFile file(dir, std::chrono::milliseconds(600));
    OtherGameHolds other(dir.path());
    QVERIFY(other.held());
    // With 0 the lock is let go before the reset starts, so the reset must get through without
    // waiting.
    if (heldFor == 0)
        other.release();
    // For 0 and -1 this thread ends without doing anything; it is started all the same so that it
    // can be joined in every row.
    std::thread releaser([&other, heldFor] {
        if (heldFor > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(heldFor));
            other.release();
        }
    });

    QElapsedTimer clock;
    clock.start();
    QString keptAs;
    const bool ok = file.reset(&keptAs);
    const qint64 waited = clock.elapsed();
    // Joined before the first check, because a failing check returns from the function, and
    // destroying a thread that was not joined ends the program.
    releaser.join();

    QCOMPARE(ok, written);
    QCOMPARE(contents(dir, "kwintop.dat"), written ? fixture("reset.dat") : fixture("ordered.dat"));
    // The time must be at least that of the release, and below 500 ms for a write that succeeds,
    // which shows that it did not sit out the full 600 ms. With -1 the lower bound is 0 here, and
    // the next check demands the whole wait.
    QVERIFY2(waited >= qMax(heldFor, 0) && waited < (written ? 500 : 1500), qPrintable(QString::number(waited)));
    if (!written)
        QVERIFY2(waited >= 600, qPrintable(QString::number(waited)));
    // The game that took the lock file removes it; one still held is not ours.
    QCOMPARE(QFile::exists(dir.filePath("kwintop.dat.lock")), !written);
}

// Supplies a main() that needs no display. The generated code included after it must come below
// the class, because it defines the members that Q_OBJECT declares.
QTEST_GUILESS_MAIN(TestHighScoreFile)
#include "tst_highscorefile.moc"
