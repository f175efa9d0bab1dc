// The preview command as a user runs it: the row comes from the manifest,
// then the options, then the start values; what it writes, and what it
// refuses without touching a file.
#include "ToolProcess.h"
#include "support/DibBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tools::test {
namespace {

using ::testing::HasSubstr;

// A one-bit 48 by 16 strip with a lit diagonal in every 16 pixels: wide
// enough to scroll through.
QByteArray Strip() {
    dibtest::Picture p;
    p.width = 48;
    p.height = 16;
    p.bitCount = 1;
    p.palette = {0x000000, 0xFFFFFF};
    p.pixel = [](int x, int y) { return x % 16 == y ? 1u : 0u; };
    const dibtest::Bytes bytes = dibtest::BmpFile(dibtest::PackDib(p));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class PreviewProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("work/pictures"));
        ASSERT_TRUE(QDir(m_root.path()).mkpath("tmp"));
        ASSERT_TRUE(WriteBytes(Work("pictures/frame.bmp"), Strip()));
        // The picture's path is taken from the manifest's folder.
        ASSERT_TRUE(WriteBytes(Work("pictures/style.json"),
                               R"({"effects": {"NETGET": {"file": "frame.bmp", "dx": 3,)"
                               R"( "width": 4, "height": 6, "trail": true}}})"));
    }

    QString Work(const QString& name) const { return m_root.filePath("work/" + name); }
    ToolRun Run(const QStringList& args) {
        return RunTool(args, m_root.filePath("work"), m_root.filePath("tmp"));
    }

    QTemporaryDir m_root;
};

TEST_F(PreviewProcessTest, TheManifestsRowThenTheOptionsThenTheStartValues) {
    // The manifest's row with one option over it...
    const ToolRun fromManifest = Run({"preview", "pictures/style.json", "NETGET", "--height", "5",
                                      "--ticks", "7", "-o", "a.png"});
    ASSERT_EQ(fromManifest.exitCode, 0) << fromManifest.err;
    EXPECT_EQ(fromManifest.out, "");
    // ...is the start row with the manifest's values given as options.
    const ToolRun fromOptions =
        Run({"preview", "NETGET", "--file", "pictures/frame.bmp", "--dx", "3", "--width", "4",
             "--height", "5", "--flags", "5", "--ticks", "7", "-o", "b.png"});
    ASSERT_EQ(fromOptions.exitCode, 0) << fromOptions.err;
    const QImage a(Work("a.png"));
    EXPECT_EQ(a.size(), QSize(64, 80)); // 16 cells of 4 by 5 pixels
    EXPECT_EQ(a, QImage(Work("b.png")));
    // The manifest's height differs: so does the picture.
    ASSERT_EQ(
        Run({"preview", "pictures/style.json", "NETGET", "--ticks", "7", "-o", "c.png"}).exitCode,
        0);
    EXPECT_EQ(QImage(Work("c.png")).size(), QSize(64, 96));

    // A folder gets one picture per tick, the last of them the .png's.
    ASSERT_TRUE(QDir(Work("")).mkpath("frames"));
    ASSERT_EQ(Run({"preview", "pictures/style.json", "NETGET", "--height", "5", "--ticks", "7",
                   "-o", "frames"})
                  .exitCode,
              0);
    EXPECT_EQ(Entries(Work("frames")), (QStringList{"0001.png", "0002.png", "0003.png", "0004.png",
                                                    "0005.png", "0006.png", "0007.png"}));
    EXPECT_EQ(QImage(Work("frames/0007.png")), a);
    EXPECT_NE(QImage(Work("frames/0006.png")), a);
    EXPECT_TRUE(Entries(m_root.filePath("tmp")).isEmpty());
}

TEST_F(PreviewProcessTest, RefusalsSayWhyAndKeepTheOldFile) {
    ASSERT_TRUE(WriteBytes(Work("old.gif"), "old"));
    ASSERT_TRUE(WriteBytes(Work("broken.bmp"), "BM not really"));
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"preview", "netget", "--ticks", "3", "-o", "old.gif"}, 2, "unknown effect 'netget'"},
        {{"preview", "ROOM", "--ticks", "3", "-o", "old.jpg"},
         2,
         "old.jpg: not an existing folder, and not a name ending in .gif or .png"},
        {{"preview", "missing.json", "ROOM", "--ticks", "3", "-o", "old.gif"}, 2, "missing.json"},
        {{"preview", "ROOM", "--file", "broken.bmp", "--ticks", "3", "-o", "old.gif"},
         1,
         "broken.bmp: "},
        {{"preview", "ROOM", "--file", "nothing.bmp", "--ticks", "3", "-o", "old.gif"},
         1,
         "nothing.bmp: the file cannot be opened"},
        {{"preview", "ROOM", "--ticks", "3", "-o", "no folder/a.gif"}, 1, "no folder"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(ReadBytes(Work("old.gif")), "old") << c.message;
    }
    EXPECT_EQ(Entries(Work("")), (QStringList{"broken.bmp", "old.gif", "pictures"}));
    EXPECT_TRUE(Entries(m_root.filePath("tmp")).isEmpty());
}

// A folder that holds frames is refused unless --force, which replaces
// them and removes those beyond the ticks; a link among them is never
// written through; a GIF that is a FIFO with no reader fails at once.
TEST_F(PreviewProcessTest, AFolderOfFramesIsReplacedOnlyWithForce) {
    ASSERT_TRUE(QDir(Work("")).mkpath("frames"));
    const QStringList render{"preview", "NETGET", "--ticks", "3", "-o", "frames"};
    ASSERT_EQ(Run(render + QStringList{"--ticks", "5"}).exitCode, 0);
    ASSERT_TRUE(WriteBytes(Work("frames/0002.png"), "mine"));
    const ToolRun refused = Run(render);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("frames: the folder already holds frames (0001.png ...); "
                                       "use --force to replace them"));
    EXPECT_EQ(ReadBytes(Work("frames/0002.png")), "mine");

    const ToolRun forced = Run(render + QStringList{"--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(Entries(Work("frames")), (QStringList{"0001.png", "0002.png", "0003.png"}));
    EXPECT_FALSE(QImage(Work("frames/0002.png")).isNull());

    ASSERT_TRUE(WriteBytes(Work("outside.png"), "outside"));
    ASSERT_TRUE(QFile::remove(Work("frames/0002.png")));
    ASSERT_TRUE(QFile::link(Work("outside.png"), Work("frames/0002.png")));
    const ToolRun linked = Run(render + QStringList{"--force"});
    EXPECT_EQ(linked.exitCode, 1);
    EXPECT_THAT(linked.err, HasSubstr("frames/0002.png: a symbolic link stands there"));
    EXPECT_EQ(ReadBytes(Work("outside.png")), "outside");

    ASSERT_EQ(::mkfifo(QFile::encodeName(Work("unread.gif")).constData(), 0600), 0);
    const ToolRun fifo = Run({"preview", "ROOM", "--ticks", "3", "-o", "unread.gif"});
    EXPECT_EQ(fifo.exitCode, 1);
    EXPECT_THAT(fifo.err, HasSubstr("unread.gif: is a FIFO that no program reads from"));
}

} // namespace
} // namespace tools::test
