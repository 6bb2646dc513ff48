#pragma once
// The reference upload of one record, frame by frame, and the record it
// carries: administrator 55501234, SSM ON, Relay Msg OFF, password 13579,
// relay on-time 00005, guests 5550001 (slot 0), 5550002 (slot 1) and 5550250
// (slot 249), Set 12:30:45, group1 1:2:3 value 300, group2 23:59:58 value 999.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "PelionMode.h"
#include "ReferenceRecord.h"
#include "SameSettings.h"
#include "TestPort.h"

struct ExampleFrame {
    const char* name;
    std::string bytes;
};

// A guest frame of 28 entries from firstAddress on, values 7 to a slot.
inline std::string GuestFrame(int firstAddress, std::string_view values) {
    std::string frame{'\0', '\x54'};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int address = firstAddress + static_cast<int>(i);
        frame += static_cast<char>(address >> 8);
        frame += static_cast<char>(address & 0xFF);
        frame += values[i];
    }
    return frame + "END";
}

inline const std::vector<ExampleFrame>& ExampleFrames() {
    static const std::vector<ExampleFrame> frames{
        {"administrator", FromHex("00 1B 00 BC 08 00 BD 35 00 BE 35 00 BF 35 00 C0 30 00 C1 31 00 "
                                  "C2 32 00 C3 33 00 C4 34 45 4E 44")},
        {"switches", FromHex("00 06 00 0C 31 00 D1 30 45 4E 44")},
        {"password", FromHex("00 0F 00 02 31 00 03 33 00 04 35 00 05 37 00 06 39 45 4E 44")},
        {"relay on-time", FromHex("00 0F 00 07 30 00 08 30 00 09 30 00 0A 30 00 0B 35 45 4E 44")},
        {"guest slots 0 to 3", GuestFrame(0x0D, "55500015550002              ")},
        {"guest slots 4 to 7", GuestFrame(0x29, std::string(28, ' '))},
        {"guest slots 245 to 248", GuestFrame(0x071C, std::string(28, ' '))},
        {"guest slot 249", FromHex("00 15 07 38 35 07 39 35 07 3A 35 07 3B 30 07 3C 32 07 3D 35 07 "
                                   "3E 30 45 4E 44")},
        {"time", FromHex("00 27 00 E9 0C 00 E8 1E 00 E7 2D 00 EC 01 00 EB 02 00 EA 03 00 EF 17 "
                         "00 EE 3B 00 ED 3A 00 F0 01 00 F1 2C 00 F2 03 00 F3 E7 45 4E 44")},
    };
    return frames;
}

inline CPelionMode ExampleRecord() { return ReferenceRecord(u"13579"); }

