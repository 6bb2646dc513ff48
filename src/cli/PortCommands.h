#pragma once
// What download, upload, verify and learn share: the run on one port or
// several, the wait for a port, and the read of a device's settings. No
// shared state: any thread.

#include <functional>
#include <iosfwd>
#include <string>

#include "CliOptions.h"
#include "ManyPorts.h"
#include "PhoneBook.h"
#include "PortExchange.h"

namespace cli {

// The settings a device holds, as the session decoded them, and their bytes.
struct Downloaded {
    CPelionMode record;
    std::string settings;  // the dump's settings bytes, DumpLayout::kSize of them
    std::size_t missing = 0;
};

int DownloadFrom(CPortExchange& link, Downloaded& got, bool keep, std::string* reply = nullptr,
                 bool beforeUpload = false);
int Compare(CPortExchange& link, const Downloaded& device, const CPelionMode& record,
            const phone_book::Names& names, std::ostream& out);
int WaitForPorts(const DeviceOptions& options, const Environment& environment, std::ostream& err);
int OnPorts(const DeviceOptions& options, bool json, const std::function<void(bool many)>& prepare,
            const PortCommand& command, const Context& context);

}  // namespace cli
