#pragma once
// Deflates a byte stream into one zlib stream (header, deflate data, Adler-32
// trailer) on several threads, and writes it in order.
//
// The input is cut into blocks of a fixed size. Each block is deflated on its
// own, primed with the 32 KiB of input before it as its dictionary, and ended
// with a sync flush (the last one with a finish), so the pieces join into one
// deflate stream; a block that looks incompressible goes into stored blocks
// instead (stylefile/StoredBlocks.h). The check value is combined from the
// blocks' own. Every block is compressed the same way whichever thread takes
// it, so the output depends only on the input, the level, the block size and
// the stored head (below), never on the number of threads. Input of one block
// or less is compressed on the calling thread without starting any.
// Optionally the first bytes go stored, so that a source may complete them
// last (DeflateOptions::storedHead).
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
    // For DeflateOptions::storedHead: once Read has returned 0, puts the
    // input's first `size` bytes into `buffer` as they stand now, for a
    // source whose beginning is completed last (a file whose header is
    // written after its body). `buffer` holds them as first read; the
    // default leaves them so. False on a read error.
    virtual bool RereadHead(void* buffer, std::size_t size) {
        (void)buffer;
        (void)size;
        return true;
    }
};

// Where the input comes from when its size is known beforehand and any
// stretch of it can be read from any thread: each block then reads its own
// input (and the dictionary before it) on the thread that compresses it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads exactly `size` bytes at `offset` into `buffer`; false on failure.
    // Called from several threads at once.
    virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};

// Where the output goes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all `size` bytes at `data`; false when that failed.
    virtual bool Write(const void* data, std::size_t size) = 0;
    // Replaces `size` bytes written earlier, `offset` bytes after the first
    // byte this sink was given, and goes on writing where it was. False
    // when that failed or the sink cannot go back (a pipe); the default.
    virtual bool Overwrite(std::uint64_t offset, const void* data, std::size_t size) {
        (void)offset;
        (void)data;
        (void)size;
        return false;
    }
};

struct DeflateOptions {
    int level = 6;
    // Threads that compress. The calling thread reads (a ByteSource) and
    // writes meanwhile; with one compressing thread it also reads a
    // RandomSource's blocks ahead, takes their check values and judges which
    // go stored. An input of one block or less it compresses itself.
    unsigned jobs = 1;
    std::size_t blockSize = kDeflateBlockSize;
    // The input's first `storedHead` bytes (at most 65535) go into a stored
    // block of their own ahead of the blocks, which start cold after it.
    // The source may still change them until its end: they are read again
    // then (ByteSource::RereadHead), and when they changed the sink
    // overwrites them in place. So the rest can be compressed while the
    // head is not written yet; the bytes are the same either way.
    std::size_t storedHead = 0;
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
    std::uint64_t consumed = 0; // input bytes whose output was written (the head included)
    std::uint64_t produced = 0; // output bytes written
};

// Deflates everything `source` delivers into `sink`. Returns only when every
// thread it started has ended. `stream`, when given, is the record used for
// the blocks compressed on the calling thread; it is initialised here and
// ended before the call returns (its allocator fields are kept).
DeflateOutcome ParallelDeflate(ByteSource& source, ByteSink& sink, const DeflateOptions& options,
                               z_stream* stream = nullptr);

// The same from a source read at any offset: the same bytes as the source's
// content given in order, read by the compressing threads themselves.
DeflateOutcome ParallelDeflate(RandomSource& source, ByteSink& sink, const DeflateOptions& options,
                               z_stream* stream = nullptr);

// The most threads "all cores" means: past it each thread adds up to about
// 1.5 MiB (its deflate state and four blocks in flight) for little speed; at
// 16 the compile's peak memory stays under 32 MiB (29 MiB measured with
// every block deflated to nearly its own size).
inline constexpr unsigned kMaxDefaultDeflateJobs = 16;

// The number of threads "all cores" means here: the processors this process
// may run on (its affinity mask), at most kMaxDefaultDeflateJobs; at least 1.
unsigned DefaultDeflateJobs();

} // namespace stylefile
