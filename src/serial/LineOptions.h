#pragma once
// The line settings a user may choose, in the order the port dialog lists
// them, with the text it shows; the window and the command line offer the
// same. Constants only: safe from any thread.

#include <array>
#include <cstdint>
#include <string_view>

#include "Serial.h"
#include "TrNoop.h"

namespace line_options {

template <class Value>
struct Choice {
    Value value;
    std::string_view text;
};

inline constexpr std::array<int, 15> kBaudRates{110,   300,   600,    1200,   2400,
                                                4800,  9600,  14400,  19200,  38400,
                                                56000, 57600, 115200, 128000, 256000};
inline constexpr std::array<int, 4> kDataBits{5, 6, 7, 8};
inline constexpr std::array<Choice<int>, 5> kParities{
    {{CSerial::EParNone, TORVANE_TR_NOOP("Texts", "No")},
     {CSerial::EParOdd, TORVANE_TR_NOOP("Texts", "Odd")},
     {CSerial::EParEven, TORVANE_TR_NOOP("Texts", "Even")},
     {CSerial::EParMark, TORVANE_TR_NOOP("Texts", "Mark")},
     {CSerial::EParSpace, TORVANE_TR_NOOP("Texts", "Space")}}};
inline constexpr std::array<Choice<int>, 3> kStopBits{
    {{CSerial::EStop1, "1"}, {CSerial::EStop1_5, "1.5"}, {CSerial::EStop2, "2"}}};

// The port events a device conversation listens to: received bytes, the
// modem lines, break, line errors (a hang-up among them) and ring.
inline constexpr std::uint32_t kEventMask =
    CSerial::EEventRecv | CSerial::EEventCTS | CSerial::EEventDSR | CSerial::EEventRLSD |
    CSerial::EEventBreak | CSerial::EEventError | CSerial::EEventRing;
static_assert(kEventMask == 0x1F9);

// 9600 baud, 8 data bits, no parity, 1 stop bit.
inline constexpr int kDefaultBaudRate = 9600;
inline constexpr int kDefaultDataBits = 8;

}  // namespace line_options
