// The binary as users run it: exit statuses, what it prints where, and that
// a refused or failed run writes nothing and leaves an existing file alone.
#include "ToolProcess.h"

#include <QDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tools::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class StyleToolProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : {"work", "tmp", "out"})
            ASSERT_TRUE(QDir(m_root.path()).mkdir(folder));
        // Every effect gets a picture file, so no run depends on the built-in ones.
        ASSERT_TRUE(WriteBytes(Work("frame.bmp"), TinyFramePicture()));
        ASSERT_TRUE(WriteBytes(Work("colors.txt"), "StandardBk:255,255,255\r\n"));
        QByteArray effects;
        for (const char* name : {"ROOM", "NETGET", "PROBLEM", "QMARK", "WARN", "LOGIN", "ENDAPP",
                                 "TIP", "MENTAL", "PSERVICE", "WIZARD", "TRAVEL"}) {
            effects += QByteArray(effects.isEmpty() ? "" : ", ") + '"' + name +
                       "\": {\"file\": \"frame.bmp\"}";
        }
        ASSERT_TRUE(WriteBytes(Work("style.json"), "{\"effects\": {" + effects + "}}"));
    }

    QString Work(const QString& name) const { return m_root.filePath("work/" + name); }
    QString Out(const QString& name) const { return m_root.filePath("out/" + name); }
    QString TempDir() const { return m_root.filePath("tmp"); }

    ToolRun Run(const QStringList& args) {
        return RunTool(args, m_root.filePath("work"), TempDir());
    }

    QTemporaryDir m_root;
};

TEST_F(StyleToolProcessTest, HelpAndVersionGoToStandardOutput) {
    const ToolRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, StartsWith("Usage: tessaly-style compile [MANIFEST]"));
    EXPECT_EQ(help.err, "");

    const ToolRun version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tessaly-style 1.0.0.1\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(StyleToolProcessTest, UsageErrorsExitWithTwoAndWriteNothing) {
    ASSERT_TRUE(WriteBytes(Work("range.json"), R"({"effects": {"ROOM": {"dx": 2147483648}}})"));
    ASSERT_TRUE(
        WriteBytes(Work("broken.json"), "{\n  \"bitmap\": \"a.bmp\"\n  \"creator\": \"\"\n}"));
    ASSERT_TRUE(
        WriteBytes(Work("both.json"), R"({"effects": {"TIP": {"flags": 8, "trail": true}}})"));
    const QString out = Out("new.style");
    const struct {
        QStringList args;
        const char* message;
        bool hint; // whether the run points at --help
    } cases[] = {
        {{}, "no command given", true},
        {{"compile", "style.json"}, "no output given", true},
        {{"compile", "style.json", "-o", out, "--fonts"}, "'--fonts' needs a value", true},
        {{"compile", "style.json", "-o", out, "--font", "f.txt"}, "unknown option '--font'", true},
        {{"compile", "missing.json", "-o", out}, "missing.json: cannot read the manifest", false},
        {{"compile", "range.json", "-o", out}, "range.json: effects.ROOM.dx: 2147483648", false},
        {{"compile", "broken.json", "-o", out}, "broken.json:3:", false},
        {{"compile", "both.json", "-o", out}, "effects.TIP.trail: cannot be given together", false},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.args);
        ASSERT_TRUE(run.finished) << c.message;
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_THAT(run.err, StartsWith("tessaly-style: ")) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(run.err.find("--help") != std::string::npos, c.hint) << run.err;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_TRUE(Entries(m_root.filePath("out")).isEmpty()) << c.message;
        EXPECT_TRUE(Entries(TempDir()).isEmpty()) << c.message;
    }
}

TEST_F(StyleToolProcessTest, SuccessIsSilentAndLeavesNoTemporaryFile) {
    const ToolRun run = Run({"compile", "style.json", "--description", "Plain", "--colors",
                             "colors.txt", "-o", Out("plain.style")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ReadBytes(Out("plain.style")).startsWith("\x78\x9c"));
    EXPECT_EQ(Entries(m_root.filePath("out")), QStringList{"plain.style"});
    EXPECT_TRUE(Entries(TempDir()).isEmpty());
}

TEST_F(StyleToolProcessTest, OptionPathsComeFromTheCurrentFolderManifestPathsFromItsOwn) {
    // Run from the output folder: the manifest's relative effect pictures
    // still resolve beside it, while a relative option path does not.
    const QStringList fromOut = {"compile", Work("style.json"), "-o", Out("a.style")};
    const ToolRun manifestOnly = RunTool(fromOut, m_root.filePath("out"), TempDir());
    EXPECT_EQ(manifestOnly.exitCode, 0) << manifestOnly.err;

    const ToolRun relativeOption =
        RunTool(fromOut + QStringList{"--colors", "colors.txt"}, m_root.filePath("out"), TempDir());
    EXPECT_EQ(relativeOption.exitCode, 1);
    EXPECT_THAT(relativeOption.err, HasSubstr("colors.txt: No such file or directory"));
}

TEST_F(StyleToolProcessTest, CompileFailuresExitWithOneAndKeepTheOldFile) {
    ASSERT_TRUE(WriteBytes(Work("lost.json"), R"({"effects": {"WIZARD": {"file": "gone.bmp"}}})"));
    const QString existing = Out("kept.style");
    const QByteArray previous("an earlier style file");
    const struct {
        QStringList args;
        QString tempDir;
        std::string message;
        std::string failed; // the start of the second line: what failed
    } cases[] = {
        {{"compile", "style.json", "--bitmap", "absent.bmp", "-o", existing},
         TempDir(),
         "Couldn't create Style file",
         "absent.bmp: No such file or directory"},
        {{"compile", "lost.json", "--toolbars", "", "-o", existing},
         TempDir(),
         "Couldn't create Style file",
         "gone.bmp: No such file"},
        // A temporary folder that is a file: no temporary file can be made.
        {{"compile", "style.json", "-o", existing},
         Work("colors.txt"),
         "Couldn't create the storage file",
         ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes(existing, previous));
        const ToolRun run = RunTool(c.args, m_root.filePath("work"), c.tempDir);
        ASSERT_TRUE(run.finished) << c.message;
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_EQ(run.out, "");
        // The message's own line, without the line feed some messages end with.
        EXPECT_THAT(run.err, StartsWith(c.message + "\n"));
        const std::string detail = run.err.substr(std::min(run.err.size(), c.message.size() + 1));
        EXPECT_FALSE(detail.empty() || detail[0] == '\n') << run.err;
        EXPECT_THAT(detail, StartsWith(c.failed));
        EXPECT_EQ(ReadBytes(existing), previous) << c.message;
        EXPECT_EQ(Entries(m_root.filePath("out")), QStringList{"kept.style"});
        EXPECT_TRUE(Entries(TempDir()).isEmpty()) << c.message;
    }
}

TEST_F(StyleToolProcessTest, WarnsOfEachTextThatLostCharacters) {
    const struct {
        QStringList texts;
        std::vector<std::string> warned;
    } cases[] = {
        {{"--description", "Zo\xc3\xab", "--creator", "caf\xc3\xa9"}, {}},
        {{"--description", "snow \xe2\x98\x83 man", "--creator", "Zo\xc3\xab"}, {"Description"}},
        {{"--description", "\xe2\x82\xac 5", "--creator", "\xe6\x97\xa5"}, {"Creator"}},
    };
    for (const auto& c : cases) {
        const ToolRun run =
            Run(QStringList{"compile", "style.json", "-o", Out("lossy.style")} + c.texts);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> warned;
        for (const char* text : {"Description", "Creator"}) {
            if (run.err.find(std::string("warning: ") + text) != std::string::npos)
                warned.push_back(text);
        }
        EXPECT_EQ(warned, c.warned) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'),
                  static_cast<long>(c.warned.size()));
    }
}

TEST_F(StyleToolProcessTest, VerboseListsWhatWentIn) {
    const ToolRun run = Run({"compile", "style.json", "--colors", "colors.txt", "--creator", "Ann",
                             "--verbose", "-o", Out("v.style")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string colorsSize = std::to_string(ReadBytes(Work("colors.txt")).size()) + " bytes";
    // The manifest stands in the current folder, so its paths stay as they are.
    const std::string frame = "frame.bmp";
    for (const std::string& line :
         {std::string("Creator     \"Ann\" (3 bytes)\n"),
          "Colors      colors.txt (" + colorsSize + ")\n", std::string("Bitmap      (left out)\n"),
          "ROOM        Info 8,1,0,100,5,5, Bitmap " + frame + " (126 bytes)\n",
          "ENDAPP      Info 34,1,0,100,5,5, Bitmap " + frame + " (126 bytes)\n"}) {
        EXPECT_THAT(run.out, HasSubstr(line));
    }
}

} // namespace
} // namespace tools::test
