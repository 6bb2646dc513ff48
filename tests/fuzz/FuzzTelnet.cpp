// What a device server sends, on any bytes fed in pieces of the fuzzer's
// choosing: the reader's data is the same however the stream is cut, never
// longer than the stream, and escaping it gives back a stream that reads as
// the same data; the negotiation answers each command with at most one
// triple; a COM-port answer sets only values of the kit's codes or -1.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t cut = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string stream = input.ConsumeRemainingBytesAsString();

    telnet::CReader whole;
    std::string wholeData;
    std::vector<telnet::SCommand> wholeCommands;
    whole.Feed(stream, wholeData, wholeCommands);

    telnet::CReader pieces;
    std::string piecesData;
    std::vector<telnet::SCommand> piecesCommands;
    for (std::size_t at = 0; at < stream.size(); at += cut) {
        pieces.Feed(std::string_view(stream).substr(at, cut), piecesData, piecesCommands);
    }
    if (piecesData != wholeData || piecesCommands != wholeCommands) std::abort();
    if (wholeData.size() > stream.size()) std::abort();

    telnet::CReader again;
    std::string againData;
    std::vector<telnet::SCommand> againCommands;
    again.Feed(telnet::Escape(wholeData), againData, againCommands);
    if (againData != wholeData || !againCommands.empty() || again.InsideCommand()) std::abort();

    telnet::CNegotiation negotiation;
    negotiation.Request();
    telnet::com_port::SLine line;
    for (const telnet::SCommand& command : wholeCommands) {
        const std::string answer = negotiation.Answer(command);
        if (!answer.empty() && answer.size() != 3) std::abort();
        telnet::com_port::ReadAnswer(command, line);
    }
    if (line.parity && (*line.parity < -1 || *line.parity > 4)) std::abort();
    if (line.stopBits && (*line.stopBits < -1 || *line.stopBits > 2)) std::abort();
    if (line.dataBits && (*line.dataBits < 0 || *line.dataBits > 255)) std::abort();
    return 0;
}
