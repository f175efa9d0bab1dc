#include "platform/FileReader.h"
#include "stylefile/core/FileRules.h"

#include "CfbReader.h"

#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The program's own rule of what it reads; the last test gives one of its own.
constexpr platform::ReadRule kProductRule = stylefile::ReadableFileRule;

TEST(FileReader, ReadsAFileToItsEndInBlocks) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("data.bin").toStdString();
    std::string data;
    for (int i = 0; i < 10000; ++i)
        data.push_back(char(i * 7));
    ASSERT_TRUE(testing_cfb::WriteWholeFile(path, data));

    platform::FileReader reader;
    ASSERT_TRUE(reader.Open(path, kProductRule)) << reader.Error();
    EXPECT_EQ(reader.Size(), data.size());
    std::string got;
    char block[4096];
    long long n;
    while ((n = reader.Read(block, sizeof block)) > 0)
        got.append(block, std::size_t(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, data);
}

TEST(FileReader, RefusesMissingFilesAndFolders) {
    QTemporaryDir dir;
    platform::FileReader reader;
    EXPECT_FALSE(reader.Open(dir.filePath("missing").toStdString(), kProductRule));
    EXPECT_EQ(reader.Error(), "No such file or directory");
    EXPECT_FALSE(reader.Open(dir.path().toStdString(), kProductRule));
    EXPECT_EQ(reader.Error(), "Is a directory");
    EXPECT_FALSE(reader.IsOpen());
}

TEST(FileReader, AFileCutWhileReadIsAnError) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("shrinks.bin").toStdString();
    ASSERT_TRUE(testing_cfb::WriteWholeFile(path, std::string(9000, 'x')));
    platform::FileReader reader;
    ASSERT_TRUE(reader.Open(path, kProductRule));
    char block[8000];
    EXPECT_EQ(reader.Read(block, sizeof block), 8000);
    std::filesystem::resize_file(path, 8000);
    EXPECT_EQ(reader.Read(block, sizeof block), -1);
    EXPECT_NE(reader.Error().find("cut short"), std::string::npos);
}

// Regular files and pipes are read; devices, sockets and folders are refused
// before they are opened, so that /dev/zero cannot fill the disk and a
// device that acts on opening is never opened.
TEST(FileReader, ReadsFilesAndPipesAndRefusesEverythingElse) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ASSERT_TRUE(testing_cfb::WriteWholeFile(folder + "/file", "bytes"));
    std::filesystem::create_symlink(folder + "/file", folder + "/link-to-file");
    std::filesystem::create_symlink("/dev/zero", folder + "/link-to-zero");
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/socket", folder.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::mkfifo((folder + "/unwritten").c_str(), 0600), 0);
    // A pipe whose writer is done, as process substitution hands it over.
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    ASSERT_EQ(::write(done[1], "substituted", 11), 11);
    ::close(done[1]);
    struct Case {
        std::string path;
        std::string error;   // empty: read
        std::string content; // what is read
        bool writer = false; // a program holds the FIFO open for writing
    };
    const Case cases[] = {
        {folder + "/file", "", "bytes"},
        {folder + "/link-to-file", "", "bytes"},
        {folder + "/fifo", "", "piped", true},
        {"/proc/self/fd/" + std::to_string(done[0]), "", "substituted"},
        {folder + "/unwritten", "is a FIFO that no program writes to", ""},
        {"/dev/zero", "is a character device, not a file", ""},
        {folder + "/link-to-zero", "is a character device, not a file", ""},
        {folder + "/socket", "is a socket, not a file", ""},
        {folder, "Is a directory", ""},
    };
    for (const Case& c : cases) {
        // Open for reading and writing, a FIFO opens at once; what is
        // written waits in it until the reader comes.
        const int writer = c.writer ? ::open(c.path.c_str(), O_RDWR) : -1;
        if (c.writer) {
            ASSERT_EQ(::write(writer, "piped", 5), 5);
        }
        platform::FileReader reader;
        const bool opened = reader.Open(c.path, kProductRule);
        if (writer >= 0)
            ::close(writer);
        std::string got;
        char block[64];
        for (long long n; opened && (n = reader.Read(block, sizeof block)) > 0;)
            got.append(block, std::size_t(n));
        EXPECT_EQ(opened, c.error.empty()) << c.path;
        EXPECT_EQ(reader.Error(), c.error) << c.path;
        EXPECT_EQ(got, c.content) << c.path;
    }
    ::close(done[0]);
    ::close(listener);
}

// The reader reads what its caller's rule lets through, and refuses with the
// rule's own reason: here pipes are refused (a FIFO without a writer is
// not even waited for) and character devices read.
TEST(FileReader, TheCallersRuleDecidesWhichKindsAreRead) {
    const platform::ReadRule devicesNotPipes = [](platform::FileKind kind) -> std::string {
        if (kind == platform::FileKind::Pipe)
            return "pipes are not read here";
        return kind == platform::FileKind::Regular || kind == platform::FileKind::CharacterDevice
                   ? ""
                   : "not read here";
    };
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(testing_cfb::WriteWholeFile(folder + "/file", "bytes"));
    struct Case {
        std::string path;
        std::string error; // empty: read
        bool pipe = false; // read as it comes, of no known size
    };
    const Case cases[] = {
        {folder + "/fifo", "pipes are not read here"},
        {"/dev/null", "", true},
        {folder + "/file", ""},
        {folder, "not read here"},
    };
    for (const Case& c : cases) {
        platform::FileReader reader;
        const bool opened = reader.Open(c.path, devicesNotPipes);
        EXPECT_EQ(opened, c.error.empty()) << c.path;
        EXPECT_EQ(reader.Error(), c.error) << c.path;
        EXPECT_EQ(reader.IsPipe(), opened && c.pipe) << c.path;
        char block[8];
        if (c.pipe) {
            EXPECT_EQ(reader.Read(block, sizeof block), 0) << c.path;
        }
    }
}

} // namespace
