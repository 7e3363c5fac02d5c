#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Another game's hold on the top-twenty list in `folder`, taken as every
// game takes it: an exclusive flock on the lock file beside the list, kept
// until release() or the end of the scope.
class OtherGameHolds {
public:
    explicit OtherGameHolds(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder + QStringLiteral("/kwintop.dat.lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherGameHolds() { release(); }
    OtherGameHolds(const OtherGameHolds&) = delete;
    OtherGameHolds& operator=(const OtherGameHolds&) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    bool m_held = false;
};
