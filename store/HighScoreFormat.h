#pragma once

#include "HighScoreRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

// How the top-twenty list stands in "kwintop.dat" and its backup, apart
// from how those files are found, locked and replaced (HighScoreFile).
//
// One line a record, CR LF after each, twenty lines:
//   Score,"Name",Rolls,"Date","Time"
// in the game's code page (see TextFile). Damaged input never stops the
// game: a record that is missing or cannot be read whole becomes an empty
// slot, and no field ever slides into its neighbour's place.
namespace kwintop::highscoreformat {

// No record the game writes comes near this; a longer line is damage. The
// limit holds for a line as read and for the same record as the game would
// write it (every text quoted, CR LF): a record whose written form would not
// fit is not read either, or it would be lost at the next write.
inline constexpr qint64 MaxLineBytes = 4096;

// The slot that stands in for a record the file does not have: written
// as 0,"",0,"", with nothing after the last comma.
HighScoreRecord emptySlot();

// One record as the game writes it, line end included. Time is quoted when
// `quoteTime` is set, and otherwise kept as it was read.
QByteArray recordLine(const HighScoreRecord& record, bool quoteTime);
// One line without its line end; nothing when it cannot be read whole.
std::optional<HighScoreRecord> parseRecord(const QString& line);

// The whole list as the file holds it.
enum class TimeForm { Quoted, AsRead };
QByteArray layout(const HighScoreList& list, TimeForm timeForm);

// The list read from `fd`, from where it stands to the end of the file.
struct Reading {
    HighScoreList list;   // every rank the file lacks or garbles an empty slot
    bool damaged = false; // the file held something that is not in `list`
};
Reading read(int fd);

} // namespace kwintop::highscoreformat
