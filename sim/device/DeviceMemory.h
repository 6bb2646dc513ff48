#pragma once
// The settings memory of one Pelion as the device keeps it: 2 KiB written by
// upload frames and read out as the settings dump. Used by the tests and by
// the device simulator. No lock: one thread at a time, or the owner locks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Frame.h"
#include "MemoryMap.h"

// Why a memory file cannot be loaded; Kind None when it can.
struct MemoryFileProblem {
    enum class EKind { None, Missing, TooShort, TooLong, NotReadable };
    EKind kind = EKind::None;
    // TooShort, TooLong: the file's size; 0 for a long file that has none
    // (a device or a pipe).
    std::uintmax_t size = 0;
    // NotReadable: the system error.
    int error = 0;

    explicit operator bool() const { return kind != EKind::None; }
    // "missing", "too short (100 bytes, needs 2048)", "too long (2049 bytes,
    // needs 2048)", "not readable (Permission denied)".
    std::string Describe() const;
};

class CDeviceMemory {
public:
    static constexpr std::size_t kSize = MemoryMap::kSize;

    // Starts with the factory settings.
    CDeviceMemory();

    // The settings table's fresh values, written into a zeroed memory as an
    // upload writes them: so every guest slot is blank, the administrator
    // number has no characters, the times and values are 0 and the rest 0.
    void FactoryReset();

    // The write entries of one frame, or nullopt when the bytes are not a
    // frame: lead byte not 0x00, N not a multiple of 3, length not 2 + N + 3,
    // or no "END" trailer. Addresses are not checked here.
    static std::optional<std::vector<WriteEntry>> ParseFrame(std::string_view frame);

    // All or nothing: false, and the memory unchanged, when the frame does not
    // parse or any of its addresses lies outside the memory.
    bool ApplyFrame(std::string_view frame);

    // The DumpLayout::kSize bytes the device sends between "#GPRS2#" and "END".
    std::string Dump() const;

    // Addresses past the end read as 0 and are not written.
    std::uint8_t Byte(std::size_t address) const;
    void SetByte(std::size_t address, std::uint8_t value);

    // A raw image of exactly kSize bytes. Loading leaves the memory unchanged
    // when the file cannot be read or has another size.
    MemoryFileProblem LoadFile(const std::filesystem::path& path);
    bool Load(const std::filesystem::path& path) { return !LoadFile(path); }

    // Atomic: the image goes to a new file next to path, reaches the disk and
    // is renamed over path, so a crash leaves the old file or the new one and
    // at most a stray temporary, never a cut image. A new file is private
    // (0600); one that exists keeps its mode and owner. 0, or the system
    // error code; on an error the temporary is removed. beforeRename is a
    // test hook: it runs with the temporary's path once that holds the image.
    int SaveFile(
        const std::filesystem::path& path,
        const std::function<void(const std::filesystem::path& temporary)>& beforeRename = {}) const;
    bool Save(const std::filesystem::path& path) const { return SaveFile(path) == 0; }

private:
    std::array<std::uint8_t, kSize> m_bytes{};
};
