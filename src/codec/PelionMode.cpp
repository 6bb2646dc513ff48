#include "PelionMode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "Decimal.h"
#include "Frame.h"
#include "MemoryMap.h"
#include "Protocol.h"

static_assert(kMaxGuests == MemoryMap::kGuestSlots);

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined keep their
// own value. Every other byte is its own code point.
// clang-format off
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

// The device stores the low 8 bits of each UTF-16 unit; no code page.
std::uint8_t CharacterByte(char16_t c) { return static_cast<std::uint8_t>(c & 0xFF); }

std::uint8_t SwitchByte(bool on) {
    return static_cast<std::uint8_t>(on ? MemoryMap::kSwitchOn : MemoryMap::kSwitchOff);
}

std::uint8_t ByteNumber(const CString& text) {
    return static_cast<std::uint8_t>(ReadDecimal(text) & 0xFF);
}

// Division truncates toward zero, so a negative number keeps a high byte of
// its quotient and the low 8 bits of its remainder, as the device expects.
std::uint8_t HighByte(const CString& text) {
    return static_cast<std::uint8_t>((ReadDecimal(text) / 256) & 0xFF);
}
std::uint8_t LowByte(const CString& text) {
    return static_cast<std::uint8_t>((ReadDecimal(text) % 256) & 0xFF);
}

WriteEntry Entry(int address, std::uint8_t value) {
    return {static_cast<std::uint16_t>(address), value};
}

// A frame whose body would be empty is left out.
void AppendFrame(std::vector<std::string>& frames, const std::vector<WriteEntry>& entries) {
    if (!entries.empty()) frames.push_back(BuildFrame(entries));
}

// Up to `length` characters, one address each; positions the text does not
// reach get no entry.
std::vector<WriteEntry> TextEntries(const CString& text, int address, int length) {
    std::vector<WriteEntry> entries;
    const int count = std::min(text.GetLength(), length);
    for (int i = 0; i < count; ++i) entries.push_back(Entry(address + i, CharacterByte(text[i])));
    return entries;
}

CString Trimmed(CString text) {
    text.Trim();
    return text;
}

CString DecimalText(int value) { return CString::Format(u"%d", value); }

}  // namespace

CString CDataConversion::ToWide(std::string bytes) {
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    std::u16string text;
    text.reserve(end);
    for (std::size_t i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text.push_back(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80]
                                                   : static_cast<char16_t>(byte));
    }
    return CString(std::move(text));
}

void CQelMetaMode::Reset() {
    m_frames.clear();
    m_dump.clear();
}

void CPelionMode::EncodeFrames() {
    using namespace MemoryMap;
    m_frames.clear();

    // Longer numbers would run into the relay message switch at 0x00D1: only
    // the first kAdminCapacity characters are sent, with that count.
    const int adminLength = std::min(m_admin.GetLength(), kAdminCapacity);
    std::vector<WriteEntry> admin{Entry(kAdminLength, static_cast<std::uint8_t>(adminLength))};
    const auto adminText = TextEntries(m_admin, kAdmin, adminLength);
    admin.insert(admin.end(), adminText.begin(), adminText.end());
    AppendFrame(m_frames, admin);

    AppendFrame(m_frames,
                {Entry(kSsm, SwitchByte(m_ssm)), Entry(kRelayMsg, SwitchByte(m_relayMsg))});
    AppendFrame(m_frames, TextEntries(m_password, kPassword, kPasswordLength));
    AppendFrame(m_frames, TextEntries(m_relayOnTime, kRelayOnTime, kRelayOnTimeLength));

    m_guestCursor = 0;
    for (const GuestBlock& block : kGuestBlocks) EncodeGuestBlock(block.start, block.slots);
    m_guestCursor = 0;

    const std::vector<WriteEntry> times{
        Entry(kSetHour, ByteNumber(m_setHour)),
        Entry(kSetMinute, ByteNumber(m_setMinute)),
        Entry(kSetSecond, ByteNumber(m_setSecond)),
        Entry(kGroup1Hour, ByteNumber(m_group1Hour)),
        Entry(kGroup1Minute, ByteNumber(m_group1Minute)),
        Entry(kGroup1Second, ByteNumber(m_group1Second)),
        Entry(kGroup2Hour, ByteNumber(m_group2Hour)),
        Entry(kGroup2Minute, ByteNumber(m_group2Minute)),
        Entry(kGroup2Second, ByteNumber(m_group2Second)),
        Entry(kGroup1Value, HighByte(m_group1Value)),
        Entry(kGroup1Value + 1, LowByte(m_group1Value)),
        Entry(kGroup2Value, HighByte(m_group2Value)),
        Entry(kGroup2Value + 1, LowByte(m_group2Value)),
    };
    AppendFrame(m_frames, times);
}

void CPelionMode::EncodeGuestBlock(int startAddress, int slots) {
    using namespace MemoryMap;
    int address = startAddress;
    int written = 0;
    while (written < slots) {
        std::vector<WriteEntry> entries;
        const int take = std::min(kGuestsPerFrame, slots - written);
        for (int g = 0; g < take && m_guestCursor < kMaxGuests; ++g) {
            const CString& guest = m_guests[static_cast<std::size_t>(m_guestCursor)];
            for (int k = 0; k < kGuestSlotSize; ++k) {
                const std::uint8_t value = k < guest.GetLength()
                                               ? CharacterByte(guest[k])
                                               : static_cast<std::uint8_t>(kGuestBlank);
                entries.push_back(Entry(address++, value));
            }
            ++m_guestCursor;
        }
        written += take;
        AppendFrame(m_frames, entries);
    }
}

std::string CPelionMode::DumpSubstr(std::size_t offset, std::size_t count) const {
    if (offset >= m_dump.size()) return {};
    return m_dump.substr(offset, count);
}

int CPelionMode::DumpByteAt(std::size_t offset) const {
    return offset < m_dump.size() ? static_cast<unsigned char>(m_dump[offset]) : 0;
}

bool CPelionMode::DumpFlagAt(std::size_t offset) const {
    return offset < m_dump.size() && m_dump[offset] == MemoryMap::kSwitchOn;
}

void CPelionMode::DecodeDump() {
    using namespace MemoryMap;
    using DumpLayout::OffsetOf;
    m_dump.erase(0, std::min(protocol::kDownload.size(), m_dump.size()));
    m_dumpMissing = m_dump.size() < DumpLayout::kSize ? DumpLayout::kSize - m_dump.size() : 0;

    // Missing bytes read as zero bytes: a text ends where the dump ends.
    const auto padded = [this](std::size_t offset, std::size_t count) {
        std::string bytes = DumpSubstr(offset, count);
        bytes.resize(count, '\0');
        return bytes;
    };

    const auto adminLength = static_cast<std::size_t>(DumpByteAt(OffsetOf(kAdminLength)));
    m_admin = Trimmed(ToWide(DumpSubstr(OffsetOf(kAdmin), adminLength)));
    m_ssm = DumpFlagAt(OffsetOf(kSsm));
    m_relayMsg = DumpFlagAt(OffsetOf(kRelayMsg));
    m_password = Trimmed(ToWide(DumpSubstr(OffsetOf(kPassword), kPasswordLength)));
    m_relayOnTime = ToWide(DumpSubstr(OffsetOf(kRelayOnTime), kRelayOnTimeLength));

    const auto slotBytes = static_cast<std::size_t>(kGuestSlotSize);
    const std::size_t pageZeroSlots = static_cast<std::size_t>(kGuestBlocks[0].slots);
    const std::string guests =
        padded(OffsetOf(kGuestBlocks[0].start), pageZeroSlots * slotBytes) +
        padded(DumpLayout::kGuestPages,
               static_cast<std::size_t>(DumpLayout::kGuestPageSlots) * slotBytes);
    for (std::size_t k = 0; k < m_guests.size(); ++k) {
        m_guests[k] = Trimmed(ToWide(guests.substr(k * slotBytes, slotBytes)));
    }

    const auto timeOffset = [](int address) {
        return DumpLayout::kTimes +
               static_cast<std::size_t>(address - DumpLayout::kTimesFirstAddress);
    };
    const auto byteText = [&](int address) { return DecimalText(DumpByteAt(timeOffset(address))); };
    const auto wordText = [&](int address) {
        return DecimalText(DumpByteAt(timeOffset(address)) * 256 +
                           DumpByteAt(timeOffset(address + 1)));
    };
    m_setSecond = byteText(kSetSecond);
    m_setMinute = byteText(kSetMinute);
    m_setHour = byteText(kSetHour);
    m_group1Second = byteText(kGroup1Second);
    m_group1Minute = byteText(kGroup1Minute);
    m_group1Hour = byteText(kGroup1Hour);
    m_group2Second = byteText(kGroup2Second);
    m_group2Minute = byteText(kGroup2Minute);
    m_group2Hour = byteText(kGroup2Hour);
    m_group1Value = wordText(kGroup1Value);
    m_group2Value = wordText(kGroup2Value);
}
