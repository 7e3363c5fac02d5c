#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// What may stand at a name in the game's folder, for the tests of the files
// the game opens by name.
enum class PathKind {
    Regular,
    Missing,
    OwnLink,       // the player's link to a regular file elsewhere
    ForeignLink,   // the same link, owned by someone else
    OwnLinkToPipe, // the player's link to something other than a file
    Folder,
    Pipe,
    Socket,
    Device,
};
Q_DECLARE_METATYPE(PathKind)

namespace pathkinds {

// Where the links made below lead: a folder of its own beside the name.
inline QString linkTarget(const QDir& dir, const QString& name)
{
    return dir.filePath(QStringLiteral("elsewhere/") + name);
}

// Puts a thing of the kind at dir/name. A regular file, or the regular file
// a link leads to, holds `bytes`. Returns why it could not be made, empty
// when it was.
inline QString make(const QDir& dir, const QString& name, PathKind kind, const QByteArray& bytes)
{
    const QByteArray at = QFile::encodeName(dir.filePath(name));
    const QString target = linkTarget(dir, name);
    const QByteArray targetBytes = QFile::encodeName(target);
    auto putFile = [&bytes](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (kind == PathKind::OwnLink || kind == PathKind::ForeignLink || kind == PathKind::OwnLinkToPipe) {
        if (!dir.mkpath(QStringLiteral("elsewhere")))
            return QStringLiteral("cannot make the link's folder");
        const bool made = kind == PathKind::OwnLinkToPipe ? ::mkfifo(targetBytes.constData(), 0600) == 0
                                                          : putFile(target);
        if (!made || ::symlink(targetBytes.constData(), at.constData()) != 0)
            return QStringLiteral("cannot make the link");
    }
    switch (kind) {
    case PathKind::Regular:
        return putFile(dir.filePath(name)) ? QString() : QStringLiteral("cannot write the file");
    case PathKind::Missing:
    case PathKind::OwnLink:
    case PathKind::OwnLinkToPipe:
        return {};
    case PathKind::ForeignLink: {
        // Only root may give a file away.
        constexpr uid_t Nobody = 65534;
        if (::geteuid() != 0 || ::lchown(at.constData(), Nobody, Nobody) != 0)
            return QStringLiteral("a link of another owner needs root");
        return {};
    }
    case PathKind::Folder:
        return dir.mkdir(name) ? QString() : QStringLiteral("cannot make the folder");
    case PathKind::Pipe:
        return ::mkfifo(at.constData(), 0600) == 0 ? QString() : QStringLiteral("cannot make the pipe");
    case PathKind::Socket:
        return ::mknod(at.constData(), S_IFSOCK | 0600, 0) == 0 ? QString() : QStringLiteral("cannot make the socket");
    case PathKind::Device:
        // The same device as /dev/zero, which reads without end.
        return ::mknod(at.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0
            ? QString()
            : QStringLiteral("making a device needs root");
    }
    return QStringLiteral("unknown kind");
}

// True when dir/name is still what `make` put there: nothing replaced it.
inline bool unchanged(const QDir& dir, const QString& name, PathKind kind)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0)
        return kind == PathKind::Missing;
    switch (kind) {
    case PathKind::Regular:
        return S_ISREG(st.st_mode);
    case PathKind::Missing:
        return false;
    case PathKind::OwnLink:
    case PathKind::ForeignLink:
    case PathKind::OwnLinkToPipe:
        return S_ISLNK(st.st_mode);
    case PathKind::Folder:
        return S_ISDIR(st.st_mode);
    case PathKind::Pipe:
        return S_ISFIFO(st.st_mode);
    case PathKind::Socket:
        return S_ISSOCK(st.st_mode);
    case PathKind::Device:
        return S_ISCHR(st.st_mode);
    }
    return false;
}

// Should the code under test block on a pipe, this opens the pipe's other
// end after a while (and closes it again), so that the test goes on and can
// fail on the time it took instead of hanging.
class PipeRescue {
public:
    explicit PipeRescue(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { run(); })
    {
        m_clock.start();
    }
    ~PipeRescue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

    static constexpr int AfterMs = 3000;
    // True when the time so far shows that the rescue was needed.
    bool blocked() const { return m_clock.elapsed() >= AfterMs / 2; }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(AfterMs), [this] { return m_done; }))
            return;
        // Both ends at once never waits, and lets a reader or a writer on
        // the other side through.
        const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
        m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; });
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray m_path;
    QElapsedTimer m_clock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// A rescue for the pipes among the kinds, null for the others.
inline std::unique_ptr<PipeRescue> rescueFor(const QDir& dir, const QString& name, PathKind kind)
{
    if (kind == PathKind::Pipe)
        return std::make_unique<PipeRescue>(dir.filePath(name));
    if (kind == PathKind::OwnLinkToPipe)
        return std::make_unique<PipeRescue>(linkTarget(dir, name));
    return nullptr;
}

// The rows every table of path kinds has, with whether the game may use the
// file there.
template<typename AddRow>
void addRows(AddRow addRow)
{
    addRow("regular file", PathKind::Regular, true);
    addRow("missing", PathKind::Missing, false);
    addRow("own link to a file", PathKind::OwnLink, true);
    addRow("foreign link to a file", PathKind::ForeignLink, false);
    addRow("own link to a pipe", PathKind::OwnLinkToPipe, false);
    addRow("folder", PathKind::Folder, false);
    addRow("pipe", PathKind::Pipe, false);
    addRow("socket", PathKind::Socket, false);
    addRow("device", PathKind::Device, false);
}

} // namespace pathkinds
