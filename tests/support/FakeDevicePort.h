#pragma once
// A port double for the link's tests: hands out what the test puts in
// `incoming`, then the read error; keeps every write unless writes are made
// to fail.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "DevicePort.h"

class CFakeDevicePort : public IDevicePort {
public:
    bool IsOpen() const override { return open; }
    long Read(char* buffer, std::size_t capacity, std::size_t* count) override {
        *count = std::min(capacity, incoming.size());
        incoming.copy(buffer, *count);
        incoming.erase(0, *count);
        return incoming.empty() ? readError : 0;
    }
    long Write(std::string_view bytes) override {
        if (writeError != 0) return writeError;
        writes.emplace_back(bytes);
        return 0;
    }
    std::string Name() const override { return name; }

    bool open = true;
    std::string incoming;
    long readError = 0;  // once incoming is read out
    long writeError = 0;
    std::vector<std::string> writes;
    std::string name = "COM3";
};
