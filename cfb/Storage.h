#pragma once
// Structured storage over the planned compound file (cfb/Writer.h): the
// calls the compile makes (create the compound file, create streams and
// sub-storages by name, write, commit, release) build the tree of the file;
// releasing the root completes its plan. Nothing is written anywhere: the
// file's bytes are then produced by CompoundFile::ReadAt, as often and in
// whatever order the caller needs.
//
// A stream's content is either written (held in memory: the texts and the
// small records) or attached from a source of known size (a component
// file, read only when the file's bytes are produced).
//
// Rules the layer enforces, as the platform's structured storage does:
// - Names are 1 to 31 UTF-16 units without '/', '\\', ':' or '!', unique
//   within their storage regardless of case.
// - At most one stream of a compound file is open at a time, and no element
//   is created while one is.
// - A stream holds less than 4 GiB.
// - Children are released before their storage; the root last.
//
// Failures are results, never exceptions: every call that can fail answers
// false (or an element that is not open), and Error() then holds the reason.
// Single-threaded.

#include "cfb/Writer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cfb {

namespace detail {
struct Docfile;
struct StorageNode;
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

    bool IsOpen() const { return m_parent != nullptr; }

    // Appends `size` bytes. False when the stream is not open, when its
    // content is attached, or when it would reach 4 GiB.
    bool Write(const void* data, std::size_t size);

    // Makes the stream's content the first `size` bytes of `source`, read
    // when the file's bytes are produced. Only on a stream nothing was
    // written to; false when it would reach 4 GiB.
    bool WriteFrom(std::shared_ptr<StreamSource> source, std::uint64_t size);

    // Nothing is kept back, so this only confirms the stream is open.
    bool Commit();

    // Closes the stream; false when it was not open.
    bool Release();

    std::uint64_t Size() const;
    const std::string& Error() const { return m_error; }

private:
    friend class Storage;
    // The stream's element, when it is open and no fault is injected; else
    // null with the error set.
    Element* writable();

    std::shared_ptr<detail::StorageNode> m_parent;
    std::size_t m_element = 0;
    std::string m_error;
};

// An open storage: the root of a compound file or a sub-storage. Move-only.
class Storage {
public:
    Storage() = default;
    ~Storage();
    Storage(Storage&& other) noexcept;
    Storage& operator=(Storage&& other) noexcept;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // A new compound file's root storage; not open (Error() set) only when
    // the test seam says so.
    static Storage CreateDocfile();

    bool IsOpen() const { return m_node != nullptr; }

    // A new stream or sub-storage named `name`; not open on failure, with
    // the reason in the result's Error() (and in this storage's Error()).
    StorageStream CreateStream(std::u16string_view name);
    Storage CreateStorage(std::u16string_view name);

    // Closes the storage. Releasing the root completes the compound file's
    // plan (Planned()); false when children are still open.
    bool Release();

    // The root's planned file once the root has been released; null before,
    // and for a sub-storage.
    std::shared_ptr<const CompoundFile> Planned() const { return m_planned; }

    const std::string& Error() const { return m_error; }

private:
    // The new child's index in the tree, or 0 with the error set.
    std::size_t newChild(std::u16string_view name, bool isStorage, std::string& error);

    std::shared_ptr<detail::StorageNode> m_node;
    std::shared_ptr<const CompoundFile> m_planned;
    std::string m_error;
};

// Test seam: the operations of the layer at which a fault can be injected.
enum class StorageOp { CreateDocfile, CreateStream, CreateStorage, Write, Release };

// Test seam: before each operation the hook is asked with the operation and
// the element's name (empty for the root); a nonzero answer is an errno value
// with which the operation then fails. An empty
// function injects nothing.
void SetStorageFaultHook(std::function<int(StorageOp op, std::u16string_view name)> hook);

} // namespace cfb
