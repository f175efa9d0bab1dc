#pragma once
// The temporary folder and temporary files held by their descriptor.
//
// A temporary file is written and read through the descriptor that created
// it; it is never opened again by name, so nobody can swap another file or a
// link in under its name. Where the file system allows it (Linux, O_TMPFILE)
// the file has no name at all and vanishes with the process however the
// process ends, kill -9 included. Elsewhere it is created exclusively under a
// unique name; a file that needs no name is unlinked at once, and a named
// one is removed when the process is ended by SIGINT, SIGTERM or SIGHUP.

#include <string>
#include <string_view>

namespace platform {

// The user's temporary folder (TMPDIR, or the system's default when it is
// not set), without a trailing separator.
std::string TempPath();

// A new, empty folder in TempPath() under a unique name ("tessaly-" and six
// characters), removed with everything in it when the object goes. Path()
// is empty when no folder could be made.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A temporary file. Move-only; the destructor closes it, and a file that
// still has a temporary name loses it.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates a new, empty file in `folder`, open for reading and writing,
    // with the permission bits `mode` (before the umask). A named file is
    // called `prefix`, eight hexadecimal digits and ".tmp". Without
    // `linkable` the file can never get a name in the folder (a named one
    // loses its name at once); with it, LinkAs can later put it in place.
    // False, with Error() set to the system's reason, on failure.
    bool Create(const std::string& folder, std::string_view prefix, unsigned mode = 0600,
                bool linkable = false);

    // Gives the complete file the name `name` in its folder, replacing what
    // stood there in one step (a reader sees the old file or the new one,
    // never a part): the file's data is synced first and the folder after.
    // When `name` turns out to be another file afterwards (another process
    // renamed something over it at the same moment), that is a failure.
    // False, with Error() set, on failure; the file keeps no name then.
    bool LinkAs(const std::string& name);

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // The folder's descriptor, open while the file is.
    int FolderDescriptor() const { return m_dirFd; }
    const std::string& Error() const { return m_error; }
    // The errno value of the last failure.
    int ErrorNumber() const { return m_errno; }

    // Closes the file; a temporary name is removed first.
    void Close();

private:
    bool fail(int error);
    bool createNamed(std::string_view prefix, unsigned mode, bool keepName);
    void dropName();

    int m_fd = -1;
    int m_dirFd = -1;
    std::string m_name; // the temporary name in the folder; empty when none
    int m_slot = -1;    // the clean-up slot that holds the name, or -1
    bool m_anonymous = false;
    std::string m_error;
    int m_errno = 0;
};

} // namespace platform
