#pragma once
// What a program of Tessaly does first: its arguments as UTF-8 and its
// standard output as plain bytes, on every system.

#include <string>
#include <vector>

namespace platform {

// The program's arguments after its name, in UTF-8. On Windows they are read
// from the wide command line, whatever the code page, so that any character
// of a path arrives; elsewhere they are argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes the standard output pass bytes as they are (Windows would turn a
// line end into CR LF); nothing elsewhere.
void UseBinaryStandardOutput();

// Makes the standard output and error of a windowed program (which Windows
// starts without them) reach the caller: the handles it was given, else the
// console of the process that started it. Nothing elsewhere, where they are
// always there.
void UseCallerConsole();

} // namespace platform
