// The dump parser on any reply: nothing it reads may lie past the buffer,
// and a reply of the full length decodes with nothing missing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MemoryMap.h"
#include "PelionMode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CPelionMode record;
    record.m_dump.assign(reinterpret_cast<const char*>(data), size);
    record.DecodeDump();
    const std::size_t settings = size > 7 ? size - 7 : 0;
    if (settings >= DumpLayout::kSize && record.m_dumpMissing != 0) std::abort();
    if (settings < DumpLayout::kSize && record.m_dumpMissing != DumpLayout::kSize - settings)
        std::abort();
    // What it decoded encodes without trouble.
    record.EncodeFrames();
    if (record.m_guestCursor != 0) std::abort();
    return 0;
}
