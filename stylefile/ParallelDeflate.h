#pragma once
// Deflates a byte stream into one zlib stream (header, deflate data, Adler-32
// trailer) on several threads, and writes it in order.
//
// The input is cut into blocks of a fixed size. Each block is deflated on its
// own, primed with the 32 KiB of input before it as its dictionary, and ended
// with a sync flush (the last one with a finish), so the pieces join into one
// deflate stream; the check value is combined from the blocks' own. Every
// block is compressed the same way whichever thread takes it, so the output
// depends only on the input, the level and the block size, never on the
// number of threads. Input of one block or less is compressed on the calling
// thread without starting any.
//
// Memory is bounded: a window of blocks in flight (input and output of each)
// and one deflate state per thread; the input is never held whole.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <zlib.h>

namespace stylefile {

inline constexpr std::size_t kDeflateBlockSize = 128 * 1024;
// zlib's memory level for every block: 9 gives a hash table of 64 Ki
// entries (the default 8 has 32 Ki), which spends about 3 % fewer
// instructions per byte at level 6 and compresses a little better, for
// 128 KiB more per deflate state. The window stays 32 KiB, so any inflate
// reads the stream as before.
inline constexpr int kDeflateMemoryLevel = 9;
// The largest distance deflate reaches back, and so the dictionary's size.
inline constexpr std::size_t kDeflateDictionarySize = 32 * 1024;

// Where the input comes from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `buffer`. Returns the bytes read (fewer
    // than asked is fine), 0 at the end of the input, or -1 on a read error.
    virtual long long Read(void* buffer, std::size_t size) = 0;
};

// Where the output goes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all `size` bytes at `data`; false when that failed.
    virtual bool Write(const void* data, std::size_t size) = 0;
};

struct DeflateOptions {
    int level = 6;
    // Threads that compress. The calling thread reads and writes meanwhile;
    // an input of one block or less it compresses itself.
    unsigned jobs = 1;
    std::size_t blockSize = kDeflateBlockSize;
    // Nonzero stops the compression. Every thread polls it before each block,
    // the calling thread also before each read and write; it may be set from
    // any thread, the progress callback included.
    const std::atomic<int>* abort = nullptr;
    // Called on the calling thread after each block's output was written,
    // with the input bytes compressed and written so far.
    std::function<void(std::uint64_t consumed)> progress;
};

enum class DeflateStatus {
    Done,       // the whole input is in the output, trailer included
    ReadFailed, // the source reported a read error
    WriteFailed,
    ZlibFailed, // deflate refused (an invalid level, no memory)
    Aborted,
};

struct DeflateOutcome {
    DeflateStatus status = DeflateStatus::Done;
    // The zlib result behind a ZlibFailed status; Z_OK otherwise.
    int zlibResult = Z_OK;
    std::uint64_t consumed = 0; // input bytes whose output was written
    std::uint64_t produced = 0; // output bytes written
};

// Deflates everything `source` delivers into `sink`. Returns only when every
// thread it started has ended. `stream`, when given, is the record used for
// the blocks compressed on the calling thread; it is initialised here and
// ended before the call returns (its allocator fields are kept).
DeflateOutcome ParallelDeflate(ByteSource& source, ByteSink& sink, const DeflateOptions& options,
                               z_stream* stream = nullptr);

// The number of threads "all cores" means on this machine (at least 1).
unsigned DefaultDeflateJobs();

} // namespace stylefile
