#include <unistd.h>
#include <csignal>

#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"

int main(int argc, char** argv) {
    // A closed pipe is an output error to report, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    cli::Environment environment;
    environment.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    return cli::Run(args, std::cout, std::cerr, environment);
}
