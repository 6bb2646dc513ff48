#include "CliIo.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>

#include "AtomicFile.h"
#include "Profile.h"
#include "Protocol.h"
#include "SafeText.h"
#include "UploadPlan.h"

namespace cli {

// Messages must stay on one line whatever the input held.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    // Names and values from outside reach the terminal as text, never as
    // its control sequences.
    return EscapeControls(text);
}

// "-" is the input stream, with the same size limit as a file.
std::string ReadInput(const std::string& path, std::istream& input) {
    try {
        if (path != "-") return profile::ReadFile(path);
    } catch (const profile::Error& e) {
        throw InputError{path, e.what()};
    }
    std::string bytes;
    char buffer[65536];
    while (input.read(buffer, sizeof buffer) || input.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(input.gcount()));
        if (bytes.size() > profile::kMaxFileSize) {
            throw InputError{path, profile::TooLargeText(profile::kMaxFileSize)};
        }
    }
    if (input.bad()) throw InputError{path, "cannot read the standard input"};
    return bytes;
}

profile::Parsed ReadProfile(const std::string& path, std::istream& input) {
    const std::string text = ReadInput(path, input);
    try {
        return profile::ParseGiven(text);
    } catch (const profile::Error& e) {
        throw InputError{path, e.what()};
    }
}

// A profile made from a short dump is not sent as it stands.
void RefuseShortProfile(const std::string& path, const CPelionMode& record, std::string_view then) {
    if (std::string refusal = upload_plan::ShortDumpRefusal(record, then); !refusal.empty())
        throw InputError{path, std::move(refusal)};
}

std::string KeyList(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
    return text;
}

void WriteOutput(const std::string& path, std::string_view bytes, std::ostream& out) {
    if (path == "-") {
        out << bytes;
        return;
    }
    try {
        profile::WriteRegularFile(path, bytes);
    } catch (const profile::Error& e) {
        throw InputError{path, e.what()};
    }
}

// "admin (8 to 16 digits); setMinute (...)".
std::string ProblemsText(const std::vector<profile::Problem>& problems) {
    return profile::ProblemsText(problems, profile::EProblemsLayout::EInline);
}

int ShortDumpWarning(std::ostream& err, const std::string& what, std::size_t missing) {
    err << kProgram << ": " << OneLine(what) << ": warning: short dump, " << missing << " of "
        << DumpLayout::kSize << " bytes missing, read as zero bytes\n";
    return kExitShortDump;
}

// Values the field checks refuse came with the settings: the profile marks
// them, and the user hears which before anything sends or fills from them.
// 0 when none came.
int RefusedValuesWarning(std::ostream& err, const std::string& what, const CPelionMode& record) {
    const std::vector<profile::Problem> refused = profile::RefusedValues(record);
    if (refused.empty()) return kExitOk;
    err << kProgram << ": " << OneLine(what)
        << ": warning: the reply holds values the field checks refuse, marked in \""
        << profile::kRefusedValuesKey << "\": " << OneLine(ProblemsText(refused))
        << "; it may not be the device's own (a line that echoes or adds noise)\n";
    return kExitShortDump;
}

// What a downloaded or decoded record says of itself; 0, or 3 when it is short
// or holds refused values.
int RecordWarnings(std::ostream& err, const std::string& what, const CPelionMode& record) {
    int code = kExitOk;
    if (record.m_dumpMissing > 0) code = ShortDumpWarning(err, what, record.m_dumpMissing);
    if (RefusedValuesWarning(err, what, record) != kExitOk) code = kExitShortDump;
    return code;
}

// A reply in a file of bytes as they came off the line, ended where the
// download ends it: the end of the file stands for the silence that ends a
// short one.
CReplyDump ReadSavedReply(const std::string& path, const std::string& bytes) {
    CReplyDump dump;
    if (!ReadReply(bytes, dump)) {
        throw InputError{
            path, "no \"" + std::string(protocol::kDownload) + "\" marker: not a settings reply"};
    }
    if (dump.Broken()) {
        throw InputError{path, "the reply stops after " +
                                   std::to_string(protocol::kDownload.size() + dump.Taken()) +
                                   " bytes without its end: not a settings dump"};
    }
    return dump;
}

// One line a change, then how many frames carry them.
void PrintChanges(const profile::Comparison& comparison, std::ostream& out) {
    std::string text;
    for (const profile::Change& change : comparison.changes)
        text += profile::ChangeLine(change) + "\n";
    text += std::to_string(comparison.changes.size()) +
            (comparison.changes.size() == 1 ? " setting differs" : " settings differ") +
            ", carried by " + std::to_string(comparison.frames.size()) + " of the " +
            std::to_string(comparison.frameCount) + " frames\n";
    out << text;
}

// An output that could not be written after the exchange is refused before
// it: the exchange would be lost, or the device written without a record.
void CheckWritable(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty() || path == "-") return;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            throw InputError{path, "a folder, not a file; nothing was sent"};
        // A pipe could wait for a reader forever, and a device takes bytes
        // that no file keeps.
        if (!S_ISREG(existing.st_mode))
            throw InputError{path, "not a regular file; nothing was sent"};
    }
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        throw InputError{path, std::string("cannot write into its folder: ") +
                                   std::strerror(errno) + "; nothing was sent"};
    }
    const std::size_t name = target.filename().string().size();
    if (const std::size_t longest = files::LongestFileName(folder); name > longest) {
        throw InputError{path, "the file name is " + std::to_string(name) +
                                   " bytes long, and its folder takes names of up to " +
                                   std::to_string(longest) + "; nothing was sent"};
    }
}

// What each subcommand's help ends with: its own few lines, then where the
// rest is. The help fits a terminal; the manual page says it all.
std::string HelpFooter(const std::string& own) {
    return own + (own.empty() ? "" : "\n") + "See torvane-cli(1) for the rest: man torvane-cli";
}

}  // namespace cli
