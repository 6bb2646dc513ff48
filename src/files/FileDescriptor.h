#pragma once
// A file descriptor closed with its owner, and the errno of a failed call.

#include <unistd.h>

#include <cerrno>

namespace files {

// errno, or EIO when a failed call left none.
inline int Errno() { return errno != 0 ? errno : EIO; }

class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // 0, or the error of the close, which may be the first sign of a failed write.
    int Close() {
        if (m_fd < 0) return 0;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : Errno();
    }

private:
    int m_fd;
};

}  // namespace files
