#pragma once
// The file a program's result goes to, opened so that writing it is safe.
// What stands at the path is told by its kind (platform/FileKind.h); what
// is done with each kind is the caller's rule (OutputRule):
//
// - Replace: the new content goes in one step once it is complete: it is
//   written into a temporary file in the same folder (one without a name
//   where the file system allows it), synced, and renamed over the path;
//   the folder is synced after. Until Commit the path keeps its old file,
//   whatever happens to the process. A replaced file's permission bits
//   carry over without setuid and setgid, and its owner and group where
//   the caller may set them. When Commit finds another kind standing there
//   than one the rule replaces, the old file stays and Commit fails.
// - InPlace: the file that stands there is opened for writing and written
//   as it stands (not cut, not created: a free name fails); it is never
//   unlinked or renamed over. A FIFO that no program reads fails within
//   half a second instead of blocking for ever; a socket is connected to.
//   When what was opened is of a kind the rule does not write in place
//   (the name changed meanwhile), it fails.
// - Refuse: Open fails with the rule's reason.
// - Standard output is written as it stands (OpenStandardOutput).
//
// A symbolic link at the path is followed only where the kernel's protected
// symlinks rule would follow it: the link's owner is the caller or owns the
// folder, or the folder is not both sticky and world-writable. A dangling
// link is the free name it leads to (replaced: the file it names is made).
// A link of /proc/self/fd to an open pipe or socket can only be written in
// place.

#include "platform/FileKind.h"
#include "platform/TempFile.h"

#include <string>

namespace platform {

// What an output does with a kind of file standing at its path.
enum class OutputAction { Replace, InPlace, Refuse };

struct OutputDecision {
    OutputAction action = OutputAction::Refuse;
    std::string reason; // Refuse: why, the error Open reports
};

// The caller's rule: the decision for each kind (FileKind::None for a free
// name).
using OutputRule = OutputDecision (*)(FileKind kind);

class OutputFile {
public:
    enum class Kind { None, Replace, InPlace, StandardOutput };

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens `path` as described above, doing with what stands there what
    // `rule` decides for its kind. False on failure, with Error() the
    // reason and ErrorPath() what it concerns: the path, or the folder when
    // the folder is the reason (it cannot be opened or written in). A null
    // rule fails (EINVAL).
    bool Open(const std::string& path, OutputRule rule);

    // Opens the process's standard output.
    bool OpenStandardOutput();

    // The descriptor to write the content through.
    int Descriptor() const;
    Kind GetKind() const { return m_kind; }

    // Completes the output: a replacement is synced and put in place, a file
    // written in place is synced where it can be. False with Error() and
    // ErrorPath() set on failure; a replaced path keeps its old file then.
    bool Commit();

    // Closes without committing: a replacement is dropped and the path keeps
    // its old file. The destructor does the same.
    void Discard();

    const std::string& Error() const { return m_error; }
    const std::string& ErrorPath() const { return m_errorPath; }

private:
    bool fail(std::string path, std::string reason);
    bool failErrno(std::string path, int error);
    bool openInPlace(int dirFd, const std::string& name, const std::string& path,
                     bool followLink = false);
    bool carryOverIdentity();
    bool replacedWhileOpened(FileKind kind, const std::string& path);
    bool replacedWhileWritten(FileKind kind);

    Kind m_kind = Kind::None;
    OutputRule m_rule = nullptr; // asked again at Commit for what stands then
    TempFile m_temp;      // Replace: the new content
    std::string m_name;   // Replace: the target's name in m_temp's folder
    std::string m_path;   // the resolved path, for messages
    std::string m_folder; // the resolved folder, for messages
    int m_fd = -1;        // InPlace and StandardOutput
    std::string m_error;
    std::string m_errorPath;
};

} // namespace platform
