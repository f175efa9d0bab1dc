// The desktop program's own handling of paths on Windows, in a folder and
// with file names that are not ASCII: opening a style file as a project
// (the folder it is unpacked into, the manifest, the question) and the
// reason a write again gives for changed files.
#include "app/StyleUnpack.h"
#include "app/WriteAgain.h"
#include "manifest/StyleManifest.h"
#include "platform/FilePath.h"
#include "platform/FileWatcher.h"
#include "stylefile/StyleCompiler.h"

// After the program's headers: <windows.h> makes macros of some of their names.
#include "WindowsFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using wintest::WindowsFolder;

const std::string kCafe = "caf\xC3\xA9";

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(platform::NativePath(path), error);
}

// A style file named "café.style" in `folder`, with a colour file of its own.
std::string WriteStyle(const WindowsFolder& folder) {
    folder.Write("colors.txt", "[Colors]\nBack=1 2 3\n");
    manifest::StyleManifest manifest = manifest::StyleManifest::Defaults();
    manifest.fields.description = "harbour";
    manifest.fields.colors = folder.At("colors.txt");
    const std::string style = folder.At(kCafe + ".style");
    EXPECT_EQ(stylefile::CompileStyle(manifest.fields, manifest.effects, style).outcome,
              stylefile::CompileOutcome::Success);
    return style;
}

TEST(WindowsStyleUnpack, TheFolderBesideTheStyleAndItsManifestAreFoundOnDisk) {
    const WindowsFolder folder;
    const std::string style = WriteStyle(folder);
    ASSERT_TRUE(Exists(style));
    EXPECT_TRUE(app::IsStyleFile(style));
    EXPECT_TRUE(app::IsStyleFile(folder.At(kCafe + ".STYLE")));
    EXPECT_FALSE(app::IsStyleFile(folder.At(kCafe + ".json")));

    // A file of the folder's name is in the way: the next name is proposed.
    folder.Write(kCafe, "not a folder");
    app::UnpackFolder target = app::UnpackFolderFor(style);
    EXPECT_EQ(target.folder, folder.At(kCafe + "-2"));
    EXPECT_FALSE(target.earlier);
    EXPECT_EQ(app::OpenStyleQuestion(style, target),
              "Open " + kCafe + ".style as a project?\n\nIts parts will be unpacked into the "
              "folder\n" + folder.At(kCafe + "-2"));

    std::string manifest;
    std::string error;
    ASSERT_TRUE(app::UnpackStyleFile(style, target.folder, manifest, error)) << error;
    EXPECT_EQ(manifest, app::UnpackedManifestPath(style, target.folder));
    EXPECT_EQ(manifest, folder.At(kCafe + "-2\\" + kCafe + ".json"));
    EXPECT_TRUE(Exists(manifest));
    EXPECT_TRUE(Exists(folder.At(kCafe + "-2\\colors.txt")));

    // The unpack, unchanged, is offered again; once changed, it is in the way.
    target = app::UnpackFolderFor(style);
    EXPECT_EQ(target.folder, folder.At(kCafe + "-2"));
    EXPECT_TRUE(target.earlier);
    EXPECT_EQ(app::OpenStyleQuestion(style, target),
              "Open " + kCafe + ".style as a project?\n\nIts parts were unpacked before into the "
              "folder\n" + folder.At(kCafe + "-2"));
    folder.Write(kCafe + "-2\\colors.txt", "[Colors]\nBack=9 9 9\n");
    target = app::UnpackFolderFor(style);
    EXPECT_EQ(target.folder, folder.At(kCafe + "-3"));
    EXPECT_FALSE(target.earlier);
}

TEST(WindowsWriteAgain, TheReasonNamesTheChangedFilesAsTheWatcherReportsThem) {
    const WindowsFolder folder;
    const std::string picture = folder.At(kCafe + " \xE6\x9D\xB1.bmp");
    const std::string colors = folder.At("colors.txt");
    folder.Write(kCafe + " \xE6\x9D\xB1.bmp", "BM");
    folder.Write("colors.txt", "a");
    std::string error;
    const auto watcher = platform::FileWatcher::Create(20, error);
    ASSERT_NE(watcher, nullptr) << error;
    ASSERT_TRUE(watcher->SetFiles({colors, picture}, error)) << error;

    folder.Write(kCafe + " \xE6\x9D\xB1.bmp", "BM and more");
    const std::vector<std::string> changed = watcher->Wait(5000);
    ASSERT_EQ(changed, std::vector<std::string>{picture});
    EXPECT_EQ(app::ChangedFiles(changed), kCafe + " \xE6\x9D\xB1.bmp changed");
    EXPECT_EQ(app::ChangedFiles({colors, picture}),
              "colors.txt, " + kCafe + " \xE6\x9D\xB1.bmp changed");
}

} // namespace
