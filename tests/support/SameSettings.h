/*
 * Uses EXPECT checks throughout, so one run reports each field that differs instead of stopping at
 * the first; the texts are compared as UTF-8, the two flags as they are.
 */
#pragma once
// Field-by-field comparison of two settings records, so that a failure names
// the field (and the case, through context).

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "PelionMode.h"

inline void ExpectSameSettings(const CPelionMode& actual, const CPelionMode& expected,
                               const std::string& context = {}) {
    // gtest prints std::string values as readable text when a check fails.
    const auto text = [](const CString& s) { return s.ToUtf8(); };
    EXPECT_EQ(text(actual.m_admin), text(expected.m_admin)) << context;
    EXPECT_EQ(actual.m_ssm, expected.m_ssm) << context;
    EXPECT_EQ(actual.m_relayMsg, expected.m_relayMsg) << context;
    EXPECT_EQ(text(actual.m_password), text(expected.m_password)) << context;
    EXPECT_EQ(text(actual.m_relayOnTime), text(expected.m_relayOnTime)) << context;
    // Slots are compared by position: the same guest in slot 249 of one record and slot 2 of the
    // other fails at both slots.
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        EXPECT_EQ(text(actual.m_guests[slot]), text(expected.m_guests[slot]))
            << context << ", slot " << slot;
    }
    // Pointers spare copying the strings; they stay valid because both records outlive the loop
    // below.
    const std::pair<const CString*, const CString*> numbers[] = {
        {&actual.m_setHour, &expected.m_setHour},
        {&actual.m_setMinute, &expected.m_setMinute},
        {&actual.m_setSecond, &expected.m_setSecond},
        {&actual.m_group1Hour, &expected.m_group1Hour},
        {&actual.m_group1Minute, &expected.m_group1Minute},
        {&actual.m_group1Second, &expected.m_group1Second},
        {&actual.m_group1Value, &expected.m_group1Value},
        {&actual.m_group2Hour, &expected.m_group2Hour},
        {&actual.m_group2Minute, &expected.m_group2Minute},
        {&actual.m_group2Second, &expected.m_group2Second},
        {&actual.m_group2Value, &expected.m_group2Value},
    };
    for (const auto& [a, b] : numbers) EXPECT_EQ(text(*a), text(*b)) << context;
}
