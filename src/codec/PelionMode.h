#pragma once
// The settings record of one device, with the bytes of the reply it was
// last decoded from. No lock of its own: its callers keep its users apart (the
// controls stay disabled while a worker uses it).

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "CString.h"
#include "DataConversion.h"

inline constexpr int kMaxGuests = 250;

// The record holds the bytes of the reply it was last decoded from. It is the
// only record there is, so it stands on its own, without an abstract base.
class CPelionMode final : public CDataConversion {
public:
    CPelionMode() = default;

    // The frames that write this record into a device, in order.
    std::vector<std::string> EncodeFrames() const;
    // Fills the fields from a reply that begins with the download marker.
    void DecodeDump(std::string reply);

    // Forgets the bytes of the last decoded reply.
    void Reset() { m_dump.clear(); }

    // The last decoded reply without its marker: the settings bytes and
    // whatever followed them.
    const std::string& Dump() const { return m_dump; }

    // Helpers of DecodeDump; offsets count from the first byte after the
    // marker. None reads past the end of the decoded bytes.
    std::string DumpSubstr(std::size_t offset, std::size_t count) const;
    int DumpByteAt(std::size_t offset) const;
    bool DumpFlagAt(std::size_t offset) const;

    std::array<CString, kMaxGuests> m_guests;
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
    std::string m_dump;

    // Appends the frames of one block of guest slots, taking guests from
    // cursor on.
    void EncodeGuestBlock(std::vector<std::string>& frames, int& cursor, int startAddress,
                          int slots) const;
};
