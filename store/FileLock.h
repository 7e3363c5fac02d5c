#pragma once

#include "Descriptor.h"

#include <atomic>
#include <chrono>
#include <string>

namespace kwintop::namedfile {

// An advisory flock of `kind` (LOCK_EX or LOCK_SH) on `fd`, waited for up
// to `patience`, or until `stop` (when given) turns true. It goes with the
// descriptor.
enum class Locking {
    Held,
    Busy,        // another holder kept it past the wait
    Unsupported, // the file system has no such locks
};
Locking lockWithin(int fd, int kind, std::chrono::milliseconds patience, const std::atomic<bool>* stop = nullptr);

// An exclusive hold on a file among every game running in the same folder,
// taken around a read-modify-write so that no game writes back a copy read
// before another game's change. Two windows of the game, or a second start
// by mistake, may well share a folder.
//
// The hold is an advisory flock on "<path>.lock" beside the file, which the
// holder removes again when it lets go; a later game only takes a lock file
// that still stands at that name, so a removed one is never held by two.
// In a folder where no lock file can be made (the player may not add files
// there), the folder itself is locked instead: nothing can be renamed into
// such a folder, so every game writes there in place.
//
// The wait is bounded: a hold that cannot be had within `patience` (or
// before `stop`, when given, turns true) is not taken, and the caller treats
// it as a failed write. A file system without
// locks at all is written as before, unlocked.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds patience, const std::atomic<bool>* stop = nullptr);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_held; }

private:
    Descriptor m_fd;
    std::string m_lockPath; // removed on release; empty when the folder is held
    bool m_held = false;
};

} // namespace kwintop::namedfile
