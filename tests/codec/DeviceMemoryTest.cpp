#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "DeviceMemory.h"
#include "HexBytes.h"
#include "MemoryMap.h"

namespace {

TEST(DeviceMemory, FactorySettingsAreInPlace) {
    const CDeviceMemory memory;
    const auto text = [&](int address, int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s.push_back(static_cast<char>(memory.Byte(address + i)));
        return s;
    };
    EXPECT_EQ(text(0x0002, 5), "80726");
    EXPECT_EQ(text(0x0007, 5), "00001");
    EXPECT_EQ(memory.Byte(0x000C), '0');
    EXPECT_EQ(memory.Byte(0x00D1), '0');
    EXPECT_EQ(memory.Byte(0x00BC), 0);
    EXPECT_EQ(text(0x000D, 175), std::string(175, ' '));
    EXPECT_EQ(text(0x0700, 63), std::string(63, ' '));
    // Unused page ends and the times stay zero.
    EXPECT_EQ(memory.Byte(0x00BB), ' ');
    EXPECT_EQ(memory.Byte(0x01FC), 0);
    EXPECT_EQ(memory.Byte(0x073F), 0);
    for (int address = 0x00E7; address <= 0x00F3; ++address) EXPECT_EQ(memory.Byte(address), 0);
}

struct FrameCase {
    const char* name;
    const char* hex;
    bool parses;
};

TEST(DeviceMemory, ParseFrameAcceptsOnlyTheFrameLayout) {
    const FrameCase cases[] = {
        {"one entry", "00 03 00 BC 08 45 4E 44", true},
        {"no entries", "00 00 45 4E 44", true},
        {"two entries with zero values", "00 06 07 3E 00 00 00 00 45 4E 44", true},
        {"lead byte not zero", "01 03 00 BC 08 45 4E 44", false},
        {"N not a multiple of 3", "00 02 00 BC 45 4E 44", false},
        {"N larger than the body", "00 06 00 BC 08 45 4E 44", false},
        {"N smaller than the body", "00 03 00 BC 08 00 BD 35 45 4E 44", false},
        {"wrong trailer", "00 03 00 BC 08 45 4E 45", false},
        {"trailer missing", "00 03 00 BC 08", false},
        {"bytes after the trailer", "00 03 00 BC 08 45 4E 44 0A", false},
        {"empty", "", false},
        {"lead only", "00", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDeviceMemory::ParseFrame(FromHex(c.hex)).has_value(), c.parses) << c.name;
    }
    const auto entries = CDeviceMemory::ParseFrame(FromHex("00 06 07 3E 31 00 D1 FF 45 4E 44"));
    ASSERT_TRUE(entries);
    const std::vector<WriteEntry> expected{{0x073E, 0x31}, {0x00D1, 0xFF}};
    EXPECT_EQ(*entries, expected);
}

TEST(DeviceMemory, ApplyFrameWritesAllOrNothing) {
    CDeviceMemory memory;
    EXPECT_TRUE(memory.ApplyFrame(FromHex("00 06 00 BC 01 00 BD 39 45 4E 44")));
    EXPECT_EQ(memory.Byte(0x00BC), 1);
    EXPECT_EQ(memory.Byte(0x00BD), '9');

    // The first address is valid, the second lies past the memory.
    EXPECT_FALSE(memory.ApplyFrame(FromHex("00 06 00 BC 07 08 00 39 45 4E 44")));
    EXPECT_EQ(memory.Byte(0x00BC), 1);
    EXPECT_FALSE(memory.ApplyFrame(FromHex("00 03 00 BC 07 45 4E")));
    EXPECT_EQ(memory.Byte(0x00BC), 1);

    EXPECT_TRUE(memory.ApplyFrame(FromHex("00 03 07 FF AA 45 4E 44")));
    EXPECT_EQ(memory.Byte(0x07FF), 0xAA);
}

TEST(DeviceMemory, DumpPlacesEveryRegion) {
    CDeviceMemory memory;
    memory.SetByte(0x0002, 'a');  // first byte of the dump
    memory.SetByte(0x00D1, 'b');  // relay message switch, offset 207
    memory.SetByte(0x00E5, 'c');  // last of the low range, offset 227
    memory.SetByte(0x0100, 'd');  // slot 25, offset 228
    memory.SetByte(0x01FB, 'e');  // end of page 1
    memory.SetByte(0x0200, 'f');  // slot 61 follows directly
    memory.SetByte(0x073E, 'g');  // slot 249's last byte, offset 1802
    memory.SetByte(0x00E7, 'h');  // set second, offset 1803
    memory.SetByte(0x00F3, 'i');  // group 2 value low byte, offset 1815
    memory.SetByte(0x01FC, 'X');  // unused page end: not in the dump
    memory.SetByte(0x00E6, 'Y');  // between the low range and the times: not in the dump
    const std::string dump = memory.Dump();
    ASSERT_EQ(dump.size(), 1816u);
    const std::pair<std::size_t, char> expected[] = {
        {0, 'a'},   {207, 'b'},  {227, 'c'},  {228, 'd'},  {479, 'e'},
        {480, 'f'}, {1802, 'g'}, {1803, 'h'}, {1815, 'i'},
    };
    for (const auto& [offset, value] : expected) EXPECT_EQ(dump[offset], value) << offset;
    EXPECT_EQ(dump.find('X'), std::string::npos);
    EXPECT_EQ(dump.find('Y'), std::string::npos);
}

TEST(DeviceMemory, ByteAccessPastTheEndIsHarmless) {
    CDeviceMemory memory;
    memory.SetByte(CDeviceMemory::kSize, 0x55);
    EXPECT_EQ(memory.Byte(CDeviceMemory::kSize), 0);
    EXPECT_EQ(memory.Byte(CDeviceMemory::kSize - 1), 0);
}

class DeviceMemoryFile : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(m_path); }
    std::filesystem::path m_path =
        std::filesystem::temp_directory_path() /
        ("torvane-memory-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(DeviceMemoryFile, SaveThenLoadGivesTheSameMemory) {
    CDeviceMemory written;
    for (std::size_t a = 0; a < CDeviceMemory::kSize; ++a) {
        written.SetByte(a, static_cast<std::uint8_t>(a * 7 + 3));
    }
    ASSERT_TRUE(written.Save(m_path));
    EXPECT_EQ(std::filesystem::file_size(m_path), CDeviceMemory::kSize);
    CDeviceMemory read;
    ASSERT_TRUE(read.Load(m_path));
    for (std::size_t a = 0; a < CDeviceMemory::kSize; ++a) {
        ASSERT_EQ(read.Byte(a), written.Byte(a)) << a;
    }
}

TEST_F(DeviceMemoryFile, LoadRejectsWrongSizesAndKeepsTheMemory) {
    for (const std::size_t size :
         {std::size_t{0}, CDeviceMemory::kSize - 1, CDeviceMemory::kSize + 1}) {
        std::ofstream(m_path, std::ios::binary) << std::string(size, '\x7F');
        CDeviceMemory memory;
        EXPECT_FALSE(memory.Load(m_path)) << size;
        EXPECT_EQ(memory.Byte(0x0002), '8') << size;
    }
    CDeviceMemory memory;
    EXPECT_FALSE(memory.Load(m_path / "missing"));
}

}  // namespace
