#pragma once
// The torvane-sim command as a function, so tests run it in-process: parses
// the arguments, serves a simulated device until stopFd becomes readable,
// then stops it and saves its memory. Prints the served pseudo-terminal path
// on out, errors on err. Returns the process exit code.
//
// Thread contract: runs on the calling thread (plus the simulator's serving
// thread); out and err are written from the calling thread only.

#include <ostream>
#include <string>
#include <vector>

// args: the arguments without the program name.
int RunSimulatorTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     int stopFd);
