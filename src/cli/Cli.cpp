/*
 * Turns a command line into one run of a subcommand and an exit status. Run registers the
 * subcommands, turns down an unknown first word, parses the rest and hands the parsed subcommand a
 * Context with the streams and the environment. An InputError or UsageError thrown by it becomes
 * one line on err. The output is flushed last, since a write that failed must not end as success.
 */
#include "Cli.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>

#include "CliIo.h"
#include "CliOptions.h"
#include "GuestsCommand.h"
#include "TorvaneVersion.h"

namespace cli {
namespace {

// A first word that names no subcommand is named back; the parser would
// only say that a subcommand is required.
int UnknownSubcommand(CLI::App& app, const std::vector<std::string>& args, std::ostream& err) {
    // No words, or an option first, is left to the parser, which answers --help and --version or
    // asks for a subcommand. Here kExitOk means that there is nothing to report, and Run goes on.
    if (args.empty() || args[0].starts_with("-")) return kExitOk;
    std::string names;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_name() == args[0]) return kExitOk;
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    err << kProgram << ": unknown subcommand \"" << OneLine(args[0]) << "\"; it is one of " << names
        << " (see --help)\n";
    return kExitBadInput;
}

// What the whole tool's help says after the subcommands' list.
constexpr const char* kFooter =
    "A PROFILE, REPLY, A or B of \"-\" is read from standard input; \"-o -\" and\n"
    "\"--raw -\" write to standard output, not both at once.\n"
    "Exit status: 0 done, 2 bad input or usage, 3 short dump, 4 differs, 5 no answer,\n"
    "6 refused, 7 port error, 130 stopped; doctor: 0 a port can be used, 1 not.\n"
    "SUBCOMMAND --help shows its options; torvane-cli(1) has the rest: man torvane-cli";

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Environment& environment) {
    CLI::App app{
        "Reads and writes the settings of a Pelion GSM relay over a serial line,\n"
        "and inspects profiles and replies without a device.",
        std::string(kProgram)};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string(kProgram) + " " + TORVANE_VERSION,
                         "Print the version and exit");
    const Subcommand subcommands[] = {
        AddFrames(app), AddDecode(app),   AddDiff(app),   AddBackups(app), AddPorts(app),
        AddDoctor(app), AddDownload(app), AddUpload(app), AddVerify(app),  AddLearn(app),
    };

    CGuestsCommand guests(app);
    // Set once the subcommands are made, which would take both over. The
    // list's names are short, so their lines are kept to one.
    app.footer(kFooter);
    app.formatter(std::make_shared<CLI::Formatter>());
    app.get_formatter()->column_width(14);

    if (const int code = UnknownSubcommand(app, args, err); code != kExitOk) return code;
    try {
        // The parser takes a vector from its back, so the words go in reversed: "diff A B" is
        // passed as B, A, diff.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        // The help and version requests are thrown as kinds of ParseError, so they have to be
        // caught before it, or --help would end as bad input.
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

    const Context context{environment.input ? *environment.input : std::cin, out, err, environment};
    const auto command = [&]() -> int {
        if (guests.Parsed()) return guests.Run(context.in, out, err);
        for (const Subcommand& subcommand : subcommands) {
            if (subcommand.app->parsed()) return subcommand.run(context);
        }
        return kExitOk;
    };
    int code = kExitOk;
    try {
        code = command();
    } catch (const InputError& e) {
        err << kProgram << ": " << OneLine(e.file) << ": " << OneLine(e.message) << "\n";
        return kExitBadInput;
    } catch (const UsageError& e) {
        err << kProgram << ": " << OneLine(e.message) << " (see --help)\n";
        return kExitBadInput;
    }
    // Results that never reached their reader are no results. The failed
    // write left its reason in errno.
    out.flush();
    if (!out) {
        // A reader that has gone away, as when a pipe is closed early, gets its own status and no
        // message.
        const bool gone = errno == EPIPE || (environment.outputGone && environment.outputGone());
        if (gone) return kExitBrokenPipe;
        err << kProgram << ": cannot write the output"
            << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
        // A lost output turns success into kExitBadInput, but a status the command had already set
        // stays: a diff that found differences still ends with its 4.
        return code == kExitOk ? kExitBadInput : code;
    }
    return code;
}

}  // namespace cli
