// The folder part of a path, and paths joined to a folder.
#include "platform/FilePath.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>

// The folder and the remaining name add up to the whole path: the cut comes right after the last
// separator, so "/blue.style" gives "/" and a bare name gives an empty folder.
TEST(FolderOfPath, KeepsTheFolderWithItsSeparator) {
    // 302 characters, more than the classic 260-character Windows path limit, so a buffer of that
    // size would cut it.
    const std::string longFolder = "/" + std::string(300, 'f') + "/";
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ann/Styles/blue.style", "/home/ann/Styles/"},
        {"/blue.style", "/"},
        {"blue.style", ""},
        {"styles/blue", "styles/"},
        {"/with space/a.b/blue.style", "/with space/a.b/"},
        {longFolder + "blue.style", longFolder},
#ifdef _WIN32
        {"C:\\Styles\\blue.style", "C:\\Styles\\"},
        {"C:blue.style", "C:"},
#else
        {"/odd\\name/blue\\x.style", "/odd\\name/"},
#endif
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(platform::FolderOfPath(path), folder) << path;
}

TEST(IsFolder, TellsFoldersFromFilesAndNothing) {
    EXPECT_TRUE(platform::IsFolder("/"));
    // Where there is no /proc the path names nothing, and the answer is false just the same.
    EXPECT_FALSE(platform::IsFolder("/proc/self/status"));
    EXPECT_FALSE(platform::IsFolder(""));
}

// A relative path read from a file, under the file's folder: shown and
// opened with the system's separators throughout.
TEST(PathInFolder, PutsOneSeparatorBetweenAndSpellsTheWholeAsTheSystemDoes) {
    const std::string cafe = "Caf\xC3\xA9 \xE6\x9D\xB1";
    // Paths are joined as text, not normalised: "base" and "./x/../m.bmp" keep their dots. Outside
    // Windows a backslash is an ordinary name character and stays; on Windows slashes become
    // backslashes, in the folder part too.
    const struct {
        std::string folder, relative, path;
    } cases[] = {
#ifdef _WIN32
        {"C:\\dir", "pics/main.bmp", "C:\\dir\\pics\\main.bmp"},
        {"C:\\dir\\", "main.bmp", "C:\\dir\\main.bmp"},
        {"C:/dir/" + cafe, "pics\\" + cafe + ".bmp",
         "C:\\dir\\" + cafe + "\\pics\\" + cafe + ".bmp"},
        {"\\\\server\\share", "a/b/c.txt", "\\\\server\\share\\a\\b\\c.txt"},
        {"", "pics/main.bmp", "pics\\main.bmp"},
#else
        {"/dir", "pics/main.bmp", "/dir/pics/main.bmp"},
        {"/dir/", "main.bmp", "/dir/main.bmp"},
        {"/dir/" + cafe, "pics/" + cafe + ".bmp", "/dir/" + cafe + "/pics/" + cafe + ".bmp"},
        {"/dir", "pics\\main.bmp", "/dir/pics\\main.bmp"},
        {"base", "./x/../m.bmp", "base/./x/../m.bmp"},
        {"", "pics/main.bmp", "pics/main.bmp"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::PathInFolder(c.folder, c.relative), c.path)
            << c.folder << " + " << c.relative;
}

TEST(NativePath, KeepsEveryCharacterOfAUtf8Path) {
    const std::string folder = "Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC";
    const std::filesystem::path path = platform::NativePath(folder + "/x.style");
    EXPECT_EQ(platform::Utf8Path(path.filename()), "x.style");
    // The multi-byte characters must come back byte for byte; a conversion through a narrower
    // system code page would lose them.
    EXPECT_EQ(platform::Utf8Path(path.parent_path()), folder);
    EXPECT_EQ(platform::Utf8GenericPath(path), folder + "/x.style");
#ifdef _WIN32
    EXPECT_EQ(path.wstring(), L"Caf\u00E9 \u6771\u4EAC/x.style");
    // Joining adds the system's separator but leaves those already there, hence the mixed result.
    EXPECT_EQ(platform::Utf8Path(platform::NativePath("a/b") / "c"), "a/b\\c");
#endif
}
