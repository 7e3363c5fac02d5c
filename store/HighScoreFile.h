#pragma once

#include "HighScoreRecord.h"

#include <QDir>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace kwintop {

// The top-twenty list on disk: "kwintop.dat" and its backup "kwintop.bak",
// by bare name in one folder. Every operation opens, reads or writes and
// closes the file within the call; nothing stays in memory between calls.
//
// How the records stand in the file is HighScoreFormat's. What cannot be
// read is not lost: before a list holding such a line is first rewritten,
// the file is copied byte for byte to "kwintop.dat.damaged" (".damaged.1"
// and on when that name is taken).
//
// Two games may share the folder. Every change holds a lock on the list for
// as long as it reads, decides and writes (see FileLock), and an entry goes
// into the list as it stands at that moment.
class HighScoreFile {
public:
    // How long a change waits for another game to finish with the list.
    static constexpr std::chrono::milliseconds LockPatience{3000};

    // QDir() is the current directory at the time of each operation.
    explicit HighScoreFile(QDir dir = QDir(), std::chrono::milliseconds lockPatience = LockPatience);

    // The same list, whose changes wait up to `patience` for another game
    // to finish with it, or until `stop` turns true.
    HighScoreFile waitingUpTo(std::chrono::milliseconds patience, const std::atomic<bool>* stop) const;

    // Whether there is a list to read: something at the name that cannot be
    // read (see NamedFile) counts as no file.
    bool exists() const;
    HighScoreList read() const;
    // Both replace the file whole, every Time between double quotes; false
    // when it could not be written, in which case the previous file is left
    // as it was.
    bool write(const HighScoreList& list) const;
    bool writeBackup(const HighScoreList& list) const;
    // Reads the list (twenty empty slots when there is no file), orders it by
    // descending score with the game's own exchange sort and writes it back
    // unless the file already holds exactly that; the list as it stood goes
    // to the backup first. Each Time keeps the form it was read in, bare or
    // quoted, except that a record the sort brings forward gets it quoted.
    // `sorted` receives the ordered list.
    bool SortHighScores(HighScoreList* sorted = nullptr, QString* keptAs = nullptr) const;

    // Puts a record into the list as it stands now, in its place by score
    // (directly above the first record it does not beat), after writing that
    // list to the backup. NoRoom when twenty records at least as good fill
    // the list by now; nothing is written then. `now` receives the list as
    // it is after the call.
    enum class Entry { Entered, NoRoom, Failed };
    Entry enter(const HighScoreRecord& record, HighScoreList* now = nullptr, QString* keptAs = nullptr) const;

    // Twenty cleared slots: 0,"",3,"",""
    bool reset(QString* keptAs = nullptr) const;

    // `keptAs` above is set to the name a damaged list was copied to before
    // the call rewrote it, and left alone when the list was whole. Should
    // the copy fail, nothing is rewritten and the call fails.
    static QString damagedNote(const QString& keptAs);

    // The slot that stands in for a record the file does not have: written
    // as 0,"",0,"", with nothing after the last comma.
    static HighScoreRecord emptySlot();

    // For tests: runs while a change holds the lock, after it has read the
    // list and before it writes anything.
    void setWhileHeld(std::function<void()> hook) { m_whileHeld = std::move(hook); }

private:
    struct Snapshot;

    QString path(const char* name) const;
    std::string nativePath(const char* name) const;
    Snapshot load() const;
    bool keepDamaged(const Snapshot& s, QString* keptAs) const;
    void whileHeld() const;

    QDir m_dir;
    std::chrono::milliseconds m_lockPatience;
    const std::atomic<bool>* m_stop = nullptr;
    std::function<void()> m_whileHeld;
};

} // namespace kwintop
