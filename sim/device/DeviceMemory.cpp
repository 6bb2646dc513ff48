#include "DeviceMemory.h"

#include <fstream>

namespace {

void PutText(std::array<std::uint8_t, CDeviceMemory::kSize>& bytes, int address,
             std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[static_cast<std::size_t>(address) + i] = static_cast<std::uint8_t>(text[i]);
    }
}

}  // namespace

CDeviceMemory::CDeviceMemory() { FactoryReset(); }

void CDeviceMemory::FactoryReset() {
    using namespace MemoryMap;
    m_bytes.fill(0);
    PutText(m_bytes, kPassword, "80726");
    PutText(m_bytes, kRelayOnTime, "00001");
    m_bytes[kSsm] = kSwitchOff;
    m_bytes[kRelayMsg] = kSwitchOff;
    for (const GuestBlock& block : kGuestBlocks) {
        for (int i = 0; i < block.slots * kGuestSlotSize; ++i) {
            m_bytes[static_cast<std::size_t>(block.start + i)] = kGuestBlank;
        }
    }
}

std::optional<std::vector<WriteEntry>> CDeviceMemory::ParseFrame(std::string_view frame) {
    using namespace FrameLayout;
    if (frame.size() < kHeaderSize + kTrailer.size() || frame[0] != kLead) return std::nullopt;
    const std::size_t n = static_cast<unsigned char>(frame[1]);
    if (n % kEntrySize != 0 || frame.size() != kHeaderSize + n + kTrailer.size()) {
        return std::nullopt;
    }
    if (frame.substr(kHeaderSize + n) != kTrailer) return std::nullopt;

    std::vector<WriteEntry> entries;
    entries.reserve(n / kEntrySize);
    for (std::size_t at = kHeaderSize; at < kHeaderSize + n; at += kEntrySize) {
        const auto high = static_cast<unsigned char>(frame[at]);
        const auto low = static_cast<unsigned char>(frame[at + 1]);
        entries.push_back({static_cast<std::uint16_t>(high << 8 | low),
                           static_cast<std::uint8_t>(frame[at + 2])});
    }
    return entries;
}

bool CDeviceMemory::ApplyFrame(std::string_view frame) {
    const auto entries = ParseFrame(frame);
    if (!entries) return false;
    for (const WriteEntry& entry : *entries) {
        if (entry.address >= kSize) return false;
    }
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

bool CDeviceMemory::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<std::uint8_t, kSize> image{};
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (in.gcount() != static_cast<std::streamsize>(image.size())) return false;
    // One byte more means the file is not an image of this memory.
    if (in.peek() != std::ifstream::traits_type::eof()) return false;
    m_bytes = image;
    return true;
}

bool CDeviceMemory::Save(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(m_bytes.data()),
              static_cast<std::streamsize>(m_bytes.size()));
    out.close();
    return static_cast<bool>(out);
}
