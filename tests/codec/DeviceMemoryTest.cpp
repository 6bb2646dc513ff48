/*
 * Checks the 2048-byte image of the device's memory from three sides: the bytes a new one starts
 * with, the frames written into it and the dump read out of it, and its way to disk and back. The
 * frame and dump tests need no files. The file tests share a fixture that names one temporary path
 * per test; the load tests put a file or a folder there, while the save tests turn it into a
 * folder and work inside it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "DeviceMemory.h"
#include "FileMode.h"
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
    // A zero byte, not the character '0' as at 0x00D1: this is the length of the number that
    // starts at 0x00BD.
    EXPECT_EQ(memory.Byte(0x00BC), 0);
    // 175 blanks are 25 slots of seven characters, 0x000D to 0x00BB. The 63 from 0x0700 are nine
    // more slots and end at 0x073E.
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

// A frame is a zero byte, N, N bytes of entries and "END", so its length must be exactly N + 5. An
// entry takes three bytes: address high, address low, value. One entry gives N = 3 and 8 bytes in
// all.
TEST(DeviceMemory, ParseFrameAcceptsOnlyTheFrameLayout) {
    // With N = 2 the total length is right, 7 bytes, so just the multiple-of-3 rule rejects that
    // row. With N = 6 and one entry, reading on regardless would take the trailer 45 4E 44 for a
    // write of 0x44 to 0x454E.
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
        // has_value() tells an accepted frame without entries, which gives an empty list, from a
        // rejected one.
        EXPECT_EQ(CDeviceMemory::ParseFrame(FromHex(c.hex)).has_value(), c.parses) << c.name;
    }
    const auto entries = CDeviceMemory::ParseFrame(FromHex("00 06 07 3E 31 00 D1 FF 45 4E 44"));
    ASSERT_TRUE(entries);
    const std::vector<WriteEntry> expected{{0x073E, 0x31}, {0x00D1, 0xFF}};
    EXPECT_EQ(*entries, expected);
}

TEST(DeviceMemory, ApplyFrameWritesAllOrNothing) {
    CDeviceMemory memory;
    // Leaves 1 at 0x00BC, so the 7 carried by both rejected frames below would show if it were
    // written.
    EXPECT_TRUE(memory.ApplyFrame(FromHex("00 06 00 BC 01 00 BD 39 45 4E 44")));
    EXPECT_EQ(memory.Byte(0x00BC), 1);
    EXPECT_EQ(memory.Byte(0x00BD), '9');

    // The first address is valid, the second lies past the memory.
    EXPECT_FALSE(memory.ApplyFrame(FromHex("00 06 00 BC 07 08 00 39 45 4E 44")));
    EXPECT_EQ(memory.Byte(0x00BC), 1);
    EXPECT_FALSE(memory.ApplyFrame(FromHex("00 03 00 BC 07 45 4E")));
    EXPECT_EQ(memory.Byte(0x00BC), 1);

    // 0x07FF is the last address and is still accepted; 0x0800 above is the first one past the
    // end.
    EXPECT_TRUE(memory.ApplyFrame(FromHex("00 03 07 FF AA 45 4E 44")));
    EXPECT_EQ(memory.Byte(0x07FF), 0xAA);
}

// The dump joins 228 bytes from 0x0002, six pages of 252, 63 bytes from 0x0700 and 13 from 0x00E7,
// 1816 in all. Markers sit at the edges of these pieces; 0x073E, for example, lands at 228 + 6 *
// 252 + 62 = 1802.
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
    // Fatal, because the offsets below index the string up to 1815.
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
    // A write clamped to the last byte instead of dropped would show here.
    EXPECT_EQ(memory.Byte(CDeviceMemory::kSize - 1), 0);
}

class DeviceMemoryFile : public ::testing::Test {
protected:
    // remove() accepts a path where nothing exists but throws on a folder with content, so a test
    // that fills a folder has to clear it with remove_all().
    void TearDown() override { std::filesystem::remove(m_path); }
    std::filesystem::path m_path =
        std::filesystem::temp_directory_path() /
        ("torvane-memory-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(DeviceMemoryFile, SaveThenLoadGivesTheSameMemory) {
    CDeviceMemory written;
    for (std::size_t a = 0; a < CDeviceMemory::kSize; ++a) {
        // Neighbouring bytes differ by 7 and the pattern repeats after 256 bytes, so a small shift
        // in the file would show. Address 37 gets 262, stored as 6.
        written.SetByte(a, static_cast<std::uint8_t>(a * 7 + 3));
    }
    ASSERT_TRUE(written.Save(m_path));
    // The file is the bare image; a header or padding would survive the round trip below but not
    // this check.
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
        // The stream is a temporary, so the file is flushed and closed before Load opens it.
        std::ofstream(m_path, std::ios::binary) << std::string(size, '\x7F');
        CDeviceMemory memory;
        EXPECT_FALSE(memory.Load(m_path)) << size;
        // Still the factory byte; a partial load would have left 0x7F.
        EXPECT_EQ(memory.Byte(0x0002), '8') << size;
    }
    CDeviceMemory memory;
    // m_path is still the oversized file from the loop, so this path leads through a file as if it
    // were a folder.
    EXPECT_FALSE(memory.Load(m_path / "missing"));
}

// make puts at the path whatever the case needs, or nothing; described is the exact text expected
// from Describe().
struct LoadProblemCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    MemoryFileProblem::EKind kind;
    const char* described;
};

TEST_F(DeviceMemoryFile, LoadSaysWhyAFileCannotBeUsed) {
    using EKind = MemoryFileProblem::EKind;
    // The returned lambda copies size, since it runs long after this call has ended. Its fill byte
    // 0x11 is what a successful load is recognised by.
    const auto sized = [](std::size_t size) {
        return [size](const std::filesystem::path& path) {
            std::ofstream(path, std::ios::binary) << std::string(size, '\x11');
        };
    };
    const LoadProblemCase cases[] = {
        {"missing", [](const std::filesystem::path&) {}, EKind::Missing, "missing"},
        {"empty", sized(0), EKind::TooShort, "too short (0 bytes, needs 2048)"},
        {"one byte short", sized(CDeviceMemory::kSize - 1), EKind::TooShort,
         "too short (2047 bytes, needs 2048)"},
        {"one byte long", sized(CDeviceMemory::kSize + 1), EKind::TooLong,
         "too long (2049 bytes, needs 2048)"},
        {"far too long", sized(10000), EKind::TooLong, "too long (10000 bytes, needs 2048)"},
        {"a folder",
         [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
         EKind::NotReadable, "not readable (Is a directory)"},
        {"an image", sized(CDeviceMemory::kSize), EKind::None, "usable"},
    };
    for (const LoadProblemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have left a folder, which the next row could not open as a file.
        std::filesystem::remove_all(m_path);
        c.make(m_path);
        CDeviceMemory memory;
        const MemoryFileProblem problem = memory.LoadFile(m_path);
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(problem.Describe(), c.described);
        EXPECT_EQ(memory.Byte(0x0002), c.kind == EKind::None ? 0x11 : '8');
    }
    std::filesystem::remove_all(m_path);
}

// m_path as a folder of its own, so what a save leaves behind can be listed.
class DeviceMemorySave : public DeviceMemoryFile {
protected:
    // Clears first, because create_directory() keeps the content of a folder that already exists.
    void SetUp() override {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directory(m_path);
    }
    void TearDown() override { std::filesystem::remove_all(m_path); }

    // Dot files are listed too, so a leftover temporary would appear. The order is unspecified,
    // which does not matter while the tests expect a single name.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(DeviceMemorySave, SaveReplacesTheFileOnlyOnceTheNewImageIsComplete) {
    const auto file = m_path / "pelion.bin";
    {
        // With a umask of 0 nothing is masked off, so the 0600 expected below has to come from
        // SaveFile itself.
        const ScopedUmask scoped(0);
        ASSERT_EQ(FilledMemory(0x01).SaveFile(file), 0);
    }
    EXPECT_EQ(ModeOf(file.string()), 0600);
    ::chmod(file.c_str(), 0640);

    // Without this flag, a hook that is never called would skip its checks unnoticed.
    bool hookRan = false;
    const int saved =
        FilledMemory(0x02).SaveFile(file, [&](const std::filesystem::path& temporary) {
            hookRan = true;
            // A rename cannot cross file systems, so the temporary has to be in the target's own
            // folder.
            EXPECT_EQ(temporary.parent_path(), m_path);
            EXPECT_TRUE(temporary.filename().string().starts_with(".pelion.bin."));
            CDeviceMemory seen;
            // A problem counts as true, so ASSERT_FALSE means the load worked. On failure it
            // leaves just the hook, not the test. At this point the old image is still in place
            // and the new one is complete to its last byte.
            ASSERT_FALSE(seen.LoadFile(file));
            EXPECT_EQ(seen.Byte(0), 0x01);
            ASSERT_FALSE(seen.LoadFile(temporary));
            EXPECT_EQ(seen.Byte(CDeviceMemory::kSize - 1), 0x02);
        });
    ASSERT_EQ(saved, 0);
    EXPECT_TRUE(hookRan);
    CDeviceMemory read;
    ASSERT_FALSE(read.LoadFile(file));
    EXPECT_EQ(read.Byte(0), 0x02);
    EXPECT_EQ(Listing(), std::vector<std::string>{"pelion.bin"});
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The 0640 set between the two saves is kept; 0600 is for a file that did not exist before.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(DeviceMemorySave, FailedSaveLeavesNoTemporaryBehind) {
    // A folder in the file's place: the temporary is written, the rename fails.
    const auto taken = m_path / "pelion.bin";
    std::filesystem::create_directories(taken / "inside");
    EXPECT_NE(FilledMemory(0x03).SaveFile(taken), 0);
    EXPECT_EQ(Listing(), std::vector<std::string>{"pelion.bin"});
    EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));

    // Without the parent folder no temporary can be created, and the error number comes back as
    // the result. The listing then shows that the folder was not created either.
    EXPECT_EQ(FilledMemory(0x03).SaveFile(m_path / "no-folder" / "pelion.bin"), ENOENT);
    EXPECT_EQ(Listing(), std::vector<std::string>{"pelion.bin"});
}

}  // namespace
