#pragma once
// The device's settings, one row each: the profile's key, the name the
// window shows, the memory it is kept in, how it is coded there, the rule
// the window and the profile checks apply, the control that shows it, the
// upload frame it travels in and a fresh device's value. The record's encode
// and decode, the profile's keys and checks, the comparison's names, the
// window's copies, checks, control lists, names and limits, the simulator's
// new device and the command line's key list all read this table, so a new
// setting is one row here (with its memory in MemoryMap.h and its control
// in the main dialog's template). Constants only: safe from any thread.

#include <array>
#include <optional>
#include <string_view>

#include "FieldRules.h"
#include "FrameChanges.h"
#include "MemoryMap.h"
#include "PelionMode.h"
#include "Resource.h"
#include "TrNoop.h"

namespace settings {

// How a setting is kept in memory and in the record.
enum class Coding {
    kCountedText,  // a length byte, then up to `length - 1` characters; read back trimmed
    kText,         // up to `length` characters; read back trimmed
    kTextAsIs,     // up to `length` characters; read back as they are
    kSwitch,       // MemoryMap::kSwitchOn or kSwitchOff; a flag of the record
    kByte,         // a number's low 8 bits
    kWord,         // a 16-bit number, high byte first
    kGuests,       // the guest table: a slot of `length` characters in each of
                   // MemoryMap::kGuestBlocks' slots, blanks after the number
};

// The upload frames in the order they are sent. A frame carries its
// settings in the table's order, the 16-bit numbers after the single bytes;
// the guest table takes as many frames as its blocks need.
enum class Frame { kAdmin, kSwitches, kPassword, kRelayOnTime, kGuests, kTimes };
inline constexpr std::array kFrames{Frame::kAdmin,       Frame::kSwitches, Frame::kPassword,
                                    Frame::kRelayOnTime, Frame::kGuests,   Frame::kTimes};

// A fresh device's value, which the window shows before anything is read and
// the simulator's new device holds: a text setting's text (ASCII; an empty
// number is written as 0), a switch's state. The guest table starts empty.
struct Fresh {
    std::string_view text;
    bool on = false;
};
inline constexpr Fresh kSwitchedOff{"", false};
inline constexpr Fresh kSwitchedOn{"", true};

struct Setting {
    std::string_view key;    // in profiles; "guests[3]" names a guest slot
    std::string_view label;  // as the window names it; "Guest 3" a guest slot
    int address;             // the first of `length` addresses, none shared
    int length;
    Coding coding;
    field_rules::Rule rule;
    int control;  // the main dialog's control, where it is typed
    Frame frame;
    Fresh fresh;
    CString CPelionMode::*text = nullptr;  // every setting but a switch and the guests
    bool CPelionMode::*flag = nullptr;     // a switch
};

// A test holds each row's control to the main dialog's template.
// clang-format off
inline constexpr Setting kGuestTable{
    "guests", "Guest", MemoryMap::kGuestBlocks[0].start, MemoryMap::kGuestSlotSize,
    Coding::kGuests, field_rules::DigitsRule(field_rules::kGuest), IDC_GUEST_NUMBER, Frame::kGuests, {}};

// In the order profiles write them, the guests last.
inline constexpr std::array kSettings{
    Setting{"admin", TORVANE_TR_NOOP("Texts", "Phone Number 1"), MemoryMap::kAdminLength, 1 + MemoryMap::kAdminCapacity,
            Coding::kCountedText, field_rules::DigitsRule(field_rules::kAdmin), IDC_ADMIN_NUMBER,
            Frame::kAdmin, {""}, &CPelionMode::m_admin},
    Setting{"password", TORVANE_TR_NOOP("Texts", "Password"), MemoryMap::kPassword, MemoryMap::kPasswordLength,
            Coding::kText, field_rules::DigitsRule(field_rules::kPassword), IDC_PASSWORD,
            Frame::kPassword, {"80726"}, &CPelionMode::m_password},
    Setting{"relayOnTime", TORVANE_TR_NOOP("Texts", "Relay On Time"), MemoryMap::kRelayOnTime,
            MemoryMap::kRelayOnTimeLength, Coding::kTextAsIs,
            field_rules::NonzeroDigitsRule(field_rules::kRelayOnTime), IDC_RELAY_TIME, Frame::kRelayOnTime,
            {"00001"}, &CPelionMode::m_relayOnTime},
    Setting{"ssm", TORVANE_TR_NOOP("Texts", "SSM"), MemoryMap::kSsm, 1, Coding::kSwitch, {}, IDC_SSM, Frame::kSwitches,
            kSwitchedOff, nullptr, &CPelionMode::m_ssm},
    Setting{"relayMsg", TORVANE_TR_NOOP("Texts", "Relay Msg"), MemoryMap::kRelayMsg, 1, Coding::kSwitch, {}, IDC_RELAY_MSG,
            Frame::kSwitches, kSwitchedOff, nullptr, &CPelionMode::m_relayMsg},
    Setting{"setHour", TORVANE_TR_NOOP("Texts", "Set Hour"), MemoryMap::kSetHour, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kHourBound), IDC_SET_HOUR, Frame::kTimes,
            {""}, &CPelionMode::m_setHour},
    Setting{"setMinute", TORVANE_TR_NOOP("Texts", "Set Minute"), MemoryMap::kSetMinute, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kMinuteBound), IDC_SET_MINUTE, Frame::kTimes,
            {""}, &CPelionMode::m_setMinute},
    Setting{"setSecond", TORVANE_TR_NOOP("Texts", "Set Second"), MemoryMap::kSetSecond, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kMinuteBound), IDC_SET_SECOND, Frame::kTimes,
            {""}, &CPelionMode::m_setSecond},
    Setting{"group1Hour", TORVANE_TR_NOOP("Texts", "group1 Hour"), MemoryMap::kGroup1Hour, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kHourBound), IDC_GROUP1_HOUR, Frame::kTimes,
            {""}, &CPelionMode::m_group1Hour},
    Setting{"group1Minute", TORVANE_TR_NOOP("Texts", "group1 Minute"), MemoryMap::kGroup1Minute, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kMinuteBound), IDC_GROUP1_MINUTE, Frame::kTimes,
            {""}, &CPelionMode::m_group1Minute},
    Setting{"group1Second", TORVANE_TR_NOOP("Texts", "group1 Second"), MemoryMap::kGroup1Second, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kMinuteBound), IDC_GROUP1_SECOND, Frame::kTimes,
            {""}, &CPelionMode::m_group1Second},
    Setting{"group1Value", TORVANE_TR_NOOP("Texts", "group1 Value"), MemoryMap::kGroup1Value, 2, Coding::kWord,
            field_rules::BelowRule(field_rules::kValueBound), IDC_GROUP1_VALUE, Frame::kTimes,
            {""}, &CPelionMode::m_group1Value},
    Setting{"group2Hour", TORVANE_TR_NOOP("Texts", "group2 Hour"), MemoryMap::kGroup2Hour, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kHourBound), IDC_GROUP2_HOUR, Frame::kTimes,
            {""}, &CPelionMode::m_group2Hour},
    Setting{"group2Minute", TORVANE_TR_NOOP("Texts", "group2 Minute"), MemoryMap::kGroup2Minute, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kMinuteBound), IDC_GROUP2_MINUTE, Frame::kTimes,
            {""}, &CPelionMode::m_group2Minute},
    Setting{"group2Second", TORVANE_TR_NOOP("Texts", "group2 Second"), MemoryMap::kGroup2Second, 1, Coding::kByte,
            field_rules::BelowRule(field_rules::kMinuteBound), IDC_GROUP2_SECOND, Frame::kTimes,
            {""}, &CPelionMode::m_group2Second},
    Setting{"group2Value", TORVANE_TR_NOOP("Texts", "group2 Value"), MemoryMap::kGroup2Value, 2, Coding::kWord,
            field_rules::BelowRule(field_rules::kValueBound), IDC_GROUP2_VALUE, Frame::kTimes,
            {""}, &CPelionMode::m_group2Value},
    kGuestTable,
};
// clang-format on

// The row whose record field this is; a field no row names does not compile.
consteval const Setting& Of(CString CPelionMode::*text) {
    for (const Setting& setting : kSettings) {
        if (setting.text == text) return setting;
    }
    throw "no setting keeps this field";
}

// The row of this control, or none.
constexpr const Setting* WithControl(int control) {
    for (const Setting& setting : kSettings) {
        if (setting.control == control) return &setting;
    }
    return nullptr;
}

// A record of a fresh device: every setting at its row's fresh value.
inline CPelionMode FreshRecord() {
    CPelionMode record;
    for (const Setting& setting : kSettings) {
        if (setting.text) record.*setting.text = CString::FromUtf8(setting.fresh.text);
        if (setting.flag) record.*setting.flag = setting.fresh.on;
    }
    return record;
}

// Every row's memory lies in the dump, inside the settings memory, and
// shares no address with another row's.
constexpr bool MemoryFits() {
    for (const Setting& setting : kSettings) {
        if (setting.coding == Coding::kGuests) continue;
        for (int a = setting.address; a < setting.address + setting.length; ++a) {
            if (a < 0 || a >= MemoryMap::kSize || !DumpOffsetOf(a)) return false;
            for (const Setting& other : kSettings) {
                if (&other == &setting || other.coding == Coding::kGuests) continue;
                if (a >= other.address && a < other.address + other.length) return false;
            }
        }
    }
    return true;
}
static_assert(MemoryFits());
// A counted text's characters follow its length byte.
static_assert(MemoryMap::kAdminLength + 1 == MemoryMap::kAdmin);
static_assert(kSettings.back().coding == Coding::kGuests);

}  // namespace settings
