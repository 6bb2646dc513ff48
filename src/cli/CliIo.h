#pragma once
// torvane-cli's reading and writing of files and its messages: what every
// subcommand says the same way. No shared state: any thread.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "Comparison.h"
#include "Profile.h"
#include "ReplyDump.h"

namespace cli {

inline constexpr std::string_view kProgram = "torvane-cli";

// Bad input, worded for the user, with the file it is about.
struct InputError {
    std::string file;
    std::string message;
};

// A usage the parser cannot judge alone, worded for the user.
struct UsageError {
    std::string message;
};

std::string OneLine(std::string text);
std::string ReadInput(const std::string& path, std::istream& input);
profile::Parsed ReadProfile(const std::string& path, std::istream& input);
void RefuseShortProfile(const std::string& path, const CPelionMode& record, std::string_view then);
std::string KeyList(const std::vector<std::string>& keys);
void WriteOutput(const std::string& path, std::string_view bytes, std::ostream& out);
std::string ProblemsText(const std::vector<profile::Problem>& problems);
int ShortDumpWarning(std::ostream& err, const std::string& what, std::size_t missing);
int RefusedValuesWarning(std::ostream& err, const std::string& what, const CPelionMode& record);
int RecordWarnings(std::ostream& err, const std::string& what, const CPelionMode& record);
CReplyDump ReadSavedReply(const std::string& path, const std::string& bytes);
void PrintChanges(const profile::Comparison& comparison, std::ostream& out);
void CheckWritable(const std::string& path);
std::string HelpFooter(const std::string& own);

}  // namespace cli
