#pragma once
// The file a program's result goes to, opened so that writing it is safe:
//
// - A regular file, or a path where nothing stands yet, gets the new content
//   in one step once it is complete: it is written into a temporary file in
//   the same folder (one without a name where the file system allows it),
//   synced, and renamed over the path; the folder is synced after. Until
//   Commit the path keeps its old file, whatever happens to the process.
//   A replaced file's permission bits carry over without setuid and setgid,
//   and its owner and group where the caller may set them.
// - Any other existing file (a character device, a FIFO, a socket) is
//   written in place; it is never unlinked or renamed over. A FIFO that no
//   program reads fails within half a second instead of blocking for ever.
// - Standard output is written as it stands.
// - A folder is refused.
//
// A symbolic link at the path is followed only where the kernel's protected
// symlinks rule would follow it: the link's owner is the caller or owns the
// folder, or the folder is not both sticky and world-writable. A dangling
// link creates the file it names.

#include "platform/TempFile.h"

#include <string>

namespace platform {

class OutputFile {
public:
    enum class Kind { None, Replace, InPlace, StandardOutput };

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens `path` as described above. False on failure, with Error() the
    // reason and ErrorPath() what it concerns: the path, or the folder when
    // the folder is the reason (it cannot be opened or written in).
    bool Open(const std::string& path);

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

    Kind m_kind = Kind::None;
    TempFile m_temp;      // Replace: the new content
    std::string m_name;   // Replace: the target's name in m_temp's folder
    std::string m_path;   // the resolved path, for messages
    std::string m_folder; // the resolved folder, for messages
    int m_fd = -1;        // InPlace and StandardOutput
    std::string m_error;
    std::string m_errorPath;
};

} // namespace platform
