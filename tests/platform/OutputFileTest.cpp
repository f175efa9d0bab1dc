// The output file: which targets are replaced, written in place or refused,
// which links are followed, what a replaced file keeps, and what is left
// when the process dies. Cases that need another user run in a child
// process that drops to "nobody" when the tests run as root.
#include "platform/OutputFile.h"
#include "platform/testing/TestHooks.h"
#include "stylefile/core/FileRules.h"

#include "platform/TempFile.h"

#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool writeAll(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// The program's own rule for outputs; the last tests give rules of their own.
constexpr platform::OutputRule kProductRule = stylefile::OutputFileRule;

// Opens `path` under `rule`, writes `bytes` and commits; the failure's
// "path: reason".
std::string writeOutput(const std::string& path, const std::string& bytes,
                        platform::OutputRule rule = kProductRule) {
    platform::OutputFile output;
    if (!output.Open(path, rule))
        return output.ErrorPath() + ": " + output.Error();
    if (!writeAll(output.Descriptor(), bytes))
        return "write: " + std::string(std::strerror(errno));
    if (!output.Commit())
        return output.ErrorPath() + ": " + output.Error();
    return {};
}

std::set<std::string> names(const std::string& folder) {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(folder))
        result.insert(entry.path().filename().string());
    return result;
}

// Runs `body` in a child process, as "nobody" when this process is root, and
// returns what it reported ("" for success).
std::string asUnprivilegedUser(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string report;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
            report = "could not become nobody";
        else
            report = body();
        (void)!::write(channel[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        report += " (the child did not exit)";
    return report;
}

class OutputFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        platform::SetAnonymousTempFiles(GetParam());
        // Reachable by the unprivileged child.
        fs::permissions(m_dir.path().toStdString(), fs::perms::all);
    }
    void TearDown() override { platform::SetAnonymousTempFiles(true); }
    std::string path(const std::string& name) const {
        return m_dir.path().toStdString() + "/" + name;
    }
    std::string folder() const { return m_dir.path().toStdString(); }
    QTemporaryDir m_dir;
};

INSTANTIATE_TEST_SUITE_P(AnonymousAndNamed, OutputFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Anonymous" : "Named"; });

TEST_P(OutputFileTest, ARegularFileIsReplacedOnlyByACompleteCommit) {
    const std::string target = path("blue.style");
    writeFile(target, "old");
    {
        platform::OutputFile output;
        ASSERT_TRUE(output.Open(target, kProductRule)) << output.Error();
        EXPECT_EQ(output.GetKind(), platform::OutputFile::Kind::Replace);
        ASSERT_TRUE(writeAll(output.Descriptor(), "half"));
        EXPECT_EQ(readAll(target), "old");
        output.Discard();
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(names(folder()), std::set<std::string>{"blue.style"});
    EXPECT_EQ(writeOutput(target, "new"), "");
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(names(folder()), std::set<std::string>{"blue.style"});
    // A name of 255 bytes, the most a folder holds, still works: the
    // temporary name beside it is short.
    const std::string longest = path(std::string(249, 'n') + ".style");
    EXPECT_EQ(writeOutput(longest, "long"), "");
    EXPECT_EQ(readAll(longest), "long");
}

TEST_P(OutputFileTest, TargetsThatAreNoRegularFile) {
    fs::create_directory(path("folder"));
    writeFile(path("plain"), "x");
    fs::create_symlink("folder", path("to-folder"));
    fs::create_symlink("loop-b", path("loop-a"));
    fs::create_symlink("loop-a", path("loop-b"));
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {path("folder"), path("folder") + ": Is a directory"},
        {path("folder/"), path("folder/") + ": Is a directory"},
        {path("folder") + "/.", path("folder") + "/.: Is a directory"},
        {path("to-folder"), path("folder") + ": Is a directory"},
        {path("plain/"), path("plain/") + ": Not a directory"},
        {path("none/blue.style"), path("none/") + ": No such file or directory"},
        {path("loop-a"), path("loop-a") + ": Too many levels of symbolic links"},
        {"", ": No such file or directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeOutput(c.path, "style"), c.expected) << c.path;
    }
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_TRUE(fs::is_empty(path("folder")));
    EXPECT_EQ(readAll(path("plain")), "x");
    // "." from the current folder, as the batch compiler gets it.
    const fs::path previous = fs::current_path();
    fs::current_path(folder());
    EXPECT_EQ(writeOutput(".", "style"), ".: Is a directory");
    fs::current_path(previous);
}

TEST_P(OutputFileTest, AFifoIsWrittenInPlace) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With no program reading it, the FIFO is refused at once.
    EXPECT_EQ(writeOutput(fifo, "lost"), fifo + ": is a FIFO that no program reads from");
    // A reader that does not wait for a writer; what is written waits in
    // the pipe for it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(writeOutput(fifo, "through the pipe"), "");
    std::string received;
    char block[64];
    for (ssize_t got; (got = ::read(reader, block, sizeof block)) > 0;)
        received.append(block, std::size_t(got));
    ::close(reader);
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(names(folder()), std::set<std::string>{"pipe"});
}

TEST_P(OutputFileTest, ASocketIsWrittenInPlace) {
    const std::string socketPath = path("sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::string received;
    std::thread reader([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        char buffer[64];
        for (ssize_t got; (got = ::read(peer, buffer, sizeof buffer)) > 0;)
            received.append(buffer, std::size_t(got));
        ::close(peer);
    });
    EXPECT_EQ(writeOutput(socketPath, "through the socket"), "");
    reader.join();
    ::close(listener);
    EXPECT_EQ(received, "through the socket");
    EXPECT_TRUE(fs::is_socket(socketPath));
}

TEST_P(OutputFileTest, ADeviceIsWrittenInPlaceNeverReplaced) {
    // Root makes its own null device node in the test folder (and could
    // replace it, which is the fault); anyone else writes to /dev/null.
    std::string device = "/dev/null";
    if (::geteuid() == 0) {
        device = path("null");
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
            << std::strerror(errno);
        ASSERT_EQ(::chmod(device.c_str(), 0666), 0);
    }
    struct stat before {};
    ASSERT_EQ(::lstat(device.c_str(), &before), 0);
    EXPECT_EQ(writeOutput(device, "nothing"), "");
    fs::create_symlink(device, path("stdout-like"));
    EXPECT_EQ(writeOutput(path("stdout-like"), "nothing"), "");
    struct stat after {};
    ASSERT_EQ(::lstat(device.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_TRUE(fs::is_symlink(path("stdout-like")));
    // As an unprivileged user too: the device stays.
    EXPECT_EQ(asUnprivilegedUser([&] { return writeOutput(device, "nothing"); }), "");
    ASSERT_EQ(::lstat(device.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_P(OutputFileTest, LinksAreFollowedToTheirTargets) {
    writeFile(path("real.style"), "old");
    fs::create_symlink("real.style", path("link.style"));
    EXPECT_EQ(writeOutput(path("link.style"), "new"), "");
    EXPECT_TRUE(fs::is_symlink(path("link.style"))) << "the link stays a link";
    EXPECT_EQ(readAll(path("real.style")), "new");

    // A dangling link creates the file it names.
    fs::create_directory(path("sub"));
    fs::create_symlink("sub/made.style", path("dangling.style"));
    EXPECT_EQ(writeOutput(path("dangling.style"), "made"), "");
    EXPECT_TRUE(fs::is_symlink(path("dangling.style")));
    EXPECT_EQ(readAll(path("sub/made.style")), "made");
    EXPECT_EQ(names(folder()),
              (std::set<std::string>{"real.style", "link.style", "sub", "dangling.style"}));
}

// The protected symlinks rule, whatever the machine's setting: in a sticky
// world-writable folder only the caller's links and those of the folder's
// owner are followed.
TEST_P(OutputFileTest, LinksOfOtherUsersInSharedFoldersAreNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's link needs root";
    const std::string victim = path("victim");
    writeFile(victim, "root only");
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        const char* label;
        fs::perms folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
    const Case cases[] = {
        {"another user's link in a sticky shared folder", shared, 0, kNobody, false},
        {"the caller's own link there", shared, 0, 0, true},
        {"the folder owner's link there", shared, kNobody, kNobody, true},
        {"another user's link in a shared folder without the sticky bit", fs::perms::all, 0,
         kNobody, true},
        {"another user's link in a sticky folder others cannot write",
         fs::perms::owner_all | fs::perms::sticky_bit, 0, kNobody, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string shared = path("shared" + std::to_string(n++));
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        fs::permissions(shared, c.folderMode);
        writeFile(victim, "root only");
        const std::string link = shared + "/out.style";
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, kNogroup), 0);
        const std::string failure = writeOutput(link, "written");
        if (c.followed) {
            EXPECT_EQ(failure, "") << c.label;
            EXPECT_EQ(readAll(victim), "written") << c.label;
        } else {
            EXPECT_NE(failure.find("not followed"), std::string::npos)
                << c.label << ": " << failure;
            EXPECT_EQ(readAll(victim), "root only") << c.label;
            EXPECT_TRUE(fs::is_symlink(link)) << c.label;
        }
    }
}

TEST_P(OutputFileTest, AReplacedFileKeepsItsModeWithoutSetIdAndItsOwner) {
    const std::string target = path("owned.style");
    writeFile(target, "old");
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::set_uid |
                                fs::perms::set_gid);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNogroup), 0);
    }
    EXPECT_EQ(writeOutput(target, "new"), "");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0740u);
    if (root) {
        EXPECT_EQ(info.st_uid, kNobody) << "root gives the file back to its owner";
        EXPECT_EQ(info.st_gid, kNogroup);
    }
    // An unprivileged owner keeps its own file's mode, and a group it may set.
    const std::string own = path("own.style");
    writeFile(own, "old");
    if (root) {
        ASSERT_EQ(::chown(own.c_str(), kNobody, kNogroup), 0);
    }
    fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(asUnprivilegedUser([&] { return writeOutput(own, "mine"); }), "");
    ASSERT_EQ(::stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(readAll(own), "mine");
}

TEST_P(OutputFileTest, AReadOnlyFolderIsNamedAsTheReason) {
    const std::string locked = path("locked");
    fs::create_directory(locked);
    writeFile(locked + "/blue.style", "old");
    fs::permissions(locked + "/blue.style", fs::perms::all);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(locked.c_str(), kNobody, kNogroup), 0);
        ASSERT_EQ(::chown((locked + "/blue.style").c_str(), kNobody, kNogroup), 0);
    }
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    EXPECT_EQ(asUnprivilegedUser([&] { return writeOutput(locked + "/blue.style", "new"); }),
              locked + "/: Permission denied");
    EXPECT_EQ(readAll(locked + "/blue.style"), "old");
    fs::permissions(locked, fs::perms::owner_all);
}

// A name swapped for a link between creation and use changes nothing: the
// file is written through its descriptor, and putting it in place notices.
// Only a named temporary file (the fallback) has a name to swap.
TEST(OutputFile, ASwappedTemporaryNameIsNeverWrittenThrough) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    platform::SetAnonymousTempFiles(false);
    const std::string victim = folder + "/victim";
    writeFile(victim, "untouched");
    platform::OutputFile output;
    const bool opened = output.Open(folder + "/out.style", kProductRule);
    platform::SetAnonymousTempFiles(true);
    ASSERT_TRUE(opened) << output.Error();
    std::string temporary;
    for (const std::string& name : names(folder))
        if (name.starts_with(".TY"))
            temporary = name;
    ASSERT_FALSE(temporary.empty());
    fs::remove(folder + "/" + temporary);
    fs::create_symlink(victim, folder + "/" + temporary);
    ASSERT_TRUE(writeAll(output.Descriptor(), "style bytes"));
    EXPECT_FALSE(output.Commit());
    EXPECT_NE(output.Error().find("another program replaced"), std::string::npos) << output.Error();
    EXPECT_EQ(readAll(victim), "untouched");
}

// What is left when the process ends while the output is being written:
// never a temporary file, and the old file whole.
TEST_P(OutputFileTest, ASignalLeavesNoTemporaryFile) {
    const int fatal[] = {SIGKILL, SIGINT, SIGTERM, SIGHUP};
    for (int signal : fatal) {
        if (signal == SIGKILL && !GetParam())
            continue; // only a file without a name survives kill -9 unseen
        const std::string target = path("blue.style");
        writeFile(target, "old");
        const pid_t child = ::fork();
        if (child == 0) {
            platform::TempFile compound;
            platform::OutputFile output;
            if (!compound.Create(folder(), "TY") || !output.Open(target, kProductRule) ||
                !writeAll(output.Descriptor(), "partial"))
                ::_exit(1);
            ::raise(signal);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << strsignal(signal) << " status " << status;
        EXPECT_EQ(names(folder()), std::set<std::string>{"blue.style"}) << strsignal(signal);
        EXPECT_EQ(readAll(target), "old");
    }
}

// What is done with each kind is the caller's rule, not the output file's:
// here a regular file is kept, a free name refused, and a FIFO replaced.
TEST_P(OutputFileTest, TheCallersRuleDecidesWhatIsDoneWithEachKind) {
    const platform::OutputRule keepFilesReplaceFifos = [](platform::FileKind kind) {
        using platform::FileKind;
        using platform::OutputAction;
        switch (kind) {
        case FileKind::Regular:
            return platform::OutputDecision{OutputAction::Refuse, "is kept"};
        case FileKind::None:
            return platform::OutputDecision{OutputAction::Refuse, "no new files here"};
        case FileKind::Pipe:
            return platform::OutputDecision{OutputAction::Replace, {}};
        default:
            return platform::OutputDecision{OutputAction::InPlace, {}};
        }
    };
    writeFile(path("plain"), "old");
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(writeOutput(path("plain"), "new", keepFilesReplaceFifos), path("plain") + ": is kept");
    EXPECT_EQ(readAll(path("plain")), "old");
    EXPECT_EQ(writeOutput(path("free"), "new", keepFilesReplaceFifos),
              path("free") + ": no new files here");
    // No program reads the FIFO: written in place it would be refused.
    EXPECT_EQ(writeOutput(path("pipe"), "replaced", keepFilesReplaceFifos), "");
    ASSERT_TRUE(fs::is_regular_file(path("pipe"))); // reading a FIFO would wait
    EXPECT_EQ(readAll(path("pipe")), "replaced");
    EXPECT_EQ(names(folder()), (std::set<std::string>{"plain", "pipe"}));
}

// The rule is asked again when the replacement is put in place: a regular
// file that another program put at a free name meanwhile stays when the
// rule replaces free names only.
TEST_P(OutputFileTest, TheRuleIsAskedAgainOnCommit) {
    const platform::OutputRule freeNamesOnly = [](platform::FileKind kind) {
        return kind == platform::FileKind::None
                   ? platform::OutputDecision{platform::OutputAction::Replace, {}}
                   : platform::OutputDecision{platform::OutputAction::Refuse, "is taken"};
    };
    const std::string target = path("new.style");
    platform::OutputFile output;
    ASSERT_TRUE(output.Open(target, freeNamesOnly)) << output.Error();
    ASSERT_TRUE(writeAll(output.Descriptor(), "new"));
    writeFile(target, "theirs");
    EXPECT_FALSE(output.Commit());
    EXPECT_EQ(output.ErrorPath() + ": " + output.Error(),
              target + ": another program put a regular file there while the output was written");
    EXPECT_EQ(readAll(target), "theirs");
    EXPECT_EQ(names(folder()), std::set<std::string>{"new.style"});
    // Under the program's rule the same file is replaced.
    ASSERT_TRUE(output.Open(path("other.style"), kProductRule)) << output.Error();
    ASSERT_TRUE(writeAll(output.Descriptor(), "new"));
    writeFile(path("other.style"), "theirs");
    EXPECT_TRUE(output.Commit()) << output.Error();
    EXPECT_EQ(readAll(path("other.style")), "new");
}

TEST(OutputFile, StandardOutputIsWrittenAsItStands) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("captured").toStdString();
    const int saved = ::dup(STDOUT_FILENO);
    const int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(capture, STDOUT_FILENO);
    ::close(capture);
    platform::OutputFile output;
    const bool opened = output.OpenStandardOutput();
    const bool written = opened && writeAll(output.Descriptor(), "to stdout");
    const bool committed = written && output.Commit();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_TRUE(committed) << output.Error();
    EXPECT_EQ(readAll(file), "to stdout");
}

} // namespace
