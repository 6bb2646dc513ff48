// The dump parser on any reply: nothing it reads may lie past the buffer,
// and a reply of the full length decodes with nothing missing. Where the
// reply's dump ends does not depend on a split into two pieces, and what the
// reply keeps of itself reads the same again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MemoryMap.h"
#include "PelionMode.h"
#include "ReplyDump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CPelionMode record;
    record.DecodeDump(std::string(reinterpret_cast<const char*>(data), size));
    const std::size_t settings = size > 7 ? size - 7 : 0;
    if (settings >= DumpLayout::kSize && record.m_dumpMissing != 0) std::abort();
    if (settings < DumpLayout::kSize && record.m_dumpMissing != DumpLayout::kSize - settings)
        std::abort();
    // What it decoded encodes without trouble, and the same every time.
    if (record.EncodeFrames() != record.EncodeFrames()) std::abort();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CReplyDump reply;
    if (!ReadReply(bytes, reply)) return 0;
    const std::string_view body =
        bytes.substr(bytes.find(protocol::kDownload) + protocol::kDownload.size());
    const std::size_t cut = size > 0 ? data[0] * body.size() / 256 : 0;
    CReplyDump pieces;
    const std::size_t used = pieces.Take(body.substr(0, cut));
    if (used == cut) pieces.Take(body.substr(cut));
    pieces.Stop();
    if (pieces.Settings() != reply.Settings() || pieces.Whole() != reply.Whole()) std::abort();
    CReplyDump again;
    if (!ReadReply(reply.Reply(), again) || again.Settings() != reply.Settings()) std::abort();
    return 0;
}
