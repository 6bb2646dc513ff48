#pragma once
// What writing one record into a device changes, setting by setting, by the
// names the window shows, and which of the record's upload frames carry those
// changes. Both sides are read as the device holds them: its settings bytes
// before, and the same bytes once the new record's frames are written over
// them. So a comparison lists what an upload does to the device, not how two
// texts differ ("012" and "12" send the same byte), and the frames it names
// are those a changes-only upload sends.
//
// Pure functions: any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "PelionMode.h"
#include "PhoneBook.h"

namespace profile {

// One setting that changes.
struct Change {
    std::string setting;  // as the window names it: "Set Hour", "Guest 3"
    std::string key;      // the profile's key: setHour, guests[2]
    // The values as a profile holds them: the text, "" when empty; a switch's
    // are "true" and "false". ChangeLine words them as the window shows them.
    std::string from;
    std::string to;
    // A guest number's name on this computer, for the eyes only; empty when
    // it has none or the setting is no guest.
    std::string fromName = {};
    std::string toName = {};
    bool isSwitch = false;
    friend bool operator==(const Change&, const Change&) = default;
};

struct Comparison {
    std::vector<Change> changes;      // in the profile's key order, guests last
    std::vector<std::size_t> frames;  // indices into the new record's frames, in order
    std::size_t frameCount = 0;       // all frames of the new record
    bool Same() const { return changes.empty(); }
};

// The settings bytes (DumpLayout::kSize of them, without the marker) of a
// device whose memory was zero bytes before the record's frames were written.
std::string SettingsOf(const CPelionMode& record);

// The record that settings bytes (without the marker) decode to; missing
// bytes read as zero bytes.
CPelionMode DecodeSettings(std::string_view settings);

// What an upload of `wanted` changes on a device holding `deviceSettings`
// (shorter than a whole dump: the rest read as zero bytes). The guests whose
// numbers it lists are named from `names`.
Comparison CompareUpload(std::string_view deviceSettings, const CPelionMode& wanted,
                         const phone_book::Names& names = {});

// A value of the change as the window shows it: "(empty)", "ON", "OFF".
std::string ShownValue(const Change& change, const std::string& value);

// "Set Hour: 12 -> 7", "Guest 17: 6100592 (Anna Rossi) -> (empty)".
std::string ChangeLine(const Change& change);

}  // namespace profile
