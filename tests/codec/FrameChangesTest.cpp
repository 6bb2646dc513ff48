// Which frames change a device: the dump's view of every address, and the
// frames an edit leaves to send.

#include <gtest/gtest.h>

#include "DeviceImages.h"
#include "DeviceMemory.h"
#include "FrameChanges.h"
#include "ReferenceRecord.h"

namespace {

// Every address, one at a time: the dump offset that changes with it is the
// one DumpOffsetOf names, and an address the dump leaves out changes none.
TEST(FrameChanges, DumpOffsetsAgreeWithTheDeviceDumpForEveryAddress) {
    const std::string blank = CDeviceMemory().Dump();
    int carried = 0;
    for (int address = 0; address < static_cast<int>(CDeviceMemory::kSize); ++address) {
        CDeviceMemory memory;
        memory.SetByte(static_cast<std::size_t>(address),
                       static_cast<std::uint8_t>(memory.Byte(address) ^ 0xA5));
        const std::string dump = memory.Dump();
        std::optional<std::size_t> changed;
        for (std::size_t i = 0; i < dump.size(); ++i) {
            if (dump[i] != blank[i]) changed = i;
        }
        ASSERT_EQ(DumpOffsetOf(address), changed) << "address " << address;
        if (changed) ++carried;
    }
    EXPECT_EQ(carried, 1816);
}

TEST(FrameChanges, OnlyTheFramesThatWriteANewValueAreLeft) {
    CPelionMode record = ReferenceRecord();
    const std::vector<std::string> recordFrames = record.EncodeFrames();
    const std::string dump = AfterFrames(recordFrames).Dump();
    EXPECT_TRUE(ChangedFrames(recordFrames, dump).empty());

    struct Row {
        const char* what;
        void (*edit)(CPelionMode&);
        std::vector<std::size_t> frames;
    };
    const Row rows[] = {
        {"a guest in page 0", [](CPelionMode& r) { r.m_guests[5] = u"5550005"; }, {5}},
        {"the last guest", [](CPelionMode& r) { r.m_guests[249] = u"5559999"; }, {67}},
        {"a switch and a time",
         [](CPelionMode& r) {
             r.m_relayMsg = true;
             r.m_group2Second = u"1";
         },
         {1, 68}},
        {"a longer admin number", [](CPelionMode& r) { r.m_admin = u"555012345"; }, {0}},
    };
    for (const Row& row : rows) {
        CPelionMode edited = ReferenceRecord();
        row.edit(edited);
        const std::vector<std::string> editedFrames = edited.EncodeFrames();
        EXPECT_EQ(ChangedFrames(editedFrames, dump), row.frames) << row.what;
        // Written, the changed frames leave the dump the full upload would.
        std::vector<std::string> changed;
        for (std::size_t i : row.frames) changed.push_back(editedFrames[i]);
        EXPECT_EQ(ApplyFramesToDump(dump, changed), ApplyFramesToDump(dump, editedFrames))
            << row.what;
    }
    // Not a frame: only the device can say, so it is sent.
    EXPECT_TRUE(FrameChangesDump("#GPRS1#", dump));
}

}  // namespace
