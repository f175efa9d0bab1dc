/*
 * Turns the bytes of a compound file into a map from path to element by means of libgsf, and
 * collects what is written into a FIFO. ReadCompound opens the bytes in memory and lets
 * readChildren walk the storages. FifoReader reads on a thread started by its constructor; Take
 * joins that thread before it touches the collected bytes, so they need no lock.
 */
#include "CfbReader.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <poll.h>
#include <unistd.h>

namespace testing_cfb {

namespace {

// Adds an entry for each child and goes down into storages, whose path becomes the prefix: stream
// "b" in storage "A" is stored as "A/b". A storage gets an entry too, with no bytes.
void readChildren(GsfInfile* storage, const std::string& prefix,
                  std::map<std::string, Element>& out) {
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        GsfInput* child = gsf_infile_child_by_index(storage, i);
        const std::string path = prefix + gsf_infile_name_by_index(storage, i);
        Element element;
        // A storage is an infile of its own; libgsf answers -1 children for streams.
        element.isStorage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        if (element.isStorage) {
            readChildren(GSF_INFILE(child), path + "/", out);
        } else {
            const gsf_off_t size = gsf_input_size(child);
            element.bytes.resize(std::size_t(size));
            if (size > 0)
                gsf_input_read(child, std::size_t(size),
                               reinterpret_cast<guint8*>(element.bytes.data()));
        }
        out[path] = std::move(element);
        // The child came with a reference of its own, which is given back once its content has
        // been copied.
        g_object_unref(child);
    }
}

} // namespace

std::map<std::string, Element> ReadCompound(const std::string& bytes, std::string* error) {
    gsf_init();
    std::map<std::string, Element> out;
    // FALSE means that libgsf does not take over the buffer. It reads from `bytes` directly, so
    // the input must be released before the caller's string goes away.
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                           gsf_off_t(bytes.size()), FALSE);
    GError* gerror = nullptr;
    GsfInfile* root = gsf_infile_msole_new(input, &gerror);
    // On failure the map is empty, just as for a file without children; only `error`, which may be
    // null, tells the two apart.
    if (root == nullptr) {
        if (error != nullptr)
            *error = gerror != nullptr ? gerror->message : "not a compound file";
        if (gerror != nullptr)
            g_error_free(gerror);
        g_object_unref(input);
        return out;
    }
    readChildren(root, "", out);
    g_object_unref(root);
    g_object_unref(input);
    return out;
}

// O_NONBLOCK lets the open succeed at once even though no writer has opened the FIFO yet.
FifoReader::FifoReader(const std::string& path)
    : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (m_fd < 0)
        return;
    m_thread = std::thread([this] {
        // read gives 0 both before a writer comes and after the last one has closed. Bytes already
        // received tell the second case from the first.
        bool written = false;
        char block[65536];
        for (;;) {
            // Waits up to 100 ms for data instead of spinning. The result of poll is not needed,
            // since read decides what happens next.
            pollfd wait{m_fd, POLLIN, 0};
            ::poll(&wait, 1, 100);
            const ssize_t got = ::read(m_fd, block, sizeof block);
            if (got > 0) {
                m_bytes.append(block, std::size_t(got));
                written = true;
            } else if (got == 0 && written) {
                return; // the writer is done
            } else if (got == 0) {
                // No writer has come yet: the end is not reached.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else if (errno != EAGAIN && errno != EINTR) {
                return;
            }
        }
    });
}

FifoReader::~FifoReader() {
    // The thread still uses the descriptor, so it has to end before the close below.
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

// Waits until the reading has ended. A later call finds no thread to join and returns the same
// bytes again.
std::string FifoReader::Take() {
    if (m_thread.joinable())
        m_thread.join();
    return m_bytes;
}

} // namespace testing_cfb
