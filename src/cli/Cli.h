#pragma once
// torvane-cli: offline inspection of what the program would send and what a
// device sent. Run is the whole tool; main only hands it the process's
// arguments and streams. No shared state: calls may run on any thread.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitShortDump = 3;

// `args` are the arguments after the program name. On bad input nothing is
// written to `out` and one line naming the file goes to `err`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
