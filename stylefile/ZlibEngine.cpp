#include "stylefile/ZlibEngine.h"

#include "platform/FileStream.h"

namespace stylefile {

ZlibEngine::ZlibEngine() {
    zalloc = Z_NULL;
    zfree = Z_NULL;
    opaque = Z_NULL;
    m_input = nullptr;
    m_output = nullptr;
}

void ZlibEngine::NotifyValue(int) {}

void ZlibEngine::ReportStatus(const char*) {}

int ZlibEngine::CompressFile(const char* input, const char* output, int level) {
    Start();
    m_input = std::fopen(input, "rb");
    if (m_input == nullptr)
        return 0;
    m_output = std::fopen(output, "wb");
    return Run(level);
}

int ZlibEngine::CompressDescriptors(int input, int output, int level) {
    Start();
    m_input = platform::OpenDescriptorStream(input, "rb");
    if (m_input == nullptr)
        return 0;
    m_output = platform::OpenDescriptorStream(output, "wb");
    return Run(level);
}

void ZlibEngine::Start() {
    m_result = Z_OK;
    avail_in = 0;
    avail_out = kZlibBufferSize;
    next_out = m_outBuffer;
    m_abortRequested = 0;
}

// Compresses the open input into m_output, which may have failed to open.
int ZlibEngine::Run(int level) {
    if (m_output == nullptr) {
        std::fclose(m_input);
        m_input = nullptr;
        return 0;
    }
    try {
        Compress(level);
    } catch (...) {
        CloseFiles();
        return 0;
    }
    // The output was flushed and synced before the report, so the status
    // tells the whole outcome: closing can no longer lose what was written.
    CloseFiles();
    if (m_abortRequested)
        return 0;
    return m_result == Z_OK || m_result == Z_STREAM_END ? 1 : 0;
}

// Deflates the open input into the open output and reports how it ended.
void ZlibEngine::Compress(int level) {
    m_result = deflateInit(this, level);
    if (m_result == Z_OK) {
        Feed();
        if (!m_abortRequested && m_result != Z_ERRNO)
            Finish();
        deflateEnd(this);
    }
    // Data still in the output's buffer must reach the file, and the file
    // the disk, before the compression counts as written.
    if (!m_abortRequested && (m_result == Z_OK || m_result == Z_STREAM_END) &&
        !platform::SyncStream(m_output))
        m_result = Z_ERRNO;
    Report();
}

// Feeding phase: deflate the input block by block until it is used up, a
// read or write fails, deflate fails, or an abort is asked for.
void ZlibEngine::Feed() {
    while (!m_abortRequested) {
        if (RefillInput() == 0)
            return;
        m_result = deflate(this, Z_NO_FLUSH);
        DrainOutput();
        if (m_result != Z_OK)
            return;
    }
}

// Finishing phase: flush deflate's remaining output and the trailer.
void ZlibEngine::Finish() {
    while (!m_abortRequested) {
        m_result = deflate(this, Z_FINISH);
        if (DrainOutput() == 0 || m_result != Z_OK)
            return;
    }
}

void ZlibEngine::Report() {
    if (m_abortRequested) {
        ReportStatus("abort");
    } else if (m_result != Z_OK && m_result != Z_STREAM_END) {
        ReportStatus("error");
    } else {
        ReportStatus("OK");
        m_result = Z_OK;
    }
}

unsigned ZlibEngine::RefillInput() {
    if (avail_in == 0) {
        next_in = m_inBuffer;
        avail_in = unsigned(std::fread(m_inBuffer, 1, kZlibBufferSize, m_input));
        if (std::ferror(m_input)) {
            avail_in = 0;
            m_result = Z_ERRNO;
        }
    }
    return avail_in;
}

unsigned ZlibEngine::DrainOutput() {
    const unsigned pending = kZlibBufferSize - avail_out;
    if (pending == 0)
        return 0;
    if (std::fwrite(m_outBuffer, 1, pending, m_output) < pending) {
        m_result = Z_ERRNO;
        return 0;
    }
    next_out = m_outBuffer;
    avail_out = kZlibBufferSize;
    return pending;
}

void ZlibEngine::CloseFiles() {
    std::fclose(m_input);
    std::fclose(m_output);
    m_input = nullptr;
    m_output = nullptr;
}

} // namespace stylefile
