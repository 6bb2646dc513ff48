/*
 * Keeps a device's settings as one byte array and moves them in as upload frames or a raw file
 * image, and out as the settings dump or that same image. Frames and files are both checked whole
 * before the first byte changes, so a rejected input leaves the earlier contents in place. The
 * factory state takes the frame path too, from the settings table's own frames.
 */
#include "DeviceMemory.h"

#include "AtomicFile.h"
#include "FileDescriptor.h"
#include "SettingsTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using files::CFileDescriptor;
using files::Errno;

// Reads until count bytes are in or the file ends; -1 with errno on an error.
ssize_t ReadFully(int fd, char* data, std::size_t count) {
    // A single read may return fewer bytes than asked, as a pipe does, so the count builds up over
    // several. A short total therefore means the input ended.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, data + done, count - done);
        if (n == 0) break;
        if (n < 0) {
            // A signal that interrupts the read before any data came is no failure; the same read
            // is tried again.
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

CDeviceMemory::CDeviceMemory() { FactoryReset(); }

void CDeviceMemory::FactoryReset() {
    // Frames write only the addresses they name, so old bytes elsewhere would survive without
    // this.
    m_bytes.fill(0);
    for (const std::string& frame : settings::FreshRecord().EncodeFrames()) ApplyFrame(frame);
}

std::optional<std::vector<WriteEntry>> CDeviceMemory::ParseFrame(std::string_view frame) {
    // The leading :: reaches the free function; the bare name would find this member and recurse
    // without end.
    return ::ParseFrame(frame);
}

bool CDeviceMemory::ApplyFrame(std::string_view frame) {
    const auto entries = ParseFrame(frame);
    if (!entries) return false;
    // A separate pass before any write: with 2048 bytes, entries for 2047 and 2048 together write
    // neither.
    for (const WriteEntry& entry : *entries) {
        if (entry.address >= kSize) return false;
    }
    // Entries go in frame order, so the last one wins when an address repeats.
    for (const WriteEntry& entry : *entries) m_bytes[entry.address] = entry.value;
    return true;
}

std::string CDeviceMemory::Dump() const {
    using namespace DumpLayout;
    std::string dump;
    dump.reserve(kSize);
    const auto copy = [&](int address, std::size_t count) {
        const auto* first = m_bytes.data() + address;
        dump.append(reinterpret_cast<const char*>(first), count);
    };
    copy(kLowFirstAddress, kLowCount);
    // Guest slots from page 1 on; page 0's slots are in the low range already.
    for (std::size_t b = 1; b < MemoryMap::kGuestBlocks.size(); ++b) {
        const auto& block = MemoryMap::kGuestBlocks[b];
        copy(block.start, static_cast<std::size_t>(block.slots * MemoryMap::kGuestSlotSize));
    }
    copy(kTimesFirstAddress, kTimesCount);
    return dump;
}

std::uint8_t CDeviceMemory::Byte(std::size_t address) const {
    return address < kSize ? m_bytes[address] : 0;
}

void CDeviceMemory::SetByte(std::size_t address, std::uint8_t value) {
    if (address < kSize) m_bytes[address] = value;
}

std::string MemoryFileProblem::Describe() const {
    // The closing bracket matches the one each size text opens.
    const std::string needs = "needs " + std::to_string(CDeviceMemory::kSize) + ")";
    switch (kind) {
        case EKind::None:
            return "usable";
        case EKind::Missing:
            return "missing";
        case EKind::TooShort:
            return "too short (" + std::to_string(size) + " bytes, " + needs;
        case EKind::TooLong:
            return size > 0 ? "too long (" + std::to_string(size) + " bytes, " + needs
                            : "too long (more than " + std::to_string(CDeviceMemory::kSize) +
                                  " bytes, " + needs;
        case EKind::NotReadable:
            return std::string("not readable (") + std::strerror(error) + ")";
    }
    return "unknown";
}

MemoryFileProblem CDeviceMemory::LoadFile(const std::filesystem::path& path) {
    using EKind = MemoryFileProblem::EKind;
    CFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        const int error = Errno();
        if (error == ENOENT) return {EKind::Missing, 0, error};
        return {EKind::NotReadable, 0, error};
    }
    // One byte more than an image tells a long file from an image.
    std::array<char, kSize + 1> image{};
    // Read into a local buffer, so m_bytes stays untouched until the size is known to fit.
    const ssize_t count = ReadFully(fd.Get(), image.data(), image.size());
    if (count < 0) return {EKind::NotReadable, 0, Errno()};
    const auto size = static_cast<std::size_t>(count);
    if (size < kSize) return {EKind::TooShort, size, 0};
    if (size > kSize) {
        // The read stops at 2049 bytes, so a 5000-byte file's real size has to come from fstat.
        struct stat status {};
        const bool regular = ::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode);
        return {EKind::TooLong, regular ? static_cast<std::uintmax_t>(status.st_size) : 0, 0};
    }
    for (std::size_t i = 0; i < kSize; ++i) m_bytes[i] = static_cast<std::uint8_t>(image[i]);
    return {};
}

int CDeviceMemory::SaveFile(
    const std::filesystem::path& path,
    const std::function<void(const std::filesystem::path&)>& beforeRename) const {
    // The view borrows m_bytes without copying, so the memory must not change until this returns.
    return files::WriteAtomically(
        path, std::string_view(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()),
        beforeRename);
}
