// check, compile --check and --strict, deps and --depfile as a build script
// runs them: what goes to which stream, the exit statuses, and that a check
// never keeps a style file from being written.
#include "ToolProcess.h"

#include <QDir>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tools::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const QString kSample = QStringLiteral(TESSALY_SOURCE_DIR "/examples/sample");

// Each test gets its own temporary root, removed with the fixture, so style files and dependency
// files written by one test can't be seen by another. The three input files are kept small and
// faulty on purpose: they compile, yet give a fixed set of warnings.
class StyleCheckProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        // The space in this folder's name matters: the dependency file test relies on it to see
        // spaces escaped in paths.
        ASSERT_TRUE(QDir(m_root.path()).mkpath("my style"));
        ASSERT_TRUE(QDir(m_root.path()).mkpath("tmp"));
        ASSERT_TRUE(WriteBytes(Work("frame.bmp"), TinyFramePicture()));
        // 256 is one above the largest channel value, so the second line gives a finding while the
        // first gives none.
        ASSERT_TRUE(WriteBytes(Work("colors.txt"), "StandardBk:255,255,255\r\nText:0,256,0\r\n"));
        // The manifest names frame.bmp twice, as the main bitmap and as ROOM's picture. The
        // expected findings hold just the main bitmap's two warnings for it, and the dependency
        // lists must show it once.
        ASSERT_TRUE(WriteBytes(Work("style.json"),
                               R"({"bitmap": "frame.bmp", "colors": "colors.txt",)"
                               R"( "effects": {"ROOM": {"file": "frame.bmp"}}})"));
    }

    // An empty name gives the folder with its closing slash, which the dependency test uses as a
    // prefix for file names.
    QString Work(const QString& name) const { return m_root.filePath("my style/" + name); }
    ToolRun Run(const QStringList& args) {
        return RunTool(args, m_root.filePath("my style"), m_root.filePath("tmp"));
    }

    QTemporaryDir m_root;
};

// Compared as a whole, so the order counts too: the bitmap's size, its bits, then the colour line.
// A change in wording or order has to be made here and in the JSON test.
const char kFindings[] =
    "frame.bmp:1: warning: the picture is 16 x 16 pixels; the client expects 480 x 372\n"
    "frame.bmp:1: warning: the picture has 1 bits per pixel; the client expects 16\n"
    "colors.txt:2: warning: \"Text:0,256,0\": \"256\" is not a number from 0 to 255; the "
    "syntax is <ColorName>:<R>,<G>,<B>\n";

TEST_F(StyleCheckProcessTest, CheckWarnsOnStandardErrorAndFailsOnlyWhenStrict) {
    const ToolRun check = Run({"check", "style.json"});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out, "");
    // The paths as the manifest in the current folder gives them.
    EXPECT_EQ(check.err, kFindings);

    const ToolRun strict = Run({"check", "style.json", "--strict"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(strict.err, kFindings);
    // The three files are those SetUp wrote; a fourth would mean that a check had left something
    // behind.
    EXPECT_EQ(QDir(m_root.filePath("my style")).entryList(QDir::Files).size(), 3);
}

TEST_F(StyleCheckProcessTest, JsonFindingsCarryAStableIdTheFileAndTheLine) {
    const ToolRun check = Run({"check", "style.json", "--format", "json", "--strict"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.err, "");
    const nlohmann::json document = nlohmann::json::parse(check.out);
    // Comparing parsed documents ignores spacing and the order of keys, but the findings must
    // still come in this order.
    const nlohmann::json expected = nlohmann::json::parse(R"({"findings": [
        {"id": "size", "file": "frame.bmp", "line": 1, "severity": "warning",
         "message": "the picture is 16 x 16 pixels; the client expects 480 x 372"},
        {"id": "bits", "file": "frame.bmp", "line": 1, "severity": "warning",
         "message": "the picture has 1 bits per pixel; the client expects 16"},
        {"id": "line-syntax", "file": "colors.txt", "line": 2, "severity": "warning",
         "message": "\"Text:0,256,0\": \"256\" is not a number from 0 to 255; the syntax is <ColorName>:<R>,<G>,<B>"}]})");
    EXPECT_EQ(document, expected);

    // compile's standard output may be the style file: the findings go beside it.
    const ToolRun compile = Run({"compile", "style.json", "--check", "--format=json", "-o", "-"});
    EXPECT_EQ(compile.exitCode, 0) << compile.err;
    EXPECT_EQ(nlohmann::json::parse(compile.err), expected);
    // 78 9c is the usual start of a zlib stream, so the style's bytes come first on standard
    // output with no JSON before them.
    EXPECT_THAT(compile.out, StartsWith("\x78\x9c"));
    // An unknown format is a usage error and exits with 2, apart from the 1 that findings give
    // under --strict.
    EXPECT_EQ(Run({"check", "style.json", "--format", "yaml"}).exitCode, 2);
}

TEST_F(StyleCheckProcessTest, CompileWithChecksWritesTheSameStyleFile) {
    const ToolRun plain = Run({"compile", "style.json", "-o", "plain.style"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // Without --check the faulty colour line passes silently, which makes this run the reference
    // for the two below.
    EXPECT_EQ(plain.err, "");

    const ToolRun checked = Run({"compile", "style.json", "-o", "checked.style", "--check"});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_THAT(checked.err, HasSubstr("colors.txt:2: warning: "));

    const ToolRun strict = Run({"compile", "style.json", "-o", "strict.style", "--strict"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_EQ(strict.err, checked.err);
    const QByteArray bytes = ReadBytes(Work("plain.style"));
    // Without this guard, three empty results would compare as equal and the test would prove
    // nothing.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(ReadBytes(Work("checked.style")), bytes);
    EXPECT_EQ(ReadBytes(Work("strict.style")), bytes);
}

// The sample stays as it was first written, byte for byte: its main bitmap
// has its 16-bit pixels straight after the header, the one finding.
TEST_F(StyleCheckProcessTest, TheSampleHasOneFindingItsBitmapsPixelOffset) {
    const ToolRun run = Run({"check", kSample + "/sample.json", "--strict"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, StartsWith((kSample + "/bitmap.bmp:1: warning: its 16-bit pixels start "
                                               "at byte 54, not after the 12 bytes of colour masks")
                                        .toStdString()));
    // The text above is matched by its start alone; counting line feeds shows that no second
    // finding follows.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(run.out, "");
}

TEST_F(StyleCheckProcessTest, DepsAndTheDependencyFileNameEveryInputOnce) {
    const std::string folder = Work("").toStdString();
    // colors.txt is named by both the manifest and the option, and must still be listed once.
    const ToolRun deps = Run({"deps", "style.json", "--colors", "colors.txt"});
    EXPECT_EQ(deps.exitCode, 0) << deps.err;
    EXPECT_EQ(deps.out, folder + "style.json\n" + folder + "frame.bmp\n" + folder + "colors.txt\n");
    EXPECT_EQ(deps.err, "");

    const ToolRun compile = Run({"compile", "style.json", "-o", "out.style", "--depfile", "out.d"});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    std::string escaped = folder;
    // Inserting the backslash moves the space one place on, so the search resumes two further: in
    // "my style" the space at 2 moves to 3 and the next search starts at 4. A step of one would
    // find the same space for ever.
    for (std::size_t at = 0; (at = escaped.find(' ', at)) != std::string::npos; at += 2)
        escaped.insert(at, "\\");
    // The target stays as -o gave it, while the inputs carry their full folder.
    EXPECT_EQ(ReadBytes(Work("out.d")).toStdString(),
              "out.style: \\\n  " + escaped + "style.json \\\n  " + escaped + "frame.bmp \\\n  " +
                  escaped + "colors.txt\n");
    EXPECT_FALSE(QFile::exists(Work("out.d.tmp")));
}

TEST_F(StyleCheckProcessTest, AFailedCompileWritesNoDependencyFile) {
    // The manifest itself is readable; it is the missing colours file that makes the compile fail,
    // hence status 1 and not 2.
    ASSERT_TRUE(WriteBytes(Work("lost.json"), R"({"colors": "gone.txt"})"));
    const ToolRun run = Run({"compile", "lost.json", "-o", "out.style", "--depfile", "out.d"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFile::exists(Work("out.d")));
    EXPECT_FALSE(QFile::exists(Work("out.style")));
}

TEST_F(StyleCheckProcessTest, DependencyFilesOnlyForAFileOutput) {
    // Neither run has an output file that a dependency rule could name as its target: check writes
    // no style, and the compile sends its style to standard output. That stream must stay empty,
    // so the refusal has to come before any style bytes.
    for (const QStringList& args :
         {QStringList{"check", "style.json", "--depfile", "x.d"},
          QStringList{"compile", "style.json", "-o", "-", "--depfile", "x.d"}}) {
        const ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_THAT(run.err, StartsWith("tessaly-style: option '--depfile'"));
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace tools::test
