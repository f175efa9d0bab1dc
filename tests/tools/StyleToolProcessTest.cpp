// The binary as users run it: exit statuses, what it prints where, and that
// a refused or failed run writes nothing and leaves an existing file alone.
#include "ToolProcess.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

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
    ASSERT_TRUE(WriteBytes(Work("nul.json"), R"({"bitmap": "a\u0000b\u001b[2J"})"));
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
        {{"compile", "range.json", "-o", out},
         "range.json:1:29: effects.ROOM.dx: 2147483648",
         false},
        {{"compile", "broken.json", "-o", out}, "broken.json:3:", false},
        {{"compile", "both.json", "-o", out}, "effects.TIP.trail: cannot be given together", false},
        // A control character is shown escaped, never raw.
        {{"compile", "nul.json", "-o", out}, "bitmap: must not contain a NUL character", false},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.args);
        ASSERT_TRUE(run.finished) << c.message;
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_THAT(run.err, StartsWith("tessaly-style: ")) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(run.err.find("--help") != std::string::npos, c.hint) << run.err;
        EXPECT_EQ(run.err.find_first_of(std::string("\0\x1b", 2)), std::string::npos) << run.err;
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
        // An effect's picture is told with its effect.
        {{"compile", "lost.json", "--toolbars", "", "-o", existing},
         TempDir(),
         "Couldn't create Style file",
         "effect WIZARD: gone.bmp: No such file"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes(existing, previous));
        const ToolRun run = RunTool(c.args, m_root.filePath("work"), c.tempDir);
        ASSERT_TRUE(run.finished) << c.message;
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_EQ(run.out, "");
        // The message's own line, without the line feed some messages end
        // with, then what failed; each line with the program's name.
        const std::string first = "tessaly-style: " + c.message + "\n";
        EXPECT_THAT(run.err, StartsWith(first));
        const std::string detail = run.err.substr(std::min(run.err.size(), first.size()));
        EXPECT_THAT(detail, StartsWith("tessaly-style: " + c.failed)) << run.err;
        EXPECT_NE(detail, "tessaly-style: \n");
        EXPECT_EQ(ReadBytes(existing), previous) << c.message;
        EXPECT_EQ(Entries(m_root.filePath("out")), QStringList{"kept.style"});
        EXPECT_TRUE(Entries(TempDir()).isEmpty()) << c.message;
    }
}

// What a newer version (or the dialog keeping its keys) wrote compiles with
// a warning for each key it skips; --strict makes that an exit with 1, the
// style file written all the same. "$schema" is no unknown key.
TEST_F(StyleToolProcessTest, UnknownKeysAreWarnedAboutAndStrictFailsOnThem) {
    const QByteArray newer =
        "{\n  \"$schema\": \"manifest.schema.json\",\n  \"future\": 1,\n"
        "  \"colors\": \"colors.txt\",\n  \"effects\": {\"ROOM\": {\"glow\": 1},"
        " \"SPARKLE\": {}}\n}\n";
    ASSERT_TRUE(WriteBytes(Work("newer.json"), newer));
    const std::string warnings =
        "tessaly-style: warning: newer.json:3:3: unknown key \"future\", ignored\n"
        "tessaly-style: warning: newer.json:5:24: unknown key \"effects.ROOM.glow\", ignored\n"
        "tessaly-style: warning: newer.json:5:36: effects.SPARKLE: unknown effect (the names are "
        "ROOM, NETGET, PROBLEM, QMARK, WARN, LOGIN, ENDAPP, TIP, MENTAL, PSERVICE, WIZARD, "
        "TRAVEL, in capitals), ignored\n";
    const struct {
        QStringList args;
        int exitCode;
        const char* written; // the style file, if one is written
    } cases[] = {
        {{"compile", "newer.json", "-o", Out("plain.style")}, 0, "plain.style"},
        {{"compile", "newer.json", "--strict", "-o", Out("strict.style")}, 1, "strict.style"},
        {{"check", "newer.json"}, 0, nullptr},
        {{"check", "newer.json", "--strict"}, 1, nullptr},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << run.err;
        EXPECT_EQ(run.err, warnings) << c.args.join(' ').toStdString();
        if (c.written != nullptr) {
            EXPECT_TRUE(QFile::exists(Out(c.written))) << c.written;
        }
    }
    // Without the unknown keys the same manifest is silent, $schema and all.
    ASSERT_TRUE(WriteBytes(Work("known.json"),
                           R"({"$schema": "manifest.schema.json", "colors": "colors.txt"})"));
    const ToolRun known = Run({"check", "known.json", "--strict"});
    EXPECT_EQ(known.exitCode, 0);
    EXPECT_EQ(known.err, "");
}

// A lone surrogate is one of the characters a style file cannot store, and
// the compile says so as it does for the others.
TEST_F(StyleToolProcessTest, ALoneSurrogateIsWarnedAboutLikeOtherLostCharacters) {
    ASSERT_TRUE(WriteBytes(Work("lone.json"), R"({"description": "\ud800x"})"));
    const ToolRun run = Run({"compile", "lone.json", "-o", Out("lone.style")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "tessaly-style: warning: Description has characters that Windows-1252 "
                       "cannot hold; they were stored as \"?\"\n");
    const ToolRun listed = Run({"list", Out("lone.style")});
    EXPECT_THAT(listed.out, HasSubstr("\"?x\"")) << listed.out;
}

// A component given as an object compiles from its source as the plain path
// does; the options are kept for the conversion, not applied.
TEST_F(StyleToolProcessTest, AComponentObjectCompilesFromItsSource) {
    ASSERT_TRUE(WriteBytes(Work("plain.json"), R"({"colors": "colors.txt"})"));
    ASSERT_TRUE(
        WriteBytes(Work("object.json"), R"({"colors": {"source": "colors.txt", "dither": true}})"));
    for (const char* name : {"plain", "object"}) {
        const ToolRun run =
            Run({"compile", QString(name) + ".json", "-o", Out(QString(name) + ".style")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "") << name;
    }
    EXPECT_EQ(ReadBytes(Out("object.style")), ReadBytes(Out("plain.style")));
    const ToolRun deps = Run({"deps", "object.json"});
    EXPECT_THAT(deps.out, HasSubstr("/colors.txt\n"));
}

TEST_F(StyleToolProcessTest, SchemaPrintsTheManifestsJsonSchema) {
    const ToolRun run = Run({"schema"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out,
                StartsWith("{\n  \"$schema\": \"https://json-schema.org/draft/2020-12/schema\""));
    EXPECT_THAT(run.out, HasSubstr("\"TRAVEL\""));
    const ToolRun extra = Run({"schema", "x"});
    EXPECT_EQ(extra.exitCode, 2);
    EXPECT_THAT(extra.err, HasSubstr("schema takes no arguments"));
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
    const ToolRun run =
        Run({"compile", "style.json", "--colors", "colors.txt", "--creator", "Ann", "--description",
             "Caf\xc3\xa9 \xe2\x82\xac", "--verbose", "-o", Out("v.style")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string colorsSize = std::to_string(ReadBytes(Work("colors.txt")).size()) + " bytes";
    // The manifest stands in the current folder, so its paths stay as they are.
    const std::string frame = "frame.bmp";
    for (const std::string& line :
         {std::string("Creator     \"Ann\" (3 bytes)\n"),
          // Stored as Windows-1252: six bytes, not the nine of UTF-8.
          std::string("Description \"Caf\xc3\xa9 \xe2\x82\xac\" (6 bytes)\n"),
          "Colors      colors.txt (" + colorsSize + ")\n", std::string("Bitmap      (left out)\n"),
          "ROOM        Info 8,1,0,100,5,5, Bitmap " + frame + " (126 bytes)\n",
          "ENDAPP      Info 34,1,0,100,5,5, Bitmap " + frame + " (126 bytes)\n"}) {
        EXPECT_THAT(run.out, HasSubstr(line));
    }
}

TEST_F(StyleToolProcessTest, StandardInputAndOutputCarryTheManifestAndTheStyle) {
    const ToolRun toFile =
        Run({"compile", "style.json", "--colors", "colors.txt", "-o", Out("file.style")});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    const QByteArray expected = ReadBytes(Out("file.style"));
    const QByteArray manifest = ReadBytes(Work("style.json"));
    const struct {
        const char* label;
        QStringList args;
        QByteArray input;
    } cases[] = {
        {"-o -", {"compile", "style.json", "--colors", "colors.txt", "-o", "-"}, {}},
        {"-o /dev/stdout",
         {"compile", "style.json", "--colors", "colors.txt", "-o", "/dev/stdout"},
         {}},
        // Relative paths of a manifest on standard input come from the
        // current folder.
        {"manifest -", {"compile", "-", "--colors", "colors.txt", "-o", "-"}, manifest},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.args, m_root.filePath("work"), TempDir(), c.input);
        EXPECT_EQ(run.exitCode, 0) << c.label << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.label;
        EXPECT_EQ(QByteArray::fromStdString(run.out), expected) << c.label;
        EXPECT_TRUE(Entries(TempDir()).isEmpty()) << c.label;
    }
    // With the style on standard output, the listing goes to standard error.
    const ToolRun verbose =
        Run({"compile", "style.json", "--colors", "colors.txt", "-v", "-o", "-"});
    EXPECT_EQ(QByteArray::fromStdString(verbose.out), expected);
    EXPECT_THAT(verbose.err, HasSubstr("Colors      colors.txt ("));
}

TEST_F(StyleToolProcessTest, AFolderAsOutputIsToldAsAFolder) {
    const struct {
        QString output;
        std::string named;
    } cases[] = {
        {Out(""), Out("").toStdString()}, // ends in '/'
        {m_root.filePath("out"), m_root.filePath("out").toStdString()},
        {".", "."},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run({"compile", "style.json", "-o", c.output});
        EXPECT_EQ(run.exitCode, 1) << c.named;
        EXPECT_EQ(run.err, "tessaly-style: Couldn't zip Style file\ntessaly-style: " + c.named +
                               ": Is a directory\n");
        EXPECT_TRUE(Entries(m_root.filePath("out")).isEmpty());
        EXPECT_TRUE(Entries(TempDir()).isEmpty());
    }
}

TEST_F(StyleToolProcessTest, ComponentsMustBeFilesOrPipes) {
    const ToolRun plain =
        Run({"compile", "style.json", "--colors", "colors.txt", "-o", Out("plain.style")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // A pipe, as process substitution hands over, is copied like the file.
    const QString fifo = Work("colors.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::thread writer([&] { WriteBytes(fifo, ReadBytes(Work("colors.txt"))); });
    const ToolRun piped = Run({"compile", "style.json", "--colors", "colors.fifo", "-o", "-"});
    writer.join();
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(QByteArray::fromStdString(piped.out), ReadBytes(Out("plain.style")));

    // A FIFO that no program writes to fails at once instead of waiting.
    const QString unwritten = Work("unwritten.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(unwritten).constData(), 0600), 0);
    const struct {
        QString path;
        std::string reason;
    } refused[] = {
        {unwritten, unwritten.toStdString() + ": is a FIFO that no program writes to"},
        {"/dev/zero", "/dev/zero: is a character device, not a file"},
        {m_root.filePath("out"), m_root.filePath("out").toStdString() + ": Is a directory"},
    };
    for (const auto& c : refused) {
        const ToolRun run =
            Run({"compile", "style.json", "--colors", c.path, "-o", Out("x.style")});
        EXPECT_EQ(run.exitCode, 1) << c.reason;
        EXPECT_THAT(run.err, HasSubstr("tessaly-style: " + c.reason + "\n"));
        EXPECT_TRUE(Entries(m_root.filePath("out")).isEmpty() ||
                    Entries(m_root.filePath("out")) == QStringList{"plain.style"});
        EXPECT_TRUE(Entries(TempDir()).isEmpty());
    }
}

TEST_F(StyleToolProcessTest, AManifestOver16MiBIsRefusedUnread) {
    const QByteArray large = "{\"description\": \"" + QByteArray(16 << 20, 'a') + "\"}";
    ASSERT_TRUE(WriteBytes(Work("large.json"), large));
    const struct {
        const char* label;
        QStringList args;
        QByteArray input;
        std::string named;
    } cases[] = {
        {"file", {"compile", "large.json", "-o", Out("x.style")}, {}, "large.json"},
        {"device", {"compile", "/dev/zero", "-o", Out("x.style")}, {}, "/dev/zero"},
        {"standard input", {"compile", "-", "-o", Out("x.style")}, large, "standard input"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.args, m_root.filePath("work"), TempDir(), c.input);
        EXPECT_EQ(run.exitCode, 2) << c.label << ": " << run.err;
        EXPECT_EQ(run.err, "tessaly-style: " + c.named +
                               ": cannot read the manifest: it is larger than 16 MiB\n")
            << c.label;
        EXPECT_TRUE(Entries(m_root.filePath("out")).isEmpty()) << c.label;
    }
}

// Under shrinking memory limits every run ends with an exit status and a
// message, never an abort; the old file stays.
TEST_F(StyleToolProcessTest, RunningOutOfMemoryIsAnErrorExit) {
    const QByteArray manifest = "{\"description\": \"" + QByteArray(15 << 20, 'a') + "\"}";
    ASSERT_TRUE(WriteBytes(Work("big.json"), manifest));
    int outOfMemory = 0;
    // Below about 60 MiB the system's loader cannot even map the libraries.
    for (const qint64 mebibytes : {64, 96, 128, 160, 192, 256}) {
        // Written anew each time: a run that succeeds replaces it, and how
        // much a run needs varies with its threads, so a higher limit may
        // fail after a lower one succeeded.
        ASSERT_TRUE(WriteBytes(Out("kept.style"), "old"));
        const ToolRun run = RunTool({"compile", "big.json", "-o", Out("kept.style")},
                                    m_root.filePath("work"), TempDir(), {}, mebibytes << 20);
        ASSERT_TRUE(run.started);
        EXPECT_TRUE(run.finished) << mebibytes << " MiB: ended by a signal";
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 2)
            << mebibytes << " MiB: " << run.exitCode;
        if (run.exitCode != 0) {
            EXPECT_THAT(run.err, StartsWith("tessaly-style: ")) << mebibytes << " MiB";
            EXPECT_EQ(ReadBytes(Out("kept.style")), "old") << mebibytes << " MiB";
        }
        if (run.err.find("out of memory") != std::string::npos) {
            EXPECT_EQ(run.exitCode, 1) << mebibytes << " MiB: out of memory is no usage error";
            ++outOfMemory;
        }
        EXPECT_TRUE(Entries(TempDir()).isEmpty());
    }
    EXPECT_GT(outOfMemory, 0) << "no limit was tight enough to test anything";
}

// A path with control characters (a line feed, an escape) is printed
// escaped: each message stays one line and cannot act on the terminal.
TEST_F(StyleToolProcessTest, ControlCharactersInPathsAreEscapedInMessages) {
    const QString odd = QString::fromUtf8("new\nline\x1b[31m.txt");
    const struct {
        QStringList args;
        std::string named;
    } cases[] = {
        {{"compile", "--colors", odd, "-o", Out("x.style")}, "new\\x0Aline\\x1B[31m.txt: "},
        {{"list", odd}, "new\\x0Aline\\x1B[31m.txt: "},
        {{"unpack", odd, "-o", Out("u")}, "new\\x0Aline\\x1B[31m.txt: "},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.named;
        EXPECT_THAT(run.err, HasSubstr(c.named));
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        // Every line is one of the program's own.
        std::size_t at = 0;
        for (std::size_t end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1)
            EXPECT_EQ(run.err.compare(at, 15, "tessaly-style: "), 0) << run.err;
    }
}

} // namespace
} // namespace tools::test
