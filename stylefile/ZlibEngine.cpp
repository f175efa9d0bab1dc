#include "stylefile/ZlibEngine.h"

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
    m_result = Z_OK;
    avail_in = 0;
    avail_out = kZlibBufferSize;
    next_out = m_outBuffer;
    m_abortRequested = 0;
    m_input = std::fopen(input, "rb");
    if (m_input == nullptr)
        return 0;
    m_output = std::fopen(output, "wb");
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
    const bool closed = CloseFiles();
    if (m_abortRequested)
        return 0;
    return closed && (m_result == Z_OK || m_result == Z_STREAM_END) ? 1 : 0;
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
    // Data still in the output's buffer must reach the file before the
    // compression counts as written.
    if (!m_abortRequested && (m_result == Z_OK || m_result == Z_STREAM_END) &&
        std::fflush(m_output) != 0)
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

// Closes both files; false when the output could not be closed cleanly.
bool ZlibEngine::CloseFiles() {
    std::fclose(m_input);
    const bool outputClosed = std::fclose(m_output) == 0;
    m_input = nullptr;
    m_output = nullptr;
    return outputClosed;
}

} // namespace stylefile
