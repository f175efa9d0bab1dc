/*
 * Checks temporary paths, folders and files against the real file system. The fixture's cases run
 * once for each value of the anonymous-files switch, which SetUp sets before a case creates its
 * files and TearDown puts back to true, because the setting outlives the test. Each of these cases
 * works in a folder of its own and can count the entries there, so a leftover name shows in either
 * mode. The TMPDIR test stands outside the fixture and restores the environment itself.
 */
#include "platform/TempFile.h"
#include "platform/testing/TestHooks.h"

#include "platform/FileStream.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so compare the result with text that is
// not empty.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A short write counts as a failure, since nothing here writes the rest.
bool writeAll(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

class TempFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        platform::SetAnonymousTempFiles(GetParam());
    }
    void TearDown() override { platform::SetAnonymousTempFiles(true); }
    std::string folder() const { return m_dir.path().toStdString(); }
    // The iterator skips "." and "..", so an empty folder counts 0.
    std::size_t entries() const {
        return std::size_t(std::distance(fs::directory_iterator(folder()), {}));
    }
    QTemporaryDir m_dir;
};

TEST(TempPath, FollowsTmpdir) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv. The old pointer is
    // afterwards only compared with null, to tell an unset variable from an empty one.
    const std::string saved = old != nullptr ? old : "";
    setenv("TMPDIR", dir.path().toStdString().c_str(), 1);
    EXPECT_EQ(platform::TempPath(), dir.path().toStdString());
    // A folder that does not exist stays named, so that using it fails.
    // A temporary folder: new and empty under it each time, gone with
    // everything in it when the object goes.
    std::string made;
    {
        platform::TempFolder one;
        platform::TempFolder two;
        made = one.Path();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.rfind(dir.path().toStdString() + "/tessaly-", 0), 0u) << made;
        EXPECT_NE(two.Path(), made);
        EXPECT_TRUE(std::filesystem::is_empty(made));
        // With a file inside an inner folder, removing the temporary folder has to be recursive to
        // succeed.
        std::filesystem::create_directory(made + "/inner");
        std::ofstream(made + "/inner/file") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    // The trailing slash is there to be dropped: the path is expected back without it.
    setenv("TMPDIR", (dir.path().toStdString() + "/gone/").c_str(), 1);
    EXPECT_EQ(platform::TempPath(), dir.path().toStdString() + "/gone");
    EXPECT_EQ(platform::TempFolder().Path(), "") << "no folder to make it in";
    if (old != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// Anonymous or named, a file that needs no name never shows in its folder,
// and it reads back through a stream over its descriptor.
TEST_P(TempFileTest, AFileWithoutANameIsUsedThroughItsDescriptor) {
    platform::TempFile file;
    ASSERT_TRUE(file.Create(folder(), "TY")) << file.Error();
    EXPECT_EQ(entries(), 0u);
    ASSERT_TRUE(writeAll(file.Descriptor(), "compound bytes"));
    // The write left the descriptor's offset at 14, yet all 14 bytes are expected below, so the
    // stream has to start reading at offset 0.
    std::FILE* stream = platform::OpenDescriptorStream(file.Descriptor(), "rb");
    ASSERT_NE(stream, nullptr);
    // Zeroed and longer than the 14 bytes read, so the text is terminated when it becomes a
    // string.
    char buffer[32] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, stream), 14u);
    EXPECT_EQ(std::string(buffer), "compound bytes");
    std::fclose(stream);
    EXPECT_TRUE(file.IsOpen()) << "the stream was over a duplicate";
    file.Close();
    EXPECT_EQ(entries(), 0u);
}

TEST_P(TempFileTest, ALinkableFileReplacesItsTargetOnlyWhenLinked) {
    const std::string target = folder() + "/blue.style";
    { std::ofstream(target) << "old"; }
    platform::TempFile file;
    ASSERT_TRUE(file.Create(folder(), ".TY", 0644, true)) << file.Error();
    ASSERT_TRUE(writeAll(file.Descriptor(), "new"));
    EXPECT_EQ(readAll(target), "old");
    // The bare name lands in the folder given to Create, where the target already stands.
    ASSERT_TRUE(file.LinkAs("blue.style")) << file.Error();
    EXPECT_EQ(readAll(target), "new");
    file.Close();
    EXPECT_EQ(entries(), 1u) << "no temporary name is left";

    // Dropped without linking: the old file stays and nothing is left.
    platform::TempFile dropped;
    ASSERT_TRUE(dropped.Create(folder(), ".TY", 0644, true));
    ASSERT_TRUE(writeAll(dropped.Descriptor(), "never"));
    dropped.Close();
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(entries(), 1u);
}

TEST_P(TempFileTest, AMissingFolderIsAFailureWithTheReason) {
    platform::TempFile file;
    EXPECT_FALSE(file.Create(folder() + "/missing", "TY"));
    EXPECT_EQ(file.Error(), "No such file or directory");
    EXPECT_FALSE(file.Create("", "TY")) << "never in the root folder";
    EXPECT_EQ(file.Error(), "No such file or directory");
}

INSTANTIATE_TEST_SUITE_P(AnonymousAndNamed, TempFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Anonymous" : "Named"; });

} // namespace
