#include "Cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string_view>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "MemoryMap.h"
#include "PelionMode.h"
#include "TorvaneVersion.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kProgram = "torvane-cli";
constexpr std::string_view kMarker = "#GPRS2#";
constexpr std::string_view kTrailer = "END";

// The profile's keys in the order `decode` writes them; each names either a
// text or a switch of the record.
struct ProfileKey {
    const char* name;
    CString CPelionMode::*text;
    bool CPelionMode::*flag;
};

constexpr ProfileKey kProfileKeys[] = {
    {"admin", &CPelionMode::m_admin, nullptr},
    {"password", &CPelionMode::m_password, nullptr},
    {"relayOnTime", &CPelionMode::m_relayOnTime, nullptr},
    {"ssm", nullptr, &CPelionMode::m_ssm},
    {"relayMsg", nullptr, &CPelionMode::m_relayMsg},
    {"setHour", &CPelionMode::m_setHour, nullptr},
    {"setMinute", &CPelionMode::m_setMinute, nullptr},
    {"setSecond", &CPelionMode::m_setSecond, nullptr},
    {"group1Hour", &CPelionMode::m_group1Hour, nullptr},
    {"group1Minute", &CPelionMode::m_group1Minute, nullptr},
    {"group1Second", &CPelionMode::m_group1Second, nullptr},
    {"group1Value", &CPelionMode::m_group1Value, nullptr},
    {"group2Hour", &CPelionMode::m_group2Hour, nullptr},
    {"group2Minute", &CPelionMode::m_group2Minute, nullptr},
    {"group2Second", &CPelionMode::m_group2Second, nullptr},
    {"group2Value", &CPelionMode::m_group2Value, nullptr},
};
constexpr const char* kGuestsKey = "guests";

// Bad input, already worded for the user; the file name is added by Run.
struct InputError {
    std::string message;
};

// Messages must stay on one line whatever the input held.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string Quoted(const std::string& key) { return Json(key).dump(); }

std::string ReadFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw InputError{std::string("cannot read the file: ") + std::strerror(errno)};
    std::string bytes;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) throw InputError{std::string("cannot read the file: ") + std::strerror(error)};
    return bytes;
}

CPelionMode ProfileFromJson(const std::string& text) {
    Json profile;
    try {
        profile = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Drop the library's "[json.exception...]" tag; keep where and why.
        std::string what = e.what();
        if (const auto tagEnd = what.find("] ");
            what.starts_with("[") && tagEnd != std::string::npos) {
            what.erase(0, tagEnd + 2);
        }
        throw InputError{"invalid JSON: " + what};
    }
    if (!profile.is_object()) throw InputError{"wrong type: the profile must be a JSON object"};

    CPelionMode mode;
    for (const auto& [key, value] : profile.items()) {
        if (key == kGuestsKey) {
            if (!value.is_array()) throw InputError{"wrong type: \"guests\" must be an array"};
            if (value.size() > static_cast<std::size_t>(kMaxGuests)) {
                throw InputError{"more than " + std::to_string(kMaxGuests) + " guests (" +
                                 std::to_string(value.size()) + ")"};
            }
            for (std::size_t k = 0; k < value.size(); ++k) {
                if (!value[k].is_string()) {
                    throw InputError{"wrong type: \"guests\"[" + std::to_string(k) +
                                     "] must be a string"};
                }
                mode.m_guests[k] = CString::FromUtf8(value[k].get<std::string>());
            }
            continue;
        }
        const auto* known = std::find_if(std::begin(kProfileKeys), std::end(kProfileKeys),
                                         [&](const ProfileKey& k) { return key == k.name; });
        if (known == std::end(kProfileKeys)) throw InputError{"unknown key " + Quoted(key)};
        if (known->text) {
            if (!value.is_string())
                throw InputError{"wrong type: " + Quoted(key) + " must be a string"};
            mode.*(known->text) = CString::FromUtf8(value.get<std::string>());
        } else {
            if (!value.is_boolean()) {
                throw InputError{"wrong type: " + Quoted(key) + " must be true or false"};
            }
            mode.*(known->flag) = value.get<bool>();
        }
    }
    return mode;
}

Json ProfileToJson(const CPelionMode& mode) {
    Json profile = Json::object();
    for (const ProfileKey& key : kProfileKeys) {
        if (key.text) {
            profile[key.name] = (mode.*(key.text)).ToUtf8();
        } else {
            profile[key.name] = mode.*(key.flag);
        }
    }
    // Trailing free slots are left out; free slots between used ones stay.
    const auto used = std::find_if(mode.m_guests.rbegin(), mode.m_guests.rend(),
                                   [](const CString& g) { return !g.IsEmpty(); });
    Json guests = Json::array();
    for (auto it = mode.m_guests.begin(); it != used.base(); ++it) guests.push_back(it->ToUtf8());
    profile[kGuestsKey] = std::move(guests);
    return profile;
}

std::string HexLine(std::string_view frame) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(frame.size() * 3);
    for (const char c : frame) {
        const auto byte = static_cast<unsigned char>(c);
        if (!line.empty()) line.push_back(' ');
        line.push_back(kDigits[byte >> 4]);
        line.push_back(kDigits[byte & 0x0F]);
    }
    return line;
}

int Frames(const std::string& path, std::ostream& out) {
    CPelionMode mode = ProfileFromJson(ReadFile(path));
    mode.EncodeFrames();
    std::string text;
    for (const std::string& frame : mode.m_frames) text += HexLine(frame) + "\n";
    out << text;
    return kExitOk;
}

int Decode(const std::string& path, std::ostream& out, std::ostream& err) {
    const std::string reply = ReadFile(path);
    // Like the receive path: whatever came before the marker is not the reply.
    const std::size_t marker = reply.find(kMarker);
    if (marker == std::string::npos) {
        throw InputError{"no \"" + std::string(kMarker) + "\" marker: not a settings reply"};
    }
    const std::size_t dumpStart = marker + kMarker.size();
    // The trailer ends the dump; "END" may occur inside the image too, so the
    // last one counts. Without a trailer every byte after the marker is dump.
    std::size_t dumpEnd = reply.rfind(kTrailer);
    if (dumpEnd == std::string::npos || dumpEnd < dumpStart) dumpEnd = reply.size();

    CPelionMode mode;
    mode.m_dump = reply.substr(marker, dumpEnd - marker);
    mode.DecodeDump();
    out << ProfileToJson(mode).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    if (mode.m_dumpMissing > 0) {
        err << kProgram << ": " << path << ": warning: short dump, " << mode.m_dumpMissing << " of "
            << DumpLayout::kSize << " bytes missing, read as zero bytes\n";
        return kExitShortDump;
    }
    return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{
        "Offline inspection of Pelion settings: the frames an upload would send, and "
        "the settings in a device's reply.",
        std::string(kProgram)};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string(kProgram) + " " + TORVANE_VERSION,
                         "Print the version and exit");
    app.footer(
        "PROFILE is a JSON object with the keys admin, password, relayOnTime, setHour,\n"
        "setMinute, setSecond, group1Hour, group1Minute, group1Second, group1Value,\n"
        "group2Hour, group2Minute, group2Second, group2Value (strings), ssm and relayMsg\n"
        "(true or false) and guests (up to 250 strings, slot 0 first, \"\" a free slot).\n"
        "A missing key keeps the empty default.\n"
        "\n"
        "Exit codes: 0 done, 2 bad input (nothing on stdout), 3 the reply held a short\n"
        "dump (decoded anyway, missing bytes read as zero bytes).");

    std::string profilePath;
    CLI::App* frames = app.add_subcommand(
        "frames",
        "Print the upload frames of PROFILE, one frame a line, each byte as two hex digits");
    frames->add_option("PROFILE", profilePath, "Profile file (JSON)")->required();

    std::string replyPath;
    CLI::App* decode = app.add_subcommand(
        "decode",
        "Print the settings in REPLY as a JSON profile; REPLY holds the device's answer "
        "as it arrived: \"#GPRS2#\", the dump, \"END\"");
    decode->add_option("REPLY", replyPath, "Reply file (raw bytes)")->required();

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        err << kProgram << ": " << OneLine(e.what()) << " (see --help)\n";
        return kExitBadInput;
    }

    const std::string& path = frames->parsed() ? profilePath : replyPath;
    try {
        if (frames->parsed()) return Frames(profilePath, out);
        return Decode(replyPath, out, err);
    } catch (const InputError& e) {
        err << kProgram << ": " << OneLine(path) << ": " << OneLine(e.message) << "\n";
        return kExitBadInput;
    }
}

}  // namespace cli
