/*
 * Works out what an upload would change on a device and words each change for the user.
 * CompareUpload encodes the wanted record into frames, applies them to a copy of the device's
 * settings and decodes the bytes before and after, so it reports what the device would hold and
 * not how two records differ. FrameOfAddress then leads from a changed setting's addresses back to
 * the frames that write them. ChangeLine turns one resulting change into a line of text.
 */
#include "Comparison.h"

#include <array>
#include <set>

#include "Frame.h"
#include "FrameChanges.h"
#include "MemoryMap.h"
#include "Profile.h"
#include "Protocol.h"
#include "SafeText.h"
#include "SettingsTable.h"
#include "TrNoop.h"

namespace profile {
namespace {

constexpr std::string_view kEmpty = TORVANE_TR_NOOP("Texts", "(empty)");

// The first of the slot's MemoryMap::kGuestSlotSize addresses.
int GuestSlotAddress(int slot) {
    // Each block passed takes its slots off the number: after a first block of 10, slot 12 is slot
    // 2 of the next. A slot beyond the last block gives -1.
    for (const MemoryMap::GuestBlock& block : MemoryMap::kGuestBlocks) {
        if (slot < block.slots) return block.start + slot * MemoryMap::kGuestSlotSize;
        slot -= block.slots;
    }
    return -1;
}

constexpr std::string_view kTrue = "true";

// As the profile holds it.
std::string Held(const CPelionMode& record, const settings::Setting& setting) {
    // A setting without a text member must have a flag member, since that pointer is then followed
    // unchecked.
    if (setting.text) return (record.*(setting.text)).ToUtf8();
    return std::string(record.*(setting.flag) ? kTrue : "false");
}

// Which frame writes each address; -1 where none does.
class FrameOfAddress {
public:
    // A frame that does not parse is skipped but keeps its index; where two frames write one
    // address, the later one wins.
    explicit FrameOfAddress(const std::vector<std::string>& frames) {
        // Zero is a real frame index, so the array cannot start out as zeros.
        m_frame.fill(-1);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto entries = ParseFrame(frames[i]);
            if (!entries) continue;
            for (const WriteEntry& entry : *entries) {
                if (entry.address < m_frame.size()) m_frame[entry.address] = static_cast<int>(i);
            }
        }
    }
    // Adds the frames behind size addresses; the set drops repeats when one frame covers several
    // of them.
    void Collect(int address, int size, std::set<std::size_t>& frames) const {
        for (int a = address; a < address + size; ++a) {
            const auto at = static_cast<std::size_t>(a);
            if (at < m_frame.size() && m_frame[at] >= 0)
                frames.insert(static_cast<std::size_t>(m_frame[at]));
        }
    }

private:
    std::array<int, MemoryMap::kSize> m_frame{};
};

}  // namespace

std::string SettingsOf(const CPelionMode& record) {
    // Addresses that no frame writes stay zero.
    return ApplyFramesToDump(std::string(DumpLayout::kSize, '\0'), record.EncodeFrames());
}

CPelionMode DecodeSettings(std::string_view settings) {
    CPelionMode record;
    record.DecodeDump(std::string(protocol::kDownload) + std::string(settings));
    return record;
}

Comparison CompareUpload(std::string_view deviceSettings, const CPelionMode& wanted,
                         const phone_book::Names& names) {
    // Both sides must be exactly kSize bytes: longer input is cut, and a missing tail reads as
    // zeros.
    std::string before(deviceSettings.substr(0, DumpLayout::kSize));
    before.resize(DumpLayout::kSize, '\0');
    const std::vector<std::string> encoded = wanted.EncodeFrames();
    const CPelionMode device = DecodeSettings(before);
    const CPelionMode after = DecodeSettings(ApplyFramesToDump(before, encoded));
    const FrameOfAddress frameOf(encoded);

    Comparison comparison;
    comparison.frameCount = encoded.size();
    std::set<std::size_t> frames;
    for (const settings::Setting& setting : settings::kSettings) {
        // Guests are compared slot by slot in the loop below.
        if (setting.coding == settings::Coding::kGuests) continue;
        std::string from = Held(device, setting);
        std::string to = Held(after, setting);
        if (from == to) continue;
        comparison.changes.push_back({std::string(setting.label),
                                      std::string(setting.key),
                                      std::move(from),
                                      std::move(to),
                                      {},
                                      {},
                                      setting.flag != nullptr});
        frameOf.Collect(setting.address, setting.length, frames);
    }
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        const CString& from = device.m_guests[slot];
        const CString& to = after.m_guests[slot];
        if (from == to) continue;
        // Slots count from 0 but are shown from 1, so slot 0 ends in "1". The names are looked up
        // by the numbers held before and after.
        comparison.changes.push_back(
            {std::string(settings::kGuestTable.label) + " " + std::to_string(slot + 1),
             GuestKey(slot), from.ToUtf8(), to.ToUtf8(), phone_book::NameOf(names, from.ToUtf8()),
             phone_book::NameOf(names, to.ToUtf8())});
        frameOf.Collect(GuestSlotAddress(slot), settings::kGuestTable.length, frames);
    }
    // Indexes into the encoded frames, ascending and without repeats: changes touching frames 2, 0
    // and 2 give 0, 2.
    comparison.frames.assign(frames.begin(), frames.end());
    return comparison;
}

std::string ShownValue(const Change& change, const std::string& value) {
    // Relies on Held writing a set flag as kTrue.
    if (change.isSwitch) return value == kTrue ? "ON" : "OFF";
    return value.empty() ? std::string(kEmpty) : EscapeControls(value);
}

// A change of "Guest 3" from nothing to 123, known as Anna, reads "Guest 3: (empty) -> 123
// (Anna)".
std::string ChangeLine(const Change& change) {
    const auto named = [&](const std::string& value, const std::string& name) {
        const std::string shown = ShownValue(change, value);
        return name.empty() ? shown : shown + " (" + EscapeControls(name) + ")";
    };
    return change.setting + ": " + named(change.from, change.fromName) + " -> " +
           named(change.to, change.toName);
}

}  // namespace profile
