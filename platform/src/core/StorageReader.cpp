/*
 * Reads the tree and streams of a compound file through libgsf. Open runs in a fixed order: read
 * the header, check the signature, run the structure check, and only then let libgsf open the file
 * and readTree copy its directory into m_root. Each element keeps its route, the child indices
 * leading to it from the root, and ReadStream walks that route again through the library. Failures
 * leave their reason in m_error, and a failed Open leaves no root, so IsOpen stays false.
 */
#include "platform/StorageReader.h"

#include "CompoundCheck.h"
#include "platform/FileStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t kHeaderBytes = 76; // up to and including the mini-stream cutoff

// The static's initialiser runs once per process, on the first call; later calls find it done.
void initLibrary() {
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    (void)initialised;
}

// Low byte first, whatever the machine's own order: the bytes 34 12 give 0x1234.
std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// `bytes` must hold at least 60 bytes, as the last field read covers 56 to 59. The other fields
// are filled in even when the signature does not match, so the caller has to look at `signature`
// first.
CompoundHeader parseHeader(const unsigned char* bytes) {
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    CompoundHeader header;
    header.signature = std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
    header.minorVersion = le16(bytes + 24);
    header.majorVersion = le16(bytes + 26);
    header.byteOrder = le16(bytes + 28);
    header.sectorShift = le16(bytes + 30);
    header.miniSectorShift = le16(bytes + 32);
    header.miniStreamCutoff = le32(bytes + 56);
    return header;
}

// Takes one reference on an object of the library and drops it on the way out.
// While it lives, the library's warnings (which it prints for damaged
// files and then carries on) are kept here instead of reaching standard
// error; the last one explains a failure. Single-threaded, like the reader.
class LibraryMessages {
public:
    // The previous handler is kept and put back by the destructor, so objects of this class must
    // end in the reverse order of their making. Copies are deleted because the library holds
    // `this` as the handler's data.
    LibraryMessages() { m_previous = g_log_set_default_handler(&LibraryMessages::keep, this); }
    ~LibraryMessages() { g_log_set_default_handler(m_previous, nullptr); }
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;
    const std::string& Last() const { return m_last; }
    // `reason`, with the library's last warning when there was one.
    std::string Explain(const std::string& reason) const {
        return m_last.empty() ? reason : reason + " (" + m_last + ")";
    }

private:
    static void keep(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
        // Each message overwrites the one before, so only the latest is left for Explain.
        static_cast<LibraryMessages*>(self)->m_last = message != nullptr ? message : "";
    }
    GLogFunc m_previous = nullptr;
    std::string m_last;
};

// Owns a reference the caller already has: the constructor adds none and the destructor gives up
// that one. Null is allowed and does nothing. A copy would give the same reference up twice, so
// copying is deleted.
template <class T> struct Ref {
    T* object = nullptr;
    explicit Ref(T* o) : object(o) {}
    ~Ref() {
        if (object != nullptr)
            g_object_unref(object);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

} // namespace

// Owns the open file in whichever stage Open reached. Once `input` exists it owns `file`, so
// exactly one of the two is released here; closing both would close the stream twice.
struct StorageReader::Library {
    std::FILE* file = nullptr;
    GsfInput* input = nullptr;
    GsfInfile* root = nullptr;
    ~Library() {
        if (root != nullptr)
            g_object_unref(root);
        if (input != nullptr)
            g_object_unref(input); // closes `file`
        else if (file != nullptr)
            std::fclose(file);
    }
};

// Defaulted here, after Library is defined, because destroying a Library needs its full
// definition.
StorageReader::StorageReader() = default;
StorageReader::~StorageReader() = default;
StorageReader::StorageReader(StorageReader&& other) noexcept = default;
StorageReader& StorageReader::operator=(StorageReader&& other) noexcept = default;

// The root is the last handle Open obtains, so it alone tells a complete open from one that
// stopped part-way.
bool StorageReader::IsOpen() const {
    return m_library != nullptr && m_library->root != nullptr;
}

namespace {

// Walks `storage` into `out`; false, with `error` set, when the tree has
// more than `budget` elements left or a child cannot be opened.
bool readTree(GsfInfile* storage, StorageElement& out, std::size_t& budget, std::string& error) {
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        if (budget == 0) {
            error = "more elements than the limit allows";
            return false;
        }
        // Storages and streams each cost one, and the count is shared by all levels through the
        // reference. With a limit of 3, a storage holding two streams just fits and a fourth
        // element fails.
        --budget;
        StorageElement element;
        const char* name = gsf_infile_name_by_index(storage, i);
        element.name = name != nullptr ? name : "";
        // The parent's route plus this child's index: child 0 of the storage with route {2} gets
        // {2, 0}. The root's route is empty.
        element.route = out.route;
        element.route.push_back(i);
        Ref<GsfInput> child(gsf_infile_child_by_index(storage, i));
        if (child.object == nullptr) {
            error = "element \"" + element.name + "\" cannot be opened";
            return false;
        }
        // A storage is an infile with a child count; libgsf answers -1 for streams.
        element.isStorage =
            GSF_IS_INFILE(child.object) && gsf_infile_num_children(GSF_INFILE(child.object)) >= 0;
        if (element.isStorage) {
            if (!readTree(GSF_INFILE(child.object), element, budget, error))
                return false;
        } else {
            // A negative size is stored as 0, so ReadStream hands over nothing for such a stream.
            const gsf_off_t size = gsf_input_size(child.object);
            element.size = size > 0 ? std::uint64_t(size) : 0;
        }
        out.children.push_back(std::move(element));
    }
    return true;
}

} // namespace

bool StorageReader::Open(int descriptor, const std::string& label, std::size_t maxElements) {
    initLibrary();
    // Replacing the old Library closes whatever was open before, so a reader can be opened again.
    m_library = std::make_unique<Library>();
    m_root = StorageElement();
    m_error.clear();
    std::string reason;
    m_library->file = OpenDescriptorStream(descriptor, "rb", &reason);
    if (m_library->file == nullptr) {
        m_error = reason;
        return false;
    }
    unsigned char header[kHeaderBytes] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, m_library->file);
    // The header read moved the stream forward; it goes back to the start before libgsf is given
    // the same stream.
    if (got < sizeof header || std::fseek(m_library->file, 0, SEEK_SET) != 0) {
        m_error = "the compound file's header is cut short";
        return false;
    }
    m_header = parseHeader(header);
    if (!m_header.signature) {
        m_error = "not a compound file (its signature is missing)";
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    // Runs before libgsf sees the file, with the same element limit that readTree counts down
    // later. An empty string means no problem was found.
    if (std::string problem =
            detail::CheckCompoundFile(descriptor, std::uint64_t(status.st_size), maxElements);
        !problem.empty()) {
        m_error = problem;
        return false;
    }
    LibraryMessages messages;
    GError* gerror = nullptr;
    // FALSE means the input does not leave the stream open: it closes `file` when its last
    // reference goes.
    m_library->input = gsf_input_stdio_new_FILE(label.c_str(), m_library->file, FALSE);
    if (m_library->input == nullptr) {
        m_error = "the compound file cannot be read";
        return false;
    }
    m_library->root = gsf_infile_msole_new(m_library->input, &gerror);
    if (m_library->root == nullptr) {
        m_error =
            messages.Explain(gerror != nullptr ? gerror->message : "not a valid compound file");
        if (gerror != nullptr)
            g_error_free(gerror);
        return false;
    }
    m_root.isStorage = true;
    std::size_t budget = maxElements;
    if (!readTree(m_library->root, m_root, budget, m_error)) {
        m_error = messages.Explain(m_error);
        // Dropping the root makes IsOpen false again, so ReadStream refuses to work from a
        // half-read tree.
        g_object_unref(m_library->root);
        m_library->root = nullptr;
        return false;
    }
    return true;
}

// Passes the stream to `sink` in blocks of at most `blockSize` bytes. The data is valid only
// during each call, as the next block overwrites the buffer.
bool StorageReader::ReadStream(const StorageElement& element,
                               const std::function<bool(const void*, std::size_t)>& sink,
                               std::size_t blockSize) {
    // An empty route is the root itself, which has no data.
    if (!IsOpen() || element.isStorage || element.route.empty()) {
        m_error = "not a stream of an open compound file";
        return false;
    }
    LibraryMessages messages;
    // Opens each storage on the way down; each child holds its own reference.
    std::vector<std::unique_ptr<Ref<GsfInput>>> path;
    GsfInfile* storage = m_library->root;
    for (std::size_t depth = 0; depth < element.route.size(); ++depth) {
        GsfInput* child = gsf_infile_child_by_index(storage, element.route[depth]);
        if (child == nullptr) {
            m_error = messages.Explain("element \"" + element.name + "\" cannot be opened");
            return false;
        }
        path.push_back(std::make_unique<Ref<GsfInput>>(child));
        // Every step but the last must be a storage, as the next index is looked up inside it.
        if (depth + 1 < element.route.size()) {
            if (!GSF_IS_INFILE(child)) {
                m_error = "element \"" + element.name + "\" cannot be reached";
                return false;
            }
            storage = GSF_INFILE(child);
        }
    }
    GsfInput* stream = path.back()->object;
    // A block of 0 becomes 1, since `take` would otherwise stay 0 and the loop would never end.
    std::vector<guint8> buffer(blockSize == 0 ? 1 : blockSize);
    std::uint64_t left = element.size;
    while (left > 0) {
        // The last block is cut to what is left: 10000 bytes in blocks of 4096 arrive as 4096,
        // 4096 and 1808.
        const std::size_t take = std::size_t(std::min<std::uint64_t>(left, buffer.size()));
        if (gsf_input_read(stream, take, buffer.data()) == nullptr) {
            m_error = messages.Explain("stream \"" + element.name + "\" cannot be read to its end");
            return false;
        }
        left -= take;
        // A sink that returns false has had enough; stopping early counts as success.
        if (!sink(buffer.data(), take))
            return true;
    }
    return true;
}

} // namespace platform
