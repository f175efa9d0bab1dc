#pragma once
// The batch compiler's whole run: reads the command line and the manifest,
// sets up the effect table as the main dialog does, and calls the compile
// core. main() only hands it the streams.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace manifest {
struct StyleManifest;
}

namespace tools {

class CommandLine;

// Exit statuses.
inline constexpr int kExitWritten = 0; // style file written, or help / version shown
// The compile failed, or, with --strict, a check found something.
inline constexpr int kExitCompileFailed = 1;
inline constexpr int kExitUsage = 2; // bad command line or manifest; nothing written

// What one compile did, for a caller that runs many (compile --watch).
struct CompileReport {
    // The files the style is made from (StyleInputs), once the manifest has
    // been read; empty when it could not be.
    std::vector<std::string> inputs;
    // Whether the style file was written.
    bool written = false;
};

class StyleTool {
public:
    // `out` receives --help, --version and --verbose; `err` errors and warnings.
    StyleTool(std::ostream& out, std::ostream& err);

    // Runs with `args` (without the program's name) and gives the exit
    // status. Running out of memory anywhere is an error exit like any other.
    int Run(const std::vector<std::string>& args);

    // One compile as the command line asks: the manifest with the options
    // over it, the checks, the style file and the dependency file. Gives
    // the exit status; `report`, when given, receives what it did, and
    // `cancel`, when given, is asked while the compound file is written:
    // true stops the compile, leaving the output as it was.
    int CompileOnce(const CommandLine& commandLine, bool& compiling,
                    CompileReport* report = nullptr, std::function<bool()> cancel = {});

private:
    // The run itself.
    int runCommand(const std::vector<std::string>& args);
    int usageError(const std::string& message);
    // Reads the manifest at `path` (none when empty) over `manifest`; false,
    // with the error told, when it cannot. Its warnings (unknown keys) are
    // told too; `warned`, when given, says whether there were any.
    bool readManifest(const std::string& path, manifest::StyleManifest& manifest,
                      bool* warned = nullptr);
    // The preview command: renders an effect's row to OUT.
    int runPreview(const CommandLine& commandLine);
    // Writes the dependency rule `rule` to `path`; false, with the message
    // told, when it cannot.
    bool writeDepfile(const std::string& path, const std::string& rule);

    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace tools
