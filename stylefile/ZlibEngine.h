#pragma once
// ZlibEngine: compresses one file into another with zlib's deflate (the zlib
// format: header, deflate data, Adler-32 trailer), streaming through two
// buffers of kZlibBufferSize bytes, and tells how each compression ended
// through ReportStatus. It knows nothing of style files.
//
// The engine is itself the zlib stream record handed to deflate. Between
// steps the first kZlibBufferSize - avail_out bytes of m_outBuffer are output
// not yet written, and next_in/avail_in describe the part of m_inBuffer that
// deflate has not yet consumed. One compression at a time; an engine can be
// used for several in turn and holds no resource between them.

#include <cstdio>
#include <zlib.h>

namespace stylefile {

inline constexpr unsigned kZlibBufferSize = 4096;

class ZlibEngine : public z_stream_s {
public:
    ZlibEngine();

    // Raised by nobody during a compression; for subclasses that pass on a
    // value. The default does nothing.
    virtual void NotifyValue(int value);

    // Raised exactly once per compression that opened both files and was not
    // ended by an exception: after the deflate stream was ended and the
    // output flushed and synced, before both files are closed, with "OK",
    // "error" or "abort". It tells the result: "OK" exactly when
    // CompressFile returns 1. The default does nothing.
    virtual void ReportStatus(const char* status);

    // Compresses the file `input` into the file `output` (created, or
    // emptied when it exists) at `level` (0 to 9). Returns 1 when the whole
    // input was compressed and the output written, flushed and synced, else
    // 0. A missing or unopenable input returns 0 before the output is
    // touched, and neither case reports a status. A read error of the input
    // fails the compression; it is never taken for the end of the input.
    // After a failure the output keeps what was written; the engine does not
    // remove it.
    int CompressFile(const char* input, const char* output, int level);

    // The same between two files that the caller holds open: the input is
    // read from its start through `input`, the output written from its
    // current position through `output` (a file, a pipe or a device; it is
    // not emptied). Both descriptors stay open and the caller's; the engine
    // works on duplicates and never opens a file by name.
    int CompressDescriptors(int input, int output, int level);

    // Reads the next block of input when deflate has consumed the last one.
    // Returns the bytes available to deflate: 0 at the end of the input and
    // after a read error, which sets m_result to Z_ERRNO.
    unsigned RefillInput();

    // Writes the output produced so far. Returns the bytes written; 0 when
    // there was nothing to write or the write failed (m_result is then
    // Z_ERRNO and the buffer is left as it was).
    unsigned DrainOutput();

    int m_abortRequested; // nonzero asks the compression to stop; cleared when one starts
    std::FILE* m_input;   // the input, opened "rb"; null when idle
    std::FILE* m_output;  // the output, opened "wb"; null when idle
    int m_result;         // the last zlib result, or Z_ERRNO after a failed read or write
    unsigned char m_inBuffer[kZlibBufferSize];
    unsigned char m_outBuffer[kZlibBufferSize];

private:
    void Compress(int level);
    void Feed();
    void Finish();
    void Report();
    void Start();
    int Run(int level);
    void CloseFiles();
};

} // namespace stylefile
