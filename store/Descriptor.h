#pragma once

#include <utility>

#include <unistd.h>

namespace kwintop {

// A file descriptor closed at the end of its scope unless released.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;

    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }
    // Closes it now, for a caller that must know the close went well: on
    // some file systems a write is only known to have failed then.
    bool close() { return m_fd >= 0 && ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

} // namespace kwintop
