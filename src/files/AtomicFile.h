#pragma once
// Files that hold the device's password and other people's phone numbers.
// A reader sees the old bytes or the whole new ones; a new file is readable
// by its owner only; a file that exists keeps its mode, owner and group; a
// symbolic link keeps pointing at the file it names, which gets the bytes.
// The process umask is never touched: other threads make files meanwhile.
//
// Plain functions; no shared state, any thread. They return 0 or the
// system error (errno).

#include <sys/types.h>

#include <filesystem>
#include <cstddef>
#include <functional>
#include <string_view>

namespace files {

inline constexpr mode_t kPrivateFileMode = 0600;
inline constexpr mode_t kPrivateFolderMode = 0700;

// Called with the temporary's path once it holds the bytes, before the
// rename; a test hook.
using BeforeRename = std::function<void(const std::filesystem::path& temporary)>;

// Writes through a temporary file next to the final target of path and a
// rename. A device or a pipe is written as it stands (renaming over it would
// replace the node); a folder gives EISDIR. A file whose owner or group this
// user cannot give back to a replacement is rewritten in place, so it never
// changes hands; room for the new bytes is taken before the old ones are
// touched, so a full disk leaves the file as it was.
int WriteAtomically(const std::filesystem::path& path, std::string_view bytes,
                    const BeforeRename& beforeRename = {});

// The longest file name WriteAtomically can write in folder: the folder's
// own limit less what its temporary's name adds. 0 when the folder cannot
// be asked (it is missing); errno says why.
std::size_t LongestFileName(const std::filesystem::path& folder);

// Makes the folder and any missing parents; every folder made here gets
// kPrivateFolderMode whatever the umask. A folder that exists keeps its mode.
int MakePrivateFolder(const std::filesystem::path& folder);

}  // namespace files
