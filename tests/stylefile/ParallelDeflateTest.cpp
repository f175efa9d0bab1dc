/*
 * Runs ParallelDeflate on inputs held in memory and checks that the zlib stream it writes does not
 * depend on how the work was split. StringSource serves an input in order and StringRandomSource
 * at any offset, StringSink collects the output, and each of them can be told to fail at a set
 * point. The helper deflate() makes the one-thread output that runs on more threads are compared
 * with, byte for byte. Sources keep references to their strings, so an input has to outlive its
 * source.
 */
#include "stylefile/ParallelDeflate.h"

#include "ProcessThreads.h"
#include "StyleReadback.h"
#include "TestBytes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using stylefile::DeflateOptions;
using stylefile::DeflateStatus;
using stylefile::kDeflateBlockSize;
using stylefile::ParallelDeflate;
using stylefile_test::RandomBytes;
using stylefile_test::ThreadCount;

// Serves `bytes`, at most `chunk` at a time, and fails from `failAt` on.
class StringSource : public stylefile::ByteSource {
public:
    // With the defaults no read fails, and a read is bounded only by the request and by what is
    // left of the input.
    explicit StringSource(const std::string& bytes, std::size_t chunk = SIZE_MAX,
                          std::size_t failAt = SIZE_MAX)
        : m_bytes(bytes), m_chunk(chunk), m_failAt(failAt) {}
    long long Read(void* buffer, std::size_t size) override {
        // Tested before anything is copied, which also keeps m_failAt - m_at below from wrapping
        // around. Bytes before failAt are still served: on a longer input, with failAt 105 and
        // requests of 100, the reads give 100, then 5, then -1.
        if (m_at >= m_failAt)
            return -1;
        const std::size_t n = std::min({size, m_chunk, m_bytes.size() - m_at, m_failAt - m_at});
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return static_cast<long long>(n);
    }

private:
    const std::string& m_bytes;
    std::size_t m_chunk;
    std::size_t m_failAt;
    std::size_t m_at = 0;
};

// Collects the output; refuses writes once `limit` bytes would be passed,
// and going back unless `canOverwrite`.
class StringSink : public stylefile::ByteSink {
public:
    explicit StringSink(std::size_t limit = SIZE_MAX, bool canOverwrite = true)
        : m_limit(limit), m_canOverwrite(canOverwrite) {}
    bool Write(const void* data, std::size_t size) override {
        // All or nothing: a write that would pass the limit leaves the collected bytes as they
        // were.
        if (bytes.size() + size > m_limit)
            return false;
        bytes.append(static_cast<const char*>(data), size);
        return true;
    }
    bool Overwrite(std::uint64_t offset, const void* data, std::size_t size) override {
        if (!m_canOverwrite || offset + size > bytes.size())
            return false;
        bytes.replace(std::size_t(offset), size, static_cast<const char*>(data), size);
        ++overwrites;
        return true;
    }
    std::string bytes;
    int overwrites = 0;

private:
    std::size_t m_limit;
    bool m_canOverwrite;
};

// Serves `early` in place of the input's first bytes while it is read, and
// the input's own when they are read again at the end, as a file does whose
// header is written last.
class LateHeadSource : public stylefile::ByteSource {
public:
    // The early bytes must not outnumber the input's, or substr throws. With "00" as early and
    // "abcd" as bytes, Read serves "00cd" and a RereadHead of 2 gives "ab".
    LateHeadSource(const std::string& early, const std::string& bytes, bool rereadFails = false)
        : m_served(early + bytes.substr(early.size())), m_source(m_served), m_bytes(bytes),
          m_rereadFails(rereadFails) {}
    long long Read(void* buffer, std::size_t size) override { return m_source.Read(buffer, size); }
    bool RereadHead(void* buffer, std::size_t size) override {
        if (m_rereadFails || size > m_bytes.size())
            return false;
        std::memcpy(buffer, m_bytes.data(), size);
        return true;
    }

private:
    // Has to be declared before m_source, which keeps a reference to it: members are set up in
    // this order, whatever the initializer list says.
    const std::string m_served;
    StringSource m_source;
    const std::string& m_bytes;
    bool m_rereadFails;
};

// Short lines from a small vocabulary: repeats at every distance.
std::string textLines(std::size_t size, std::uint32_t seed) {
    static const char* const kWords[] = {"frame", "colour", "menu", "12",     "255",    "zoom",
                                         "flip",  "dialog", "0x1F", "bitmap", "scroll", "edit"};
    std::string bytes;
    while (bytes.size() < size) {
        // A linear congruential step in unsigned arithmetic, where wrapping is well defined: the
        // same seed gives the same text on every run. The lines below take the upper bits, as the
        // low bits of such a generator repeat in short cycles.
        seed = seed * 1664525u + 1013904223u;
        bytes += kWords[(seed >> 20) % std::size(kWords)];
        bytes += (seed >> 28) < 3 ? '\n' : ' ';
    }
    bytes.resize(size);
    return bytes;
}

// The outcome's counts are checked against both ends. These are EXPECTs, so a failed run still
// returns what was written.
std::string deflate(const std::string& input, unsigned jobs,
                    std::size_t blockSize = kDeflateBlockSize, std::size_t storedHead = 0) {
    StringSource source(input);
    StringSink sink;
    DeflateOptions options;
    options.jobs = jobs;
    options.blockSize = blockSize;
    options.storedHead = storedHead;
    const auto outcome = ParallelDeflate(source, sink, options);
    EXPECT_EQ(outcome.status, DeflateStatus::Done);
    EXPECT_EQ(outcome.consumed, input.size());
    EXPECT_EQ(outcome.produced, sink.bytes.size());
    return sink.bytes;
}

// zlib's own single-stream output at level 6.
std::string zlibCompress(const std::string& input) {
    uLongf size = compressBound(uLong(input.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(input.data()), uLong(input.size()), 6);
    out.resize(size);
    return out;
}

// The one-thread output is inflated and checked in full, so the runs on 2 and 8 threads only have
// to equal it.
TEST(ParallelDeflateTest, EveryShapeOfInputInflatesBackAndIsTheSameAtAnyThreadCount) {
    const std::size_t block = kDeflateBlockSize;
    struct Case {
        const char* label;
        std::string input;
        std::size_t blockSize = kDeflateBlockSize;
    };
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"one block less one", textLines(block - 1, 1)},
        {"one block", textLines(block, 2)},
        {"one block and one", textLines(block + 1, 3)},
        {"many blocks, the last one full", textLines(9 * block, 4)},
        {"many blocks of text", textLines(9 * block + 12345, 5)},
        {"incompressible", RandomBytes(5 * block + 77, 6)},
        {"all one byte", std::string(7 * block + 3, 'a')},
        {"random and text by turns",
         RandomBytes(block + 5000, 7) + textLines(2 * block, 8) + RandomBytes(block, 9)},
        // Blocks smaller than the dictionary: it is taken from several.
        {"small blocks", textLines(100000, 10), 1000},
    };
    // Each also with its first 512 bytes stored apart (all of it when shorter).
    for (const Case& c : cases) {
        for (const std::size_t head : {std::size_t(0), std::size_t(512)}) {
            SCOPED_TRACE(std::string(c.label) + ", stored head " + std::to_string(head));
            const std::string one = deflate(c.input, 1, c.blockSize, head);
            const auto outer = stylefile_test::Inflate(one);
            EXPECT_TRUE(outer.header789C);
            EXPECT_TRUE(outer.oneStream) << outer.error;
            EXPECT_TRUE(outer.adlerMatches);
            EXPECT_TRUE(outer.content == c.input);
            EXPECT_TRUE(deflate(c.input, 2, c.blockSize, head) == one) << "at 2 threads";
            EXPECT_TRUE(deflate(c.input, 8, c.blockSize, head) == one) << "at 8 threads";
            if (head != 0) {
                const std::size_t stored = std::min(head, c.input.size());
                // Skips the two bytes of zlib header. A stored block that is not final starts with
                // a zero byte, then comes its length, low byte first, and the complement of that
                // length: 512 is 0x0200, so 00 00 02 FF FD.
                EXPECT_EQ(one.substr(2, 5), std::string({'\0', char(stored), char(stored >> 8),
                                                         char(~stored), char(~stored >> 8)}))
                    << "a stored block that is not the last";
                EXPECT_EQ(one.substr(7, stored), c.input.substr(0, stored));
            }
        }
    }
    // The header 78 9C, an empty final block with fixed codes (03 00), and the Adler-32 of no
    // bytes, which is 1. The length is passed because the literal contains zero bytes.
    EXPECT_EQ(deflate("", 4), std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
}

TEST(ParallelDeflateTest, AHeadCompletedLastIsWrittenOverTheEarlyOne) {
    const std::string input = RandomBytes(300, 20) + textLines(5 * kDeflateBlockSize, 21);
    const std::string early(300, '\0');
    // Made from the finished input, so equality below also requires the closing checksum to cover
    // the final head and not the early zeros.
    const std::string expected = deflate(input, 1, kDeflateBlockSize, 300);
    for (unsigned jobs : {1u, 8u}) {
        SCOPED_TRACE(jobs);
        DeflateOptions options;
        options.jobs = jobs;
        options.storedHead = 300;
        {
            LateHeadSource source(early, input);
            StringSink sink;
            const auto outcome = ParallelDeflate(source, sink, options);
            EXPECT_EQ(outcome.status, DeflateStatus::Done);
            EXPECT_EQ(sink.overwrites, 1);
            EXPECT_TRUE(sink.bytes == expected) << "the same bytes as from the finished input";
        }
        {
            // Nothing to go back to when the head did not change.
            LateHeadSource source(input.substr(0, 300), input);
            // This sink refuses every Overwrite, and the next case shows that a refusal ends in
            // WriteFailed; Done therefore means that none was tried.
            StringSink sink(SIZE_MAX, false);
            EXPECT_EQ(ParallelDeflate(source, sink, options).status, DeflateStatus::Done);
            EXPECT_TRUE(sink.bytes == expected);
        }
        {
            LateHeadSource source(early, input);
            StringSink sink(SIZE_MAX, false);
            EXPECT_EQ(ParallelDeflate(source, sink, options).status, DeflateStatus::WriteFailed);
        }
        {
            LateHeadSource source(early, input, true);
            StringSink sink;
            EXPECT_EQ(ParallelDeflate(source, sink, options).status, DeflateStatus::ReadFailed);
        }
    }
}

// Bytes that deflate cannot shrink skip its search: each such block is
// stored as it stands, in pieces of at most 65535 bytes, the last one final.
TEST(ParallelDeflateTest, AnIncompressibleBlockIsStoredAsItStands) {
    const std::size_t block = kDeflateBlockSize;
    const std::string input = RandomBytes(6 * block, 30);
    const std::string out = deflate(input, 3);
    // Rounds up: 65535 bytes need one piece, 65536 need two.
    const std::size_t pieces = (block + 0xFFFE) / 0xFFFF;
    // Two bytes of header, five before each piece and four of checksum at the end. An ASSERT,
    // because the loop below takes its offsets from this layout.
    ASSERT_EQ(out.size(), 2 + 6 * (block + 5 * pieces) + 4);
    std::size_t at = 2;
    for (std::size_t done = 0; done < input.size();) {
        // A piece never crosses a block's end. Were a block 65536 bytes, its pieces would be 65535
        // and 1, and the next block would start with a full piece again.
        const std::size_t n = std::min<std::size_t>(0xFFFF, block - done % block);
        const bool last = done + n == input.size();
        SCOPED_TRACE("the piece at input byte " + std::to_string(done));
        // Each stored block ends on a byte border, so the next header starts right after the data
        // and no bit offset has to be tracked.
        EXPECT_EQ(out.substr(at, 5), std::string({char(last ? 1 : 0), char(n), char(n >> 8),
                                                  char(~n), char(~n >> 8)}));
        EXPECT_TRUE(out.compare(at + 5, n, input, done, n) == 0);
        at += 5 + n;
        done += n;
    }
}

// Bytes that look incompressible by their counts alone but repeat, or whose
// counts are uneven, are still deflated: the test must not cost size.
TEST(ParallelDeflateTest, WhatDeflateCanShrinkIsDeflated) {
    const std::size_t block = kDeflateBlockSize;
    const std::string noise = RandomBytes(block, 31);
    std::string fewValues = RandomBytes(2 * block, 32);
    for (char& c : fewValues)
        c = char((unsigned char)c % 200); // 7.64 bits a byte
    // A noisy picture whose every row comes twice.
    std::string rows;
    // Each turn adds a fresh row of 1500 bytes twice, so half of the data is a match at distance
    // 1500. The output can come near 0.5 of the input, and the limit is 0.52.
    for (std::uint32_t row = 0; rows.size() < 2 * block; ++row) {
        const std::string bytes = RandomBytes(1500, 40 + row);
        rows += bytes + bytes;
    }
    struct Case {
        const char* label;
        std::string input;
        double most; // of the input's size
    };
    // The limits follow from what repeats. Copied bytes cost next to nothing, so 30000 of them
    // must save at least 28000 and 1000 at least 800; the divisor 2 * block is the size of those
    // inputs.
    const Case cases[] = {
        {"16 KiB of noise over and over",
         [&] {
             std::string s;
             while (s.size() < 2 * block)
                 s += noise.substr(0, 16384);
             return s;
         }(),
         0.2},
        {"rows that come twice", rows, 0.52},
        {"noise with 1000 bytes of it again",
         [&] {
             std::string s = noise + RandomBytes(block, 36);
             // Copies the 1000 bytes at 40000 over those at 60000: a repeat at distance 20000,
             // still inside deflate's window of 32768 bytes.
             s.replace(60000, 1000, s, 40000, 1000);
             return s;
         }(),
         1 - 800.0 / (2 * block)},
        {"200 byte values", fewValues, 0.97},
        {"noise, then its last 30000 bytes again (in the next block's dictionary)",
         noise + noise.substr(block - 30000) + RandomBytes(block - 30000, 33),
         1 - 28000.0 / (2 * block)},
        {"half noise, half text",
         noise.substr(0, block / 2) + textLines(block / 2, 34) + noise.substr(block / 2) +
             textLines(block / 2, 35),
         0.62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string one = deflate(c.input, 1);
        EXPECT_LE(double(one.size()), c.most * double(c.input.size()));
        EXPECT_TRUE(stylefile_test::Inflate(one).content == c.input);
        EXPECT_TRUE(deflate(c.input, 4) == one) << "at 4 threads";
    }
}

TEST(ParallelDeflateTest, BlocksDoNotDependOnHowTheInputArrives) {
    const std::string input = textLines(3 * kDeflateBlockSize + 999, 11);
    const std::string whole = deflate(input, 3);
    // Reads of 1000 bytes have to be gathered until a block is full. If each short read ended a
    // block, the borders would move and the output with them. The last size allows more than a
    // block in one read, which must not shift the borders either.
    for (std::size_t chunk : {std::size_t(1000), std::size_t(65536), kDeflateBlockSize + 1}) {
        StringSource source(input, chunk);
        StringSink sink;
        DeflateOptions options;
        options.jobs = 3;
        EXPECT_EQ(ParallelDeflate(source, sink, options).status, DeflateStatus::Done);
        EXPECT_TRUE(sink.bytes == whole) << "reads of " << chunk;
    }
}

TEST(ParallelDeflateTest, TheDictionaryKeepsTheSizeCloseToOneStream) {
    // Without the previous input as dictionary every block would start
    // cold, and text like this grows by several percent.
    // Stored noise costs nothing either: zlib stores it too.
    std::string mixed;
    for (std::uint32_t run = 0; mixed.size() < 40 * kDeflateBlockSize; ++run)
        mixed += run % 2 ? textLines(1 << 20, 50 + run) : RandomBytes(1 << 20, 50 + run);
    for (const std::string& input : {textLines(40 * kDeflateBlockSize, 12), mixed}) {
        const double blocks = double(deflate(input, 4).size());
        const double single = double(zlibCompress(input).size());
        // At most 2 bytes more per 1000 than the single stream.
        EXPECT_LE(blocks / single, 1.002);
    }
}

// The most threads the process had while `input` was deflated on `jobs`.
std::size_t threadsDuring(const std::string& input, unsigned jobs) {
    StringSource source(input);
    StringSink sink;
    DeflateOptions options;
    options.jobs = jobs;
    // A plain variable, so the calls to progress must not overlap. It starts at 0, and a process
    // has at least one thread: a run that never calls progress fails the test's comparison, even
    // for an empty input.
    std::size_t most = 0;
    options.progress = [&](std::uint64_t) { most = std::max(most, ThreadCount()); };
    EXPECT_EQ(ParallelDeflate(source, sink, options).status, DeflateStatus::Done);
    return most;
}

TEST(ParallelDeflateTest, ThreadsStartOnlyForMoreThanOneBlock) {
    const std::size_t before = ThreadCount();
    // Up to one block, eight allowed jobs must add no thread. Past that, as the 20 blocks below
    // show, four jobs mean four threads besides the calling one.
    for (const std::size_t size : {std::size_t(0), std::size_t(1000), kDeflateBlockSize})
        EXPECT_EQ(threadsDuring(textLines(size, 13), 8), before) << size << " bytes";
    EXPECT_EQ(threadsDuring(textLines(20 * kDeflateBlockSize, 14), 4), before + 4);
    EXPECT_EQ(ThreadCount(), before) << "every thread is joined before the call returns";
}

TEST(ParallelDeflateTest, FailuresMidwayStopAtAnyThreadCount) {
    const std::string input = textLines(30 * kDeflateBlockSize, 15);
    for (unsigned jobs : {1u, 2u, 8u}) {
        {
            // Ten whole blocks can be read and the eleventh breaks off after 5 bytes, so no more
            // than ten may be reported as consumed.
            StringSource source(input, SIZE_MAX, 10 * kDeflateBlockSize + 5);
            StringSink sink;
            DeflateOptions options;
            options.jobs = jobs;
            const auto outcome = ParallelDeflate(source, sink, options);
            EXPECT_EQ(outcome.status, DeflateStatus::ReadFailed) << jobs;
            EXPECT_LE(outcome.consumed, 10 * kDeflateBlockSize) << jobs;
        }
        // Within deflated and within stored blocks.
        for (const std::string& bytes : {input, RandomBytes(30 * kDeflateBlockSize, 16)}) {
            StringSource source(bytes);
            StringSink sink(50000);
            DeflateOptions options;
            options.jobs = jobs;
            EXPECT_EQ(ParallelDeflate(source, sink, options).status, DeflateStatus::WriteFailed)
                << jobs;
        }
        {
            StringSource source(input);
            StringSink sink;
            std::atomic<int> abort{0};
            DeflateOptions options;
            options.jobs = jobs;
            options.abort = &abort;
            int calls = 0;
            options.progress = [&](std::uint64_t consumed) {
                ++calls;
                if (consumed >= 3 * kDeflateBlockSize)
                    abort = 1;
            };
            const auto outcome = ParallelDeflate(source, sink, options);
            EXPECT_EQ(outcome.status, DeflateStatus::Aborted) << jobs;
            // With 8 threads later blocks may already be compressed when the flag is set. They
            // must be dropped and not counted, so consumed stays at the three blocks whose
            // progress was reported.
            EXPECT_EQ(outcome.consumed, 3 * kDeflateBlockSize) << jobs;
            EXPECT_EQ(calls, 3) << jobs << ": nothing is written after the abort";
        }
    }
}

TEST(ParallelDeflateTest, AllCoresMeansThoseThisProcessMayUseUpToTheCap) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(stylefile::DefaultDeflateJobs(),
              std::min(unsigned(CPU_COUNT(&allowed)), stylefile::kMaxDefaultDeflateJobs));
    unsigned onOneCore = 0;
    // The restriction is made in a thread of its own: it binds only the thread that asks, so later
    // tests keep their cores. The join comes before onOneCore is read.
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        // Takes the first allowed CPU and stops, since CPU 0 may not be in the set.
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&one) == 0; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                CPU_SET(cpu, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        onOneCore = stylefile::DefaultDeflateJobs();
    }).join();
    EXPECT_EQ(onOneCore, 1u) << "as under taskset -c 0";
}

TEST(ParallelDeflateTest, AnInvalidLevelFailsBeforeAnythingIsWritten) {
    const std::string input = textLines(3 * kDeflateBlockSize, 16);
    StringSource source(input);
    StringSink sink;
    DeflateOptions options;
    options.jobs = 4;
    // zlib's levels end at 9 (-1 stands for its default), so 10 makes it report Z_STREAM_ERROR.
    options.level = 10;
    const auto outcome = ParallelDeflate(source, sink, options);
    EXPECT_EQ(outcome.status, DeflateStatus::ZlibFailed);
    EXPECT_EQ(outcome.zlibResult, Z_STREAM_ERROR);
    EXPECT_TRUE(sink.bytes.empty());
}

} // namespace

namespace {

// `bytes` read at any offset; fails every read that reaches `failAt`.
class StringRandomSource : public stylefile::RandomSource {
public:
    // Keeps no read position, so unlike StringSource it can serve several threads at once, in
    // whatever order their reads come.
    explicit StringRandomSource(const std::string& bytes, std::uint64_t failAt = UINT64_MAX)
        : m_bytes(bytes), m_failAt(failAt) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        // A read gives all it was asked for or fails. The byte at failAt is the first one out of
        // reach: with failAt 100 on a longer input, reading 100 bytes at 0 succeeds and 101 fails.
        if (offset + size > m_failAt || offset + size > m_bytes.size())
            return false;
        std::memcpy(buffer, m_bytes.data() + offset, size);
        return true;
    }

private:
    const std::string& m_bytes;
    std::uint64_t m_failAt;
};

// Read by the compressing threads at their blocks' offsets, the input gives
// the very bytes it gives read in order, at every thread count and with the
// head stored or not.
TEST(ParallelDeflateRandomTest, TheSameBytesAsReadInOrder) {
    // Nothing, a single byte, just more than the stored head of 512, and both sides of the border
    // where a second block begins.
    const std::size_t sizes[] = {0, 1, 600, kDeflateBlockSize, kDeflateBlockSize + 1,
                                 5 * kDeflateBlockSize + 77};
    for (std::size_t size : sizes)
        for (std::size_t head : {std::size_t(0), std::size_t(512)})
            for (unsigned jobs : {1u, 3u, 8u}) {
                SCOPED_TRACE(std::to_string(size) + " bytes, head " + std::to_string(head) +
                             ", jobs " + std::to_string(jobs));
                const std::string input = RandomBytes(size / 2, 5) + std::string(size - size / 2, 'a');
                DeflateOptions options;
                options.jobs = jobs;
                options.storedHead = head;
                StringSource inOrder(input);
                StringSink expected;
                ASSERT_EQ(ParallelDeflate(inOrder, expected, options).status, DeflateStatus::Done);
                StringRandomSource random(input);
                StringSink got;
                const auto outcome = ParallelDeflate(random, got, options);
                ASSERT_EQ(outcome.status, DeflateStatus::Done);
                EXPECT_EQ(outcome.consumed, size);
                EXPECT_TRUE(got.bytes == expected.bytes);
                EXPECT_EQ(stylefile_test::Inflate(got.bytes).content, input);
            }
}

TEST(ParallelDeflateRandomTest, AFailedReadFailsTheCompression) {
    const std::string input = RandomBytes(6 * kDeflateBlockSize, 9);
    // 100 breaks the first block. At 4 * kDeflateBlockSize the first four blocks end exactly there
    // and can still be read, and the fifth is the first to fail.
    for (std::uint64_t failAt : {std::uint64_t(100), std::uint64_t(4 * kDeflateBlockSize)})
        for (unsigned jobs : {1u, 4u}) {
            StringRandomSource random(input, failAt);
            StringSink sink;
            DeflateOptions options;
            options.jobs = jobs;
            EXPECT_EQ(ParallelDeflate(random, sink, options).status, DeflateStatus::ReadFailed)
                << failAt << ", jobs " << jobs;
        }
}

} // namespace
