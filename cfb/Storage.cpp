/*
 * Builds the element tree of a compound file through handles that open and close, then hands the
 * finished tree over for layout. The open handles share one Docfile through their nodes, and a
 * node keeps its parent's node alive. Creation goes through newChild, which checks the name, adds
 * the element to the tree and counts it as an open child. Content then goes straight into the
 * tree's element, and Release takes the child off the count. The root has to be released last,
 * because that moves the tree into the CompoundFile.
 */
#include "cfb/Storage.h"

#include "cfb/Format.h"

#include <cstring>
#include <set>
#include <utility>

namespace cfb {

namespace detail {

// The compound file being planned, shared by every open element of it.
struct Docfile {
    Tree tree;
    // Set by CreateStream and cleared by the stream's Release. While it is set, newChild refuses
    // new streams and storages anywhere in the file, not just beside the open stream.
    bool streamOpen = false;
};

struct StorageNode {
    std::shared_ptr<Docfile> file;
    std::shared_ptr<StorageNode> parent; // null for the root
    std::size_t element = 0;             // in the tree
    std::set<std::u16string> names;      // the children's name keys
    // Counts direct children only. A sub-storage leaves its parent's count only when its own is
    // zero, so zero on the root means nothing below it is open.
    int openChildren = 0;
};

} // namespace detail

namespace {

using detail::StorageNode;

// A function-local static is built on first use, so the hook can be set or asked during static
// initialization elsewhere.
std::function<int(StorageOp, std::u16string_view)>& faultHook() {
    static std::function<int(StorageOp, std::u16string_view)> hook;
    return hook;
}

// The errno value the test seam injects for `op`, or 0.
int injectedFault(StorageOp op, std::u16string_view name) {
    return faultHook() ? faultHook()(op, name) : 0;
}

const char kTooLarge[] =
    "the stream would reach 4 GiB; a version 3 compound file holds streams of less than 4 GiB";

// The reason `name` cannot be a new child of `node`, or empty.
std::string nameProblem(const StorageNode& node, std::u16string_view name) {
    if (name.empty() || name.size() > kMaxNameChars)
        return "element names have 1 to 31 characters";
    if (name.find_first_of(u"/\\:!") != std::u16string_view::npos)
        return "element names may not contain '/', '\\', ':' or '!'";
    // Keys are upper-cased, so "Data" is refused once "DATA" exists.
    if (node.names.count(NameKey(name)) != 0)
        return "an element of that name already exists";
    return {};
}

} // namespace

// ---- StorageStream

StorageStream::~StorageStream() {
    Release();
}

StorageStream::StorageStream(StorageStream&& other) noexcept
    : m_parent(std::move(other.m_parent)), m_element(other.m_element),
      m_error(std::move(other.m_error)) {}

StorageStream& StorageStream::operator=(StorageStream&& other) noexcept {
    if (this != &other) {
        // The stream held so far has to be closed first, or its file would keep streamOpen set and
        // refuse later creations.
        Release();
        m_parent = std::move(other.m_parent);
        m_element = other.m_element;
        m_error = std::move(other.m_error);
    }
    return *this;
}

std::uint64_t StorageStream::Size() const {
    return IsOpen() ? m_parent->file->tree[m_element].size : 0;
}

Element* StorageStream::writable() {
    if (!IsOpen()) {
        m_error = "the stream is not open";
        return nullptr;
    }
    Element& e = m_parent->file->tree[m_element];
    if (const int fault = injectedFault(StorageOp::Write, e.name)) {
        m_error = std::strerror(fault);
        return nullptr;
    }
    return &e;
}

bool StorageStream::Write(const void* data, std::size_t size) {
    Element* element = writable();
    if (element == nullptr)
        return false;
    Element& e = *element;
    if (e.source) {
        m_error = "the stream's content is attached from a file";
        return false;
    }
    // Both Write and WriteFrom keep e.size within kMaxStreamSize, so this subtraction cannot wrap,
    // whereas e.size + size could.
    if (size > kMaxStreamSize - e.size) {
        m_error = kTooLarge;
        return false;
    }
    e.bytes.append(static_cast<const char*>(data), size);
    e.size = e.bytes.size();
    return true;
}

bool StorageStream::WriteFrom(std::shared_ptr<StreamSource> source, std::uint64_t size) {
    Element* element = writable();
    if (element == nullptr)
        return false;
    Element& e = *element;
    // A source attached with size 0 leaves e.size at 0, so the source itself is tested as well.
    if (e.size != 0 || e.source) {
        m_error = "the stream already has content";
        return false;
    }
    if (size > kMaxStreamSize) {
        m_error = kTooLarge;
        return false;
    }
    e.source = std::move(source);
    e.size = size;
    return true;
}

bool StorageStream::Commit() {
    if (IsOpen())
        return true;
    m_error = "the stream is not open";
    return false;
}

bool StorageStream::Release() {
    if (!IsOpen())
        return false;
    // Moving the pointer out closes this handle while the local copy keeps the node alive. The
    // flag and the count are updated before the hook is asked, so a release that fails by
    // injection has still closed the stream.
    std::shared_ptr<StorageNode> parent = std::move(m_parent);
    parent->file->streamOpen = false;
    parent->openChildren--;
    m_error.clear();
    if (const int fault = injectedFault(StorageOp::Release, parent->file->tree[m_element].name)) {
        m_error = std::strerror(fault);
        return false;
    }
    return true;
}

// ---- Storage

Storage::~Storage() {
    Release();
}

Storage::Storage(Storage&& other) noexcept
    : m_node(std::move(other.m_node)), m_planned(std::move(other.m_planned)),
      m_error(std::move(other.m_error)) {}

Storage& Storage::operator=(Storage&& other) noexcept {
    if (this != &other) {
        Release();
        m_node = std::move(other.m_node);
        m_planned = std::move(other.m_planned);
        m_error = std::move(other.m_error);
    }
    return *this;
}

Storage Storage::CreateDocfile() {
    Storage result;
    if (const int fault = injectedFault(StorageOp::CreateDocfile, u"")) {
        result.m_error = std::strerror(fault);
        return result;
    }
    result.m_node = std::make_shared<StorageNode>();
    result.m_node->file = std::make_shared<detail::Docfile>();
    return result;
}

// 0 can mean failure because index 0 is the root, which Tree creates itself. The reason goes both
// to m_error and to the handle the caller is about to return.
std::size_t Storage::newChild(std::u16string_view name, bool isStorage, std::string& error) {
    if (!IsOpen()) {
        m_error = error = "the storage is not open";
        return 0;
    }
    std::string problem = m_node->file->streamOpen
                              ? "another stream of the compound file is still open"
                              : nameProblem(*m_node, name);
    const StorageOp op = isStorage ? StorageOp::CreateStorage : StorageOp::CreateStream;
    // The hook is asked even when the call is already refused, but the earlier problem keeps its
    // own message.
    if (const int fault = injectedFault(op, name); problem.empty() && fault)
        problem = std::strerror(fault);
    if (!problem.empty()) {
        m_error = error = problem;
        return 0;
    }
    Element element;
    element.name = name;
    element.isStorage = isStorage;
    m_node->names.insert(NameKey(name));
    m_node->openChildren++;
    return m_node->file->tree.Add(m_node->element, std::move(element));
}

StorageStream Storage::CreateStream(std::u16string_view name) {
    StorageStream stream;
    const std::size_t element = newChild(name, false, stream.m_error);
    if (element == 0)
        return stream;
    m_node->file->streamOpen = true;
    stream.m_parent = m_node;
    stream.m_element = element;
    return stream;
}

Storage Storage::CreateStorage(std::u16string_view name) {
    Storage child;
    const std::size_t element = newChild(name, true, child.m_error);
    if (element == 0)
        return child;
    child.m_node = std::make_shared<StorageNode>();
    child.m_node->file = m_node->file;
    child.m_node->parent = m_node;
    child.m_node->element = element;
    return child;
}

bool Storage::Release() {
    if (!IsOpen())
        return false;
    if (m_node->openChildren != 0) {
        // Closing a storage under open children would lose them; it stays
        // open for them and fails, so the mistake shows.
        m_error = "elements of the storage are still open";
        return false;
    }
    std::shared_ptr<StorageNode> node = std::move(m_node);
    m_error.clear();
    const std::u16string name =
        node->parent ? node->file->tree[node->element].name : std::u16string();
    if (node->parent)
        node->parent->openChildren--;
    if (const int fault = injectedFault(StorageOp::Release, name)) {
        m_error = std::strerror(fault);
        return false;
    }
    // Reached only with no element open, so no handle still uses the tree when it is moved out.
    // After an injected fault the root is closed but Planned() stays null.
    if (!node->parent)
        m_planned = std::make_shared<const CompoundFile>(std::move(node->file->tree));
    return true;
}

void SetStorageFaultHook(std::function<int(StorageOp op, std::u16string_view name)> hook) {
    faultHook() = std::move(hook);
}

} // namespace cfb
