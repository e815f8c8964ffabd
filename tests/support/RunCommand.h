// Runs a command line through the system's shell and keeps what it wrote to its standard output (a test's
// own redirections, such as 2>&1, still apply). Portable C++ and the platform's reading of the status.
#pragma once

#include "platform/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

struct TCommandRun {
    int ExitCode = -1; // the command's exit code; 128 + the signal number when one ended it
    std::string Output;
};

inline TCommandRun RunCommand(const std::string& command) {
    TScratchFolder scratch("vellum-command");
    const std::string outputFile = scratch.Path + "/output";
    TCommandRun run;
    run.ExitCode = CommandExitCode(std::system(("( " + command + " ) > \"" + outputFile + "\"").c_str()));
    std::ifstream in(outputFile, std::ios::binary);
    run.Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}
