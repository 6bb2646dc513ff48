#pragma once
// The serial kit's port as the device link's line.
//
// Thread contract: Read and Write may be called from different threads (the
// window reads on its user-interface thread and writes from its upload
// worker), at the same time too: the kit lets them overlap, so a read never
// waits for a frame to drain. IsOpen and Name from any thread; SetName only
// while no other thread uses the object.

#include <string>

#include "DevicePort.h"

class CSerial;

class CSerialDevicePort : public IDevicePort {
public:
    explicit CSerialDevicePort(CSerial& port, std::string name = {});

    bool IsOpen() const override;
    long Read(char* buffer, std::size_t capacity, std::size_t* count) override;
    long Write(std::string_view bytes) override;
    std::string Name() const override { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

private:
    CSerial& m_port;
    std::string m_name;
};
