// diff and dump as users run them: two projects that differ in one interval
// and one colour line give exactly those changes; the same style however it
// was written (compiled from its manifest, unpacked and compiled again,
// another writer's element order and case) is no difference; pictures are
// compared pixel by pixel; dump is stable and serves git's textconv.
#include "StyleReadback.h"
#include "ToolProcess.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tools::test {
namespace {

using ::testing::HasSubstr;

// The tests change the middle line, so a diff has one unchanged line on each side of it. The hunk
// header and context expected below depend on these three lines and their order.
const QByteArray kColours = "StandardBk:255,255,255\nText:0,0,0\nHighlight:196,152,62\n";

class DiffCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : {"work", "tmp"})
            ASSERT_TRUE(QDir(m_root.path()).mkdir(folder));
        // This is the picture that `Project` names unless it is told another, so it must exist
        // before a project is compiled.
        ASSERT_TRUE(WriteBytes(Work("frame.bmp"), TinyFramePicture()));
    }
    QString Work(const QString& name) const { return m_root.filePath("work/" + name); }
    ToolRun Run(const QStringList& args) {
        return RunTool(args, m_root.filePath("work"), m_root.filePath("tmp"));
    }
    // A project named `name` whose colours are `colours` and whose NETGET
    // effect runs at `interval` with the picture `picture`.
    QString Project(const QString& name, const QByteArray& colours, int interval,
                    const QString& picture = "frame.bmp") {
        // The colours go into a file of the project's own name beside the manifest, so projects
        // `a` and `b` do not share one. A second call with the same name overwrites both files.
        // The checks are EXPECT because GoogleTest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(WriteBytes(Work(name + ".txt"), colours));
        const QByteArray manifest = "{\"description\": \"Harbour\", \"colors\": \"" +
                                    name.toUtf8() + ".txt\", \"effects\": {\"NETGET\": {\"file\": \"" +
                                    picture.toUtf8() + "\", \"interval\": " +
                                    QByteArray::number(interval) + "}}}";
        EXPECT_TRUE(WriteBytes(Work(name + ".json"), manifest));
        return Work(name + ".json");
    }
    // `style` is taken relative to the work folder and may lead out of it, as the git test does
    // with ../repo/a.style. The path is returned even when the compile fails; the failure is
    // recorded on the way.
    QString Compile(const QString& manifest, const QString& style) {
        const ToolRun run = Run({"compile", manifest, "-o", Work(style)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Work(style);
    }

    QTemporaryDir m_root;
};

TEST_F(DiffCommandTest, AnIntervalAndAColourLineAreExactlyTheChanges) {
    const QString a = Project("a", kColours, 100);
    QByteArray changed = kColours;
    changed.replace("Text:0,0,0", "Text:0,128,0");
    const QString b = Project("b", changed, 60);

    const ToolRun text = Run({"diff", a, Compile(b, "b.style")}); // a manifest beside a style
    // Status 1 means that differences were found; 0 is for none and 2 for trouble, as the tests
    // below show.
    EXPECT_EQ(text.exitCode, 1) << text.err;
    EXPECT_THAT(text.out, HasSubstr("-Text:0,0,0\n+Text:0,128,0\n"));
    EXPECT_THAT(text.out, HasSubstr("NETGET: interval 100 -> 60\n"));

    const ToolRun json = Run({"diff", "--json", a, b});
    // This is fatal so that output of a failed run is not parsed as JSON.
    ASSERT_EQ(json.exitCode, 1) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_FALSE(document["same"].get<bool>());
    // Exactly two changes, so nothing else that the two projects share, such as the description or
    // the picture, is reported. The colours come before the effect's row.
    ASSERT_EQ(document["changes"].size(), 2u) << json.out;
    EXPECT_EQ(document["changes"][0]["element"], "Colors");
    EXPECT_EQ(document["changes"][0]["diff"],
              "@@ -1,3 +1,3 @@\n StandardBk:255,255,255\n-Text:0,0,0\n+Text:0,128,0\n"
              " Highlight:196,152,62\n");
    EXPECT_EQ(document["changes"][1]["element"], "NETGET/Info");
    // A changed value is a pair of strings, the old one first, even though the manifest gives the
    // interval as a number.
    EXPECT_EQ(document["changes"][1]["info"], nlohmann::json::parse(R"({"interval": ["100", "60"]})"));
}

TEST_F(DiffCommandTest, TheSameStyleHoweverWrittenIsNoDifference) {
    const QString manifest = Project("a", kColours, 100);
    const QString style = Compile(manifest, "a.style");
    ASSERT_EQ(Run({"unpack", style, "-o", Work("unpacked")}).exitCode, 0);
    // The style goes through unpack and a second compile, so a value lost or altered on the way
    // would show as a difference from the first style.
    const QString again = Compile(Work("unpacked/style.json"), "again.style");

    ASSERT_TRUE(WriteBytes(Work("foreign.style"),
                           QByteArray::fromStdString(stylefile_test::ForeignStyleFile({}))));
    ASSERT_EQ(Run({"unpack", Work("foreign.style"), "-o", Work("foreign")}).exitCode, 0);
    const QString foreignAgain = Compile(Work("foreign/style.json"), "foreign-again.style");

    // The pairs mix the forms: a manifest with itself, with its style, a style with its recompiled
    // self, and the foreign style with the one compiled from its unpacked files.
    const QStringList pairs[] = {{manifest, manifest}, {manifest, style}, {style, again},
                                 {Work("foreign.style"), foreignAgain}};
    for (const QStringList& pair : pairs) {
        const ToolRun run = Run({"diff", pair[0], pair[1]});
        EXPECT_EQ(run.exitCode, 0) << pair.join(" ").toStdString() << "\n" << run.out << run.err;
        EXPECT_EQ(run.out, "") << pair.join(" ").toStdString();
    }
}

TEST_F(DiffCommandTest, PicturesAreComparedPixelByPixel) {
    QByteArray other = TinyFramePicture();
    // A row of 16 one-bit pixels is 2 bytes padded to 4, and a BMP stores its rows from the bottom
    // up, so the file's last 4 bytes are the top row. The first 2 of them hold the pixels; the
    // other 2 are padding and are left alone.
    other[other.size() - 4] = char(0xFF); // the first row's 16 pixels all lit
    other[other.size() - 3] = char(0xFF);
    ASSERT_TRUE(WriteBytes(Work("other.bmp"), other));
    const QString a = Project("a", kColours, 100);
    // Colours and interval equal those of `a`, so the picture is the one thing that differs.
    const QString b = Project("b", kColours, 100, "other.bmp");
    // The folder has to be there before the run: a missing one is trouble with status 2, as the
    // next test checks.
    ASSERT_TRUE(QDir(m_root.path()).mkdir("images"));

    const ToolRun run = Run({"diff", a, b, "--images", m_root.filePath("images")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.out, HasSubstr("changed: NETGET/Bitmap"));
    EXPECT_THAT(run.out, HasSubstr("15 of 256 pixels differ")); // the diagonal had one of them lit
    EXPECT_EQ(Entries(m_root.filePath("images")),
              QStringList({"NETGET-Bitmap-after.png", "NETGET-Bitmap-before.png",
                           "NETGET-Bitmap-difference.png"}));
}

TEST_F(DiffCommandTest, TroubleIsExitTwo) {
    const QString a = Project("a", kColours, 100);
    // The last case compares a project with itself, so the missing images folder is what gives
    // status 2, not a difference.
    const QStringList cases[] = {{"diff", a}, {"diff", a, Work("missing.style")}, {"dump"},
                                 {"diff", a, a, "--images", Work("missing")}};
    for (const QStringList& args : cases) {
        const ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(" ").toStdString();
        EXPECT_THAT(run.err, HasSubstr("tessaly-style: ")) << args.join(" ").toStdString();
    }
}

TEST_F(DiffCommandTest, DumpIsStableAndShowsAChangeThroughGitTextconv) {
    const QString style = Compile(Project("a", kColours, 100), "a.style");
    const ToolRun first = Run({"dump", style});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // A second dump of the same file must be identical, or git would show changes where there are
    // none.
    EXPECT_EQ(Run({"dump", style}).out, first.out);
    EXPECT_THAT(first.out, HasSubstr("  | Text:0,0,0\n"));
    EXPECT_THAT(first.out, HasSubstr("NETGET/Info: 13 bytes"));
    EXPECT_THAT(first.out, HasSubstr("  interval: 100\n"));

    const QString repo = m_root.filePath("repo");
    ASSERT_TRUE(QDir().mkpath(repo));
    // Runs git in the repository and returns its standard output. A git that does not finish in 30
    // seconds or exits with another status than 0 is recorded as a failure, but the test goes on.
    auto git = [&](const QStringList& args) {
        QProcess process;
        process.setWorkingDirectory(repo);
        // The identity is given on the command line so that the commit works on a machine where
        // git has none configured.
        process.start("git", QStringList{"-c", "user.name=t", "-c", "user.email=t@t"} + args);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << args.join(" ").toStdString()
                                         << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput().toStdString();
    };
    git({"init", "-q"});
    // Git runs this command with a file's path added at the end and compares what it prints. The
    // name tessaly in the key must match the one in .gitattributes, or the styles are treated as
    // plain binary files.
    git({"config", "diff.tessaly.textconv", QStringLiteral(TESSALY_STYLE_BINARY) + " dump"});
    ASSERT_TRUE(WriteBytes(repo + "/.gitattributes", "*.style diff=tessaly\n"));
    ASSERT_TRUE(QFile::copy(style, repo + "/a.style"));
    git({"add", "."});
    git({"commit", "-q", "-m", "a"});
    QByteArray changed = kColours;
    changed.replace("Text:0,0,0", "Text:0,128,0");
    ASSERT_TRUE(QFile::remove(repo + "/a.style"));
    // `Project` overwrites the first project's files, and the style is compiled straight into the
    // repository's working tree under the committed name, so git sees a modified file.
    Compile(Project("a", changed, 100), "../repo/a.style");
    // Plain git diff exits with 0 even when it finds changes, so the helper's check of the status
    // holds here.
    const std::string diff = git({"diff"});
    // The leading - and + are git's; the two spaces and the bar after them come from the dump's
    // own lines.
    EXPECT_THAT(diff, HasSubstr("-  | Text:0,0,0\n+  | Text:0,128,0\n"));
}

} // namespace
} // namespace tools::test
