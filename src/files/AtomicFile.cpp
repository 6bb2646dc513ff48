#include "AtomicFile.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace files {

namespace {

// The temporary beside a file: hidden, its name, six random characters.
constexpr std::string_view kTemporaryLead = ".";
constexpr std::string_view kTemporaryTail = ".XXXXXX";

// Linux gives up on longer chains with ELOOP too.
constexpr int kMaxLinkDepth = 40;

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Errno();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The file a chain of symbolic links ends at, as an editor writes it; a
// dangling link names the file to create.
fs::path FinalTarget(fs::path path) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return path;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Makes a rename in the folder survive a crash; a folder that cannot be
// synced still holds the renamed file, so this is best effort.
void SyncFolder(const fs::path& file) {
    CFileDescriptor fd(::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) ::fsync(fd.Get());
}

// A device or a pipe: written as it stands. Without a reader a pipe refuses
// at once (ENXIO) rather than waiting for one.
int WriteIntoNode(const fs::path& path, std::string_view bytes) {
    CFileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return Errno();
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    const int error = WriteAll(fd.Get(), bytes);
    const int closed = fd.Close();
    return error != 0 ? error : closed;
}

// A regular file rewritten where it stands, for when a replacement could not
// be given back to its owner. The room for the new bytes is taken first, so
// a full disk refuses before the old bytes are touched; only once the new
// ones are written is what is left of the old cut off.
int RewriteInPlace(const fs::path& path, std::string_view bytes) {
    CFileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.Get() < 0) return Errno();
    if (!bytes.empty()) {
        const int reserved = ::posix_fallocate(fd.Get(), 0, static_cast<off_t>(bytes.size()));
        if (reserved != 0) return reserved;
    }
    int error = WriteAll(fd.Get(), bytes);
    if (error == 0 && ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) error = Errno();
    if (error == 0 && ::fsync(fd.Get()) != 0) error = Errno();
    const int closed = fd.Close();
    return error != 0 ? error : closed;
}

}  // namespace

std::size_t LongestFileName(const fs::path& folder) {
    errno = 0;
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    // No limit at all.
    if (limit < 0 && errno == 0) return static_cast<std::size_t>(-1);
    const long added = static_cast<long>(kTemporaryLead.size() + kTemporaryTail.size());
    return limit > added ? static_cast<std::size_t>(limit - added) : 0;
}

int WriteAtomically(const fs::path& path, std::string_view bytes,
                    const BeforeRename& beforeRename) {
    const fs::path target = FinalTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A loop of links or a folder that cannot be searched is no new file.
    if (!exists && errno != ENOENT) return Errno();
    if (exists && S_ISDIR(existing.st_mode)) return EISDIR;
    if (exists && !S_ISREG(existing.st_mode)) return WriteIntoNode(target, bytes);

    std::string temporary = (FolderOf(target) / (std::string(kTemporaryLead) +
                                                 target.filename().string() +
                                                 std::string(kTemporaryTail)))
                                .string();
    CFileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0) return Errno();
    const auto fail = [&](int error) {
        fd.Close();
        ::unlink(temporary.c_str());
        return error;
    };

    if (exists) {
        struct stat made {};
        if (::fstat(fd.Get(), &made) != 0) return fail(Errno());
        if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
            ::fchown(fd.Get(), existing.st_uid, existing.st_gid) != 0) {
            fail(0);
            return RewriteInPlace(target, bytes);
        }
        // After the chown, which clears the set-id bits.
        if (::fchmod(fd.Get(), existing.st_mode & 07777) != 0) return fail(Errno());
    } else if (::fchmod(fd.Get(), kPrivateFileMode) != 0) {
        return fail(Errno());
    }

    if (const int error = WriteAll(fd.Get(), bytes)) return fail(error);
    if (::fsync(fd.Get()) != 0) return fail(Errno());
    if (const int error = fd.Close()) return fail(error);
    if (beforeRename) beforeRename(temporary);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(Errno());
    SyncFolder(target);
    return 0;
}

int MakePrivateFolder(const fs::path& folder) {
    // Missing parents are made private too; one that exists keeps its mode.
    if (const fs::path parent = folder.parent_path(); !parent.empty() && parent != folder) {
        struct stat status {};
        if (::stat(parent.c_str(), &status) != 0) {
            if (errno != ENOENT) return Errno();
            if (const int error = MakePrivateFolder(parent)) return error;
        }
    }
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0) {
        const int made = Errno();
        struct stat status {};
        if (made == EEXIST && ::stat(folder.c_str(), &status) == 0) {
            return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
        }
        return made;
    }
    // The umask may have taken bits from mkdir's mode.
    CFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0 || ::fchmod(fd.Get(), kPrivateFolderMode) != 0) return Errno();
    return 0;
}

}  // namespace files
