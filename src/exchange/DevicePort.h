#pragma once
// The line to the device as the link reads and writes it: the serial kit's
// port (SerialDevicePort.h) or a test's double. The session never sees it.

#include <cstddef>
#include <string>
#include <string_view>

class IDevicePort {
public:
    virtual ~IDevicePort() = default;
    virtual bool IsOpen() const = 0;
    // Whatever has arrived, at most capacity bytes, without waiting; a system
    // error code (EIO: the device is gone) or 0.
    virtual long Read(char* buffer, std::size_t capacity, std::size_t* count) = 0;
    // Returns once the bytes are sent; a system error code or 0.
    virtual long Write(std::string_view bytes) = 0;
    // The port as the user named it, for messages.
    virtual std::string Name() const = 0;
};
