#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

// The files the game finds by name in its folder (the top-twenty list, its
// backup, the settings file, the sounds) are opened only when a regular file
// stands at the name. Anyone who may add files to that folder could put
// something else there: a pipe or a device would hold the game for good, and
// a link would make the game write wherever the link points, with the
// player's rights. So:
//   - a regular file is read or replaced;
//   - a symbolic link that the player owns and that leads to a regular file
//     is followed, since a player may keep a file elsewhere on purpose;
//   - anything else (a link of another owner, a dangling link, a folder, a
//     pipe, a socket, a device) cannot be read or written;
//   - for writing, a missing file is created.
// Nothing here ever blocks on what it finds, and nothing uses Qt, so the
// sound player can share it.
namespace kwintop::namedfile {

// A descriptor open for reading on the regular file at `path`, -1 when there
// is none. The caller owns the descriptor.
int openForReading(const std::string& path);

// Replaces the file at `path` with `bytes`: a temporary file beside it,
// renamed over it once written whole, so a failed write (full disk, kill,
// power cut) leaves the previous file as it was. Where the folder may not be
// written but the file may, the file is written in place instead, with its
// new size reserved first so that a full disk fails before anything is
// overwritten. Temporary files that an interrupted write left behind,
// "<name>.XXXXXX" with six letters or digits, are removed on the way; a
// writer holds a lock on its own until the rename, so another game's write
// in progress is never taken for one. False when nothing was written.
bool replaceWhole(const std::string& path, std::string_view bytes);

// The folder part of `path`: "." for a bare name.
std::string folderOf(const std::string& path);

// Copies every byte that `fd` reads from its start to a new file
// "<path><suffix>", or "<path><suffix>.1", ".2" and so on when that name is
// taken: an earlier copy is never overwritten. A copy already there with the
// very same bytes is kept instead of a new one. The name of the copy without
// its folder, or empty when none could be made whole.
std::string keepCopy(int fd, const std::string& path, const std::string& suffix);

// Every byte or false: a short write (the disk full, the size limit
// reached) is a failure, never a success with a cut file. Written at
// `offset`, or where the descriptor stands when it is negative; an
// interrupted write goes on.
bool writeAll(int fd, std::string_view bytes, off_t offset = -1);

// Up to `count` bytes, fewer only at the end of the file; -1 on an error.
// Read from `offset`, or from where the descriptor stands when it is
// negative; an interrupted read goes on.
ssize_t readAll(int fd, char* buffer, std::size_t count, off_t offset = -1);

// A descriptor open for appending (O_APPEND) and reading on the regular
// file at `path`, created empty when nothing stands there; -1 when there is
// none and none can be made. The caller owns the descriptor.
int openForAppending(const std::string& path);

} // namespace kwintop::namedfile
