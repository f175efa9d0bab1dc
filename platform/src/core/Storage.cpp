/*
 * Writes a compound file through libgsf as a tree of storages and streams. CreateDocfile starts
 * the file and returns its root; CreateStream and CreateStorage add children through newChild.
 * Elements must be released before the storage that holds them, and releasing the root completes
 * the file. One Docfile is shared by the whole tree: it allows a single open stream at a time and
 * keeps the first output failure, which later operations then report too. A hook can inject errno
 * values to make chosen operations fail.
 */
#include "platform/Storage.h"

#include "platform/CodePage.h"
#include "platform/FileStream.h"

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <set>
#include <utility>

namespace platform {

namespace detail {

// The compound file being written: the file, the library's sink over it and
// its root. Shared by every open element of the file.
struct Docfile {
    std::FILE* file = nullptr;
    GsfOutput* sink = nullptr;
    GsfOutfile* root = nullptr;
    // Set by CreateStream and cleared when that stream is released. While it is set, createProblem
    // refuses new streams and storages anywhere in the file, not just beside the stream.
    bool streamOpen = false;
    std::string failure; // the first failure of the output; sticky
};

// State of one storage, shared by its Storage handle and the open streams and sub-storages below
// it, so a child can still reach its parent's counter when it is released.
struct StorageNode {
    std::shared_ptr<Docfile> file;
    std::shared_ptr<StorageNode> parent; // null for the root
    GsfOutfile* outfile = nullptr;       // a sub-storage's own reference; the root's is file->root
    // A name stays here after its element is released, because the element remains in the file and
    // the name cannot be used again.
    std::set<std::u16string> names;      // children's names, upper case
    std::u16string name;                 // empty for the root
    // Counts streams and sub-storages alike; Storage::Release refuses to close while it is not 0.
    int openChildren = 0;
};

} // namespace detail

namespace {

using detail::Docfile;
using detail::StorageNode;

constexpr unsigned kSectorSize = 512; // version 3
constexpr unsigned kMiniSectorSize = 64;
constexpr std::size_t kMaxNameLength = 31; // UTF-16 units, without the terminator

std::function<int(StorageOp, std::u16string_view)>& faultHook() {
    static std::function<int(StorageOp, std::u16string_view)> hook;
    return hook;
}

// The errno value the test seam injects for `op`, or 0.
int injectedFault(StorageOp op, std::u16string_view name) {
    return faultHook() ? faultHook()(op, name) : 0;
}

void initLibrary() {
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    (void)initialised;
}

// Whether the output has taken everything so far; records the first failure.
bool outputHealthy(Docfile& file) {
    // Once a failure is recorded the answer stays false and the text is not replaced, so the first
    // cause is the one reported.
    if (!file.failure.empty())
        return false;
    // The library's own message is preferred; an error known only to the C stream is reported as
    // EIO.
    if (const GError* error = gsf_output_error(file.sink))
        file.failure = error->message;
    else if (std::ferror(file.file))
        file.failure = std::strerror(EIO);
    return file.failure.empty();
}

// Names are compared in upper case, so "Data" and "DATA" count as the same element.
std::u16string upperCase(std::u16string_view name) {
    return QString::fromUtf16(name.data(), qsizetype(name.size())).toUpper().toStdU16String();
}

// The reason `name` cannot be a new child of `node`, or empty.
std::string nameProblem(const StorageNode& node, std::u16string_view name) {
    // The length is in UTF-16 units: a character outside the basic plane takes two of the 31.
    if (name.empty() || name.size() > kMaxNameLength)
        return "element names have 1 to 31 characters";
    if (name.find_first_of(u"/\\:!") != std::u16string_view::npos)
        return "element names may not contain '/', '\\', ':' or '!'";
    if (node.names.count(upperCase(name)) != 0)
        return "an element of that name already exists";
    return {};
}

// The reason no child can be created in `node` now, or empty.
std::string createProblem(StorageNode& node, std::u16string_view name) {
    // A failed output is reported before an open stream or a bad name, since nothing more can be
    // written in that case.
    if (!outputHealthy(*node.file))
        return node.file->failure;
    if (node.file->streamOpen)
        return "another stream of the compound file is still open";
    return nameProblem(node, name);
}

// Completes the compound file: directory, tables, flush, close. Every step is
// checked; the first failure is kept.
bool closeDocfile(Docfile& file) {
    // Closing the root writes through the sink into the C stream, so it has to come before the
    // flush and the fclose.
    const bool closed = gsf_output_close(GSF_OUTPUT(file.root));
    // Called while sink and file are still set, because it reads both.
    outputHealthy(file);
    if (!closed && file.failure.empty())
        file.failure = "the compound file could not be completed";
    g_object_unref(file.root);
    g_object_unref(file.sink);
    file.root = nullptr;
    file.sink = nullptr;
    // Buffered bytes may reach the disk only now, so a full disk can first show at the flush or
    // the close.
    if (std::fflush(file.file) != 0 && file.failure.empty())
        file.failure = std::strerror(errno);
    if (std::ferror(file.file) && file.failure.empty())
        file.failure = std::strerror(EIO);
    // The stream is closed even after an earlier failure; the failure text is then left alone.
    if (std::fclose(file.file) != 0 && file.failure.empty())
        file.failure = std::strerror(errno);
    file.file = nullptr;
    return file.failure.empty();
}

} // namespace

// ---- StorageStream

StorageStream::~StorageStream() {
    Release();
}

// The source is left with a null output, so only one object closes and unreferences it.
StorageStream::StorageStream(StorageStream&& other) noexcept
    : m_parent(std::move(other.m_parent)), m_output(std::exchange(other.m_output, nullptr)),
      m_name(std::move(other.m_name)), m_size(other.m_size), m_error(std::move(other.m_error)) {}

StorageStream& StorageStream::operator=(StorageStream&& other) noexcept {
    if (this != &other) {
        // The stream held here is closed before the other is taken over. Call Release beforehand
        // to learn how that close went, as m_error is overwritten below.
        Release();
        m_parent = std::move(other.m_parent);
        m_output = std::exchange(other.m_output, nullptr);
        m_name = std::move(other.m_name);
        m_size = other.m_size;
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool StorageStream::Write(const void* data, std::size_t size) {
    if (!IsOpen()) {
        m_error = "the stream is not open";
        return false;
    }
    // An injected fault fails this call alone: it is not stored in the Docfile, and nothing is
    // written.
    if (const int fault = injectedFault(StorageOp::Write, m_name)) {
        m_error = std::strerror(fault);
        return false;
    }
    // Comparing with the room left avoids an overflow in m_size + size. With 10 bytes left, a
    // write of 10 passes and one of 11 is refused whole, leaving the stream usable.
    if (size > kMaxStreamSize - m_size) {
        m_error = "the stream would reach 4 GiB; a version 3 compound file holds streams of "
                  "less than 4 GiB";
        return false;
    }
    Docfile& file = *m_parent->file;
    // An empty write counts as written without a call to the library, but still reports an earlier
    // failure of the file.
    const bool written = size == 0 || gsf_output_write(static_cast<GsfOutput*>(m_output), size,
                                                       static_cast<const guint8*>(data));
    // The library may refuse a write without recording an error; EIO then becomes the lasting
    // failure of the file.
    if (outputHealthy(file) && !written)
        file.failure = std::strerror(EIO);
    if (!file.failure.empty()) {
        m_error = file.failure;
        return false;
    }
    m_size += size;
    return true;
}

// Checks for failures so far but flushes nothing. Bytes may stay buffered until the root is
// released, so success here does not prove they are on disk.
bool StorageStream::Commit() {
    if (!IsOpen()) {
        m_error = "the stream is not open";
        return false;
    }
    if (!outputHealthy(*m_parent->file)) {
        m_error = m_parent->file->failure;
        return false;
    }
    return true;
}

bool StorageStream::Release() {
    if (!IsOpen())
        return false;
    auto* output = static_cast<GsfOutput*>(std::exchange(m_output, nullptr));
    Docfile& file = *m_parent->file;
    // Closing finishes the stream in the library and unreferencing drops this object's hold on it;
    // both are needed.
    const bool closed = gsf_output_close(output);
    g_object_unref(output);
    file.streamOpen = false;
    m_parent->openChildren--;
    m_parent.reset();
    bool ok = outputHealthy(file);
    m_error = ok ? std::string() : file.failure;
    if (ok && !closed) {
        m_error = "the stream could not be closed";
        ok = false;
    }
    // The fault comes after the real close, so streamOpen and openChildren are already updated
    // when the error is returned.
    if (const int fault = injectedFault(StorageOp::Release, m_name); ok && fault) {
        m_error = std::strerror(fault);
        ok = false;
    }
    return ok;
}

// ---- Storage

Storage::~Storage() {
    Release();
}

Storage::Storage(Storage&& other) noexcept
    : m_node(std::move(other.m_node)), m_error(std::move(other.m_error)) {}

Storage& Storage::operator=(Storage&& other) noexcept {
    if (this != &other) {
        Release();
        m_node = std::move(other.m_node);
        m_error = std::move(other.m_error);
    }
    return *this;
}

// Opening with "wb" empties an existing file at once. A failure gives back a storage that is not
// open and carries the reason in its error.
Storage Storage::CreateDocfile(const std::string& path) {
    if (const int fault = injectedFault(StorageOp::CreateDocfile, u"")) {
        Storage result;
        result.m_error = std::strerror(fault);
        return result;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Storage result;
        result.m_error = std::strerror(errno);
        return result;
    }
    return createDocfileOn(file, path);
}

Storage Storage::CreateDocfile(int descriptor, const std::string& name) {
    if (const int fault = injectedFault(StorageOp::CreateDocfile, u"")) {
        Storage result;
        result.m_error = std::strerror(fault);
        return result;
    }
    std::string reason;
    std::FILE* file = OpenDescriptorStream(descriptor, "wb", &reason);
    // The compound file must begin at offset 0 wherever the descriptor stood. A descriptor that
    // cannot seek, such as a pipe, is refused here.
    if (file == nullptr || std::fseek(file, 0, SEEK_SET) != 0) {
        Storage result;
        // The reason is taken before fclose, which may change errno.
        result.m_error = file == nullptr ? reason : std::strerror(errno);
        if (file != nullptr)
            std::fclose(file);
        return result;
    }
    return createDocfileOn(file, name);
}

// Takes over the stream: it is closed here if the start fails, otherwise by closeDocfile when the
// root is released.
Storage Storage::createDocfileOn(std::FILE* stream, const std::string& name) {
    initLibrary();
    Storage result;
    auto file = std::make_shared<Docfile>();
    file->file = stream;
    // TRUE tells the sink to leave the C stream open, so that closeDocfile can flush and close it
    // and check each result.
    file->sink = gsf_output_stdio_new_FILE(name.c_str(), file->file, TRUE);
    file->root =
        file->sink ? gsf_outfile_msole_new_full(file->sink, kSectorSize, kMiniSectorSize) : nullptr;
    if (file->root == nullptr) {
        if (file->sink != nullptr)
            g_object_unref(file->sink);
        std::fclose(file->file);
        file->file = nullptr;
        result.m_error = "the compound file could not be started";
        return result;
    }
    result.m_node = std::make_shared<StorageNode>();
    result.m_node->file = std::move(file);
    return result;
}

StorageStream Storage::CreateStream(std::u16string_view name) {
    StorageStream stream;
    void* output = newChild(name, StorageOp::CreateStream, stream.m_error);
    if (output == nullptr)
        return stream;
    // Set only after newChild has succeeded, so a refused name does not block the file.
    m_node->file->streamOpen = true;
    stream.m_parent = m_node;
    stream.m_output = output;
    stream.m_name = name;
    return stream;
}

// Does not set streamOpen, so several sub-storages may be open at the same time, nested or side by
// side.
Storage Storage::CreateStorage(std::u16string_view name) {
    Storage child;
    void* output = newChild(name, StorageOp::CreateStorage, child.m_error);
    if (output == nullptr)
        return child;
    child.m_node = std::make_shared<StorageNode>();
    child.m_node->file = m_node->file;
    child.m_node->parent = m_node;
    child.m_node->outfile = GSF_OUTFILE(static_cast<GsfOutput*>(output));
    child.m_node->name = name;
    return child;
}

// Creates the library's object for a new stream or sub-storage `name` and
// counts it as an open child; null with `error` (and this storage's error)
// set when the name is refused, a fault is injected or the library fails.
void* Storage::newChild(std::u16string_view name, StorageOp op, std::string& error) {
    if (!IsOpen()) {
        m_error = error = "the storage is not open";
        return nullptr;
    }
    const bool isStorage = op == StorageOp::CreateStorage;
    std::string problem = createProblem(*m_node, name);
    // A real problem takes precedence over an injected fault.
    if (const int fault = injectedFault(op, name); problem.empty() && fault)
        problem = std::strerror(fault);
    // The root node has no outfile of its own and uses the one in the Docfile.
    GsfOutfile* parent = m_node->outfile ? m_node->outfile : m_node->file->root;
    GsfOutput* output = nullptr;
    if (problem.empty()) {
        output = gsf_outfile_new_child(parent, Utf16ToSystem(name).c_str(), isStorage);
        if (output == nullptr)
            problem =
                isStorage ? "the storage could not be created" : "the stream could not be created";
    }
    if (!problem.empty()) {
        m_error = error = problem;
        return nullptr;
    }
    // The name is taken and the child counted only after success, so a failed creation can be
    // tried again under the same name.
    m_node->names.insert(upperCase(name));
    m_node->openChildren++;
    return output;
}

bool Storage::Release() {
    if (!IsOpen())
        return false;
    // The local pointer keeps the node and its Docfile alive to the end of the call, although the
    // handle has already given them up.
    std::shared_ptr<StorageNode> node = std::move(m_node);
    if (node->openChildren != 0) {
        // Closing a storage under open children would lose them; keep it
        // open for them and fail, so the mistake shows.
        m_node = std::move(node);
        m_error = "elements of the storage are still open";
        return false;
    }
    Docfile& file = *node->file;
    bool ok = true;
    if (node->parent) {
        ok = gsf_output_close(GSF_OUTPUT(node->outfile));
        g_object_unref(node->outfile);
        // Lets the parent be released once its last child is gone.
        node->parent->openChildren--;
        // outputHealthy stands first so that it runs, and records the library's error, even when
        // the close has failed.
        ok = outputHealthy(file) && ok;
        m_error = !file.failure.empty() ? file.failure
                  : ok                  ? std::string()
                                        : "the storage could not be closed";
    } else {
        // The root has no parent: releasing it completes and closes the whole file.
        ok = closeDocfile(file);
        m_error = file.failure;
    }
    if (const int fault = injectedFault(StorageOp::Release, node->name); ok && fault) {
        m_error = std::strerror(fault);
        ok = false;
    }
    return ok;
}

// The hook receives the operation and the element name, empty for the root, and returns an errno
// value or 0 for no fault. An empty function turns injection off.
void SetStorageFaultHook(std::function<int(StorageOp op, std::u16string_view name)> hook) {
    faultHook() = std::move(hook);
}

} // namespace platform
