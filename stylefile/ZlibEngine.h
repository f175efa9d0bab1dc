#pragma once
// ZlibEngine: compresses one file into another with zlib's deflate (the zlib
// format: header, deflate data, Adler-32 trailer) and tells how each
// compression ended through ReportStatus. It knows nothing of style files.
//
// The input is deflated in blocks of kDeflateBlockSize bytes, on as many
// threads as SetJobs allows (see ParallelDeflate.h); the bytes written
// depend only on the input, the level and the stored head, never on the
// number of threads.
// The engine itself is the zlib stream record for the blocks compressed on
// the calling thread. CompressFile is synchronous: every thread it starts
// has ended before it returns. One compression at a time; an engine can be
// used for several in turn and holds no resource between them.

#include "stylefile/ParallelDeflate.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <zlib.h>

namespace stylefile {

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

    // The same from `input`, a source of known size read at any offset (the
    // compressing threads read their blocks themselves), into the open
    // `output` as above, which stays the caller's. The progress total is the
    // source's size.
    int CompressSource(RandomSource& input, int output, int level);

    // The first `size` bytes of the input go stored, and may be completed by
    // the input last (DeflateOptions::storedHead); 0, the default, stores
    // nothing apart. The output's bytes depend on it.
    void SetStoredHead(std::size_t size) { m_storedHead = size; }

    // The threads that compress (1 by default; 0 means one per core) while
    // the calling thread reads and writes. An input of one block or less is
    // compressed on the calling thread without starting any.
    void SetJobs(unsigned jobs);

    // Called on the calling thread after each block's output was written,
    // with the input bytes consumed so far and the input's size (0 when it
    // cannot be known). It may call RequestAbort; a progress display keeps
    // its window alive from here.
    void SetProgress(std::function<void(std::uint64_t consumed, std::uint64_t total)> progress);

    // Asks the compression under way to stop: every thread stops before its
    // next block, nothing more is written, "abort" is reported and the
    // compression returns 0. Safe from any thread.
    void RequestAbort() { m_abortRequested = 1; }

    // Nonzero asks the compression to stop; cleared when one starts and
    // polled by every thread before each block.
    std::atomic<int> m_abortRequested;
    std::FILE* m_input;  // the input, opened "rb"; null when idle or compressing a source
    std::FILE* m_output; // the output, opened "wb"; null when idle
    int m_result;        // the last zlib result, or Z_ERRNO after a failed read or write

private:
    void start();
    int run(int level, RandomSource* input = nullptr);
    void compress(int level, RandomSource* input);
    void report();
    void closeFiles();

    unsigned m_jobs = 1;
    std::size_t m_storedHead = 0;
    std::function<void(std::uint64_t, std::uint64_t)> m_progress;
};

} // namespace stylefile
