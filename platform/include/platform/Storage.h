#pragma once
// Structured storage: compound files of the Compound File Binary Format,
// major version 3 with 512-byte sectors and a 4096-byte mini-stream cutoff,
// written in direct mode (every write goes to the file; nothing is
// transacted).
//
// A compound file is created over a path, replacing any file there. Its root
// storage holds streams and sub-storages created by name; names are UTF-16,
// 1 to 31 characters, without '/', '\\', ':' or '!', and unique within their
// storage regardless of case. Stream data goes to the file as it is written
// (streams below the cutoff wait in memory until the root is released), so a
// large stream is never held in memory whole.
//
// Rules the layer enforces:
// - At most one stream of a compound file is open at a time, and no element
//   is created while one is.
// - A stream holds less than 4 GiB (version 3 stores 32-bit sizes): a write
//   that would make it 4 GiB or longer fails and writes nothing.
// - Children are released before their storage; the root last.
//
// Failures are results, never exceptions: every call that can fail answers
// false (or an element that is not open), and Error() then holds the reason
// in the system's words. The first failure of a compound file's own output
// (a full disk, say) makes every later call on it fail as well, and
// releasing the root reports it. Destructors release what is still open and
// ignore the result; call Release() to learn it.
//
// Single-threaded.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Longest stream a version 3 compound file holds: 4 GiB minus one byte.
inline constexpr std::uint64_t kMaxStreamSize = 0xFFFFFFFFull;

namespace detail {
struct StorageNode; // one open storage of a compound file being written
} // namespace detail

// An open stream. Move-only.
class StorageStream {
public:
    StorageStream() = default;
    ~StorageStream();
    StorageStream(StorageStream&& other) noexcept;
    StorageStream& operator=(StorageStream&& other) noexcept;
    StorageStream(const StorageStream&) = delete;
    StorageStream& operator=(const StorageStream&) = delete;

    bool IsOpen() const { return m_output != nullptr; }

    // Appends `size` bytes. False when the stream is not open, when it would
    // reach 4 GiB, or when the compound file's output failed.
    bool Write(const void* data, std::size_t size);

    // Direct mode keeps nothing back, so this only confirms that everything
    // written so far has been accepted by the output.
    bool Commit();

    // Closes the stream; false when it was not open or its output failed.
    bool Release();

    // Bytes written so far.
    std::uint64_t Size() const { return m_size; }
    const std::string& Error() const { return m_error; }

private:
    friend class Storage;
    std::shared_ptr<detail::StorageNode> m_parent;
    void* m_output = nullptr; // the library's stream object, owned
    std::u16string m_name;
    std::uint64_t m_size = 0;
    std::string m_error;
};

enum class StorageOp;

// An open storage: the root of a compound file or a sub-storage. Move-only.
class Storage {
public:
    Storage() = default;
    ~Storage();
    Storage(Storage&& other) noexcept;
    Storage& operator=(Storage&& other) noexcept;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Creates the compound file at `path` (replacing any file) and returns
    // its root storage; when that fails the result is not open and Error()
    // tells why.
    static Storage CreateDocfile(const std::string& path);

    // Creates the compound file from the start of the file open for writing
    // at `descriptor`, which stays the caller's; the file is written through
    // it and never opened by name. `name` is only for the library's messages.
    static Storage CreateDocfile(int descriptor, const std::string& name);

    bool IsOpen() const { return m_node != nullptr; }

    // A new stream or sub-storage named `name`; not open on failure, with
    // the reason in the result's Error() (and in this storage's Error()).
    StorageStream CreateStream(std::u16string_view name);
    Storage CreateStorage(std::u16string_view name);

    // Closes the storage. Releasing the root completes the compound file:
    // it writes the directory and allocation tables, flushes and closes the
    // file, and answers false if any of that, or any earlier output, failed.
    bool Release();

    const std::string& Error() const { return m_error; }

private:
    // The compound file over `stream`, which it then owns.
    static Storage createDocfileOn(std::FILE* stream, const std::string& name);
    // The library's object for a new child, or null with the error set.
    void* newChild(std::u16string_view name, StorageOp op, std::string& error);

    std::shared_ptr<detail::StorageNode> m_node;
    std::string m_error;
};

// Test seam: the operations of the layer at which a fault can be injected.
enum class StorageOp { CreateDocfile, CreateStream, CreateStorage, Write, Release };

// Test seam: before each operation the hook is asked with the operation and
// the element's name (empty for the root); a nonzero answer is an errno value
// with which the operation then fails. An empty function injects nothing.
void SetStorageFaultHook(std::function<int(StorageOp op, std::u16string_view name)> hook);

} // namespace platform
