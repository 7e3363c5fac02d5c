#include "NamedFile.h"

#include "Descriptor.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kwintop::namedfile {

namespace {

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The regular file that a symbolic link at `path` leads to, as a path free of
// links, when the link belongs to the player; empty otherwise. The link is
// held open from the owner check to the reading of its target, so it cannot
// be swapped for someone else's in between.
std::string ownLinkTarget(const std::string& path)
{
    const Descriptor link(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (link.get() < 0 || ::fstatat(link.get(), "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(link.get(), "", target, sizeof target);
    if (n <= 0 || n >= ssize_t(sizeof target))
        return {};
    std::string to(target, std::size_t(n));
    if (to.front() != '/')
        to = folderOf(path) + '/' + to;
    char resolved[PATH_MAX];
    if (!::realpath(to.c_str(), resolved))
        return {};
    struct stat file {};
    if (::lstat(resolved, &file) != 0 || !S_ISREG(file.st_mode))
        return {};
    return resolved;
}

// The regular file the name stands for, given what lstat found there: the
// name itself, or where the player's own link leads.
std::string regularFileAt(const std::string& path, const struct stat& found)
{
    if (S_ISREG(found.st_mode))
        return path;
    if (S_ISLNK(found.st_mode))
        return ownLinkTarget(path);
    return {};
}

// Opens a path already found to hold a regular file. It is opened without
// waiting, in case something else has been put there since (a pipe without
// a writer would otherwise hold us for good), and turned away unless it is
// still a regular file.
int openRegular(const std::string& path, int access)
{
    Descriptor fd(::open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return -1;
    return fd.release();
}

constexpr int SuffixLength = 6;
constexpr long StaleAfterSeconds = 300;
constexpr char SuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isSuffixChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string randomSuffix()
{
    unsigned char raw[SuffixLength];
    if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != ssize_t(sizeof raw)) {
        // Without the kernel's randomness the name only needs to differ from
        // the last try; O_EXCL below keeps it from taking anything over.
        static std::uint64_t counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t x = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15u);
        for (unsigned char& b : raw) {
            b = static_cast<unsigned char>(x);
            x >>= 8;
        }
    }
    std::string suffix;
    for (const unsigned char b : raw)
        suffix += SuffixChars[b % (sizeof SuffixChars - 1)];
    return suffix;
}

// "<name>.XXXXXX", as both this code and Qt's QSaveFile name their temporary
// files.
bool isLeftoverOf(const std::string& entry, const std::string& name)
{
    if (entry.size() != name.size() + 1 + SuffixLength || entry.compare(0, name.size(), name) != 0
        || entry[name.size()] != '.')
        return false;
    for (std::size_t i = name.size() + 1; i < entry.size(); ++i) {
        if (!isSuffixChar(entry[i]))
            return false;
    }
    return true;
}

// A writer holds a lock on its temporary file from the moment it has made it
// until it has renamed it into place. One whose lock is free was left by a
// write that was killed before the rename. Only regular files of the
// player's own with exactly that form of name are taken away; nothing else
// in the folder is touched, and neither is another game's file in the
// middle of its write.
void removeIfAbandoned(int dfd, const char* name)
{
    Descriptor fd(::openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return;
        // No locks on this file system: only age tells, and no write takes
        // minutes.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec - st.st_mtim.tv_sec > StaleAfterSeconds)
            ::unlinkat(dfd, name, 0);
        return;
    }
    // Held now, so its writer (should it still be starting) gives this name
    // up; it is taken away only if the name still stands for this file.
    struct stat named {};
    if (::fstatat(dfd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev
        && named.st_ino == st.st_ino)
        ::unlinkat(dfd, name, 0);
}

void removeLeftovers(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (isLeftoverOf(entry->d_name, name))
            removeIfAbandoned(dfd, entry->d_name);
    }
    ::closedir(dir);
}

// A new file "<prefix>XXXXXX" that did not exist before, locked for as long
// as the descriptor stays open; -1 with errno set when none can be made.
int createTemporary(const std::string& prefix, mode_t mode, std::string& created)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + randomSuffix();
        Descriptor fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.get() < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // Another game clearing leftovers may have taken the lock in the
        // instant between the file's making and this, and may even be done
        // removing it: then we start again under another name. Once we hold
        // the lock on the file still at that name, nobody removes it.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue;
        struct stat mine {};
        struct stat named {};
        if (::fstat(fd.get(), &mine) != 0 || ::lstat(candidate.c_str(), &named) != 0 || mine.st_dev != named.st_dev
            || mine.st_ino != named.st_ino)
            continue;
        created = candidate;
        return fd.release();
    }
    errno = EEXIST;
    return -1;
}

// Whether the regular file at `path` (not a link) holds exactly the bytes
// that `fd` reads from its start.
bool sameBytes(int fd, const std::string& path)
{
    const Descriptor other(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat mine {};
    struct stat theirs {};
    if (other.get() < 0 || ::fstat(fd, &mine) != 0 || ::fstat(other.get(), &theirs) != 0 || !S_ISREG(theirs.st_mode)
        || mine.st_size != theirs.st_size)
        return false;
    char a[16384];
    char b[sizeof a];
    for (off_t offset = 0;; offset += off_t(sizeof a)) {
        const ssize_t n = readAll(fd, a, sizeof a, offset);
        if (n < 0 || readAll(other.get(), b, sizeof b, offset) != n || std::memcmp(a, b, std::size_t(n)) != 0)
            return false;
        if (n < ssize_t(sizeof a))
            return true;
    }
}

// Once the first old byte is overwritten there is no going back, so what
// could stop the write part-way is ruled out before: a limit on file size
// (which cuts every write past it, however large the file already is), and
// a disk without room for the new contents.
bool writeInPlace(int fd, std::string_view bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || (limit.rlim_cur != RLIM_INFINITY && bytes.size() > limit.rlim_cur))
        return false;
    if (!bytes.empty()) {
        const int error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL)
            return false;
    }
    return writeAll(fd, bytes, 0) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}

} // namespace

int openForReading(const std::string& path)
{
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0)
        return -1;
    const std::string file = regularFileAt(path, found);
    return file.empty() ? -1 : openRegular(file, O_RDONLY);
}

bool replaceWhole(const std::string& path, std::string_view bytes)
{
    std::string target = path;
    Descriptor existing;
    struct stat found {};
    if (::lstat(path.c_str(), &found) == 0) {
        target = regularFileAt(path, found);
        if (target.empty())
            return false;
        // Opening it for writing (nothing is written through it unless the
        // folder turns out read-only) is how we learn that the player may
        // change it: a file made read-only stays as it is.
        existing.reset(openRegular(target, O_WRONLY));
        if (existing.get() < 0 || ::fstat(existing.get(), &found) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }

    // The temporary files carry the game's own name, also beside a file that
    // a link leads to.
    const std::string folder = folderOf(target);
    const std::string name = nameOf(path);
    removeLeftovers(folder, name);

    std::string temporary;
    Descriptor temp(createTemporary(folder + '/' + name + '.', existing.get() >= 0 ? 0600 : 0666, temporary));
    if (temp.get() < 0) {
        // A folder the player may not add to, holding a file the player may
        // write: the file is rewritten where it stands.
        return errno == EACCES && existing.get() >= 0 && writeInPlace(existing.get(), bytes);
    }
    // The temporary file stays open, and so locked, until it has been
    // renamed: another game must not take it for a leftover before then.
    bool ok = (existing.get() < 0 || ::fchmod(temp.get(), found.st_mode & 07777) == 0) && writeAll(temp.get(), bytes)
        && ::fsync(temp.get()) == 0;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string keepCopy(int fd, const std::string& path, const std::string& suffix)
{
    const std::string base = path + suffix;
    for (int number = 0; number < 1000; ++number) {
        const std::string candidate = number == 0 ? base : base + '.' + std::to_string(number);
        Descriptor copy(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        if (copy.get() < 0) {
            if (errno != EEXIST)
                return {};
            // The same damage kept before (a list that cannot be rewritten
            // stays damaged game after game) is not kept again.
            if (sameBytes(fd, candidate))
                return nameOf(candidate);
            continue;
        }
        char buffer[65536];
        off_t offset = 0;
        bool ok = true;
        for (;;) {
            const ssize_t n = readAll(fd, buffer, sizeof buffer, offset);
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (!writeAll(copy.get(), std::string_view(buffer, std::size_t(n)))) {
                ok = false;
                break;
            }
            offset += n;
        }
        ok = ok && ::fsync(copy.get()) == 0;
        if (!ok) {
            ::unlink(candidate.c_str());
            return {};
        }
        return nameOf(candidate);
    }
    return {};
}

bool writeAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                     : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
        if (offset >= 0)
            offset += n;
    }
    return true;
}

ssize_t readAll(int fd, char* buffer, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = offset < 0 ? ::read(fd, buffer + done, count - done)
                                     : ::pread(fd, buffer + done, count - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return ssize_t(done);
}

int openForAppending(const std::string& path)
{
    // Twice at most: a file another process creates between the look and
    // the creation is then opened as it stands.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat found {};
        if (::lstat(path.c_str(), &found) == 0) {
            const std::string file = regularFileAt(path, found);
            return file.empty() ? -1 : openRegular(file, O_RDWR | O_APPEND);
        }
        if (errno != ENOENT)
            return -1;
        const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace kwintop::namedfile
