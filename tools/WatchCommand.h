#pragma once
// compile --watch: compiles, then watches the manifest and every file the
// style is made from, and compiles again whenever they change.
//
// The files are the manifest's inputs (StyleInputs), read again after every
// build, so a file the manifest names from a change on is watched from then
// on; while the manifest cannot be read, the files of the last build that
// read it stay watched. Changes are gathered until none has come for
// kSettleMs (a save that writes several files, or one in several steps,
// gives one build). Each build prints one line on `out`: the time, the
// files that changed, and the outcome with the style file's size, or why
// the build failed (the last good style file stays as it was). After each
// good build --exec's command line runs through the shell; its failure is
// told on `err` and the watch goes on. Ctrl-C and SIGTERM end the watch,
// stopping a compile that runs, with status 0.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

class CommandLine;

// How long changes must have stopped before a build starts, and the longest
// a build waits for files that keep changing.
inline constexpr int kSettleMs = 200;
inline constexpr int kMaxSettleMs = 2000;

// Runs the watch for `commandLine` (a compile with --watch) until a stop is
// requested; the exit status.
int WatchAndCompile(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

// The build line (the clock from reading::TimeOfDay): "HH:MM:SS CHANGED: OUTCOME", CHANGED the files named
// relative to `base` (when they lie under it), joined by ", ", or "start".
std::string BuildLine(const std::string& clock, const std::vector<std::string>& changed,
                      const std::string& base, const std::string& outcome);

} // namespace tools
