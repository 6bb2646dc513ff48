// Where a reply's dump ends: the rule itself, for replies a device can send,
// in every split into pieces, and for the same bytes read as a file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Reads.h"
#include "ReplyDump.h"

namespace {

// A settings image with no "END" of its own and no zero-free stretch that
// could hide a shifted offset.
std::string Image() {
    std::string image(DumpLayout::kSize, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>('a' + i % 23);
    return image;
}

std::string WithEnd(std::string bytes, std::size_t at) {
    bytes.replace(at, 3, "END");
    return bytes;
}

struct Row {
    const char* what;
    std::string afterMarker;  // everything the line brought behind "#GPRS2#"
    bool whole;
    bool broken;           // stopped without any "END": no dump
    std::size_t used;      // what the reply took of it
    std::string settings;  // once nothing more came
};

std::vector<Row> Rows() {
    const std::string image = Image();
    const std::string endAt1500 = WithEnd(image, 1500);
    std::string straddling = image;
    straddling[1815] = 'E';  // with the two bytes behind it, an "END" among the settings
    return {
        {"whole", image + "END", true, false, 1819, image},
        {"END inside the image", endAt1500 + "END", true, false, 1819, endAt1500},
        {"END in unused memory", WithEnd(image, DumpLayout::OffsetOf(0xD8)) + "END", true, false,
         1819, WithEnd(image, DumpLayout::OffsetOf(0xD8))},
        {"bytes after the final END", image + "END#LEARN#OKEND\r\n", true, false, 1819, image},
        {"an END begun among the settings, then the trailer", straddling + "NDEND", true, false,
         1821, straddling},
        {"bytes between the settings and the trailer", image + "xyzEND", true, false, 1822, image},
        {"short", image.substr(0, 200) + "END", false, false, 203, image.substr(0, 200)},
        {"short, with an END among its bytes", endAt1500.substr(0, 1600) + "END", false, false,
         1603, endAt1500.substr(0, 1600)},
        {"short, one byte", image.substr(0, 1815) + "END", false, false, 1818,
         image.substr(0, 1815)},
        {"short, more behind its END but no trailer",
         image.substr(0, 1000) + "END" + std::string(900, 'x'), false, false, 1903,
         image.substr(0, 1000)},
        {"no END at all", image.substr(0, 500), false, true, 500, image.substr(0, 500)},
        {"no END, every settings byte", image + "xy", false, true, 1818, image},
        {"behind the line's echo of the command", "#GPRS2#" + image + "END", true, false, 1826,
         image},
        {"behind an echo and a modem's noise", "\r\nOK\r\n#GPRS2#" + image + "END", true, false,
         1832, image},
        {"a second echo is data", "#GPRS2##GPRS2#" + image.substr(7) + "END", true, false, 1826,
         "#GPRS2#" + image.substr(7)},
        {"a marker beyond the echo's room is data",
         image.substr(0, 70) + "#GPRS2#" + image.substr(77) + "END", true, false, 1819,
         image.substr(0, 70) + "#GPRS2#" + image.substr(77)},
        {"only the trailer", "END", false, false, 3, ""},
        {"nothing", "", false, true, 0, ""},
    };
}

std::vector<ReadList> Splits(const std::string& bytes) {
    std::vector<ReadList> splits{{bytes}};
    for (std::size_t size : {1, 2, 32, 256}) splits.push_back(ChunkedReads(bytes, size));
    for (ReadList& reads : RandomReads(bytes, 100, 10, 11)) splits.push_back(reads);
    return splits;
}

TEST(ReplyDump, EndsWhereTheRuleSaysWhateverTheSplit) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        for (const std::vector<std::string>& pieces : Splits(row.afterMarker)) {
            CReplyDump dump;
            std::size_t used = 0;
            for (const std::string& piece : pieces) used += dump.Take(piece);
            EXPECT_EQ(dump.Whole(), row.whole) << pieces.size() << " pieces";
            EXPECT_EQ(dump.Ended(), row.whole);
            EXPECT_FALSE(dump.Broken());
            dump.Stop();
            EXPECT_TRUE(dump.Ended());
            EXPECT_EQ(dump.Broken(), row.broken);
            EXPECT_EQ(used, row.used) << pieces.size() << " pieces";
            EXPECT_EQ(dump.Settings(), row.settings) << pieces.size() << " pieces";
            EXPECT_EQ(dump.Take("END"), 0u);  // nothing once it has ended
            if (HasFailure()) return;
        }
    }
}

TEST(ReplyDump, ASavedReplyReadsAsTheReplyDid) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        CReplyDump live;
        live.Take(row.afterMarker);
        live.Stop();
        const CPelionMode record = live.Record();
        EXPECT_EQ(record.m_dumpMissing, DumpLayout::kSize - row.settings.size());

        // As a file: noise in front, the bytes as they came; and what the
        // reply keeps of itself reads the same.
        for (const std::string& file :
             {"AT\r\n#GPRS" + std::string(protocol::kDownload) + row.afterMarker, live.Reply()}) {
            CReplyDump saved;
            ASSERT_TRUE(ReadReply(file, saved));
            EXPECT_EQ(saved.Whole(), row.whole);
            EXPECT_EQ(saved.Broken(), row.broken);
            EXPECT_EQ(saved.Settings(), row.settings);
            EXPECT_EQ(saved.Record().m_guests, record.m_guests);
        }
    }
    CReplyDump none;
    EXPECT_FALSE(ReadReply("#GPRS1#END", none));
}

// A line that never stops sending: the reply ends at its size limit, as a
// silence would end it, whatever the split, and takes nothing more.
TEST(ReplyDump, EndsAtItsSizeLimit) {
    const std::string image = Image();
    struct Limit {
        const char* what;
        std::string bytes;
        bool broken;
        std::string settings;
    };
    const Limit rows[] = {
        {"noise without END", std::string(5000, 'x'), true, std::string(DumpLayout::kSize, 'x')},
        {"settings, then noise", image + std::string(5000, 'x'), true, image},
        {"a short reply's END, then noise", image.substr(0, 900) + "END" + std::string(5000, 'x'),
         false, image.substr(0, 900)},
        {"an echo, then noise", "#GPRS2#" + std::string(5000, 'x'), true,
         std::string(DumpLayout::kSize, 'x')},
    };
    for (const Limit& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t echo = row.bytes.starts_with("#GPRS2#") ? 7 : 0;
        for (const std::vector<std::string>& pieces : Splits(row.bytes)) {
            CReplyDump dump;
            std::size_t used = 0;
            for (const std::string& piece : pieces) used += dump.Take(piece);
            EXPECT_TRUE(dump.Ended());
            EXPECT_TRUE(dump.Overlong());
            EXPECT_FALSE(dump.Whole());
            EXPECT_EQ(dump.Broken(), row.broken);
            EXPECT_EQ(used, echo + CReplyDump::kMaxTaken);
            EXPECT_EQ(dump.Taken(), CReplyDump::kMaxTaken);
            EXPECT_EQ(dump.Settings(), row.settings);
            EXPECT_EQ(dump.Take("END"), 0u);
            if (HasFailure()) return;
        }
        // Its saved bytes read back as the same reply.
        CReplyDump live;
        live.Take(row.bytes);
        CReplyDump saved;
        ASSERT_TRUE(ReadReply(live.Reply(), saved));
        EXPECT_EQ(saved.Broken(), row.broken);
        EXPECT_EQ(saved.Settings(), row.settings);
    }
    // The longest reply the device sends, with its noise room, is whole.
    CReplyDump noisy;
    noisy.Take(image + std::string(CReplyDump::kNoiseRoom, 'x') + "END");
    EXPECT_TRUE(noisy.Whole());
}

TEST(ReplyDump, AShortReplysTrailerIsNoData) {
    // Guest slot 0 lies at offsets 11 to 17: a reply that ends inside it
    // leaves the rest of the slot empty, not "END".
    const std::string settings = "8072600005112345";
    CReplyDump dump;
    dump.Take(settings + "END");
    dump.Stop();
    const CPelionMode record = dump.Record();
    EXPECT_EQ(record.m_guests[0].ToUtf8(), "12345");
    EXPECT_EQ(record.m_dumpMissing, DumpLayout::kSize - settings.size());
}

}  // namespace
