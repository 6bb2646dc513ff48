#pragma once
// CFileLock: an exclusive lock that programs sharing a file take around
// reading, changing and writing it, so that two at once lose nothing. The
// lock is on a file of its own beside the one it guards (".NAME.lock"): the
// guarded file is replaced by a rename on every write, and a lock on the
// old one would guard nothing. Waits for the lock; released when the object
// goes. One thread uses an object; any number of objects and processes may
// lock the same file.

#include <filesystem>

namespace files {

class CFileLock {
public:
    // Locks the file guarding `guarded`, making it (private) when missing.
    explicit CFileLock(const std::filesystem::path& guarded);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // 0 when held, else the system error that kept it from being taken.
    int Error() const { return m_error; }

    // The lock file's path for this guarded file.
    static std::filesystem::path PathFor(const std::filesystem::path& guarded);

private:
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace files
