#include "SerialDevicePort.h"

#include "Serial.h"

CSerialDevicePort::CSerialDevicePort(CSerial& port, std::string name)
    : m_port(port), m_name(std::move(name)) {}

bool CSerialDevicePort::IsOpen() const { return m_port.IsOpen(); }

long CSerialDevicePort::Read(char* buffer, std::size_t capacity, std::size_t* count) {
    return m_port.Read(buffer, capacity, count);
}

long CSerialDevicePort::Write(std::string_view bytes) {
    return m_port.Write(bytes.data(), bytes.size());
}
