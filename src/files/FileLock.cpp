#include "FileLock.h"

#include "AtomicFile.h"
#include "FileDescriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

std::filesystem::path CFileLock::PathFor(const std::filesystem::path& guarded) {
    return guarded.parent_path() / ("." + guarded.filename().string() + ".lock");
}

CFileLock::CFileLock(const std::filesystem::path& guarded) {
    const std::filesystem::path path = PathFor(guarded);
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
    if (m_fd < 0) {
        m_error = Errno();
        return;
    }
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        m_error = Errno();
        ::close(m_fd);
        m_fd = -1;
        return;
    }
}

CFileLock::~CFileLock() {
    // Closing the descriptor releases the lock.
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace files
