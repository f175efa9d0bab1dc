// convert, avi and the compile's conversions as a user runs them: the files
// written and replaced only when complete, the refusals and their exit
// statuses, and a manifest of PNG and GIF sources compiling to the same
// style as one of the BMP and AVI files convert and avi make of them.
#include "ToolProcess.h"
#include "support/PictureFiles.h"

#include <QDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tools::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The QByteArray constructor copies the bytes, so the result does not depend on the vector once
// this returns.
QByteArray Qt(const picturetest::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A PNG of `width` by `height`, a gradient with a transparent corner when
// `alpha`.
QByteArray Png(int width, int height, bool alpha = false) {
    picturetest::PngShape shape;
    shape.width = width;
    shape.height = height;
    shape.kind = alpha ? picturetest::PngKind::Rgba : picturetest::PngKind::Rgb;
    shape.pixel = [=](int x, int y) {
        // The transparent corner is 2 by 2, so a picture of at least that size made with `alpha`
        // has exactly 4 transparent pixels. The refusals below count on it: 4 of 1728 and 4 of
        // 512. Changing the corner changes those messages.
        const std::uint32_t a = alpha && x < 2 && y < 2 ? 0u : 0xFFu;
        // The pixel is packed as alpha, red, green, blue from the top byte down. Red grows with x
        // and green with y, while blue stays 0x40: at x = 240 of 480, red is 240 * 255 / 480 =
        // 127.
        return a << 24 | std::uint32_t(x * 255 / width) << 16 |
               std::uint32_t(y * 255 / height) << 8 | 0x40u;
    };
    return Qt(picturetest::PngFile(shape));
}

// An animated GIF of `frames` frames of `width` by `height`, 10 cs each.
QByteArray Gif(int width, int height, int frames) {
    std::vector<picturetest::GifFrame> list;
    for (int i = 0; i < frames; ++i) {
        // Each frame starts as all colour 0 with a delay of 10 cs, which is the 10 frames a second
        // that the avi output reports.
        picturetest::GifFrame frame = picturetest::SolidGifFrame(width, height, 0, 10);
        // One row of each frame is set to colour 1, three rows further down each time, so
        // neighbouring frames differ. For 6 frames 54 high the rows are 0, 3, 6, 9, 12 and 15; the
        // modulo keeps the row inside a frame with fewer rows than that needs.
        for (int x = 0; x < width; ++x)
            frame.indices[std::size_t((i * 3) % height * width + x)] = 1;
        list.push_back(frame);
    }
    return Qt(picturetest::GifFile(width, height, {0x000000, 0xFFFFFF}, list));
}

// GoogleTest makes a new fixture for each test, so each has its own temporary folder and no file
// of one test is seen by another. The tool runs in `work`, which is why the commands can name
// files without a path; `tmp` is kept apart so that leftovers in it can be looked for.
class ConvertProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test's body, so no test runs without its
        // folders.
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("work"));
        ASSERT_TRUE(QDir(m_root.path()).mkpath("tmp"));
    }

    // The test itself does not run in `work`, so it needs the path through the temporary folder to
    // reach a file the tool knows by its bare name.
    QString Work(const QString& name) const { return m_root.filePath("work/" + name); }
    ToolRun Run(const QStringList& args) {
        return RunTool(args, m_root.filePath("work"), m_root.filePath("tmp"));
    }

    // QTemporaryDir removes the folder and what is in it when the fixture is destroyed.
    QTemporaryDir m_root;
};

TEST_F(ConvertProcessTest, ConvertWritesTheRolesFileAndReplacesOnlyWithACompleteOne) {
    ASSERT_TRUE(WriteBytes(Work("main.png"), Png(480, 372)));
    ASSERT_TRUE(WriteBytes(Work("small.png"), Png(100, 80)));
    // A file already stands at the output's name, so the first conversion has to replace it and
    // not merely create it.
    ASSERT_TRUE(WriteBytes(Work("main.bmp"), "the old file"));
    const ToolRun made = Run({"convert", "main.png", "--as", "bitmap", "-o", "main.bmp", "-v"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, "main.bmp: a 480 x 372 BMP of 16 bits (5-5-5)\n");
    const QByteArray bmp = ReadBytes(Work("main.bmp"));
    // A row is 480 pixels of 2 bytes, 960 bytes, already a multiple of 4 and so without padding.
    // With 372 rows and 66 bytes ahead of the pixels the file is 357186 bytes.
    ASSERT_EQ(bmp.size(), 66 + 960 * 372);
    EXPECT_TRUE(bmp.startsWith("BM"));
    const ToolRun checked = Run({"check", "--bitmap", "main.bmp"});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_EQ(checked.err, "") << "check finds nothing in what convert writes";

    // The output now names the good file made above, and its bytes in `bmp` are what the refused
    // run must leave unchanged.
    const ToolRun refused = Run({"convert", "small.png", "--as", "bitmap", "-o", "main.bmp"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("small.png: the picture is 100 x 80 pixels; bitmap needs "
                                       "480 x 372 pixels"));
    EXPECT_EQ(ReadBytes(Work("main.bmp")), bmp) << "the file that stood there is kept";
    // The full listing also shows that the refused run left no partial file under another name
    // beside the output.
    EXPECT_EQ(Entries(m_root.filePath("work")), QStringList({"main.bmp", "main.png", "small.png"}));
    EXPECT_EQ(Entries(m_root.filePath("tmp")), QStringList());

    // 24 by 72 is 1728 pixels, 4 of them transparent. The size suits toolbars, as the run with a
    // matte shows, so transparency is the one reason for the refusal.
    ASSERT_TRUE(WriteBytes(Work("alpha.png"), Png(24, 72, true)));
    const ToolRun transparent = Run({"convert", "alpha.png", "--as", "toolbars", "-o", "t.bmp"});
    EXPECT_EQ(transparent.exitCode, 1);
    EXPECT_THAT(transparent.err, HasSubstr("4 of the picture's 1728 pixels are transparent"));
    EXPECT_FALSE(QFile::exists(Work("t.bmp")));
    // The same picture is accepted once a matte gives the transparent pixels a colour.
    EXPECT_EQ(Run({"convert", "alpha.png", "--as", "toolbars", "--matte", "FF00FF", "-o", "t.bmp"})
                  .exitCode,
              0);
    // The first 72 is the bytes of a row, 24 pixels of 3 bytes, and the second is the number of
    // rows: 54 + 5184 = 5238 bytes.
    EXPECT_EQ(ReadBytes(Work("t.bmp")).size(), 54 + 72 * 72);
}

TEST_F(ConvertProcessTest, UsageErrorsWriteNothing) {
    // The input exists and is a real PNG, so a missing or unreadable file cannot be what ends
    // these runs. Its 16 by 16 pixels would not do for bitmap either, which is exit status 1;
    // getting 2 shows that the arguments are judged first.
    ASSERT_TRUE(WriteBytes(Work("in.png"), Png(16, 16)));
    // Each case pairs the arguments with the start of the message expected after the program's
    // name. Besides missing and malformed values, the cases cover options that belong to the other
    // command: --fps given to convert and --dither given to avi.
    const std::pair<QStringList, const char*> cases[] = {
        {{"convert", "in.png", "-o", "out.bmp"}, "no role given"},
        {{"convert", "in.png", "--as", "wallpaper", "-o", "out.bmp"},
         "option '--as' needs bitmap, toolbars, menu-pics, item-pics or effect, not 'wallpaper'"},
        {{"convert", "in.png", "--as", "bitmap", "--rgb", "444", "-o", "out.bmp"},
         "option '--rgb' needs 555 or 565"},
        {{"convert", "in.png", "--as", "effect", "--threshold", "256", "-o", "out.bmp"},
         "option '--threshold' needs a whole number from 0 to 255"},
        {{"convert", "in.png", "--as", "bitmap", "--fit", "stretch", "-o", "out.bmp"},
         "option '--fit' needs crop or pad"},
        {{"convert", "in.png", "--as", "bitmap", "--matte", "red", "-o", "out.bmp"},
         "option '--matte' needs a colour as RRGGBB"},
        {{"convert", "in.png", "--as", "bitmap"}, "no output given"},
        {{"convert", "--as", "bitmap", "-o", "out.bmp"}, "convert needs at least one picture"},
        {{"convert", "in.png", "--as", "bitmap", "--fps", "10", "-o", "out.bmp"},
         "unknown option '--fps' for convert"},
        {{"avi", "in.png", "--size", "medium", "-o", "out.avi"},
         "option '--size' needs large or small"},
        {{"avi", "in.png", "--size", "large", "--fps", "0", "-o", "out.avi"},
         "option '--fps' needs a number of frames a second from 0.01 to 1000"},
        {{"avi", "in.png", "--size", "large", "--dither", "-o", "out.avi"},
         "unknown option '--dither' for avi"},
        {{"avi", "in.png", "-o", "out.avi"}, "no size given"},
    };
    for (const auto& [args, message] : cases) {
        // The trace adds the arguments to a failure's report, since the checks in the loop share
        // the same lines for all cases.
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2);
        // The message is matched as a prefix, so text printed after it does not matter to the
        // test.
        EXPECT_THAT(run.err, StartsWith(std::string("tessaly-style: ") + message));
    }
    // One listing after the loop covers all the cases: had one of them written out.bmp or out.avi,
    // it would still be here.
    EXPECT_EQ(Entries(m_root.filePath("work")), QStringList({"in.png"}));
}

TEST_F(ConvertProcessTest, AviTakesAGifAFolderOrAList) {
    ASSERT_TRUE(WriteBytes(Work("busy.gif"), Gif(50, 54, 6)));
    ASSERT_TRUE(QDir(m_root.filePath("work")).mkpath("frames"));
    for (const char* name : {"c.png", "a.png", "b.png"})
        ASSERT_TRUE(WriteBytes(Work(QString("frames/") + name), Png(35, 13)));
    // The folder holds four files but the AVI made from it must have 3 frames, so a file that is
    // not a picture is passed over and does not fail the run.
    ASSERT_TRUE(WriteBytes(Work("frames/notes.txt"), "not a picture"));
    // No --fps is given, so the rate comes from the GIF: 10 cs a frame is 10 frames a second.
    const ToolRun fromGif = Run({"avi", "busy.gif", "--size", "large", "-o", "large.avi", "-v"});
    ASSERT_EQ(fromGif.exitCode, 0) << fromGif.err;
    EXPECT_EQ(fromGif.out,
              "large.avi: an AVI of 6 frames of 50 x 54 pixels, 24 bits, 10 frames a second\n");
    const ToolRun fromFolder =
        Run({"avi", "frames", "--size", "small", "--fps", "4", "-o", "small.avi", "-v"});
    ASSERT_EQ(fromFolder.exitCode, 0) << fromFolder.err;
    EXPECT_EQ(fromFolder.out,
              "small.avi: an AVI of 3 frames of 35 x 13 pixels, 24 bits, 4 frames a second\n");
    // One PNG and the 6 frames of the GIF make 7 frames. The PNG is 35 x 13 already; the GIF's 50
    // x 54 frames are accepted for the small size because of --fit pad.
    const ToolRun fromList = Run({"avi", "frames/a.png", "busy.gif", "--size", "small", "--fit",
                                  "pad", "-o", "list.avi", "-v"});
    ASSERT_EQ(fromList.exitCode, 0) << fromList.err;
    EXPECT_THAT(fromList.out, StartsWith("list.avi: an AVI of 7 frames of 35 x 13 pixels"));
    const ToolRun checked = Run({"check", "--large-avi", "large.avi", "--small-avi", "small.avi"});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_EQ(checked.err, "");

    // The same GIF and size as in the list above but without --fit: now the frame size is a
    // refusal, with status 1 and no output file.
    const ToolRun wrongSize = Run({"avi", "busy.gif", "--size", "small", "-o", "x.avi"});
    EXPECT_EQ(wrongSize.exitCode, 1);
    EXPECT_THAT(wrongSize.err, HasSubstr("the picture is 50 x 54 pixels; small-avi needs 35 x 13"));
    EXPECT_FALSE(QFile::exists(Work("x.avi")));
}

// The compile converts PNG, GIF and JPEG sources as convert and avi do, and
// copies BMP and AVI files byte for byte: both manifests give one style.
TEST_F(ConvertProcessTest, AManifestOfPngsCompilesAsOneOfTheConvertedFiles) {
    ASSERT_TRUE(WriteBytes(Work("main.png"), Png(480, 372)));
    ASSERT_TRUE(WriteBytes(Work("tools.png"), Png(72, 72)));
    ASSERT_TRUE(WriteBytes(Work("busy.gif"), Gif(50, 54, 4)));
    // Five frames of 16 by 16 become one strip 5 * 16 = 80 pixels wide, the 80 x 16 BMP that the
    // compile reports for NETGET below.
    ASSERT_TRUE(WriteBytes(Work("dots.gif"), Gif(16, 16, 5)));
    ASSERT_TRUE(WriteBytes(Work("sources.json"),
                           R"({"description": "from PNG", "bitmap": "main.png",)"
                           R"( "toolbars": "tools.png", "largeAvi": "busy.gif",)"
                           R"( "effects": {"NETGET": {"file": "dots.gif", "flags": 1}}})"));
    // These commands take no options beyond the role or size, just as the manifest names its
    // sources by path alone, so both routes convert with the defaults.
    const struct {
        QStringList args;
    } conversions[] = {
        {{"convert", "main.png", "--as", "bitmap", "-o", "main.bmp"}},
        {{"convert", "tools.png", "--as", "toolbars", "-o", "tools.bmp"}},
        {{"avi", "busy.gif", "--size", "large", "-o", "busy.avi"}},
        {{"convert", "dots.gif", "--as", "effect", "-o", "dots.bmp"}},
    };
    for (const auto& c : conversions)
        ASSERT_EQ(Run(c.args).exitCode, 0) << c.args.join(' ').toStdString();
    // This manifest differs from the first in its file names alone. The description and flags must
    // stay equal, because the two styles are compared byte for byte.
    ASSERT_TRUE(WriteBytes(Work("converted.json"),
                           R"({"description": "from PNG", "bitmap": "main.bmp",)"
                           R"( "toolbars": "tools.bmp", "largeAvi": "busy.avi",)"
                           R"( "effects": {"NETGET": {"file": "dots.bmp", "flags": 1}}})"));
    const ToolRun fromSources = Run({"compile", "sources.json", "-o", "a.style", "--verbose"});
    ASSERT_EQ(fromSources.exitCode, 0) << fromSources.err;
    // The paths as the manifest in the current folder gives them.
    EXPECT_THAT(fromSources.out,
                HasSubstr("Converted:\n"
                          "  Bitmap: main.png (PNG): a 480 x 372 BMP of 16 bits (5-5-5)\n"
                          "  Toolbars: tools.png (PNG): a 72 x 72 BMP of 24 bits\n"
                          "  LargeAVI: busy.gif (GIF): an AVI of 4 frames of 50 x 54 pixels, 24 "
                          "bits, 10 frames a second\n"
                          "  NETGET: dots.gif (GIF): a 80 x 16 BMP of 1 bit\n"));
    const ToolRun fromConverted = Run({"compile", "converted.json", "-o", "b.style", "--verbose"});
    ASSERT_EQ(fromConverted.exitCode, 0) << fromConverted.err;
    // All files here are BMP or AVI already, so the verbose output must have no section of
    // conversions.
    EXPECT_THAT(fromConverted.out, ::testing::Not(HasSubstr("Converted:")));
    const QByteArray style = ReadBytes(Work("a.style"));
    // Checked before the comparison, so that two empty results cannot pass for equal styles.
    ASSERT_FALSE(style.isEmpty());
    EXPECT_EQ(ReadBytes(Work("b.style")), style);
    EXPECT_EQ(Entries(m_root.filePath("tmp")), QStringList()) << "no temporary file is left";

    // deps names the sources; the check of the converted style finds nothing.
    const ToolRun deps = Run({"deps", "sources.json"});
    // The manifest comes first, then its pictures in the order bitmap, toolbars, largeAvi,
    // effects, each with its folder although the command and the manifest give bare names.
    EXPECT_EQ(deps.out, (Work("sources.json") + "\n" + Work("main.png") + "\n" + Work("tools.png") +
                         "\n" + Work("busy.gif") + "\n" + Work("dots.gif") + "\n")
                            .toStdString());
    EXPECT_EQ(Run({"check", "converted.json"}).err, "");
}

TEST_F(ConvertProcessTest, ACompileNamesAPictureThatCannotBeConverted) {
    ASSERT_TRUE(WriteBytes(Work("small.png"), Png(48, 48)));
    ASSERT_TRUE(WriteBytes(Work("style.json"), R"({"bitmap": "small.png"})"));
    const ToolRun run = Run({"compile", "style.json", "-o", "out.style"});
    EXPECT_EQ(run.exitCode, 1);
    // The whole of the error output is compared: one line for the failed style and one naming the
    // picture, with the size it has, the size needed and the option that would help.
    EXPECT_EQ(run.err, "tessaly-style: Couldn't create Style file\ntessaly-style: small.png"
                       ": the picture is 48 x 48 pixels; bitmap needs 480 x 372 pixels (a "
                       "fit, crop or pad, scales it to that)\n");
    EXPECT_FALSE(QFile::exists(Work("out.style")));
}

// The example of PNG and GIF sources: it compiles, and what its style holds
// is what the client expects, every file of it.
TEST_F(ConvertProcessTest, TheFromPngExampleCompilesToAStyleThatChecksClean) {
    // The tool runs in the temporary folder, so the example is reached through the source folder
    // that the build defines as a string literal; the preprocessor's neighbouring literals join
    // into one path.
    const QString manifest = QStringLiteral(TESSALY_SOURCE_DIR "/examples/from-png/from-png.json");
    const ToolRun compiled = Run({"compile", manifest, "-o", "dusk.style", "--strict"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_EQ(compiled.err, "");
    // The check below runs on the unpacked files, so it judges what the compiled style holds and
    // not the example's sources.
    ASSERT_EQ(Run({"unpack", "dusk.style", "-o", "unpacked"}).exitCode, 0);
    const ToolRun checked = Run({"check", "unpacked/style.json", "--strict"});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_EQ(checked.err, "");
    const ToolRun preview =
        Run({"preview", manifest, "NETGET", "--ticks", "3", "-o", "netget.gif"});
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_TRUE(ReadBytes(Work("netget.gif")).startsWith("GIF89a"));
}

// The object form of a component or an effect's file gives the options of
// its conversion: the style holds what convert makes with the same options,
// and check judges the picture as so converted.
TEST_F(ConvertProcessTest, TheManifestsObjectFormGivesTheConversionsOptions) {
    // This picture needs two options: it is twice the 480 pixels of width, hence the crop, and it
    // has a transparent corner, hence the matte.
    ASSERT_TRUE(WriteBytes(Work("wide.png"), Png(960, 372, true)));
    ASSERT_TRUE(WriteBytes(Work("dots.png"), Png(32, 16, true)));
    ASSERT_TRUE(WriteBytes(
        Work("objects.json"),
        R"({"bitmap": {"source": "wide.png", "fit": "crop", "rgb": "565", "matte": "102030"},)"
        R"( "effects": {"NETGET": {"file": {"source": "dots.png", "threshold": 40,)"
        R"( "matte": "FFFFFF"}}}})"));
    // The options here and in the next command must match the manifest's keys value for value; a
    // change to one side alone makes the comparison of the styles fail.
    ASSERT_EQ(Run({"convert", "wide.png", "--as", "bitmap", "--fit", "crop", "--rgb", "565",
                   "--matte", "102030", "-o", "main.bmp"})
                  .exitCode,
              0);
    ASSERT_EQ(Run({"convert", "dots.png", "--as", "effect", "--threshold", "40", "--matte",
                   "FFFFFF", "-o", "dots.bmp"})
                  .exitCode,
              0);
    ASSERT_TRUE(WriteBytes(Work("plain.json"),
                           R"({"bitmap": "main.bmp", "effects": {"NETGET": {"file": "dots.bmp"}}})"));
    const ToolRun objects = Run({"compile", "objects.json", "-o", "a.style", "--strict"});
    ASSERT_EQ(objects.exitCode, 0) << objects.err;
    EXPECT_EQ(objects.err, "") << "check finds nothing in the pictures as converted";
    ASSERT_EQ(Run({"compile", "plain.json", "-o", "b.style"}).exitCode, 0);
    const QByteArray style = ReadBytes(Work("a.style"));
    ASSERT_FALSE(style.isEmpty());
    EXPECT_EQ(ReadBytes(Work("b.style")), style);
    // Without the options the same pictures cannot be converted.
    ASSERT_TRUE(WriteBytes(Work("paths.json"),
                           R"({"bitmap": "wide.png", "effects": {"NETGET": {"file": "dots.png"}}})"));
    // The two pictures fail for different reasons. The wide one is reported for its size, though
    // it has transparent pixels too; the other is reported for 4 transparent pixels of 32 * 16 =
    // 512.
    const ToolRun paths = Run({"check", "paths.json"});
    EXPECT_THAT(paths.err, HasSubstr("wide.png:1: warning: cannot be converted for bitmap: the "
                                     "picture is 960 x 372 pixels"));
    EXPECT_THAT(paths.err, HasSubstr("dots.png:1: warning: cannot be converted for effect: 4 of "
                                     "the picture's 512 pixels are transparent"));
}

} // namespace
} // namespace tools::test
