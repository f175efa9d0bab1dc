/*
 * Checks the temporary-file functions that work with plain path strings. Each test makes its files
 * under a QTemporaryDir of its own, which takes them away at the end. CreateTempFile answers with
 * the new path, or with an empty string on failure, and then puts the reason into its optional
 * third argument.
 */
#include "platform/TempFile.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(TempFile, TempPathFollowsTmpdir) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string saved = old != nullptr ? old : "";
    setenv("TMPDIR", dir.path().toStdString().c_str(), 1);
    EXPECT_EQ(platform::TempPath(), dir.path().toStdString());
    // A folder that does not exist stays named, so that using it fails.
    setenv("TMPDIR", (dir.path().toStdString() + "/gone/").c_str(), 1);
    EXPECT_EQ(platform::TempPath(), dir.path().toStdString() + "/gone");
    if (old != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(TempFile, CreatesNewEmptyUniquelyNamedFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string first = platform::CreateTempFile(folder, "TY");
    // The same folder and prefix again, so only the part between "TY" and ".tmp" can tell the two
    // names apart.
    const std::string second = platform::CreateTempFile(folder, "TY");
    for (const std::string& path : {first, second}) {
        ASSERT_FALSE(path.empty());
        const fs::path p(path);
        EXPECT_EQ(p.parent_path().string(), folder);
        EXPECT_EQ(p.filename().string().substr(0, 2), "TY");
        EXPECT_EQ(p.extension().string(), ".tmp");
        EXPECT_TRUE(fs::is_regular_file(p));
        EXPECT_EQ(fs::file_size(p), 0u);
        // The mask leaves just the nine permission bits, which must be exactly 0600: no access for
        // group or others.
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_NE(first, second);

    EXPECT_TRUE(platform::RemoveFile(first));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(platform::RemoveFile(first)); // already gone counts as removed
}

TEST(TempFile, MissingFolderIsAFailureWithTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string reason;
    EXPECT_EQ(platform::CreateTempFile(dir.path().toStdString() + "/missing", "TY", &reason), "");
    EXPECT_EQ(reason, "No such file or directory");
    // Both failures give the same text, so without clearing it the second check could pass on the
    // first one's reason.
    reason.clear();
    EXPECT_EQ(platform::CreateTempFile("", "TY", &reason), "") << "never in the root folder";
    EXPECT_EQ(reason, "No such file or directory");
}

} // namespace
