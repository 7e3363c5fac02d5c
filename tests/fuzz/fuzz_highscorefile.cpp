#include "HighScoreFile.h"
#include "Require.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace kwintop;

// Any bytes at all as "kwintop.dat": reading never fails, the sort writes the
// records it read back in order, and whatever was read is written in a form
// that reads the same again. Nothing is lost on the way: the sort keeps the
// list it read in the backup, and a damaged input byte for byte in one copy,
// after which the list is whole and makes no further copy.

namespace {

QStringList values(const HighScoreList& list)
{
    QStringList out;
    for (const HighScoreRecord& r : list)
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(r.Score).arg(r.Name).arg(r.Rolls).arg(r.Date, r.Time);
    return out;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files in memory when the machine has a memory file system: the sort syncs
// every file it writes, which on a disk would set the pace.
const QDir& folder()
{
    static const auto dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        return QFileInfo(shm).isWritable() ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/kwintop-fuzz-XXXXXX"))
                                           : std::make_unique<QTemporaryDir>();
    }();
    static const QDir path(dir->path());
    static const bool check = path.mkdir(QStringLiteral("check")); // where the backup is read as a list
    (void)check;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir& dir = folder();
    const QString list = dir.filePath(QStringLiteral("kwintop.dat"));
    {
        QFile file(list);
        require(file.open(QIODevice::WriteOnly) && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
                "the input could not be put in place");
    }
    const QString bak = dir.filePath(QStringLiteral("kwintop.bak"));
    QFile::remove(bak);
    const HighScoreFile file(dir);
    const QStringList read = values(file.read());

    QString keptAs;
    require(file.SortHighScores(nullptr, &keptAs), "the sort could not write");
    if (!keptAs.isEmpty()) {
        require(keptAs == QStringLiteral("kwintop.dat.damaged"), "the damaged copy has another name");
        const QString copy = dir.filePath(keptAs);
        require(contents(copy) == QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                "the damaged copy differs from the list");
        QFile::remove(copy);
    }
    if (QFile::exists(bak)) {
        require(QFile::copy(bak, dir.filePath(QStringLiteral("check/kwintop.dat")))
                    && values(HighScoreFile(QDir(dir.filePath(QStringLiteral("check")))).read()) == read,
                "the backup differs from the list as read");
        QFile::remove(dir.filePath(QStringLiteral("check/kwintop.dat")));
    }
    const HighScoreList sortedList = file.read();
    const QStringList sorted = values(sortedList);
    require(std::is_permutation(read.begin(), read.end(), sorted.begin(), sorted.end()),
            "the sort lost or changed a record");
    require(std::is_sorted(sortedList.begin(), sortedList.end(),
                           [](const HighScoreRecord& a, const HighScoreRecord& b) { return a.Score > b.Score; }),
            "the sort left the list out of order");

    // A sorted file sorts to itself, byte for byte, and is whole.
    const QByteArray once = contents(list);
    keptAs.clear();
    require(file.SortHighScores(nullptr, &keptAs) && contents(list) == once, "sorting a sorted file changed it");
    require(keptAs.isEmpty(), "a list the game wrote was taken for damaged");

    require(file.write(sortedList) && values(file.read()) == sorted, "a written list read back differently");
    require(file.writeBackup(sortedList), "the backup could not write");
    return 0;
}
