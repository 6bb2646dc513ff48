#pragma once
// The settings record of one device, with the two byte buffers of the
// exchanges. No lock of its own: its callers keep its users apart (the
// controls stay disabled while a worker uses it).

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "CString.h"

inline constexpr int kMaxGuests = 250;

// Device byte text to the record's wide text.
class CDataConversion {
public:
    // Bytes up to the first zero byte, read as Windows-1252, so that a
    // downloaded byte means the same on every machine.
    static CString ToWide(std::string bytes);
};

class CQelMetaMode : public CDataConversion {
public:
    virtual void EncodeFrames() = 0;
    virtual void DecodeDump() = 0;

    void Reset();

    std::vector<std::string> m_frames;
    std::string m_dump;

protected:
    CQelMetaMode() = default;
    ~CQelMetaMode() = default;
    CQelMetaMode(const CQelMetaMode&) = default;
    CQelMetaMode& operator=(const CQelMetaMode&) = default;
};

class CPelionMode final : public CQelMetaMode {
public:
    CPelionMode() = default;

    void EncodeFrames() override;
    void DecodeDump() override;

    // Helpers of DecodeDump; offsets count from the first byte after the
    // marker. None reads past the end of m_dump.
    std::string DumpSubstr(std::size_t offset, std::size_t count) const;
    int DumpByteAt(std::size_t offset) const;
    bool DumpFlagAt(std::size_t offset) const;

    std::array<CString, kMaxGuests> m_guests;
    int m_guestCursor = 0;
    CString m_admin;
    CString m_group1Value;
    CString m_group2Value;
    CString m_setHour, m_setMinute, m_setSecond;
    CString m_group1Hour, m_group1Minute, m_group1Second;
    CString m_group2Hour, m_group2Minute, m_group2Second;
    bool m_ssm = false;
    bool m_relayMsg = false;
    CString m_password;
    CString m_relayOnTime;

    // How many bytes the last decoded dump lacked of a complete one; 0 when
    // it was complete. Fields it did not reach decode as zero bytes would.
    std::size_t m_dumpMissing = 0;

private:
    void EncodeGuestBlock(int startAddress, int slots);
};
