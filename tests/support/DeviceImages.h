#pragma once
// Device memories for tests: what a device holds after taking frames, and
// memories filled with one value. A frame the memory refuses fails the test
// that built it, so a mistyped fixture cannot pass unnoticed.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DeviceMemory.h"
#include "HexBytes.h"
#include "PelionMode.h"

// The record's upload frames.
inline std::vector<std::string> FramesOf(const CPelionMode& record) {
    return record.EncodeFrames();
}

// `memory` (factory settings unless given) after the frames, in order.
inline CDeviceMemory AfterFrames(const std::vector<std::string>& frames,
                                 CDeviceMemory memory = {}) {
    for (const std::string& frame : frames) EXPECT_TRUE(memory.ApplyFrame(frame)) << ToHex(frame);
    return memory;
}

// `memory` after a whole upload of the record.
inline CDeviceMemory AfterUpload(const CPelionMode& record, CDeviceMemory memory = {}) {
    return AfterFrames(FramesOf(record), std::move(memory));
}

// Every byte of the memory set to value.
inline CDeviceMemory FilledMemory(std::uint8_t value) {
    CDeviceMemory memory;
    for (std::size_t address = 0; address < CDeviceMemory::kSize; ++address) {
        memory.SetByte(address, value);
    }
    return memory;
}
