#pragma once
// Watching files for changes, and the stop request of a long-running
// command (Ctrl-C).
//
// A FileWatcher is told a set of files and reports which of them changed.
// It watches the files' folders rather than the files themselves: editors
// that save by writing a new file and renaming it over the old one (most
// image editors, vim) replace the file, and a watch held on the old one
// would see only the first save. A file that does not exist yet is watched
// all the same and reported when it appears; a folder that does not exist
// is looked for again now and then.
//
// Two kinds: the system's change notifications (inotify on Linux; the twin
// for Windows is ReadDirectoryChangesW), and polling, which compares each
// file's status (size, modification time, identity) every so many
// milliseconds, for file systems that send no notifications (network
// shares, some containers). Both are used the same way, from one thread:
//
//   auto watcher = platform::FileWatcher::Create(0, error);
//   watcher->SetFiles({"/styles/blue/style.json", "/styles/blue/main.bmp"}, error);
//   for (;;) { auto changed = watcher->Wait(-1); ... }
//
// A user interface calls Wait(0) on a timer: it never blocks then.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class FileWatcher {
public:
    virtual ~FileWatcher() = default;

    // A watcher on the system's notifications (`pollMs` 0), or one that
    // polls every `pollMs` milliseconds. Null, with `error` set to the
    // system's reason, when notifications cannot be had (out of watches,
    // no such service); polling always works.
    static std::unique_ptr<FileWatcher> Create(unsigned pollMs, std::string& error);

    // Watches exactly `paths` from now on (absolute or relative to the
    // current folder; each reported as given). Changes already seen for a
    // file that stays in the set are kept. False, with `error` set, when a
    // folder that exists cannot be watched; the others are watched.
    virtual bool SetFiles(const std::vector<std::string>& paths, std::string& error) = 0;

    // The watched files that changed (written, replaced, created, removed,
    // renamed away) since the last call, each once, in the order SetFiles
    // named them. Waits up to `timeoutMs` milliseconds for the first change
    // (0: looks and returns at once; negative: as long as it takes) and
    // returns early, possibly empty, once StopRequested().
    virtual std::vector<std::string> Wait(int timeoutMs) = 0;

    // Whether this watcher polls.
    virtual bool Polls() const = 0;
};

// From now on Ctrl-C and SIGTERM (on Windows: Ctrl+C, Ctrl+Break and the
// console's close) no longer end the process: they set the stop request,
// which ends a FileWatcher's Wait at once. A second Ctrl-C while the first
// is still unanswered does the same again; the program decides how to end.
void CatchStopSignals();
// Whether a stop has been requested (by a signal caught, or RequestStop).
bool StopRequested();
// Requests a stop as a signal would; safe inside a signal handler.
void RequestStop();

} // namespace platform
