// The file watcher on both of its kinds: saves in place and by rename-over,
// a file that appears, one that goes, and files it does not watch.
#include "platform/FileWatcher.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

class FileWatcherTest : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string Path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
    }
    // As image editors and vim save: a new file renamed over the old one.
    void SaveByRename(const std::string& name, const std::string& text) const {
        Write(name + ".new", text);
        ASSERT_EQ(std::rename(Path(name + ".new").c_str(), Path(name).c_str()), 0);
    }

    QTemporaryDir m_dir;
};

// Long enough for any machine to deliver a change; a change that is seen
// ends the wait at once.
constexpr int kChangeMs = 5000;

TEST_P(FileWatcherTest, ReportsEverySaveOfTheWatchedFilesAndNothingElse) {
    std::string error;
    const auto watcher = platform::FileWatcher::Create(GetParam(), error);
    ASSERT_NE(watcher, nullptr) << error;
    EXPECT_EQ(watcher->Polls(), GetParam() != 0);
    Write("a.bmp", "a");
    Write("b.txt", "b");
    const Paths files = {Path("a.bmp"), Path("b.txt"), Path("later.txt")};
    ASSERT_TRUE(watcher->SetFiles(files, error)) << error;
    EXPECT_EQ(watcher->Wait(0), Paths{});

    // Every save by rename is seen, not only the first.
    for (const char* text : {"a2", "a3", "a4"}) {
        SaveByRename("a.bmp", text);
        EXPECT_EQ(watcher->Wait(kChangeMs), Paths{Path("a.bmp")}) << text;
    }
    Write("b.txt", "b, longer");
    EXPECT_EQ(watcher->Wait(kChangeMs), Paths{Path("b.txt")});
    Write("later.txt", "new");
    EXPECT_EQ(watcher->Wait(kChangeMs), Paths{Path("later.txt")});
    ASSERT_EQ(std::remove(Path("a.bmp").c_str()), 0);
    EXPECT_EQ(watcher->Wait(kChangeMs), Paths{Path("a.bmp")});

    // Files beside them are not reported.
    Write("other.txt", "x");
    SaveByRename("other.bmp", "y");
    EXPECT_EQ(watcher->Wait(100), Paths{});
}

TEST_P(FileWatcherTest, ANewSetKeepsWhatChangedInFilesThatStay) {
    std::string error;
    const auto watcher = platform::FileWatcher::Create(GetParam(), error);
    ASSERT_NE(watcher, nullptr) << error;
    Write("a.txt", "a");
    Write("b.txt", "b");
    ASSERT_TRUE(watcher->SetFiles({Path("a.txt")}, error)) << error;
    SaveByRename("a.txt", "a2");
    // Seen before the set changes, or only when the watcher next looks: a
    // change is not lost either way.
    ASSERT_TRUE(watcher->SetFiles({Path("b.txt"), Path("a.txt")}, error)) << error;
    EXPECT_EQ(watcher->Wait(kChangeMs), Paths{Path("a.txt")});
    SaveByRename("b.txt", "b2");
    EXPECT_EQ(watcher->Wait(kChangeMs), Paths{Path("b.txt")});
}

TEST_P(FileWatcherTest, AFolderMadeLaterIsWatchedOnceItExists) {
    std::string error;
    const auto watcher = platform::FileWatcher::Create(GetParam(), error);
    ASSERT_NE(watcher, nullptr) << error;
    const std::string later = Path("sub/pic.bmp");
    EXPECT_TRUE(watcher->SetFiles({later}, error)) << error;
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    Write("sub/pic.bmp", "p");
    EXPECT_EQ(watcher->Wait(kChangeMs), Paths{later});
    SaveByRename("sub/pic.bmp", "p2");
    EXPECT_EQ(watcher->Wait(kChangeMs), Paths{later});
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileWatcherTest, ::testing::Values(0u, 10u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return info.param == 0 ? std::string("Notifications")
                                                    : std::string("Polling");
                         });

} // namespace
