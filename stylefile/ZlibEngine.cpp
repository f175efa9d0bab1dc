#include "stylefile/ZlibEngine.h"

#include "platform/FileStream.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace stylefile {

namespace {

// The output is handed to the system in pieces of this size.
constexpr std::size_t kOutputBufferSize = 256 * 1024;
// After this much output the system is asked to start writing it to the
// disk, and a thread beside waits for it to be there, so that the sync at
// the end overlaps the compression instead of following it.
constexpr std::uint64_t kWritebackInterval = 4 * 1024 * 1024;

class FileSource : public ByteSource {
public:
    explicit FileSource(std::FILE* file) : m_file(file) {}
    long long Read(void* buffer, std::size_t size) override {
        const std::size_t got = std::fread(buffer, 1, size, m_file);
        if (std::ferror(m_file))
            return -1;
        return static_cast<long long>(got);
    }

private:
    std::FILE* m_file;
};

// Syncs the data written to a file on a thread of its own, each time it is
// asked, while the writing goes on. Handing the data to the system is not
// what the sync at the end waits for: it is the device's own flush, about
// 1 ms per MiB on a virtual disk, 50 ms for a 60 MB style file; done here in
// steps, the last sync finds little left. Its results are not needed: the
// sync at the end tells whether everything is on the device.
class BackgroundSync {
public:
    explicit BackgroundSync(std::FILE* file) : m_descriptor(platform::StreamDescriptor(file)) {}
    ~BackgroundSync() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Starts a sync of what the system holds of the file now, or after the
    // one under way.
    void Request() {
        if (!m_tried) {
            m_tried = true;
            try {
                m_thread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                // Without it the sync at the end does all the waiting.
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_requested = true;
        }
        m_wake.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_requested || m_stopping; });
            if (m_stopping)
                return;
            m_requested = false;
            lock.unlock();
            platform::SyncWrittenData(m_descriptor);
            lock.lock();
        }
    }

    const int m_descriptor; // the file's, taken on the writing thread
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    bool m_tried = false;
    std::thread m_thread;
};

class FileSink : public ByteSink {
public:
    explicit FileSink(std::FILE* file) : m_file(file), m_start(std::ftell(file)), m_sync(file) {}
    bool Write(const void* data, std::size_t size) override {
        if (std::fwrite(data, 1, size, m_file) != size)
            return false;
        m_unsynced += size;
        if (m_unsynced < kWritebackInterval)
            return true;
        m_unsynced = 0;
        if (!platform::StartWriteback(m_file))
            return false;
        m_sync.Request();
        return true;
    }
    // Only within what this sink wrote of a file that can seek.
    bool Overwrite(std::uint64_t offset, const void* data, std::size_t size) override {
        const long end = std::ftell(m_file);
        if (m_start < 0 || end < 0 || offset + size > std::uint64_t(end - m_start))
            return false;
        return std::fseek(m_file, m_start + long(offset), SEEK_SET) == 0 &&
               std::fwrite(data, 1, size, m_file) == size && std::fseek(m_file, end, SEEK_SET) == 0;
    }

private:
    std::FILE* m_file;
    const long m_start; // where the output began; -1 on a pipe
    std::uint64_t m_unsynced = 0;
    BackgroundSync m_sync; // joined before the file is closed
};

// The size of the input from its current position, or 0 when it cannot seek
// (a pipe). The position is left where it was.
std::uint64_t remainingSize(std::FILE* file) {
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    std::fseek(file, start, SEEK_SET);
    return end > start ? std::uint64_t(end - start) : 0;
}

} // namespace

ZlibEngine::ZlibEngine() : m_abortRequested(0), m_result(Z_OK) {
    zalloc = Z_NULL;
    zfree = Z_NULL;
    opaque = Z_NULL;
    state = Z_NULL;
    m_input = nullptr;
    m_output = nullptr;
}

void ZlibEngine::NotifyValue(int) {}

void ZlibEngine::ReportStatus(const char*) {}

void ZlibEngine::SetJobs(unsigned jobs) {
    m_jobs = jobs == 0 ? DefaultDeflateJobs() : jobs;
}

void ZlibEngine::SetProgress(std::function<void(std::uint64_t, std::uint64_t)> progress) {
    m_progress = std::move(progress);
}

int ZlibEngine::CompressFile(const char* input, const char* output, int level) {
    start();
    m_input = std::fopen(input, "rb");
    if (m_input == nullptr)
        return 0;
    m_output = std::fopen(output, "wb");
    return run(level);
}

int ZlibEngine::CompressDescriptors(int input, int output, int level) {
    start();
    m_input = platform::OpenDescriptorStream(input, "rb");
    if (m_input == nullptr)
        return 0;
    m_output = platform::OpenDescriptorStream(output, "wb");
    return run(level);
}

int ZlibEngine::CompressSource(RandomSource& input, int output, int level) {
    start();
    m_output = platform::OpenDescriptorStream(output, "wb");
    return run(level, &input);
}

void ZlibEngine::start() {
    m_result = Z_OK;
    m_abortRequested = 0;
}

// Compresses `input`, else the open m_input, into m_output, which may have
// failed to open.
int ZlibEngine::run(int level, RandomSource* input) {
    if (m_output == nullptr) {
        closeFiles();
        return 0;
    }
    // The C library sizes a buffer it allocates itself by the file system's
    // block, whatever size is asked for; this one is ours, and outlives the
    // stream's closing below.
    std::vector<char> outputBuffer;
    try {
        outputBuffer.resize(kOutputBufferSize);
        std::setvbuf(m_output, outputBuffer.data(), _IOFBF, outputBuffer.size());
        compress(level, input);
    } catch (...) {
        closeFiles();
        return 0;
    }
    // The output was flushed and synced before the report, so the status
    // tells the whole outcome: closing can no longer lose what was written.
    closeFiles();
    if (m_abortRequested)
        return 0;
    return m_result == Z_OK || m_result == Z_STREAM_END ? 1 : 0;
}

// Deflates the open input into the open output and reports how it ended.
void ZlibEngine::compress(int level, RandomSource* input) {
    FileSource file(m_input);
    FileSink sink(m_output);
    DeflateOptions options;
    options.level = level;
    options.jobs = m_jobs;
    options.storedHead = m_storedHead;
    options.abort = &m_abortRequested;
    if (m_progress) {
        const std::uint64_t total = input != nullptr ? input->Size() : remainingSize(m_input);
        options.progress = [this, total](std::uint64_t consumed) { m_progress(consumed, total); };
    }
    const DeflateOutcome outcome = input != nullptr ? ParallelDeflate(*input, sink, options, this)
                                                    : ParallelDeflate(file, sink, options, this);
    switch (outcome.status) {
    case DeflateStatus::Done:
        m_result = Z_STREAM_END;
        break;
    case DeflateStatus::ReadFailed:
    case DeflateStatus::WriteFailed:
        m_result = Z_ERRNO;
        break;
    case DeflateStatus::ZlibFailed:
        m_result = outcome.zlibResult;
        break;
    case DeflateStatus::Aborted:
        break;
    }
    // Data still in the output's buffer must reach the file, and the file
    // the disk, before the compression counts as written.
    if (!m_abortRequested && m_result == Z_STREAM_END && !platform::SyncStream(m_output))
        m_result = Z_ERRNO;
    report();
}

void ZlibEngine::report() {
    if (m_abortRequested) {
        ReportStatus("abort");
    } else if (m_result != Z_OK && m_result != Z_STREAM_END) {
        ReportStatus("error");
    } else {
        ReportStatus("OK");
        m_result = Z_OK;
    }
}

void ZlibEngine::closeFiles() {
    if (m_input != nullptr)
        std::fclose(m_input);
    if (m_output != nullptr)
        std::fclose(m_output);
    m_input = nullptr;
    m_output = nullptr;
}

} // namespace stylefile
