// A download and `decode` of the reply it saved read the same bytes the same
// way: for every reply a device can send, in every split into reads, the
// session's record, written as a profile, is what `decode` prints, a short
// reply is short to both, and a reply without its end is no dump to either.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "DeviceMemory.h"
#include "DeviceSession.h"
#include "Profile.h"
#include "Reads.h"
#include "ScratchFolder.h"

namespace {

// What `torvane-cli download` keeps of the session's hand-over.
class DownloadListener : public IDeviceSessionOwner {
public:
    void OnBusy(bool) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnNotice(const SNotice& notice) override {
        if (notice.kind == SNotice::EReplyBroken) ++broken;
    }
    void OnLearning(bool, bool) override {}
    void OnRecord(const CPelionMode& record, std::size_t settingsArrived) override {
        profileText = profile::Write(record);
        arrived = settingsArrived;
        ++records;
        session->RecordShown();
    }
    void OnPortLost() override {}
    bool Send(std::string_view) override { return true; }

    CDeviceSession* session = nullptr;
    std::string profileText;
    std::size_t arrived = 0;
    int records = 0;
    int broken = 0;
};

// A device whose every guest slot is in use, so that a dump cut anywhere
// shows in the profile.
CDeviceMemory FullDevice() {
    CDeviceMemory memory;
    for (int slot = 0; slot < MemoryMap::kGuestSlots; ++slot) {
        const std::string number = std::to_string(5550000 + slot);
        int address = 0;
        int first = 0;
        for (const MemoryMap::GuestBlock& block : MemoryMap::kGuestBlocks) {
            if (slot < first + block.slots) {
                address = block.start + (slot - first) * MemoryMap::kGuestSlotSize;
                break;
            }
            first += block.slots;
        }
        for (std::size_t i = 0; i < number.size(); ++i)
            memory.SetByte(static_cast<std::size_t>(address) + i,
                           static_cast<std::uint8_t>(number[i]));
    }
    for (std::size_t i = 0; i < 5; ++i)
        memory.SetByte(0x0002 + i, static_cast<std::uint8_t>("24680"[i]));
    memory.SetByte(0x00F2, 0x03);
    memory.SetByte(0x00F3, 0xE7);
    return memory;
}

// Whole, byte by byte, in the simulator's 32-byte chunks, and at random.
std::vector<ReadList> Splits(const std::string& reply) {
    std::vector<ReadList> splits{{reply}, ChunkedReads(reply, 1), ChunkedReads(reply, 32)};
    for (ReadList& reads : RandomReads(reply, 256, 5, 5)) splits.push_back(reads);
    return splits;
}

TEST(DownloadAndDecode, GiveOneProfileForEveryReplyAndEverySplit) {
    const std::string image = FullDevice().Dump();
    CDeviceMemory unusedEnd = FullDevice();
    for (std::size_t i = 0; i < 3; ++i)
        unusedEnd.SetByte(0x00D8 + i, static_cast<std::uint8_t>("END"[i]));
    std::string endInside = image;
    endInside.replace(1500, 3, "END");
    struct Row {
        const char* what;
        std::string reply;    // as it came off the line, then silence
        std::size_t arrived;  // 0: no dump, for want of an END
        bool refused = false;  // holds values the field checks refuse
    };
    const Row rows[] = {
        {"END inside the image, in two guest slots", "#GPRS2#" + endInside + "END", 1816, true},
        {"behind the line's echo", "#GPRS2##GPRS2#" + image + "END", 1816},
        {"behind an echo and noise", "#GPRS2#\r\nOK\r\n#GPRS2#" + image + "END", 1816},
        {"noise for ever behind the marker", "#GPRS2#" + image.substr(0, 700) + "END" +
                                                 std::string(8000, '7'),
         700},
        {"END in unused memory", "#GPRS2#" + unusedEnd.Dump() + "END", 1816},
        {"a short dump", "#GPRS2#" + image.substr(0, 1200) + "END", 1200},
        {"a short dump with END among its bytes", "#GPRS2#" + endInside.substr(0, 1600) + "END",
         1600, true},
        {"a dump without its END", "#GPRS2#" + image.substr(0, 900), 0},
        {"a dump without its END after every settings byte", "#GPRS2#" + image, 0},
        {"noise before the marker", "AT\r\nOK END #GPRS#GPRS2#" + image + "END", 1816},
        {"bytes after the final END", "#GPRS2#" + image + "END\r\nOK#LEARN#OKEND", 1816},
    };
    ScratchFolder scratch;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::ostringstream decoded, err;
        const int code = cli::Run({"decode", scratch.File("reply.bin", row.reply)}, decoded, err);
        const bool broken = row.arrived == 0;
        EXPECT_EQ(code, broken ? cli::kExitBadInput
                        : row.arrived < DumpLayout::kSize || row.refused ? cli::kExitShortDump
                                                                         : cli::kExitOk)
            << err.str();
        EXPECT_EQ(decoded.str().find("\"refusedValues\"") != std::string::npos, row.refused);
        if (broken) {
            EXPECT_NE(err.str().find("the reply stops after " + std::to_string(row.reply.size()) +
                                     " bytes without its end"),
                      std::string::npos)
                << err.str();
            EXPECT_EQ(decoded.str(), "");
        }

        for (const std::vector<std::string>& reads : Splits(row.reply)) {
            DownloadListener listener;
            CDeviceSession session(listener);
            listener.session = &session;
            session.Download(CDeviceSession::ELine::EOpen);
            for (const std::string& read : reads) session.Receive(read);
            // The download's gap time-out.
            session.ReplySilent();
            if (broken) {
                EXPECT_EQ(listener.records, 0) << reads.size() << " reads";
                EXPECT_EQ(listener.broken, 1) << reads.size() << " reads";
                if (HasFailure()) return;
                continue;
            }
            ASSERT_EQ(listener.records, 1) << reads.size() << " reads";
            EXPECT_EQ(listener.arrived, row.arrived) << reads.size() << " reads";
            EXPECT_EQ(listener.profileText, decoded.str()) << reads.size() << " reads";
            // What the window keeps as the reply decodes the same too.
            std::ostringstream kept, keptErr;
            cli::Run({"decode", scratch.File("kept.bin", session.Dump())}, kept, keptErr);
            EXPECT_EQ(kept.str(), decoded.str()) << reads.size() << " reads";
            if (HasFailure()) return;
        }
    }
}

}  // namespace
