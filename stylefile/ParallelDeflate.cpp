#include "stylefile/ParallelDeflate.h"

#include "platform/Processors.h"
#include "stylefile/StoredBlocks.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace stylefile {

namespace {

// A block's deflate output. Its room is never cleared: memory that
// deflate does not write to is never touched, so a slot holds in memory
// what its largest output needed, not the bound that any output fits.
class OutputBuffer {
public:
    unsigned char* data() { return m_bytes.get(); }
    const unsigned char* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    // Room for `size` bytes, the first `keep` of them as they were.
    void Grow(std::size_t size, std::size_t keep) {
        if (size <= m_size)
            return;
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
        if (keep > 0)
            std::memcpy(bytes.get(), m_bytes.get(), keep);
        m_bytes = std::move(bytes);
        m_size = size;
    }

private:
    std::unique_ptr<unsigned char[]> m_bytes;
    std::size_t m_size = 0;
};

// Blocks in flight for each compressing thread (beside the caller's two).
constexpr std::size_t kBlocksInFlightPerThread = 4;

// One block of input on its way to the output.
struct Block {
    // The dictionary (the input just before the block) followed by the block.
    std::vector<unsigned char> input;
    std::size_t dictionarySize = 0;
    std::size_t dataSize = 0;
    bool last = false;
    // From a RandomSource: where the block's data starts, and whether its
    // reading failed.
    std::uint64_t offset = 0;
    bool readFailed = false;
    // Whether the calling thread read the block (and took its check value)
    // ahead of the compressing thread, and whether the block was judged for
    // storing yet.
    bool read = false;
    bool judged = false;
    // Raw deflate data of the block, ending on a byte boundary; or, when
    // `stored`, none: the data is written from `input` in stored blocks.
    bool stored = false;
    OutputBuffer output;
    std::size_t outputSize = 0;
    uLong adler = 1;
    int result = Z_OK;
    bool done = false;

    const unsigned char* data() const { return input.data() + dictionarySize; }
};

// The zlib header for `level` with the default window and method.
void zlibHeader(int level, unsigned char header[2]) {
    if (level == Z_DEFAULT_COMPRESSION)
        level = 6;
    const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned value = (0x78u << 8) | (levelFlags << 6);
    value += 31 - value % 31;
    header[0] = static_cast<unsigned char>(value >> 8);
    header[1] = static_cast<unsigned char>(value);
}

// Whether the block goes stored: from its bytes alone, whichever thread asks.
void judgeBlock(Block& block) {
    block.stored = LooksIncompressible(block.input.data(), block.dictionarySize, block.dataSize);
    block.judged = true;
}

// Deflates one block on `z` (a raw deflate stream at the chosen level), or
// stores it when it looks incompressible: the same input gives the same
// bytes on every stream, whatever it did before.
void compressBlock(z_stream& z, Block& block) {
    if (!block.judged)
        judgeBlock(block);
    if (block.stored) {
        block.outputSize = 0;
        block.result = Z_OK;
        return;
    }
    block.result = deflateReset(&z);
    if (block.result == Z_OK && block.dictionarySize > 0)
        block.result = deflateSetDictionary(&z, block.input.data(), uInt(block.dictionarySize));
    if (block.result != Z_OK)
        return;
    // The bound covers a finish; a sync flush adds its empty stored block.
    const std::size_t bound = deflateBound(&z, uLong(block.dataSize)) + 16;
    block.output.Grow(bound, 0);
    z.next_in = const_cast<Bytef*>(block.data());
    z.avail_in = uInt(block.dataSize);
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t produced = 0;
    for (;;) {
        z.next_out = block.output.data() + produced;
        z.avail_out = uInt(block.output.size() - produced);
        const int result = deflate(&z, flush);
        produced = block.output.size() - z.avail_out;
        if (result == Z_STREAM_ERROR) {
            block.result = result;
            return;
        }
        const bool finished =
            block.last ? result == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0;
        if (finished)
            break;
        block.output.Grow(block.output.size() * 2, produced);
    }
    block.outputSize = produced;
    block.result = Z_OK;
}

// Reads the block's dictionary and data from `source` at the block's offset,
// and takes the check value when `withCheck`.
void fillBlock(RandomSource& source, Block& block, bool withCheck) {
    const std::size_t held = block.dictionarySize + block.dataSize;
    block.input.resize(std::max(block.input.size(), held));
    block.readFailed =
        held > 0 && !source.ReadAt(block.offset - block.dictionarySize, block.input.data(), held);
    if (withCheck && !block.readFailed)
        block.adler = adler32(1, block.data(), uInt(block.dataSize));
}

// With one compressing thread the calling thread has the time to read the
// blocks ahead, take their check values and judge them beside it; with more,
// the calling thread would be the one that waits, so each compressing thread
// does that itself.
bool checkWhileCompressing(unsigned jobs) {
    return jobs > 1;
}

int initRaw(z_stream& z, int level) {
    return deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, kDeflateMemoryLevel, Z_DEFAULT_STRATEGY);
}

bool aborted(const DeflateOptions& options) {
    return options.abort != nullptr && options.abort->load(std::memory_order_relaxed) != 0;
}

// The threads that compress blocks, and the queue they take them from.
class WorkerPool {
public:
    WorkerPool(unsigned count, const DeflateOptions& options, RandomSource* random)
        : m_options(options), m_random(random), m_count(count) {
        // A thread the system cannot start (no memory for its stack) leaves
        // the work to those that started; with none, the failure goes to the
        // caller, and never a running thread is left unjoined.
        try {
            m_threads.reserve(count);
            for (unsigned i = 0; i < count; ++i)
                m_threads.emplace_back([this] { Run(); });
        } catch (...) {
            if (!m_threads.empty())
                return;
            Stop();
            throw;
        }
    }
    ~WorkerPool() { Stop(); }

    void Submit(Block* block) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(block);
        }
        m_work.notify_one();
    }

    // Waits until `block` is compressed (or skipped after an abort).
    void Wait(Block* block) {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [block] { return block->done; });
    }

    // Ends every thread; queued blocks are left as they are.
    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    void Run() {
        z_stream z{};
        const int init = initRaw(z, m_options.level);
        for (;;) {
            Block* block = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    break;
                block = m_queue.front();
                m_queue.pop_front();
            }
            if (aborted(m_options))
                block->result = Z_OK; // skipped; the caller sees the abort
            else if (init != Z_OK)
                block->result = init;
            else
                try {
                    if (m_random != nullptr && !block->read)
                        fillBlock(*m_random, *block, checkWhileCompressing(m_count));
                    if (!block->readFailed)
                        compressBlock(z, *block);
                } catch (const std::bad_alloc&) {
                    block->result = Z_MEM_ERROR;
                }
            {
                std::lock_guard lock(m_mutex);
                block->done = true;
            }
            m_finished.notify_all();
        }
        if (init == Z_OK)
            deflateEnd(&z);
    }

    const DeflateOptions& m_options;
    RandomSource* const m_random;
    const unsigned m_count;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_finished;
    std::deque<Block*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Reads the input into blocks, has them compressed, and writes them in order.
class Deflater {
public:
    Deflater(ByteSource* source, RandomSource* random, ByteSink& sink,
             const DeflateOptions& options, z_stream& stream)
        : m_source(source), m_random(random), m_sink(sink), m_options(options), m_stream(stream),
          m_blockSize(std::max<std::size_t>(options.blockSize, 1)),
          m_jobs(std::max(options.jobs, 1u)) {
        // Blocks are written in order, and a stored block is done ten times
        // sooner than a deflated one: while the oldest block is still being
        // deflated (or its thread waits for a processor) the others go on
        // through about three blocks each, and the caller has one being
        // read and one being written. A fixed bound all the same.
        m_slots.resize(kBlocksInFlightPerThread * std::size_t(m_jobs) + 2);
    }

    DeflateOutcome Run() {
        m_outcome.zlibResult = initRaw(m_stream, m_options.level);
        if (m_outcome.zlibResult != Z_OK) {
            m_outcome.status = DeflateStatus::ZlibFailed;
            return m_outcome;
        }
        try {
            unsigned char header[2];
            zlibHeader(m_options.level, header);
            if (Write(header, sizeof header) && WriteHead())
                m_random != nullptr ? PumpRandom() : Pump();
        } catch (...) {
            // The threads are ended and the stream freed before the
            // exception goes on to the caller.
            m_pool.reset();
            deflateEnd(&m_stream);
            throw;
        }
        m_pool.reset();
        deflateEnd(&m_stream);
        if (m_outcome.status == DeflateStatus::Done && aborted(m_options))
            m_outcome.status = DeflateStatus::Aborted;
        return m_outcome;
    }

private:
    bool Failed() const { return m_outcome.status != DeflateStatus::Done; }

    bool CheckAbort() {
        if (aborted(m_options) && !Failed())
            m_outcome.status = DeflateStatus::Aborted;
        return Failed();
    }

    bool Write(const void* data, std::size_t size) {
        if (CheckAbort())
            return false;
        if (!m_sink.Write(data, size)) {
            m_outcome.status = DeflateStatus::WriteFailed;
            return false;
        }
        m_outcome.produced += size;
        return true;
    }

    Block& Slot(std::uint64_t index) { return m_slots[index % m_slots.size()]; }

    // The stored block of the first options.storedHead bytes, as the source
    // delivers them now: a non-final stored block, so byte-aligned.
    bool WriteHead() {
        const std::size_t wanted = std::min<std::size_t>(m_options.storedHead, 0xFFFF);
        if (wanted == 0)
            return true;
        m_head.resize(wanted);
        std::size_t got = 0;
        if (m_random != nullptr) {
            got = std::size_t(std::min<std::uint64_t>(wanted, m_random->Size()));
            if (!m_random->ReadAt(0, m_head.data(), got)) {
                m_outcome.status = DeflateStatus::ReadFailed;
                return false;
            }
        }
        while (m_random == nullptr && got < wanted) {
            if (CheckAbort())
                return false;
            const long long n = m_source->Read(m_head.data() + got, wanted - got);
            if (n < 0) {
                m_outcome.status = DeflateStatus::ReadFailed;
                return false;
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        m_head.resize(got);
        unsigned char stored[5];
        StoredBlockHeader(got, false, stored);
        if (!Write(stored, sizeof stored))
            return false;
        m_headOffset = m_outcome.produced;
        if (!Write(m_head.data(), m_head.size()))
            return false;
        m_outcome.consumed += got;
        return true;
    }

    // After the last block: the head as it stands at the end of the input,
    // written over the first one where it changed; the check value of the
    // whole input. False on a failure.
    bool FinishHead(std::uint64_t restSize) {
        if (m_options.storedHead == 0)
            return true;
        std::vector<unsigned char> head = m_head;
        // A source read at any offset is complete from the start.
        if (m_random == nullptr && !m_source->RereadHead(head.data(), head.size())) {
            m_outcome.status = DeflateStatus::ReadFailed;
            return false;
        }
        if (CheckAbort())
            return false;
        if (head != m_head && !m_sink.Overwrite(m_headOffset, head.data(), head.size())) {
            m_outcome.status = DeflateStatus::WriteFailed;
            return false;
        }
        m_adler =
            adler32_combine(adler32(1, head.data(), uInt(head.size())), m_adler, z_off_t(restSize));
        return true;
    }

    // Fills the next slot from the input; false on a read error or abort.
    // The slot's dictionary is the tail of what the previous slot held.
    bool ReadBlock(std::uint64_t index, bool& endOfInput) {
        Block& block = Slot(index);
        block.input.resize(kDeflateDictionarySize + m_blockSize);
        block.dictionarySize = 0;
        if (index > 0) {
            const Block& previous = Slot(index - 1);
            const std::size_t held = previous.dictionarySize + previous.dataSize;
            block.dictionarySize = std::min(held, kDeflateDictionarySize);
            std::memcpy(block.input.data(), previous.input.data() + held - block.dictionarySize,
                        block.dictionarySize);
        }
        block.dataSize = 0;
        block.last = false;
        block.done = false;
        block.stored = false;
        block.judged = false;
        endOfInput = false;
        while (block.dataSize < m_blockSize) {
            if (CheckAbort())
                return false;
            const long long got =
                m_source->Read(block.input.data() + block.dictionarySize + block.dataSize,
                              m_blockSize - block.dataSize);
            if (got < 0) {
                m_outcome.status = DeflateStatus::ReadFailed;
                return false;
            }
            if (got == 0) {
                endOfInput = true;
                break;
            }
            block.dataSize += std::size_t(got);
        }
        // The check value is taken here, beside the compressing threads:
        // with one of them, it would otherwise lengthen the longest path;
        // so is the judgement whether the block goes stored.
        block.adler = adler32(1, block.data(), uInt(block.dataSize));
        if (!checkWhileCompressing(m_jobs))
            judgeBlock(block);
        return true;
    }

    void Submit(std::uint64_t index) {
        Block& block = Slot(index);
        // Past one block the threads compress while this one reads and
        // writes, even a single thread; one block is done here at once.
        if (!block.last && !m_pool)
            m_pool = std::make_unique<WorkerPool>(m_jobs, m_options, m_random);
        if (m_pool) {
            if (m_random != nullptr && !checkWhileCompressing(m_jobs)) {
                fillBlock(*m_random, block, true);
                if (!block.readFailed)
                    judgeBlock(block);
                block.read = true;
            }
            m_pool->Submit(&block);
        } else {
            if (m_random != nullptr)
                fillBlock(*m_random, block, true);
            if (!block.readFailed)
                compressBlock(m_stream, block);
            block.done = true;
        }
    }

    // The block's data in stored blocks, the last one final when the block is.
    bool WriteStored(const Block& block) {
        for (std::size_t done = 0; done < block.dataSize;) {
            const std::size_t n = std::min(kStoredBlockLimit, block.dataSize - done);
            unsigned char header[5];
            StoredBlockHeader(n, block.last && done + n == block.dataSize, header);
            if (!Write(header, sizeof header) || !Write(block.data() + done, n))
                return false;
            done += n;
        }
        return true;
    }

    // Writes the oldest block in flight once it is compressed.
    bool WriteNext() {
        Block& block = Slot(m_written);
        if (m_pool)
            m_pool->Wait(&block);
        if (CheckAbort())
            return false;
        if (block.readFailed) {
            m_outcome.status = DeflateStatus::ReadFailed;
            return false;
        }
        if (block.result != Z_OK) {
            m_outcome.status = DeflateStatus::ZlibFailed;
            m_outcome.zlibResult = block.result;
            return false;
        }
        if (block.stored ? !WriteStored(block) : !Write(block.output.data(), block.outputSize))
            return false;
        m_adler = adler32_combine(m_adler, block.adler, z_off_t(block.dataSize));
        m_outcome.consumed += block.dataSize;
        ++m_written;
        if (m_options.progress)
            m_options.progress(m_outcome.consumed);
        return true;
    }

    // Block `pending` has been read; it is the last one when the input ended
    // inside it, or when the next read finds nothing more.
    void Pump() {
        std::uint64_t pending = 0;
        bool endOfInput = false;
        if (!ReadBlock(pending, endOfInput))
            return;
        for (;;) {
            if (!endOfInput) {
                // The next block's slot must have been written out; the
                // pending block stays, as the next one's dictionary comes
                // from it.
                while (pending + 1 - m_written >= m_slots.size())
                    if (!WriteNext())
                        return;
                if (!ReadBlock(pending + 1, endOfInput))
                    return;
                if (endOfInput && Slot(pending + 1).dataSize == 0) {
                    Slot(pending).last = true;
                    Submit(pending);
                    break;
                }
                Submit(pending);
                ++pending;
                continue;
            }
            Slot(pending).last = true;
            Submit(pending);
            break;
        }
        while (m_written <= pending)
            if (!WriteNext())
                return;
        Finish();
    }

    // From a RandomSource: the blocks are cut where reading in order would
    // cut them, each knowing its offset and dictionary, and read by the
    // thread that compresses it.
    void PumpRandom() {
        const std::uint64_t start = m_head.size();
        const std::uint64_t rest = m_random->Size() - start;
        const std::uint64_t blocks = rest == 0 ? 1 : (rest + m_blockSize - 1) / m_blockSize;
        std::uint64_t next = 0;
        while (m_written < blocks) {
            for (; next < blocks && next - m_written < m_slots.size(); ++next) {
                if (CheckAbort())
                    return;
                Block& block = Slot(next);
                block.offset = start + next * m_blockSize;
                block.dictionarySize =
                    std::size_t(std::min<std::uint64_t>(block.offset - start, kDeflateDictionarySize));
                block.dataSize =
                    std::size_t(std::min<std::uint64_t>(m_blockSize, m_random->Size() - block.offset));
                block.last = next + 1 == blocks;
                block.done = false;
                block.readFailed = false;
                block.stored = false;
                block.read = false;
                block.judged = false;
                Submit(next);
            }
            if (!WriteNext())
                return;
        }
        Finish();
    }

    // The head and the trailer, once every block is written.
    void Finish() {
        if (!FinishHead(m_outcome.consumed - m_head.size()))
            return;
        const unsigned char trailer[4] = {
            static_cast<unsigned char>(m_adler >> 24), static_cast<unsigned char>(m_adler >> 16),
            static_cast<unsigned char>(m_adler >> 8), static_cast<unsigned char>(m_adler)};
        Write(trailer, sizeof trailer);
    }

    ByteSource* const m_source;   // read in order, or
    RandomSource* const m_random; // read at any offset
    ByteSink& m_sink;
    const DeflateOptions& m_options;
    z_stream& m_stream;
    const std::size_t m_blockSize;
    const unsigned m_jobs;
    std::vector<Block> m_slots;
    std::unique_ptr<WorkerPool> m_pool;
    std::uint64_t m_written = 0; // blocks written so far
    uLong m_adler = 1;
    std::vector<unsigned char> m_head; // the stored head as first read
    std::uint64_t m_headOffset = 0;    // where it stands in the output
    DeflateOutcome m_outcome;
};

} // namespace

DeflateOutcome ParallelDeflate(ByteSource& source, ByteSink& sink, const DeflateOptions& options,
                               z_stream* stream) {
    z_stream own{};
    return Deflater(&source, nullptr, sink, options, stream != nullptr ? *stream : own).Run();
}

DeflateOutcome ParallelDeflate(RandomSource& source, ByteSink& sink, const DeflateOptions& options,
                               z_stream* stream) {
    z_stream own{};
    return Deflater(nullptr, &source, sink, options, stream != nullptr ? *stream : own).Run();
}

unsigned DefaultDeflateJobs() {
    return std::clamp(platform::UsableProcessorCount(), 1u, kMaxDefaultDeflateJobs);
}

} // namespace stylefile
