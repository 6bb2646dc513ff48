#pragma once
// Where the Pelion keeps each setting in its 2 KiB settings memory, how the
// setting is coded there, and where the settings dump carries it. The frame
// encoder, the dump parser and the device side all read from this one table.
// Constants only: safe from any thread.

#include <array>
#include <cstddef>

namespace MemoryMap {

inline constexpr int kSize = 0x0800;  // addresses 0x0000..0x07FF

// Codings: a text is one byte a character; a switch is kSwitchOn or
// kSwitchOff; a byte number is the low 8 bits of the number; a 16-bit number
// is two bytes, high byte first.
inline constexpr char kSwitchOn = '1';
inline constexpr char kSwitchOff = '0';

// clang-format off
inline constexpr int kPassword = 0x0002;      // text, 5 characters
inline constexpr int kPasswordLength = 5;
inline constexpr int kRelayOnTime = 0x0007;   // text, 5 characters
inline constexpr int kRelayOnTimeLength = 5;
inline constexpr int kSsm = 0x000C;           // switch
inline constexpr int kAdminLength = 0x00BC;   // byte: characters of the admin number
inline constexpr int kAdmin = 0x00BD;         // text, one address a character
inline constexpr int kAdminCapacity = 20;     // 0x00BD..0x00D0, kRelayMsg follows
inline constexpr int kRelayMsg = 0x00D1;      // switch
inline constexpr int kSetSecond = 0x00E7;     // byte number
inline constexpr int kSetMinute = 0x00E8;     // byte number
inline constexpr int kSetHour = 0x00E9;       // byte number
inline constexpr int kGroup1Second = 0x00EA;  // byte number
inline constexpr int kGroup1Minute = 0x00EB;  // byte number
inline constexpr int kGroup1Hour = 0x00EC;    // byte number
inline constexpr int kGroup2Second = 0x00ED;  // byte number
inline constexpr int kGroup2Minute = 0x00EE;  // byte number
inline constexpr int kGroup2Hour = 0x00EF;    // byte number
inline constexpr int kGroup1Value = 0x00F0;   // 16-bit number, 0x00F0..0x00F1
inline constexpr int kGroup2Value = 0x00F2;   // 16-bit number, 0x00F2..0x00F3
// clang-format on

static_assert(kAdmin + kAdminCapacity == kRelayMsg);

// Guest numbers: 7 bytes a slot, the blank filling what the number does not
// reach. The slots lie in blocks that never cross a 256-address page.
inline constexpr int kGuestSlotSize = 7;
inline constexpr char kGuestBlank = ' ';
inline constexpr int kGuestSlots = 250;

struct GuestBlock {
    int start;  // address of the first slot
    int slots;
};

inline constexpr std::array<GuestBlock, 8> kGuestBlocks{{
    {0x000D, 25},  // slots 0..24, up to 0x00BB
    {0x0100, 36},  // slots 25..60; pages 1..6 leave their last 4 addresses unused
    {0x0200, 36},  // slots 61..96
    {0x0300, 36},  // slots 97..132
    {0x0400, 36},  // slots 133..168
    {0x0500, 36},  // slots 169..204
    {0x0600, 36},  // slots 205..240
    {0x0700, 9},   // slots 241..249, up to 0x073E
}};

// Up to this many guest slots go into one upload frame.
inline constexpr int kGuestsPerFrame = 4;

constexpr int GuestSlotCount() {
    int total = 0;
    for (const auto& block : kGuestBlocks) total += block.slots;
    return total;
}
static_assert(GuestSlotCount() == kGuestSlots);

}  // namespace MemoryMap

// The settings dump the device sends after the download marker (Protocol.h):
// memory in its own order.
namespace DumpLayout {

inline constexpr std::size_t kSize = 1816;

// Offsets 0..227 carry addresses 0x0002..0x00E5 in order; the parser stops
// reading after kRelayMsg (offset 207).
inline constexpr int kLowFirstAddress = 0x0002;
inline constexpr std::size_t kLowCount = 228;
constexpr std::size_t OffsetOf(int lowAddress) {
    return static_cast<std::size_t>(lowAddress - kLowFirstAddress);
}

// Guest slots 0..24 at their addresses above, slots 25..249 here, back to
// back, without the unused page ends.
inline constexpr std::size_t kGuestPages = 228;
inline constexpr int kGuestPageSlots =
    MemoryMap::kGuestSlots - MemoryMap::kGuestBlocks.front().slots;

// Addresses kSetSecond..kGroup2Value + 1 in order.
inline constexpr std::size_t kTimes = 1803;
inline constexpr int kTimesFirstAddress = MemoryMap::kSetSecond;
inline constexpr std::size_t kTimesCount = 13;

static_assert(kGuestPages == kLowCount);
static_assert(kGuestPages + kGuestPageSlots * MemoryMap::kGuestSlotSize == kTimes);
static_assert(kTimes + kTimesCount == kSize);

}  // namespace DumpLayout
