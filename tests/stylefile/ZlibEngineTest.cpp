/*
 * Runs the compression engine on files in a temporary folder and checks what it returns, which
 * statuses it reports, the zlib code it leaves in m_result and the bytes it writes. Successful
 * outputs are inflated again and compared with their input, or matched byte for byte. Subclasses
 * override ReportStatus to look at the engine and the output at the moment of the report, because
 * both files are closed by the time the call returns. The failure cases rely on /dev/full and on
 * opening a folder as a file, so they need Linux behavior.
 */
#include "stylefile/ZlibEngine.h"

#include "ProcessThreads.h"
#include "StyleReadback.h"
#include "TestBytes.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using stylefile::ZlibEngine;
using stylefile_test::RandomBytes;
// Input sizes are written as multiples of this, so that they fall exactly on a block edge or one
// byte to either side of it.
constexpr std::size_t kBlock = stylefile::kDeflateBlockSize;
using testing_cfb::ReadWholeFile;
using testing_cfb::WriteWholeFile;

// Records every status and what the engine's state was when it came.
class RecordingEngine : public ZlibEngine {
public:
    void ReportStatus(const char* status) override {
        statuses.emplace_back(status);
        // Each report overwrites these two flags, so after several compressions they describe the
        // last one.
        filesOpenAtReport = m_input != nullptr && m_output != nullptr;
        deflateEndedAtReport = state == nullptr;
        // The status is recorded before the throw, so a test can still count the reports that
        // came.
        if (throwOnReport)
            throw std::runtime_error("from the override");
    }
    std::vector<std::string> statuses;
    // Starts false, so a test that expects true also fails when no report came.
    bool filesOpenAtReport = false;
    bool deflateEndedAtReport = false;
    bool throwOnReport = false;
};

// Text-like bytes that compress, but not to nothing.
std::string pseudoText(std::size_t size, std::uint32_t seed) {
    // Sixteen characters, one for each value of the seed's top four bits: seed >> 28 runs from 0
    // to 15, so the index stays inside the text and does not reach its closing null.
    static const char kLetters[] = "etaoin shrdlu,.\n";
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = kLetters[seed >> 28];
    }
    return bytes;
}

class ZlibEngineTest : public ::testing::Test {
protected:
    // Returns a new string on each call. The c_str() pointers taken from it below last until the
    // end of the full expression, which covers the engine call they are passed to.
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    // Each test gets its own fixture and so its own folder, which is removed with everything in it
    // when the test ends.
    QTemporaryDir m_dir;
};

TEST_F(ZlibEngineTest, EmptyInputGivesTheEightByteStream) {
    ASSERT_TRUE(WriteWholeFile(path("empty"), ""));
    RecordingEngine engine;
    EXPECT_EQ(engine.CompressFile(path("empty").c_str(), path("empty.z").c_str(), 6), 1);
    // The bytes are the header 78 9C, an empty final block 03 00, and the Adler-32 of no data,
    // which is 1, high byte first. The length 8 must be given, or the string would end at the
    // first zero byte.
    EXPECT_EQ(ReadWholeFile(path("empty.z")), std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
    EXPECT_EQ(engine.statuses, std::vector<std::string>{"OK"});
    EXPECT_EQ(engine.m_result, Z_OK);
}

TEST_F(ZlibEngineTest, InputsOfEveryShapeRoundTrip) {
    const std::pair<const char*, std::string> inputs[] = {
        {"one byte", "x"},
        {"one block less one", pseudoText(kBlock - 1, 1)},
        {"one block", pseudoText(kBlock, 2)},
        {"one block and one", pseudoText(kBlock + 1, 3)},
        {"many blocks of text", pseudoText(6 * kBlock + 300, 4)},
        {"all one byte", std::string(3 * kBlock, 'a')},
        // Output past the point where the engine starts the disk writes.
        {"incompressible, 9 MiB", RandomBytes(9 << 20, 9)},
    };
    RecordingEngine engine; // one engine for all: each compression starts afresh
    engine.SetJobs(4);
    // Counted after SetJobs and before the first file, so a thread left over from a compression
    // shows up under the label of that input.
    const std::size_t threads = stylefile_test::ThreadCount();
    for (const auto& [label, data] : inputs) {
        ASSERT_TRUE(WriteWholeFile(path("in"), data));
        ASSERT_EQ(engine.CompressFile(path("in").c_str(), path("out.z").c_str(), 6), 1) << label;
        EXPECT_EQ(stylefile_test::ThreadCount(), threads)
            << label << ": every thread has ended, the one that syncs the output too";
        // With four jobs the file must still be one zlib stream, with one checksum over the whole
        // input.
        const auto outer = stylefile_test::Inflate(ReadWholeFile(path("out.z")));
        EXPECT_TRUE(outer.header789C) << label;
        EXPECT_TRUE(outer.oneStream) << label << ": " << outer.error;
        EXPECT_TRUE(outer.adlerMatches) << label;
        EXPECT_EQ(outer.content, data) << label;
        EXPECT_EQ(engine.m_input, nullptr);
        EXPECT_EQ(engine.m_output, nullptr);
    }
    // One "OK" for each input, in a list that grows across the whole loop, so a second report for
    // one file would fail here.
    EXPECT_EQ(engine.statuses, std::vector<std::string>(std::size(inputs), "OK"));
    EXPECT_TRUE(engine.filesOpenAtReport);
    EXPECT_TRUE(engine.deflateEndedAtReport);
}

TEST_F(ZlibEngineTest, TheOutputIsTheSameAtEveryThreadCount) {
    ASSERT_TRUE(WriteWholeFile(path("in"), pseudoText(10 * kBlock + 5, 7)));
    std::string first;
    for (unsigned jobs : {1u, 2u, 8u, 0u}) {
        ZlibEngine engine;
        engine.SetJobs(jobs);
        ASSERT_EQ(engine.CompressFile(path("in").c_str(), path("out.z").c_str(), 6), 1);
        const std::string bytes = ReadWholeFile(path("out.z"));
        // The run with one job sets the reference, and the runs with 2, 8 and 0 are compared with
        // it.
        if (first.empty())
            first = bytes;
        EXPECT_TRUE(bytes == first) << jobs << " threads";
    }
    // Equal outputs could still be equally wrong, so the shared result is inflated once as well.
    EXPECT_EQ(stylefile_test::Inflate(first).content, ReadWholeFile(path("in")));
}

TEST_F(ZlibEngineTest, AnAbortFromTheProgressStopsEveryThread) {
    const std::string input = pseudoText(20 * kBlock, 8);
    ASSERT_TRUE(WriteWholeFile(path("in"), input));
    for (unsigned jobs : {1u, 8u}) {
        RecordingEngine engine;
        engine.SetJobs(jobs);
        std::vector<std::uint64_t> seen;
        // The callback appends to seen without a lock, so it relies on progress calls not
        // overlapping, whatever the number of jobs.
        engine.SetProgress([&](std::uint64_t consumed, std::uint64_t total) {
            EXPECT_EQ(total, input.size());
            seen.push_back(consumed);
            // The first call reports kBlock and passes; the second reports 2 * kBlock and asks for
            // the abort.
            if (consumed >= 2 * kBlock)
                engine.RequestAbort();
        });
        EXPECT_EQ(engine.CompressFile(path("in").c_str(), path("out.z").c_str(), 6), 0) << jobs;
        EXPECT_EQ(engine.statuses, std::vector<std::string>{"abort"}) << jobs;
        // Exactly two calls: after the abort no further progress may arrive, even with eight jobs
        // and 18 blocks still to go.
        EXPECT_EQ(seen, (std::vector<std::uint64_t>{kBlock, 2 * kBlock})) << jobs;
        EXPECT_EQ(engine.m_output, nullptr);
        EXPECT_TRUE(engine.deflateEndedAtReport);
        // Nothing past the two blocks was written.
        EXPECT_LT(ReadWholeFile(path("out.z")).size(), 2 * kBlock);
    }
}

TEST_F(ZlibEngineTest, FilesThatCannotBeOpenedReportNothing) {
    ASSERT_TRUE(WriteWholeFile(path("in"), "data"));
    RecordingEngine engine;
    // The input has to be opened before the output is created, or a mistyped input name would
    // leave an empty out.z behind.
    EXPECT_EQ(engine.CompressFile(path("missing").c_str(), path("out.z").c_str(), 6), 0);
    EXPECT_FALSE(std::filesystem::exists(path("out.z"))) << "no output for a missing input";
    // Here the input opens and the output cannot, since its folder does not exist, so the engine
    // has one file to close again.
    EXPECT_EQ(engine.CompressFile(path("in").c_str(), path("no/folder/out.z").c_str(), 6), 0);
    EXPECT_EQ(engine.m_input, nullptr) << "the input is closed again";
    EXPECT_TRUE(engine.statuses.empty());
}

TEST_F(ZlibEngineTest, FailingDevicesAreErrors) {
    ASSERT_TRUE(WriteWholeFile(path("small"), ""));
    ASSERT_TRUE(WriteWholeFile(path("large"), pseudoText(12 * kBlock, 5)));
    struct Case {
        const char* label;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        // A folder opens for reading but every read of it fails.
        {"read error", path(""), path("out.z")},
        // Blocks of output reach the device while compressing.
        {"write error", path("large"), "/dev/full"},
        // Eight bytes wait in the output's buffer until it is flushed.
        {"flush error", path("small"), "/dev/full"},
    };
    // The first case alone writes to out.z, so the check after the loop still sees what the read
    // error left there.
    for (const auto& c : cases) {
        RecordingEngine engine;
        engine.SetJobs(4);
        EXPECT_EQ(engine.CompressFile(c.input.c_str(), c.output.c_str(), 6), 0) << c.label;
        EXPECT_EQ(engine.statuses, std::vector<std::string>{"error"}) << c.label;
        EXPECT_EQ(engine.m_result, Z_ERRNO) << c.label;
        EXPECT_EQ(engine.m_output, nullptr) << c.label;
    }
    // The read error did not pass for the end of the input.
    EXPECT_NE(ReadWholeFile(path("out.z")), std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
}

// zlib takes levels from -1 to 9, so 10 is refused with Z_STREAM_ERROR, which must reach m_result
// and be reported as "error".
TEST_F(ZlibEngineTest, AnInvalidLevelIsAnErrorNotACrash) {
    ASSERT_TRUE(WriteWholeFile(path("in"), pseudoText(10000, 6)));
    RecordingEngine engine;
    EXPECT_EQ(engine.CompressFile(path("in").c_str(), path("out.z").c_str(), 10), 0);
    EXPECT_EQ(engine.statuses, std::vector<std::string>{"error"});
    EXPECT_EQ(engine.m_result, Z_STREAM_ERROR);
}

TEST_F(ZlibEngineTest, AnExceptionClosesBothFilesAndFails) {
    ASSERT_TRUE(WriteWholeFile(path("in"), "data"));
    RecordingEngine engine;
    engine.throwOnReport = true;
    // The exception must end inside CompressFile and turn into the result 0, although the input
    // itself is fine.
    EXPECT_EQ(engine.CompressFile(path("in").c_str(), path("out.z").c_str(), 6), 0);
    EXPECT_EQ(engine.m_input, nullptr);
    EXPECT_EQ(engine.m_output, nullptr);
    // One report in all: the exception must not lead to a second status for the same run.
    EXPECT_EQ(engine.statuses.size(), 1u);
}

// The status tells the result, and "OK" comes only once the whole stream is
// in the output file: nothing that happens after the report (closing) can
// turn the result around. Through paths and through descriptors alike.
TEST_F(ZlibEngineTest, TheStatusTellsTheResultAndComesAfterTheOutputIsWritten) {
    class SizeAtReport : public ZlibEngine {
    public:
        explicit SizeAtReport(std::string output) : m_path(std::move(output)) {}
        void ReportStatus(const char* status) override {
            statuses.emplace_back(status);
            std::error_code error;
            // The overload with an error code does not throw, which matters here because an
            // exception from ReportStatus would itself make the compression fail.
            sizeAtReport = std::filesystem::file_size(m_path, error);
        }
        std::vector<std::string> statuses;
        std::uintmax_t sizeAtReport = 0;

    private:
        std::string m_path;
    };
    ASSERT_TRUE(WriteWholeFile(path("in"), pseudoText(3 * kBlock + 17, 8)));
    for (const bool descriptors : {false, true}) {
        SCOPED_TRACE(descriptors ? "descriptors" : "paths");
        SizeAtReport engine(path("out.z"));
        int result = 0;
        if (descriptors) {
            std::FILE* in = std::fopen(path("in").c_str(), "rb");
            // Opening with "wb" empties the out.z left by the round through paths, so the size
            // seen at the report belongs to this round.
            std::FILE* out = std::fopen(path("out.z").c_str(), "wb");
            ASSERT_TRUE(in != nullptr && out != nullptr);
            // The engine works on the bare descriptors and nothing goes through the two FILE
            // buffers, so the fclose calls below add no bytes to the output.
            result = engine.CompressDescriptors(fileno(in), fileno(out), 6);
            std::fclose(in);
            std::fclose(out);
        } else {
            result = engine.CompressFile(path("in").c_str(), path("out.z").c_str(), 6);
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(engine.statuses, std::vector<std::string>{"OK"});
        // Compares the size seen during the report with the size after everything is closed; bytes
        // still waiting in a buffer at the report would make the first one smaller.
        EXPECT_EQ(engine.sizeAtReport, std::filesystem::file_size(path("out.z")));
        EXPECT_EQ(stylefile_test::Inflate(ReadWholeFile(path("out.z"))).content,
                  pseudoText(3 * kBlock + 17, 8));
    }
    // A failure: "error" goes with 0.
    SizeAtReport full("/dev/full");
    EXPECT_EQ(full.CompressFile(path("in").c_str(), "/dev/full", 6), 0);
    EXPECT_EQ(full.statuses, std::vector<std::string>{"error"});
}

} // namespace
