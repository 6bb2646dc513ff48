// The guest import on any file: what it adds obeys the rules of "Add", it
// never overfills the list, and what it adds exports and imports back with
// the names it read, as text the phone book can write, and its report shows
// no control character.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "GuestRows.h"

namespace {

// Compares with the characters directly, so the result depends on neither the locale nor the sign
// of char.
bool SevenDigits(const std::string& number) {
    return number.size() == 7 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> listed(input.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (std::size_t i = 0; i < listed.size(); ++i) listed[i] = "555000" + std::to_string(i);
    const std::size_t capacity = input.ConsumeIntegralInRange<std::size_t>(listed.size(), 250);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const guest_rows::Import result = guest_rows::ReadRows(text, listed, capacity);
    if (listed.size() + result.added.size() > capacity) std::abort();
    std::set<std::string> seen(listed.begin(), listed.end());
    for (const std::string& number : result.added) {
        if (!SevenDigits(number) || !seen.insert(number).second) std::abort();
    }
    for (const guest_rows::RefusedRow& row : result.refused) {
        if (row.line < 1 || row.reason.empty()) std::abort();
    }

    std::vector<guest_rows::Row> rows;
    phone_book::Names names;
    for (const std::string& number : result.added) {
        const std::string name = phone_book::NameOf(result.names, number);
        rows.push_back({std::to_string(rows.size() + 1), number, name});
        if (!name.empty()) names[number] = name;
    }
    const guest_rows::Import back = guest_rows::ReadRows(guest_rows::WriteRows(rows), {}, 250);
    if (back.added != result.added || !back.refused.empty() || back.names != names) std::abort();
    // Every name it takes is text the phone book can write: a name that is
    // no UTF-8 would make its writer throw.
    (void)nlohmann::json(result.names).dump();
    // The report shows no control character.
    const std::string report = guest_rows::ReportText("list.csv", result);
    for (const char c : report) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) std::abort();
    }
    return 0;
}
