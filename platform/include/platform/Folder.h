#pragma once
// A folder held open by its descriptor. Files and folders inside it are
// made and opened by name relative to that descriptor, one name at a time
// and never through a symbolic link, so a link that stands in the folder (or
// one that another program puts there meanwhile) cannot send a write
// outside it.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Folder {
public:
    // What stands at a name in the folder, as it stands (a link is a link).
    enum class Entry { None, File, Folder, Link, Other };

    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens the folder at `path` (a link at `path` itself is followed: the
    // caller named it). With `create`, a missing folder is made first,
    // with its missing parents. False, with Error() set, on failure.
    bool Open(const std::string& path, bool create = false);

    // Opens the folder `name` inside this one into `folder`, making it first
    // when it is missing and `create` is set. A link or anything else than a
    // folder at `name` is a failure.
    bool OpenFolderAt(const std::string& name, Folder& folder, bool create) const;
    // Makes the folder `name`; an existing folder of that name is no failure.
    bool MakeFolderAt(const std::string& name) const;

    // A new file `name`, open for writing (O_CREAT | O_EXCL, never through a
    // link). With `replace`, a regular file that stands there is removed
    // first (a hard link to it elsewhere keeps its content); anything else
    // there (a link, a FIFO, a device, a folder) is a failure and is left
    // alone. Returns the descriptor, which the caller closes, or -1 with
    // Error() set.
    int OpenFileAt(const std::string& name, bool replace) const;
    // Removes the file `name` (not a folder); a missing one is no failure.
    bool RemoveFileAt(const std::string& name) const;

    Entry EntryAt(const std::string& name) const;
    // The names in the folder, without "." and "..". Empty on failure.
    std::vector<std::string> Names() const;

    // Asks the system to bring everything written to the folder's file
    // system to the storage device, once for many files, and waits for it.
    bool SyncAll() const;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // The path the folder was opened as, for messages (a subfolder's is its
    // parent's path and its name).
    const std::string& Path() const { return m_path; }
    // `name` inside the folder, for messages.
    std::string PathOf(const std::string& name) const;
    // The system's reason for the last failure.
    const std::string& Error() const { return m_error; }
    void Close();

private:
    bool failErrno(int error) const;
    bool fail(std::string reason) const;

    int m_fd = -1;
    std::string m_path;
    mutable std::string m_error;
};

// A file made new in a Folder (Folder::OpenFileAt) and written through its
// descriptor. It is kept only when Close succeeds; one destroyed before, or
// whose writing failed, is removed again, so no half-written file stays.
// Nothing is synced here: Folder::SyncAll does that once for many files.
class FolderFile {
public:
    FolderFile() = default;
    ~FolderFile();
    FolderFile(const FolderFile&) = delete;
    FolderFile& operator=(const FolderFile&) = delete;

    // Makes `name` in `folder` (which must stay open while the file is).
    // False with Error() ("PATH: reason") set on failure.
    bool Open(const Folder& folder, const std::string& name, bool replace);
    // Writes all of `bytes`; false (and every later write) once one failed.
    bool Write(const void* data, std::size_t size);
    // Closes the file; false, with Error() set and the file removed, when
    // a write or the close failed.
    bool Close();

    std::string Path() const;
    const std::string& Error() const { return m_error; }

private:
    void discard();

    const Folder* m_folder = nullptr;
    std::string m_name;
    int m_fd = -1;
    int m_errno = 0;
    std::string m_error;
};

} // namespace platform
