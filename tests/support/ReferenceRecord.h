#pragma once
// The reference settings whose upload frames are known byte for byte: every
// field set, guests in slots 0, 1 and 249. Shared by the codec, simulator
// and exchange tests so that they all speak of the same record.

#include "PelionMode.h"

inline CPelionMode ReferenceRecord(const CString& password = u"80726") {
    CPelionMode record;
    record.m_admin = u"55501234";
    record.m_ssm = true;
    record.m_relayMsg = false;
    record.m_password = password;
    record.m_relayOnTime = u"00005";
    record.m_guests[0] = u"5550001";
    record.m_guests[1] = u"5550002";
    record.m_guests[249] = u"5550250";
    record.m_setHour = u"12";
    record.m_setMinute = u"30";
    record.m_setSecond = u"45";
    record.m_group1Hour = u"1";
    record.m_group1Minute = u"2";
    record.m_group1Second = u"3";
    record.m_group1Value = u"300";
    record.m_group2Hour = u"23";
    record.m_group2Minute = u"59";
    record.m_group2Second = u"58";
    record.m_group2Value = u"999";
    return record;
}

// The reference record as the window's guest list keeps it: the guests at
// the front, so slot 249 comes back as slot 2.
inline CPelionMode CompactedReferenceRecord(const CString& password = u"80726") {
    CPelionMode record = ReferenceRecord(password);
    record.m_guests[249].Empty();
    record.m_guests[2] = u"5550250";
    return record;
}
