#pragma once
// The torvane-sim command as a function, so tests run it in-process: parses
// the arguments, serves a simulated device until stopFd becomes readable or
// an injected hang-up has closed the line, then stops it and saves its
// memory. Prints the served pseudo-terminal path on out, errors (and with
// --verbose the exchange) on err. Returns the process exit code: 0, 1 when
// the system fails it, 2 for bad arguments or a memory file it cannot use.
//
// Test hook: when the environment holds TORVANE_SIM_SAVE_PAUSE_MS, the save
// at exit writes "saving through <temporary>" to err once the temporary file
// holds the image, then waits that long before renaming it, so a test can
// kill the process in the middle of the save.
//
// Thread contract: runs on the calling thread (plus the simulator's serving
// thread); out is written from the calling thread only, err from both under
// one lock.

#include <ostream>
#include <string>
#include <vector>

// args: the arguments without the program name.
int RunSimulatorTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     int stopFd);
