#pragma once

#include "HighScoreRecord.h"

#include <QDir>
#include <QString>

namespace kwintop {

// The top-twenty list on disk: "kwintop.dat" and its backup "kwintop.bak",
// by bare name in one folder. Every operation opens, reads or writes and
// closes the file within the call; nothing stays in memory between calls.
//
// One line a record, CR LF after each, twenty lines:
//   Score,"Name",Rolls,"Date","Time"
// Damaged input never stops the game: a record that is missing or cannot be
// read whole becomes an empty slot, and no field ever slides into its
// neighbour's place.
class HighScoreFile {
public:
    // QDir() is the current directory at the time of each operation.
    explicit HighScoreFile(QDir dir = QDir());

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
    // descending score with the game's own exchange sort and writes it back.
    // Each Time keeps the form it was read in, bare or quoted, except that a
    // record the sort brings forward gets it quoted.
    bool SortHighScores() const;
    // Twenty cleared slots: 0,"",3,"",""
    bool reset() const;

    // The slot that stands in for a record the file does not have: written
    // as 0,"",0,"", with nothing after the last comma.
    static HighScoreRecord emptySlot();

private:
    QString path(const char* name) const;

    QDir m_dir;
};

} // namespace kwintop
