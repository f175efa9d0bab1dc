#pragma once
// Runs a command line the user typed, through the system's shell (/bin/sh
// -c here; cmd /c on Windows), with the program's standard streams, and
// waits for it.

#include <string>

namespace platform {

struct ShellResult {
    bool started = false; // false: the shell could not be run (see error)
    int exitStatus = 0;   // the command's exit status when it exited
    int signal = 0;       // the signal that ended it, or 0
    std::string error;    // why the shell could not be run

    bool Succeeded() const { return started && signal == 0 && exitStatus == 0; }
    // "exited with status 3", "was ended by signal 9 (Killed)", or the error.
    std::string Describe() const;
};

ShellResult RunShellCommand(const std::string& commandLine);

} // namespace platform
