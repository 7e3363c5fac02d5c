#include "FileLock.h"

#include "NamedFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kwintop::namedfile {

namespace {

constexpr int OpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The lock file at `path`, made when missing; -1 with errno set when there is
// none to be had. A lock file of another player that we may only read locks
// as well as our own.
int openLockFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | OpenFlags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        const int denied = errno;
        fd = ::open(path.c_str(), O_RDONLY | OpenFlags);
        if (fd < 0 && errno == ENOENT)
            errno = denied;
    }
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

Locking lockWithin(int fd, int kind, std::chrono::milliseconds patience, const std::atomic<bool>* stop)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(fd, kind | LOCK_NB) == 0)
            return Locking::Held;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return Locking::Unsupported;
        if (std::chrono::steady_clock::now() >= deadline || (stop && *stop))
            return Locking::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds patience, const std::atomic<bool>* stop)
{
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + patience;
    for (;;) {
        m_lockPath = path + ".lock";
        m_fd.reset(openLockFile(m_lockPath));
        if (m_fd.get() < 0 && (errno == EACCES || errno == EROFS)) {
            m_lockPath.clear();
            m_fd.reset(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        struct stat st {};
        if (m_fd.get() < 0 || ::fstat(m_fd.get(), &st) != 0
            || !(S_ISREG(st.st_mode) || (m_lockPath.empty() && S_ISDIR(st.st_mode))))
            break; // something else stands at the lock file's name

        // Rounded up, so that the wait is never a fraction of a millisecond
        // short of the patience.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
        switch (lockWithin(m_fd.get(), LOCK_EX, std::max(left, std::chrono::milliseconds(0)), stop)) {
        case Locking::Held: break;
        case Locking::Unsupported:
            // No locks on this file system: written as before, unlocked.
            m_held = true;
            return;
        case Locking::Busy:
            m_lockPath.clear();
            m_fd.reset(-1);
            return;
        }

        // The game that held it before us may have removed the lock file in
        // the meantime, and a third may already hold a new one at the name.
        struct stat now {};
        if (m_lockPath.empty() || (::lstat(m_lockPath.c_str(), &now) == 0 && sameFile(now, st))) {
            m_held = true;
            return;
        }
        m_fd.reset(-1);
        if (steady_clock::now() >= deadline)
            break;
    }
    m_lockPath.clear();
    m_fd.reset(-1);
}

FileLock::~FileLock()
{
    // Removed while still held, so no game can take it between the two; the
    // descriptor, and with it the lock, goes after.
    if (m_held && !m_lockPath.empty())
        ::unlink(m_lockPath.c_str());
}

} // namespace kwintop::namedfile
