// The desktop program's own handling of paths on Windows, in a folder and
// with file names that are not ASCII: a project's paths as it shows and
// stores them, opening a style file as a project (the folder it is unpacked
// into, the manifest, the question) and the reason a write again gives for
// changed files.
#include "app/StyleUnpack.h"
#include "app/WriteAgain.h"
#include "manifest/ManifestFile.h"
#include "manifest/StyleManifest.h"
#include "platform/FilePath.h"
#include "platform/FileWatcher.h"
#include "stylefile/StyleCompiler.h"

// After the program's headers: <windows.h> makes macros of some of their names.
#include "WindowsFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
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

// A project's relative paths, with '/' as Tessaly stores them on every
// system or with '\\' as written by hand, are shown with '\\' under the
// project's folder. Saved, a path under the folder is stored relative with
// '/', so that the project reads on Linux too; any other path as Windows
// spells it.
TEST(WindowsProjectPaths, ShownWithBackslashesAndStoredRelativeWithSlashes) {
    const WindowsFolder folder;
    folder.Write("harbour.json", R"({"bitmap": "pics/main.bmp", "colors": "pics\\)" + kCafe +
                                     R"(.txt", "fonts": "C:/elsewhere/fonts.txt",
                                     "effects": {"ROOM": {"file": "effects/room.bmp"}}})");
    manifest::ManifestFile project;
    manifest::StyleManifest read = manifest::StyleManifest::Defaults();
    std::string error;
    ASSERT_TRUE(project.Read(folder.At("harbour.json"), read, error)) << error;
    EXPECT_EQ(read.fields.bitmap, folder.At("pics\\main.bmp"));
    EXPECT_EQ(read.fields.colors, folder.At("pics\\" + kCafe + ".txt"));
    EXPECT_EQ(read.fields.fonts, "C:/elsewhere/fonts.txt") << "an absolute path stays as written";
    EXPECT_EQ(read.effects[0].fileName, folder.At("effects\\room.bmp"));

    // A new project: every path is stored anew.
    manifest::StyleManifest typed = manifest::StyleManifest::Defaults();
    typed.fields.bitmap = folder.At("pics\\main.bmp");
    typed.fields.colors = folder.Path() + "/pics/" + kCafe + ".txt";
    typed.fields.fonts = "C:/elsewhere/./fonts.txt";
    typed.fields.settings = folder.Path() + "-other\\settings.txt";
    typed.effects[0].fileName = folder.At("effects\\room.bmp");
    manifest::ManifestFile fresh;
    ASSERT_TRUE(fresh.Write(folder.At("new.json"), typed, error)) << error;
    const nlohmann::json saved = nlohmann::json::parse(folder.Read("new.json"), nullptr, false);
    ASSERT_TRUE(saved.is_object()) << folder.Read("new.json");
    EXPECT_EQ(saved.value("bitmap", ""), "pics/main.bmp");
    EXPECT_EQ(saved.value("colors", ""), "pics/" + kCafe + ".txt");
    EXPECT_EQ(saved.value("fonts", ""), "C:\\elsewhere\\fonts.txt");
    EXPECT_EQ(saved.value("settings", ""), folder.Path() + "-other\\settings.txt");
    const nlohmann::json room =
        saved.value("effects", nlohmann::json::object()).value("ROOM", nlohmann::json::object());
    EXPECT_EQ(room.value("file", ""), "effects/room.bmp") << saved.dump();

    // Read back, it is the project that was typed, spelled as Windows does.
    manifest::StyleManifest again = manifest::StyleManifest::Defaults();
    ASSERT_TRUE(fresh.Read(folder.At("new.json"), again, error)) << error;
    EXPECT_EQ(again.fields.colors, folder.At("pics\\" + kCafe + ".txt"));
    EXPECT_EQ(again.fields.fonts, "C:\\elsewhere\\fonts.txt");
    EXPECT_EQ(again.effects[0].fileName, typed.effects[0].fileName);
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
