#pragma once
// Where the program keeps what it keeps between runs for this user:
// $XDG_DATA_HOME/Torvane, normally ~/.local/share/Torvane. Read from the
// environment at each call, so tests can point it at a scratch folder.
//
// Plain functions; any thread (the environment is not changed here).

#include <string>

namespace files {

// Empty when neither XDG_DATA_HOME nor HOME gives an absolute folder. Not
// made here.
std::string DataFolder();

}  // namespace files
