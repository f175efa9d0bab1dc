/*
 * Keeps a style file up to date by compiling it, waiting for its inputs to change and compiling
 * again until a stop is requested. Watch::Run alternates between build and waitForChanges, handing
 * the changed files from one to the other; an empty list stands for the first build. Each build
 * captures StyleTool's messages in a string, replaces the watched set when the inputs differ, and
 * sums the result up in one line through BuildLine. The stop request is polled between steps and
 * from inside the compile, so the loop can end at either place.
 */
#include "WatchCommand.h"

#include "CommandLine.h"
#include "StyleTool.h"
#include "reading/MessageText.h"
#include "platform/FilePath.h"
#include "platform/FileWatcher.h"
#include "platform/ShellCommand.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <system_error>

namespace tools {

namespace {

namespace fs = std::filesystem;

// The polling interval used when the system's notifications cannot be had.
constexpr unsigned kFallbackPollMs = 500;

// An array and not a pointer, so that sizeof gives its length plus the terminating zero;
// JoinedMessages relies on this to cut the prefix off.
constexpr char kPrefix[] = "tessaly-style: ";

// Dots are resolved on the text alone: with /work as the current directory, "a/../style.json"
// becomes /work/style.json. If the current directory cannot be had, the path comes back as given.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(platform::NativePath(path), error);
    return error ? path : platform::Utf8Path(absolute.lexically_normal());
}

std::string WithThousands(std::uintmax_t n) {
    std::string digits = std::to_string(n);
    // Works from the right so that earlier insertions do not shift later positions: 1234567 has 7
    // digits, gets a comma at 4, then at 1, and reads 1,234,567. The index is signed because it
    // goes below zero for numbers of one or two digits.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

// The messages a build wrote, one a line with the program's name in front,
// as one text: "a; b".
std::string JoinedMessages(const std::string& messages) {
    std::string joined;
    std::istringstream lines(messages);
    std::string line;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.rfind(kPrefix, 0) == 0)
            line.erase(0, sizeof kPrefix - 1);
        if (line.empty())
            continue;
        joined += (joined.empty() ? "" : "; ") + line;
    }
    return joined.empty() ? "no reason given" : joined;
}

// Adds the files of `more` that `changes` lacks.
void Merge(std::vector<std::string>& changes, const std::vector<std::string>& more) {
    // Keeps the order in which files first changed, and a file saved twice is named once in the
    // build line.
    for (const std::string& path : more) {
        if (std::find(changes.begin(), changes.end(), path) == changes.end())
            changes.push_back(path);
    }
}

class Watch {
public:
    // The base folder and the first watched set are both built from m_manifest, so that member
    // must stay declared before them. Until a build has read the manifest, it is the only file
    // watched.
    Watch(const CommandLine& commandLine, std::ostream& out, std::ostream& err)
        : m_commandLine(commandLine), m_out(out), m_err(err),
          m_manifest(AbsolutePath(commandLine.manifestPath())),
          m_base(platform::Utf8Path(platform::NativePath(m_manifest).parent_path())), m_watched{m_manifest} {}

    int Run() {
        // Comes first so that a stop during the setup or the first build is already noticed by the
        // loop.
        platform::CatchStopSignals();
        if (!startWatcher())
            return kExitCompileFailed;
        std::vector<std::string> changed; // none before the first build
        while (!platform::StopRequested()) {
            build(changed);
            if (platform::StopRequested())
                break;
            // True only after the first build: waitForChanges returns an empty list only on a
            // stop, and that ends the loop. The notice is therefore printed once.
            if (changed.empty())
                m_err << kPrefix << "watching " << m_watched.size()
                      << (m_watched.size() == 1 ? " file" : " files")
                      << (m_watcher->Polls() ? " by polling" : "") << "; Ctrl-C ends\n"
                      << std::flush;
            changed = waitForChanges();
        }
        m_err << kPrefix << "stopped watching\n" << std::flush;
        return kExitWritten;
    }

private:
    bool startWatcher() {
        std::string error;
        // A first failure is told and tried again with the fixed polling interval; only a second
        // failure ends the watch, with status 1.
        m_watcher = platform::FileWatcher::Create(m_commandLine.pollMs(), error);
        if (m_watcher == nullptr) {
            m_err << kPrefix << error << "; looking at the files every " << kFallbackPollMs
                  << " ms instead\n";
            m_watcher = platform::FileWatcher::Create(kFallbackPollMs, error);
        }
        if (m_watcher == nullptr) {
            m_err << kPrefix << error << '\n';
            return false;
        }
        watchFiles();
        return true;
    }

    void watchFiles() {
        std::string error;
        // A failure here is only a warning, and the watch goes on.
        if (!m_watcher->SetFiles(m_watched, error))
            m_err << kPrefix << "warning: cannot watch " << error << '\n' << std::flush;
    }

    // One compile; its line, and --exec after a good one.
    void build(const std::vector<std::string>& changed) {
        std::ostringstream messages;
        // CompileOnce is called directly, without the out-of-memory handling in Run, so this
        // method catches bad_alloc itself and the watch outlives it.
        StyleTool tool(m_out, messages);
        CompileReport report;
        bool compiling = false;
        try {
            tool.CompileOnce(m_commandLine, compiling, &report,
                             [] { return platform::StopRequested(); });
        } catch (const std::bad_alloc&) {
            messages << kPrefix << "out of memory\n";
        }
        if (platform::StopRequested() && !report.written)
            return; // a compile stopped by Ctrl-C has nothing to tell
        // The manifest's files from now on; while it cannot be read, those
        // of the last build that read it.
        if (!report.inputs.empty() && report.inputs != m_watched) {
            m_watched = report.inputs;
            watchFiles();
        }
        std::string outcome;
        const std::string& output = m_commandLine.outputPath();
        // What counts is whether the file was written, not the exit status, which is ignored. A
        // build with --strict findings still reads "wrote" and still runs --exec.
        if (report.written) {
            // Warnings (checks, texts stored with "?") are told as a compile
            // tells them.
            m_err << messages.str() << std::flush;
            std::error_code error;
            // If the size cannot be read, the line just leaves it out.
            const std::uintmax_t size = fs::file_size(platform::NativePath(output), error);
            outcome = "wrote " + output +
                      (error ? std::string() : " (" + WithThousands(size) + " bytes)");
        } else {
            outcome = "failed, " + output + " left as it was: " + JoinedMessages(messages.str());
        }
        m_out << BuildLine(reading::TimeOfDay(), changed, m_base, outcome) << '\n' << std::flush;
        if (report.written && !m_commandLine.execCommand().empty())
            runExec();
    }

    void runExec() {
        const platform::ShellResult result = platform::RunShellCommand(m_commandLine.execCommand());
        if (!result.Succeeded())
            m_err << kPrefix << "--exec: '" << m_commandLine.execCommand() << "' "
                  << result.Describe() << '\n'
                  << std::flush;
    }

    // Waits for the first change, then for the changes to settle; the files
    // changed, or nothing once a stop is requested.
    std::vector<std::string> waitForChanges() {
        std::vector<std::string> changes;
        // Goes round again when the wait ends without naming a file, so an empty result from this
        // method means a stop.
        while (changes.empty() && !platform::StopRequested())
            changes = m_watcher->Wait(-1);
        const auto start = std::chrono::steady_clock::now();
        while (!platform::StopRequested()) {
            const std::vector<std::string> more = m_watcher->Wait(kSettleMs);
            if (more.empty())
                break;
            Merge(changes, more);
            // Files that never settle must not hold the build off for good. The limit is tested
            // only after a further batch has come, so changes arriving every 100 ms are gathered
            // for a little over two seconds and then built. The steady clock is not moved by
            // changes to the system time.
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kMaxSettleMs))
                break;
        }
        return changes;
    }

    const CommandLine& m_commandLine;
    std::ostream& m_out;
    std::ostream& m_err;
    const std::string m_manifest;
    const std::string m_base;
    std::vector<std::string> m_watched;
    std::unique_ptr<platform::FileWatcher> m_watcher;
};

} // namespace

std::string BuildLine(const std::string& clock, const std::vector<std::string>& changed,
                      const std::string& base, const std::string& outcome) {
    std::string names;
    for (const std::string& path : changed) {
        std::string shown = path;
        if (!base.empty()) {
            // With base /work, /work/img/a.bmp is shown as img/a.bmp. /other/b.bmp would become
            // ../other/b.bmp, so it keeps its full path, as does a file with no relative form,
            // such as one on another drive.
            const fs::path relative = platform::NativePath(path).lexically_relative(platform::NativePath(base));
            if (!relative.empty() && *relative.begin() != "..")
                shown = platform::Utf8Path(relative);
        }
        names += (names.empty() ? "" : ", ") + shown;
    }
    return clock + " " + (names.empty() ? "start" : names) + ": " + outcome;
}

int WatchAndCompile(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    // The temporary Watch lives until Run returns, and the command line and streams it refers to
    // belong to the caller.
    return Watch(commandLine, out, err).Run();
}

} // namespace tools
