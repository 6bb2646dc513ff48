/*
 * Sends settings records through a simulated device and compares what comes back. ThroughDevice
 * applies a record's frames to a device memory, wraps that memory's dump as a reply and decodes it
 * into a new record. One test uses values that must return unchanged, one uses values the device
 * format cuts or normalizes, and one starts from a memory already full of guests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DeviceImages.h"
#include "DeviceMemory.h"
#include "PelionMode.h"
#include "SameSettings.h"

namespace {

// What a device running `memory` would send back after receiving `sent`'s frames.
CPelionMode ThroughDevice(CPelionMode sent, CDeviceMemory memory = {}) {
    // Both arguments are taken by value and moved on, so the caller's record stays intact for the
    // comparison. Decoding into a new record keeps sent values from passing as received ones.
    CPelionMode received;
    received.DecodeDump("#GPRS2#" + AfterUpload(std::move(sent), std::move(memory)).Dump() + "END");
    EXPECT_EQ(received.m_dumpMissing, 0u);
    return received;
}

CString Digits(long value) { return CString::FromUtf8(std::to_string(value)); }

void SetTimes(CPelionMode& m, int base) {
    CString* fields[] = {&m.m_setHour,    &m.m_setMinute,    &m.m_setSecond,
                         &m.m_group1Hour, &m.m_group1Minute, &m.m_group1Second,
                         &m.m_group2Hour, &m.m_group2Minute, &m.m_group2Second};
    // Base 12 gives 12, 41, 70 and so on up to 244. The steps span 232, less than 256, so the nine
    // values differ even after wrapping and two swapped fields would show.
    for (int i = 0; i < 9; ++i) *fields[i] = Digits((base + i * 29) % 256);
}

struct Profile {
    const char* name;
    std::function<void(CPelionMode&)> setup;
};

// Profiles within what survives the device: digit texts without blanks, admin
// up to 20, guests up to 7, password and on-time of five, numbers in range
// without leading zeros.
TEST(RoundTrip, ProfileFramesMemoryDumpProfile) {
    const Profile profiles[] = {
        {"worked example",
         [](CPelionMode& m) {
             m.m_admin = u"55501234";
             m.m_ssm = true;
             m.m_password = u"80726";
             m.m_relayOnTime = u"00005";
             m.m_guests[0] = u"5550001";
             m.m_guests[1] = u"5550002";
             m.m_guests[249] = u"5550250";
             SetTimes(m, 12);
             m.m_group1Value = u"300";
             m.m_group2Value = u"999";
         }},
        {"every slot used, values at their ends",
         [](CPelionMode& m) {
             m.m_admin = u"98765432109876543210";
             m.m_ssm = true;
             m.m_relayMsg = true;
             m.m_password = u"00000";
             m.m_relayOnTime = u"99999";
             for (std::size_t k = 0; k < m.m_guests.size(); ++k) {
                 // The last slot gets 1000000 + 249 * 35791 = 9911959, so every number is distinct
                 // and fills its seven characters exactly.
                 m.m_guests[k] = Digits(1000000 + static_cast<long>(k) * 35791);
             }
             SetTimes(m, 255);
             m.m_group1Value = u"65535";
             m.m_group2Value = u"0";
         }},
        {"short numbers with free slots between",
         [](CPelionMode& m) {
             m.m_admin = u"7";
             m.m_relayMsg = true;
             m.m_password = u"12345";
             m.m_relayOnTime = u"00001";
             for (std::size_t k = 0; k < m.m_guests.size(); k += 3) {
                 m.m_guests[k] = Digits(static_cast<long>(k % 7 + 1) * 11 % 10000000);
             }
             SetTimes(m, 0);
             // 256 is stored as 01 00 and 1 as 00 01, so swapped bytes would turn one into the
             // other.
             m.m_group1Value = u"256";
             m.m_group2Value = u"1";
         }},
    };
    for (const auto& p : profiles) {
        CPelionMode sent;
        p.setup(sent);
        ExpectSameSettings(ThroughDevice(sent), sent, p.name);
    }
}

// Characters past a field's width are dropped, the guest's leading blank is lost, and numbers
// return without leading zeros. Out-of-range numbers wrap: 300 - 256 = 44 and 70000 - 65536 =
// 4464.
TEST(RoundTrip, WhatDoesNotSurviveTheDevice) {
    CPelionMode sent;
    sent.m_admin = u"1234567890123456789012345";
    sent.m_relayMsg = true;
    sent.m_guests[3] = u"123456789";
    sent.m_guests[4] = u" 12";
    sent.m_setHour = u"05";
    sent.m_setMinute = u"300";
    sent.m_group1Value = u"70000";
    const CPelionMode back = ThroughDevice(sent);
    EXPECT_EQ(back.m_admin, CString(u"12345678901234567890"));
    EXPECT_TRUE(back.m_relayMsg);  // the long number did not reach 0x00D1
    EXPECT_EQ(back.m_guests[3], CString(u"1234567"));
    EXPECT_EQ(back.m_guests[4], CString(u"12"));
    EXPECT_EQ(back.m_setHour, CString(u"5"));
    EXPECT_EQ(back.m_setMinute, CString(u"44"));
    EXPECT_EQ(back.m_group1Value, CString(u"4464"));  // 0x11 0x70
    // Empty texts send nothing: the device keeps its own password and on-time.
    EXPECT_EQ(back.m_password, CString(u"80726"));
    EXPECT_EQ(back.m_relayOnTime, CString(u"00001"));
}

TEST(RoundTrip, UploadRewritesEveryGuestOfAFullDevice) {
    CPelionMode full;
    for (std::size_t k = 0; k < full.m_guests.size(); ++k) full.m_guests[k] = Digits(k + 1);
    const CDeviceMemory memory = AfterUpload(full);

    CPelionMode cleared;
    cleared.m_guests[100] = u"42";
    // The upload lands on the memory that already holds guests 1 to 250, so a slot the frames
    // skipped would still show its old number.
    const CPelionMode back = ThroughDevice(cleared, memory);
    for (std::size_t k = 0; k < back.m_guests.size(); ++k) {
        EXPECT_EQ(back.m_guests[k], k == 100 ? CString(u"42") : CString()) << k;
    }
}

}  // namespace
