#include "PelionMode.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Decimal.h"
#include "Frame.h"
#include "FrameChanges.h"
#include "MemoryMap.h"
#include "Protocol.h"
#include "SettingsTable.h"

// The guest blocks and the record must agree on the number of slots, or the encoder would leave
// guests out or run short.
static_assert(kMaxGuests == MemoryMap::kGuestSlots);

namespace {

// The device stores the low 8 bits of each UTF-16 unit; no code page.
std::uint8_t CharacterByte(char16_t c) { return static_cast<std::uint8_t>(c & 0xFF); }

std::uint8_t SwitchByte(bool on) {
    return static_cast<std::uint8_t>(on ? MemoryMap::kSwitchOn : MemoryMap::kSwitchOff);
}

// Only the low 8 bits survive: "300" is sent as 44, and text without digits as 0.
std::uint8_t ByteNumber(const CString& text) {
    return static_cast<std::uint8_t>(ReadDecimal(text) & 0xFF);
}

// Division truncates toward zero, so a negative number keeps a high byte of
// its quotient and the low 8 bits of its remainder, as the device expects.
std::uint8_t HighByte(const CString& text) {
    return static_cast<std::uint8_t>((ReadDecimal(text) / 256) & 0xFF);
}
// 1000 splits into 3 and 232; -300 splits into 0xFF and 0xD4, from quotient -1 and remainder -44.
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

// The entries that write one setting of the record.
std::vector<WriteEntry> Entries(const CPelionMode& record, const settings::Setting& setting) {
    using settings::Coding;
    switch (setting.coding) {
        case Coding::kCountedText: {
            // Longer texts would run into what follows: only as many characters
            // as fit are sent, with that count.
            const CString& text = record.*setting.text;
            // setting.length includes the count byte, so one less is left for characters.
            const int length = std::min(text.GetLength(), setting.length - 1);
            std::vector<WriteEntry> entries{
                Entry(setting.address, static_cast<std::uint8_t>(length))};
            const auto characters = TextEntries(text, setting.address + 1, length);
            entries.insert(entries.end(), characters.begin(), characters.end());
            return entries;
        }
        // Both codings are written alike; the difference lies in DecodeDump, which trims kText and
        // keeps the blanks of kTextAsIs.
        case Coding::kText:
        case Coding::kTextAsIs:
            return TextEntries(record.*setting.text, setting.address, setting.length);
        case Coding::kSwitch:
            return {Entry(setting.address, SwitchByte(record.*setting.flag))};
        case Coding::kByte:
            return {Entry(setting.address, ByteNumber(record.*setting.text))};
        case Coding::kWord:
            return {Entry(setting.address, HighByte(record.*setting.text)),
                    Entry(setting.address + 1, LowByte(record.*setting.text))};
        case Coding::kGuests:
            break;
    }
    return {};
}

CString Trimmed(CString text) {
    text.Trim();
    return text;
}

CString DecimalText(int value) { return CString::Format(u"%d", value); }

}  // namespace

std::vector<std::string> CPelionMode::EncodeFrames() const {
    using namespace MemoryMap;
    using settings::Coding;
    std::vector<std::string> frames;
    for (const settings::Frame frame : settings::kFrames) {
        if (frame == settings::kGuestTable.frame) {
            int cursor = 0;
            for (const GuestBlock& block : kGuestBlocks)
                EncodeGuestBlock(frames, cursor, block.start, block.slots);
            continue;
        }
        std::vector<WriteEntry> entries;
        for (const bool words : {false, true}) {
            for (const settings::Setting& setting : settings::kSettings) {
                if (setting.frame != frame || (setting.coding == Coding::kWord) != words) continue;
                const auto more = Entries(*this, setting);
                entries.insert(entries.end(), more.begin(), more.end());
            }
        }
        AppendFrame(frames, entries);
    }
    return frames;
}

void CPelionMode::EncodeGuestBlock(std::vector<std::string>& frames, int& cursor,
                                   int startAddress, int slots) const {
    using namespace MemoryMap;
    int address = startAddress;
    int written = 0;
    while (written < slots) {
        std::vector<WriteEntry> entries;
        const int take = std::min(kGuestsPerFrame, slots - written);
        for (int g = 0; g < take && cursor < kMaxGuests; ++g) {
            const CString& guest = m_guests[static_cast<std::size_t>(cursor)];
            for (int k = 0; k < kGuestSlotSize; ++k) {
                const std::uint8_t value = k < guest.GetLength()
                                               ? CharacterByte(guest[k])
                                               : static_cast<std::uint8_t>(kGuestBlank);
                entries.push_back(Entry(address++, value));
            }
            ++cursor;
        }
        written += take;
        AppendFrame(frames, entries);
    }
}

// substr would throw for an offset past the end; a count past the end is just cut short.
std::string CPelionMode::DumpSubstr(std::size_t offset, std::size_t count) const {
    if (offset >= m_dump.size()) return {};
    return m_dump.substr(offset, count);
}

// Reads 0 past the end; the cast keeps bytes from 0x80 on positive.
int CPelionMode::DumpByteAt(std::size_t offset) const {
    return offset < m_dump.size() ? static_cast<unsigned char>(m_dump[offset]) : 0;
}

// Anything but kSwitchOn, a missing byte included, reads as off.
bool CPelionMode::DumpFlagAt(std::size_t offset) const {
    return offset < m_dump.size() && m_dump[offset] == MemoryMap::kSwitchOn;
}

void CPelionMode::DecodeDump(std::string reply) {
    using namespace MemoryMap;
    using settings::Coding;
    m_dump = std::move(reply);
    m_dump.erase(0, std::min(protocol::kDownload.size(), m_dump.size()));
    m_dumpMissing = m_dump.size() < DumpLayout::kSize ? DumpLayout::kSize - m_dump.size() : 0;

    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.coding == Coding::kGuests) continue;
        const std::size_t at = *DumpOffsetOf(setting.address);
        const auto length = static_cast<std::size_t>(setting.length);
        switch (setting.coding) {
            case Coding::kCountedText:
                // The length byte is taken as it comes: a longer text runs on into
                // the bytes that follow, as far as the dump goes.
                this->*setting.text = Trimmed(ToWide(DumpSubstr(
                    *DumpOffsetOf(setting.address + 1), static_cast<std::size_t>(DumpByteAt(at)))));
                break;
            case Coding::kText:
                this->*setting.text = Trimmed(ToWide(DumpSubstr(at, length)));
                break;
            case Coding::kTextAsIs:
                this->*setting.text = ToWide(DumpSubstr(at, length));
                break;
            case Coding::kSwitch:
                this->*setting.flag = DumpFlagAt(at);
                break;
            case Coding::kByte:
                this->*setting.text = DecimalText(DumpByteAt(at));
                break;
            case Coding::kWord:
                this->*setting.text = DecimalText(DumpByteAt(at) * 256 + DumpByteAt(at + 1));
                break;
            case Coding::kGuests:
                break;
        }
    }

    // Missing bytes read as zero bytes: a text ends where the dump ends.
    const auto padded = [this](std::size_t offset, std::size_t count) {
        std::string bytes = DumpSubstr(offset, count);
        bytes.resize(count, '\0');
        return bytes;
    };
    const auto slotBytes = static_cast<std::size_t>(kGuestSlotSize);
    const std::size_t pageZeroSlots = static_cast<std::size_t>(kGuestBlocks[0].slots);
    const std::string guests =
        padded(DumpLayout::OffsetOf(kGuestBlocks[0].start), pageZeroSlots * slotBytes) +
        padded(DumpLayout::kGuestPages,
               static_cast<std::size_t>(DumpLayout::kGuestPageSlots) * slotBytes);
    for (std::size_t k = 0; k < m_guests.size(); ++k) {
        m_guests[k] = Trimmed(ToWide(guests.substr(k * slotBytes, slotBytes)));
    }
}
