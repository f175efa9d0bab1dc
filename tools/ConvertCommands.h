#pragma once
// The convert and avi commands: pictures made into the files the client
// reads (stylefile/Convert.h), written to their output through
// platform::OutputFile, so a file that stood there is replaced only by a
// complete new one.

#include <iosfwd>
#include <string>

namespace tools {

struct ConvertRequest;

// Makes `request`'s file at `outputPath` ("-": standard output). Folders
// among the inputs of a clip stand for the pictures in them, in the order of
// their names. Gives the exit status: kExitWritten, or kExitCompileFailed
// with the reason told on `err`. `out` (or `err`, when the file goes to
// standard output) gets a line saying what was made when `verbose`.
int RunConvert(const ConvertRequest& request, const std::string& outputPath, bool verbose,
               std::ostream& out, std::ostream& err);

} // namespace tools
