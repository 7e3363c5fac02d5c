#include "HighScoreFile.h"

#include "Descriptor.h"
#include "FileLock.h"
#include "HighScoreFormat.h"
#include "NamedFile.h"
#include "Rules.h"
#include "TextFile.h"

#include <QFile>

#include <sys/stat.h>

#include <utility>

namespace kwintop {

namespace {

constexpr const char* ListFileName = "kwintop.dat";
constexpr const char* BackupFileName = "kwintop.bak";

using highscoreformat::layout;
using highscoreformat::TimeForm;

// The game's exchange sort, kept exactly: equal scores are never exchanged
// directly, so the order of ties on an unordered list depends on these
// exchanges and a library or stable sort would give another order. A record
// that an exchange brings forward is written with its Time quoted from then on.
void exchangeSort(HighScoreList& list)
{
    for (int p = 0; p < HighScoreCount - 1; ++p) {
        for (int q = p + 1; q < HighScoreCount; ++q) {
            if (list[q].Score > list[p].Score) {
                std::swap(list[p], list[q]);
                list[p].TimeQuoted = true;
            }
        }
    }
}

// Whether the file holds exactly these bytes.
bool holds(int fd, const QByteArray& bytes)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size != bytes.size())
        return false;
    QByteArray found(bytes.size(), Qt::Uninitialized);
    return namedfile::readAll(fd, found.data(), std::size_t(found.size()), 0) == found.size() && found == bytes;
}

} // namespace

// The list as it stands in the file, with the file still open: a damaged
// list is copied aside from the very bytes that were read.
struct HighScoreFile::Snapshot {
    HighScoreList list;
    bool found = false;   // a readable file stood at the name
    bool damaged = false; // it held something that is not in `list`
    Descriptor file;
};

HighScoreFile::HighScoreFile(QDir dir, std::chrono::milliseconds lockPatience)
    : m_dir(std::move(dir))
    , m_lockPatience(lockPatience)
{
}

HighScoreFile HighScoreFile::waitingUpTo(std::chrono::milliseconds patience, const std::atomic<bool>* stop) const
{
    HighScoreFile file = *this;
    file.m_lockPatience = patience;
    file.m_stop = stop;
    return file;
}

QString HighScoreFile::path(const char* name) const
{
    return m_dir.filePath(QString::fromLatin1(name));
}

std::string HighScoreFile::nativePath(const char* name) const
{
    return QFile::encodeName(path(name)).toStdString();
}

HighScoreRecord HighScoreFile::emptySlot()
{
    return highscoreformat::emptySlot();
}

QString HighScoreFile::damagedNote(const QString& keptAs)
{
    return QStringLiteral("The damaged high-score list was kept as %1.").arg(keptAs);
}

bool HighScoreFile::exists() const
{
    // Only a list that can be read counts; whatever else may stand at the
    // name is as good as no file.
    const Descriptor file(namedfile::openForReading(nativePath(ListFileName)));
    return file.get() >= 0;
}

HighScoreFile::Snapshot HighScoreFile::load() const
{
    Snapshot s{{}, false, false, Descriptor(namedfile::openForReading(nativePath(ListFileName)))};
    if (s.file.get() < 0) {
        s.list.fill(emptySlot());
        return s;
    }
    s.found = true;
    const highscoreformat::Reading reading = highscoreformat::read(s.file.get());
    s.list = reading.list;
    s.damaged = reading.damaged;
    return s;
}

HighScoreList HighScoreFile::read() const
{
    return load().list;
}

bool HighScoreFile::keepDamaged(const Snapshot& s, QString* keptAs) const
{
    if (!s.damaged)
        return true;
    const std::string name = namedfile::keepCopy(s.file.get(), nativePath(ListFileName), ".damaged");
    if (name.empty())
        return false;
    if (keptAs)
        *keptAs = QFile::decodeName(QByteArray::fromStdString(name));
    return true;
}

void HighScoreFile::whileHeld() const
{
    if (m_whileHeld)
        m_whileHeld();
}

bool HighScoreFile::write(const HighScoreList& list) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    return lock.held() && textfile::replaceWhole(path(ListFileName), layout(list, TimeForm::Quoted));
}

bool HighScoreFile::writeBackup(const HighScoreList& list) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    return lock.held() && textfile::replaceWhole(path(BackupFileName), layout(list, TimeForm::Quoted));
}

bool HighScoreFile::SortHighScores(HighScoreList* sorted, QString* keptAs) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    if (!lock.held())
        return false;
    const Snapshot now = load();
    whileHeld();
    HighScoreList list = now.list;
    exchangeSort(list);
    const QByteArray bytes = layout(list, TimeForm::AsRead);
    // A list already in order and in the game's own form is left alone.
    // Otherwise what stood there is kept first: a damaged file byte for
    // byte, and the list as read in the backup.
    if (!now.found || !holds(now.file.get(), bytes)) {
        if (!keepDamaged(now, keptAs))
            return false;
        if (now.found && !textfile::replaceWhole(path(BackupFileName), layout(now.list, TimeForm::Quoted)))
            return false;
        if (!textfile::replaceWhole(path(ListFileName), bytes))
            return false;
    }
    if (sorted)
        *sorted = list;
    return true;
}

HighScoreFile::Entry HighScoreFile::enter(const HighScoreRecord& record, HighScoreList* now, QString* keptAs) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    if (!lock.held())
        return Entry::Failed;
    // The list as it stands now, not as it stood when the game ended: another
    // game may have entered or reset it in the meantime.
    const Snapshot current = load();
    whileHeld();
    HighScoreList list = current.list;
    exchangeSort(list);
    if (now)
        *now = list;
    if (record.Score <= list[HighScoreCount - 1].Score)
        return Entry::NoRoom;

    // The game's own way in: the last rank drops, the entry goes on top and
    // the sort moves it down to directly above the first record it does not
    // beat.
    for (int rank = HighScoreCount - 1; rank > 0; --rank)
        list[rank] = list[rank - 1];
    list[0] = record;
    list[0].TimeQuoted = true;
    exchangeSort(list);

    if (!keepDamaged(current, keptAs)
        || !textfile::replaceWhole(path(BackupFileName), layout(current.list, TimeForm::Quoted))
        || !textfile::replaceWhole(path(ListFileName), layout(list, TimeForm::Quoted)))
        return Entry::Failed;
    if (now)
        *now = list;
    return Entry::Entered;
}

bool HighScoreFile::reset(QString* keptAs) const
{
    const namedfile::FileLock lock(nativePath(ListFileName), m_lockPatience, m_stop);
    if (!lock.held())
        return false;
    const Snapshot current = load();
    whileHeld();
    HighScoreRecord cleared;
    cleared.Rolls = static_cast<int16_t>(rollsPerTurn(RollMode::Three));
    HighScoreList list;
    list.fill(cleared);
    return keepDamaged(current, keptAs) && textfile::replaceWhole(path(ListFileName), layout(list, TimeForm::Quoted));
}

} // namespace kwintop
