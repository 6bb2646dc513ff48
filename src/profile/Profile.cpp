/*
 * Turns a settings record into profile JSON and back, and judges the values it holds. Reading runs
 * from ParseObject through one ReadKey per member into a Parsed, which holds the record and the
 * list of setting keys the text gave; Fill, FillRefused and Check use that list to tell a setting
 * left out from one given empty. The settings table drives reading, writing, checking and
 * comparing, while guests are handled apart as numbered slots. Bad form and file errors are thrown
 * as Error; bad values come back as a list of Problem.
 */
#include "Profile.h"

#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "BoundedJson.h"
#include "Decimal.h"
#include "FieldRules.h"
#include "FrameChanges.h"
#include "MemoryMap.h"

namespace profile {
namespace {

using Json = nlohmann::ordered_json;

std::string Quoted(const std::string& key) { return Json(key).dump(); }

// A value or a key of the file as a message shows it: escaped by JSON's
// rules, and never the whole of a long one.
std::string Shown(const Json& value) {
    // The replace handler puts U+FFFD for bytes that are not UTF-8, where the default one would
    // throw while an error message is being built.
    return Clipped(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
std::string QuotedClipped(const std::string& key) { return Quoted(Clipped(key)); }

std::string SystemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Empty text passes, so a caller that needs at least one digit must also test the length.
bool AllDigits(const CString& text) {
    return std::all_of(text.Str().begin(), text.Str().end(),
                       [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The number checks of the window: an empty field passes, as it does there.
void CheckDigits(std::vector<Problem>& problems, const std::string& key, const CString& text,
                 field_rules::Digits digits) {
    if (text.IsEmpty()) return;
    const int length = text.GetLength();
    if (!AllDigits(text) || length < digits.min || length > digits.max) {
        problems.push_back({key, field_rules::RuleText(digits)});
    }
}

void CheckBelow(std::vector<Problem>& problems, const std::string& key, const CString& text,
                long bound) {
    // The field takes digits only; an empty one reads as 0.
    if (!AllDigits(text) || ReadDecimal(text) >= bound) {
        problems.push_back({key, "digits only, a number below " + std::to_string(bound)});
    }
}

// The checks of the window's field for this setting.
void CheckSetting(std::vector<Problem>& problems, const std::string& key, const CString& text,
                  const field_rules::Rule& rule) {
    using Kind = field_rules::Rule::Kind;
    switch (rule.kind) {
        case Kind::kDigits:
            CheckDigits(problems, key, text, rule.digits);
            break;
        case Kind::kNonzeroDigits: {
            // Left empty or zero, the window says "Nonzero".
            CString trimmed = text;
            trimmed.Trim();
            const int length = text.GetLength();
            // The zero test goes by value, not by text: where two digits are allowed, "00" has a
            // good length and is still refused.
            if (!AllDigits(text) || length < rule.digits.min || length > rule.digits.max ||
                ReadDecimal(trimmed) == 0) {
                problems.push_back({key, field_rules::RuleText(rule)});
            }
            break;
        }
        case Kind::kBelow:
            CheckBelow(problems, key, text, rule.bound);
            break;
        case Kind::kNone:
            break;
    }
}

bool IsGuests(const settings::Setting& setting) {
    return setting.coding == settings::Coding::kGuests;
}

// Not for the guests row of the table, which has neither a text nor a flag member to read through;
// Compare skips that row before calling.
std::string Value(const CPelionMode& record, const settings::Setting& setting) {
    if (setting.text) return Quoted((record.*(setting.text)).ToUtf8());
    return record.*(setting.flag) ? "true" : "false";
}

}  // namespace

bool Parsed::Gives(std::string_view key) const {
    return std::find(given.begin(), given.end(), key) != given.end();
}

std::vector<std::string> Parsed::Missing() const {
    std::vector<std::string> missing;
    for (const settings::Setting& setting : settings::kSettings) {
        if (!Gives(setting.key)) missing.emplace_back(setting.key);
    }
    return missing;
}

namespace {

// The library's message, without its "[json.exception...]" tag and with
// every byte that is no text escaped, so that it cannot reach a terminal
// as it stands; clipped, since the library quotes the token it stopped at,
// which may be huge.
std::string JsonErrorText(std::string what) {
    if (const auto tagEnd = what.find("] "); what.starts_with("[") && tagEnd != std::string::npos) {
        what.erase(0, tagEnd + 2);
    }
    std::string shown;
    for (const unsigned char c : what) {
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            // The longest result is four characters, such as \x0A, and its end mark, so eight
            // bytes are enough. The loop takes unsigned characters, which keeps bytes from 0x80 up
            // from turning into negative numbers.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return Clipped(shown, 200);
}

Json ParseObject(std::string_view text) {
    Json json;
    try {
        json = bounded_json::Parse(text);
    } catch (const bounded_json::TooLarge& e) {
        throw Error("too large for a profile: " + e.what);
    } catch (const Json::exception& e) {
        // A number too large for any type is not a parse error to the
        // library, but it is bad input all the same.
        throw Error("invalid JSON: " + JsonErrorText(e.what()));
    }
    if (!json.is_object()) throw Error("wrong type: the profile must be a JSON object");
    return json;
}

// Runs only when the text has the key; a profile without it is accepted, and so is one without a
// version.
void CheckFormat(const Json& value) {
    if (!value.is_string() || value.get<std::string>() != kFormat) {
        throw Error("not a profile: " + Quoted(kFormatKey) + " must be " +
                    Quoted(std::string(kFormat)));
    }
}

void CheckVersion(const std::string& key, const Json& value) {
    if (!value.is_number()) {
        throw Error("wrong type: " + Quoted(key) + " must be a number, such as " +
                    std::to_string(kVersion) + ", not " + Shown(value));
    }
    // The integer test must precede the conversions, which would cut a fraction off: 1.5 would
    // become 1 and pass.
    if (!value.is_number_integer() || value.get<long long>() < 1 ||
        value.get<long long>() > kVersion) {
        throw Error("unsupported " + Quoted(key) + " " + Shown(value) + " (this program reads " +
                    std::to_string(kVersion) + ")");
    }
}

void ReadShortDump(const std::string& key, const Json& value, CPelionMode& record) {
    if (!value.is_number_integer() || value.get<long long>() < 0 ||
        value.get<long long>() >= static_cast<long long>(DumpLayout::kSize)) {
        throw Error("wrong type: " + Quoted(key) + " must be a number of bytes below " +
                    std::to_string(DumpLayout::kSize) + ", not " + Shown(value));
    }
    // Stored the other way round: the file gives the bytes that arrived, the record the bytes that
    // are missing. A value of kSize - 10 gives 10, and 0 means nothing arrived. Since kSize itself
    // is refused above, a profile with this key has at least one byte missing.
    record.m_dumpMissing = DumpLayout::kSize - value.get<std::size_t>();
}

// Written from the values; read, it is only checked for its form.
void CheckRefusedValues(const std::string& key, const Json& value) {
    // The longest list accepted has one key for each row of the table and one for each guest slot.
    // The content is not stored, as Write works the list out anew from the record.
    const bool list = value.is_array() && value.size() <= settings::kSettings.size() +
                                                              static_cast<std::size_t>(kMaxGuests);
    if (!list || !std::all_of(value.begin(), value.end(), [](const Json& k) {
            return k.is_string() && k.get_ref<const std::string&>().size() <= 16;
        })) {
        throw Error("wrong type: " + Quoted(key) + " must be a list of setting keys");
    }
}

void ReadGuests(const std::string& key, const Json& value, Parsed& parsed) {
    if (!value.is_array()) throw Error("wrong type: " + Quoted(key) + " must be an array");
    // Must come before the loop, which uses the position in the array as an index into the
    // record's guest slots.
    if (value.size() > static_cast<std::size_t>(kMaxGuests)) {
        throw Error("more than " + std::to_string(kMaxGuests) + " guests (" +
                    std::to_string(value.size()) + ")");
    }
    for (std::size_t k = 0; k < value.size(); ++k) {
        if (!value[k].is_string()) {
            throw Error("wrong type: " + Quoted(key) + "[" + std::to_string(k) +
                        "] must be a string");
        }
        parsed.record.m_guests[k] = CString::FromUtf8(value[k].get<std::string>());
    }
    // Noted even for an empty array. So "guests": [] means no guests, and Fill then leaves the
    // base's guests out, while a text without the key takes them over.
    parsed.given.emplace_back(kGuestsKey);
}

void ReadGuestNames(const std::string& key, const Json& value, Parsed& parsed) {
    if (!value.is_object())
        throw Error("wrong type: " + Quoted(key) + " must be an object of number: name");
    for (const auto& [number, name] : value.items()) {
        const std::string where = Quoted(key) + "[" + QuotedClipped(number) + "]";
        if (!phone_book::IsNumber(number))
            throw Error("wrong type: " + where + ": a guest number is digits only");
        if (!name.is_string()) throw Error("wrong type: " + where + " must be a string");
        // Blanks go before the check, so they do not count towards the length limit. A name of
        // nothing but blanks passes and is then left out below.
        const std::string tidy = phone_book::Tidy(name.get<std::string>());
        if (const std::string problem = phone_book::NameProblem(tidy); !problem.empty())
            throw Error(where + ": " + problem);
        if (!tidy.empty()) parsed.names[number] = tidy;
    }
}

// A text or a switch of the settings table.
void ReadSetting(const std::string& key, const Json& value, Parsed& parsed) {
    // The guests row is passed over because it has neither member; taken for a switch below, it
    // would be written through a null member pointer.
    const auto known =
        std::find_if(settings::kSettings.begin(), settings::kSettings.end(),
                     [&](const settings::Setting& s) { return key == s.key && !IsGuests(s); });
    if (known == settings::kSettings.end()) throw Error("unknown key " + QuotedClipped(key));
    if (known->text) {
        if (!value.is_string()) throw Error("wrong type: " + Quoted(key) + " must be a string");
        parsed.record.*(known->text) = CString::FromUtf8(value.get<std::string>());
    } else {
        if (!value.is_boolean())
            throw Error("wrong type: " + Quoted(key) + " must be true or false");
        parsed.record.*(known->flag) = value.get<bool>();
    }
    parsed.given.emplace_back(known->key);
}

void ReadKey(const std::string& key, const Json& value, Parsed& parsed) {
    if (key == kFormatKey) {
        CheckFormat(value);
    } else if (key == kVersionKey) {
        CheckVersion(key, value);
    } else if (key == kShortDumpKey) {
        ReadShortDump(key, value, parsed.record);
    } else if (key == kRefusedValuesKey) {
        CheckRefusedValues(key, value);
    } else if (key == kGuestsKey) {
        ReadGuests(key, value, parsed);
    } else if (key == kGuestNamesKey) {
        ReadGuestNames(key, value, parsed);
    } else {
        // A key that matches nothing above ends here, and ReadSetting throws for one the table
        // lacks. A misspelt setting is thus an error and not silently left out.
        ReadSetting(key, value, parsed);
    }
}

}  // namespace

Parsed ParseGiven(std::string_view text) {
    const Json json = ParseObject(text);
    Parsed parsed;
    // Members may come in any order, as no reader depends on an earlier one. The first bad one
    // throws, so the caller gets a complete Parsed or none.
    for (const auto& item : json.items()) ReadKey(item.key(), item.value(), parsed);
    return parsed;
}

CPelionMode Parse(std::string_view json) { return ParseGiven(json).record; }

// The given settings stay as parsed, even when empty, and the others are taken from base. Guests
// are taken over as a whole list, not slot by slot.
CPelionMode Fill(const Parsed& parsed, const CPelionMode& base) {
    CPelionMode record = parsed.record;
    for (const settings::Setting& setting : settings::kSettings) {
        if (parsed.Gives(setting.key)) continue;
        if (setting.text) {
            record.*(setting.text) = base.*(setting.text);
        } else if (setting.flag) {
            record.*(setting.flag) = base.*(setting.flag);
        } else {
            record.m_guests = base.m_guests;
        }
    }
    // Values taken from base are no better known than base itself, so the larger shortfall holds:
    // 0 missing in the text and 10 in base give 10. When the text gives every setting, base does
    // not count.
    if (!parsed.Missing().empty())
        record.m_dumpMissing = std::max(record.m_dumpMissing, base.m_dumpMissing);
    return record;
}

namespace {

// The guests key's value; trailing free slots are left out, free slots
// between used ones stay.
Json GuestsJson(const CPelionMode& record) {
    // The search runs from the back, and base() turns its result into the position just behind the
    // last used slot. Slots "5", "", "7", "" give ["5", "", "7"]. With no slot used it is the
    // beginning, and the array stays empty.
    const auto used = std::find_if(record.m_guests.rbegin(), record.m_guests.rend(),
                                   [](const CString& g) { return !g.IsEmpty(); });
    Json guests = Json::array();
    for (auto it = record.m_guests.begin(); it != used.base(); ++it) guests.push_back(it->ToUtf8());
    return guests;
}

// The names of the record's guests that have one.
Json NamesJson(const CPelionMode& record, const phone_book::Names& names) {
    Json named = Json::object();
    for (const CString& guest : record.m_guests) {
        const std::string number = guest.ToUtf8();
        if (const std::string name = phone_book::NameOf(names, number); !name.empty())
            named[number] = name;
    }
    return named;
}

std::string Dumped(const Json& json) {
    // Text that is not valid UTF-8 is written with U+FFFD in place of the bad bytes instead of
    // making dump throw.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string Write(const CPelionMode& record, const phone_book::Names& names) {
    Json json = Json::object();
    json[kFormatKey] = kFormat;
    json[kVersionKey] = kVersion;
    if (record.m_dumpMissing > 0) {
        // Without the min, a shortfall above kSize would wrap round in the unsigned subtraction;
        // with it the key reads 0.
        json[kShortDumpKey] = DumpLayout::kSize - std::min(record.m_dumpMissing, DumpLayout::kSize);
    }
    if (const std::vector<std::string> refused = RefusedKeys(record); !refused.empty())
        json[kRefusedValuesKey] = refused;
    // The keys go out in table order, since ordered_json keeps the order of insertion. The guests
    // row falls through both branches and is written after the loop.
    for (const settings::Setting& setting : settings::kSettings) {
        const std::string key(setting.key);
        if (setting.text) {
            json[key] = (record.*(setting.text)).ToUtf8();
        } else if (setting.flag) {
            json[key] = record.*(setting.flag);
        }
    }
    json[std::string(kGuestsKey)] = GuestsJson(record);
    if (Json named = NamesJson(record, names); !named.empty())
        json[kGuestNamesKey] = std::move(named);
    return Dumped(json);
}

std::string WithGuests(std::string_view text, const CPelionMode& guests,
                       const phone_book::Names& names) {
    // Called only for its errors, so that a text that is no profile is refused before anything is
    // changed. The JSON is then parsed again because Parsed does not keep it, and editing the JSON
    // leaves the other keys as the text gave them, with absent ones still absent.
    ParseGiven(text);
    Json json = bounded_json::Parse(text);
    json[std::string(kGuestsKey)] = GuestsJson(guests);
    // The old names go even when no new ones follow; otherwise they would stay behind for guests
    // no longer in the list.
    json.erase(kGuestNamesKey);
    if (Json named = NamesJson(guests, names); !named.empty())
        json[kGuestNamesKey] = std::move(named);
    return Dumped(json);
}

std::string GuestKey(int slot) {
    return std::string(kGuestsKey) + "[" + std::to_string(slot) + "]";
}

std::string GuestLabel(int slot) {
    // Labels count from 1 and keys from 0: slot 2 has the key guests[2] and the label "Guest 3".
    return std::string(settings::kGuestTable.label) + " " + std::to_string(slot + 1);
}

std::string KeyLabel(const std::string& key) {
    const std::string guests = std::string(kGuestsKey) + "[";
    if (key.starts_with(guests) && key.ends_with("]")) {
        int slot = 0;
        const auto digits =
            std::string_view(key).substr(guests.size(), key.size() - guests.size() - 1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), slot);
        // The whole of the text between the brackets must be a number. "guests[2]" gives the label
        // of slot 2, but for "guests[2x]" the conversion stops at the x, and the key is returned
        // as it is.
        if (error == std::errc() && end == digits.data() + digits.size()) return GuestLabel(slot);
    }
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.key == key) return std::string(setting.label);
    }
    return key;
}

namespace {

// The dump offset just behind the bytes at these addresses.
std::size_t DumpEndOf(int address, int length) {
    // Addresses the dump does not hold are passed over. If the bytes lie at offsets 40 and 41, the
    // result is 42, the number of dump bytes that must have arrived. If none is in the dump it is
    // 0, which any dump satisfies.
    std::size_t end = 0;
    for (int a = address; a < address + length; ++a) {
        if (const auto offset = DumpOffsetOf(a)) end = std::max(end, *offset + 1);
    }
    return end;
}

int GuestSlotAddress(int slot) {
    // Slots are numbered on through the blocks, so each block passed takes its slots off the
    // number. With blocks of 10 and 20 slots, slot 12 would be the one at index 2 of the second
    // block. A slot beyond them all gives -1.
    for (const MemoryMap::GuestBlock& block : MemoryMap::kGuestBlocks) {
        if (slot < block.slots) return block.start + slot * MemoryMap::kGuestSlotSize;
        slot -= block.slots;
    }
    return -1;
}

// Field checks only; arrived: the settings bytes known, the rest is not
// looked at.
std::vector<Problem> FieldProblems(const CPelionMode& record, std::size_t arrived) {
    std::vector<Problem> problems;
    for (const settings::Setting& setting : settings::kSettings) {
        // A setting is checked only when its last byte has arrived; one cut off in the middle is
        // passed over too.
        if (setting.text && DumpEndOf(setting.address, setting.length) <= arrived)
            CheckSetting(problems, std::string(setting.key), record.*setting.text, setting.rule);
    }
    // A device may hold a guest number shorter than "Add" takes (the dump's
    // own slots are padded with blanks); text where digits belong, or more
    // than a slot holds, is no number of its.
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        if (DumpEndOf(GuestSlotAddress(slot), MemoryMap::kGuestSlotSize) > arrived) continue;
        const CString& guest = record.m_guests[slot];
        if (!AllDigits(guest) || guest.GetLength() > MemoryMap::kGuestSlotSize)
            problems.push_back({GuestKey(slot),
                                "digits only, up to " + std::to_string(MemoryMap::kGuestSlotSize)});
    }
    return problems;
}

}  // namespace

std::vector<Problem> RefusedValues(const CPelionMode& record) {
    return FieldProblems(record,
                         DumpLayout::kSize - std::min(record.m_dumpMissing, DumpLayout::kSize));
}

std::vector<std::string> RefusedKeys(const CPelionMode& record) {
    std::vector<std::string> keys;
    for (const Problem& problem : RefusedValues(record)) {
        // Comparing with the last key is enough, since problems of one key stand next to each
        // other.
        if (keys.empty() || keys.back() != problem.key) keys.push_back(problem.key);
    }
    return keys;
}

// Lists the bad values that Fill would bring in from base. A bad value in a setting the text gives
// does not count, as Fill does not take it over.
std::vector<Problem> FillRefused(const Parsed& parsed, const CPelionMode& base) {
    std::vector<Problem> refused = RefusedValues(base);
    std::erase_if(refused, [&](const Problem& problem) {
        // Problems name single slots, such as guests[2], but the given list holds only the key of
        // the whole array, so a slot is looked up under that.
        const bool guest = problem.key.starts_with(std::string(kGuestsKey) + "[");
        return parsed.Gives(guest ? std::string(kGuestsKey) : problem.key);
    });
    return refused;
}

// Looks at every setting whatever m_dumpMissing says, and holds guests to the table's guest rule.
// RefusedValues is more lenient in both respects.
std::vector<Problem> Check(const CPelionMode& record) {
    std::vector<Problem> problems;
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.text)
            CheckSetting(problems, std::string(setting.key), record.*setting.text, setting.rule);
    }
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        const CString& guest = record.m_guests[slot];
        CheckSetting(problems, GuestKey(slot), guest, settings::kGuestTable.rule);
        // "Add" refuses a number already listed; the first one stays.
        if (guest.IsEmpty()) continue;
        // Searches only the slots before this one, so the first of two equal numbers is never
        // reported. With the same number in slots 0 and 2, slot 2 gets the problem, and its text
        // names slot 0 as "Guest 1". Numbers are compared as text: "012" and "12" are different.
        const auto first =
            std::find(record.m_guests.begin(), record.m_guests.begin() + slot, guest);
        if (first != record.m_guests.begin() + slot) {
            problems.push_back({GuestKey(slot),
                                guest.ToUtf8() + " is listed already, as " +
                                    GuestLabel(static_cast<int>(first - record.m_guests.begin()))});
        }
    }
    return problems;
}

std::vector<Problem> Check(const Parsed& parsed) {
    std::vector<Problem> problems = Check(parsed.record);
    // Settings the text left out still have the record's initial values, which say nothing about
    // the text, so their problems are dropped.
    std::erase_if(problems, [&](const Problem& problem) {
        const bool guest = problem.key.starts_with(std::string(kGuestsKey) + "[");
        return !parsed.Gives(guest ? std::string(kGuestsKey) : problem.key);
    });
    return problems;
}

std::string ProblemsText(const std::vector<Problem>& problems, EProblemsLayout layout) {
    std::string text;
    for (const Problem& problem : problems) {
        const std::string line = KeyLabel(problem.key) + ": " + problem.rule;
        // With ELines the first line also begins with a line break, so the result can be put
        // straight behind a heading. Otherwise "; " stands only between problems.
        text += layout == EProblemsLayout::ELines ? "\n" + line : (text.empty() ? "" : "; ") + line;
    }
    return text;
}

std::vector<Difference> Compare(const CPelionMode& first, const CPelionMode& second) {
    std::vector<Difference> differences;
    for (const settings::Setting& setting : settings::kSettings) {
        if (IsGuests(setting)) continue;
        const std::string a = Value(first, setting);
        const std::string b = Value(second, setting);
        if (a != b) differences.push_back({std::string(setting.key), a, b});
    }
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        // Slots are compared by position, so a number that moved from slot 0 to slot 1 shows up as
        // two differences.
        if (first.m_guests[slot] != second.m_guests[slot]) {
            differences.push_back({GuestKey(slot), Quoted(first.m_guests[slot].ToUtf8()),
                                   Quoted(second.m_guests[slot].ToUtf8())});
        }
    }
    return differences;
}

std::string TooLargeText(std::size_t maxSize) {
    // Whole MiB only: the division rounds down, and a limit under 1 MiB would read as 0.
    return "larger than " + std::to_string(maxSize / (1024 * 1024)) +
           " MiB, far more than a profile or a reply holds";
}

std::string ReadFile(const std::string& path, std::size_t maxSize) {
    // O_NONBLOCK keeps open from waiting for a writer when the path is a named pipe; the test for
    // a regular file below then refuses it. That test asks the open descriptor, so it judges the
    // very file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw Error(SystemError("cannot read the file", errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        throw Error(SystemError("cannot read the file", error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw Error(S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw Error(SystemError("cannot read the file", error));
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // Counted while reading, as the file may grow after fstat. A file of exactly maxSize
        // passes, and the text held exceeds the limit by at most one buffer before the read is
        // given up.
        if (bytes.size() > maxSize) {
            ::close(fd);
            throw Error(TooLargeText(maxSize));
        }
    }
    ::close(fd);
    return bytes;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const int error = files::WriteAtomically(path, bytes);
    if (error == EISDIR) throw Error("a folder, not a file");
    if (error != 0) throw Error(SystemError("cannot write the file", error));
}

void WriteRegularFile(const std::string& path, std::string_view bytes) {
    struct stat existing {};
    // stat follows links, so a link to a regular file passes. When stat fails, as for a file that
    // does not exist yet, the write goes ahead and reports its own error.
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        throw Error(S_ISDIR(existing.st_mode) ? "a folder, not a file" : "not a regular file");
    WriteFileAtomically(path, bytes);
}

}  // namespace profile
