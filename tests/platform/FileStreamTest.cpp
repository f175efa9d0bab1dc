/*
 * Checks when bytes written through a C stream on a descriptor become visible, synced or readable.
 * Data leaves the stream's buffer for the file or pipe on a flush, and the tests look at it from
 * outside the stream: through a second open of the path, the pipe's other end or a read at an
 * offset. Calls that take a bare descriptor therefore come after a flush. Closed descriptors serve
 * as the failing input.
 */
#include "platform/FileStream.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Opens the path anew, so it sees what reached the file and not what a stream still buffers. A
// file that cannot be opened gives the same empty string as an empty one.
std::string contentsOf(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.append(block, n);
        std::fclose(file);
    }
    return bytes;
}

TEST(FileStreamTest, StartingTheWritebackHandsTheBufferedBytesToTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("out").toStdString();
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(descriptor, 0);
    std::FILE* stream = platform::OpenDescriptorStream(descriptor, "wb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fputs("written, not yet flushed", stream), 1);
    EXPECT_EQ(contentsOf(path), "") << "the bytes wait in the stream's buffer";
    EXPECT_TRUE(platform::StartWriteback(stream));
    EXPECT_EQ(contentsOf(path), "written, not yet flushed");
    EXPECT_TRUE(platform::SyncStream(stream));
    std::fclose(stream);
    ::close(descriptor);
}

TEST(FileStreamTest, StartingTheWritebackOfAPipeOnlyFlushesIt) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* stream = platform::OpenDescriptorStream(ends[1], "wb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fputs("abc", stream), 1);
    EXPECT_TRUE(platform::StartWriteback(stream));
    char got[4] = {};
    // The write end is still open, so without the flush this read would wait rather than fail.
    EXPECT_EQ(::read(ends[0], got, 3), 3);
    EXPECT_STREQ(got, "abc");
    std::fclose(stream);
    ::close(ends[1]);
    ::close(ends[0]);
}

// The sync that may run beside the writer: a file and a pipe are synced
// (a pipe has nothing to sync), a stream whose file is gone is a failure.
TEST(FileStreamTest, SyncingWrittenDataTellsFailuresOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("synced").toStdString();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fputs("on the device", file), 1);
    // SyncWrittenData gets only the descriptor and cannot reach bytes still in the stream's
    // buffer, so they are flushed first.
    ASSERT_EQ(std::fflush(file), 0);
    const int descriptor = platform::StreamDescriptor(file);
    EXPECT_EQ(descriptor, ::fileno(file));
    EXPECT_TRUE(platform::SyncWrittenData(descriptor));
    EXPECT_EQ(contentsOf(path), "on the device");
    std::fclose(file);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_TRUE(platform::SyncWrittenData(ends[1]));
    ::close(ends[1]);
    ::close(ends[0]);
    // Cleared so that the EBADF below cannot be left over from an earlier call.
    errno = 0;
    EXPECT_FALSE(platform::SyncWrittenData(ends[0])) << "a closed descriptor";
    EXPECT_EQ(errno, EBADF);
}

// A reader beside the writer: reads at any offset and never moves the
// position the writer's stream shares.
TEST(FileStreamTest, ReadingAtAnOffsetLeavesTheSharedPositionAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("grows").toStdString();
    // Readable as well as writable, because ReadAt goes through the same descriptor the writer was
    // opened on.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(descriptor, 0);
    std::FILE* writer = platform::OpenDescriptorStream(descriptor, "wb");
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(std::fputs("abcdef", writer), 1);
    ASSERT_EQ(std::fflush(writer), 0);
    char buffer[16] = {};
    // Six bytes are in the file, so from offset 2 only four of the sixteen asked for come back;
    // offset 6 is the end and gives 0 until "gh" is flushed.
    EXPECT_EQ(platform::ReadAt(descriptor, 2, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(platform::ReadAt(descriptor, 6, buffer, sizeof buffer), 0) << "the end, for now";
    ASSERT_EQ(std::fputs("gh", writer), 1);
    ASSERT_EQ(std::fflush(writer), 0);
    EXPECT_EQ(platform::ReadAt(descriptor, 6, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "gh");
    EXPECT_EQ(contentsOf(path), "abcdefgh") << "the writer went on where it was";
    std::fclose(writer);
    ::close(descriptor);
    // A failure is -1, distinct from the 0 that means the end.
    EXPECT_EQ(platform::ReadAt(descriptor, 0, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
