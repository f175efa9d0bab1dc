// The reading commands as users run them: compile -> unpack -> compile gives
// the same bytes for a table of styles; list, extract and verify answer what
// the file holds; unpack keeps to its folder and refuses a full one.
#include "StyleReadback.h"
#include "ToolProcess.h"
#include "stylefile/StyleReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace tools::test {
namespace {

using ::testing::HasSubstr;

// The list starts with ROOM and has NETGET second, as the list test expects of effects[0] and
// effects[1] in the JSON listing. The first entry also serves as the marker for "no comma yet"
// when a manifest is built from these names.
const char* const kEffects[] = {"ROOM",   "NETGET", "PROBLEM", "QMARK",    "WARN",   "LOGIN",
                                "ENDAPP", "TIP",    "MENTAL",  "PSERVICE", "WIZARD", "TRAVEL"};

// GoogleTest builds a new fixture for each test, so the tests share no files and can reuse names
// such as frame.bmp.
class ReadCommandsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests need not check the three
    // folders again. work/ takes the inputs, tmp/ is handed to the tool apart from it so that a
    // test can look for leftovers, and out/ takes the results.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : {"work", "tmp", "out"})
            ASSERT_TRUE(QDir(m_root.path()).mkdir(folder));
    }
    QString Work(const QString& name) const { return m_root.filePath("work/" + name); }
    QString Out(const QString& name) const { return m_root.filePath("out/" + name); }
    // Runs the tool without a memory limit. The huge-text test calls RunTool itself because it has
    // to pass one.
    ToolRun Run(const QStringList& args) {
        return RunTool(args, m_root.filePath("work"), m_root.filePath("tmp"));
    }
    // Compiles `manifest` (written into work/) to out/<name>.
    QString Compile(const QString& name, const QByteArray& manifest) {
        // The checks are EXPECT and not ASSERT, because ASSERT returns without a value and this
        // function returns a path. After a failed compile the caller therefore goes on with a path
        // at which there may be no file.
        EXPECT_TRUE(WriteBytes(Work(name + ".json"), manifest));
        const ToolRun run = Run({"compile", Work(name + ".json"), "-o", Out(name)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Out(name);
    }

    // The folder and what the test left in it are deleted when the fixture is destroyed.
    QTemporaryDir m_root;
};

// A size of 0 gives an empty array, which the round-trip test uses for an empty component.
QByteArray Filled(int size, char c) {
    return QByteArray(size, c);
}

TEST_F(ReadCommandsTest, CompileUnpackCompileGivesTheSameBytes) {
    ASSERT_TRUE(WriteBytes(Work("frame.bmp"), TinyFramePicture()));
    QByteArray everyComponent = "{\"description\": \"all\"";
    const char* keys[] = {"bitmap",  "toolbars", "itemPics", "menuPics", "colors",
                          "metrics", "fonts",    "settings", "largeAvi", "smallAvi"};
    // Pairs with keys by index: bitmap gets 70000 bytes, colors 0, metrics 1. Sizes that occur
    // twice share one source file, since the file is named after its size.
    const int sizes[] = {70000, 4095, 4096, 4097, 0, 1, 4095, 4096, 4097, 70000};
    for (int i = 0; i < 10; ++i) {
        // Streams on both sides of the 4096-byte cutoff of the mini stream.
        ASSERT_TRUE(WriteBytes(Work("c" + QString::number(sizes[i])),
                               Filled(sizes[i], char('a' + sizes[i] % 26))));
        // The separator can stand in front of each key because the description already opened the
        // object.
        everyComponent +=
            QByteArray(", \"") + keys[i] + "\": \"c" + QByteArray::number(sizes[i]) + "\"";
    }
    everyComponent += "}";
    QByteArray ownPictures = "{\"effects\": {";
    // The comparison with kEffects[0] is one of pointers, not of text. It works because the loop
    // hands out the very pointers stored in the array.
    for (const char* name : kEffects)
        ownPictures += QByteArray(name == kEffects[0] ? "" : ", ") + '"' + name +
                       "\": {\"file\": \"frame.bmp\"}";
    ownPictures += "}}";
    const struct {
        const char* name;
        QByteArray manifest;
    } cases[] = {
        {"empty", "{}"},
        {"every component", everyComponent},
        {"texts Windows-1252 can hold",
         "{\"description\": \"Caf\\u00e9 \\u20ac \\u00fc\\u00df \\u2013 \\u201cq\\u201d\", "
         "\"creator\": \"\\u00c5sa \\u0152uvre\"}"},
        {"effects at the ends of their ranges",
         "{\"effects\": {\"ROOM\": {\"flags\": 4294967295, \"dx\": -2147483648, \"dy\": "
         "2147483647, \"interval\": 0, \"width\": 4294967295, \"height\": 0}, \"TIP\": "
         "{\"flags\": 0, \"dx\": 0, \"dy\": -1, \"interval\": 2147483648, \"width\": 1, "
         "\"height\": 2147483647}}}"},
        {"a picture of its own per effect", ownPictures},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The number keeps the cases apart in the shared out/ folder: the first one uses s0,
        // s0-files and s0.again.
        const QString name = "s" + QString::number(n++);
        const QString style = Compile(name, c.manifest);
        const QString folder = Out(name + "-files");
        const ToolRun unpack = Run({"unpack", style, "-o", folder});
        ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
        // A warning would fail the test as well: none of these styles holds something unpack
        // should remark on.
        EXPECT_EQ(unpack.err, "");
        const ToolRun again = Run({"compile", folder + "/style.json", "-o", Out(name + ".again")});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        // Compares the compressed files and not just their contents, so the order of the elements,
        // the layout and the compression must come out the same too.
        EXPECT_EQ(ReadBytes(style), ReadBytes(Out(name + ".again")));
        const ToolRun verify = Run({"verify", style, Out(name + ".again")});
        EXPECT_EQ(verify.exitCode, 0) << verify.out;
    }
}

TEST_F(ReadCommandsTest, ListExtractAndVerifyAnswerWhatTheFileHolds) {
    ASSERT_TRUE(WriteBytes(Work("frame.bmp"), TinyFramePicture()));
    // The line ends in CR LF so that the extract below also shows that line ends pass through
    // unchanged.
    ASSERT_TRUE(WriteBytes(Work("colors.txt"), "StandardBk:255,255,255\r\n"));
    const QString style =
        Compile("blue", "{\"description\": \"Blue\", \"colors\": \"colors.txt\", \"effects\": "
                        "{\"NETGET\": {\"file\": \"frame.bmp\", \"dx\": -3}}}");

    const ToolRun json = Run({"list", style, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const QJsonObject listed =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(listed.value("description").toString(), "Blue");
    const QJsonArray effects = listed.value("effects").toArray();
    // The manifest names one effect, yet twelve are listed: compile fills in the others, with
    // built-in pictures as effects[0] shows.
    ASSERT_EQ(effects.size(), 12);
    EXPECT_EQ(effects[1].toObject().value("name").toString(), "NETGET");
    // The manifest set just dx, the second number. The other five are the start values that
    // compile supplies.
    EXPECT_EQ(effects[1].toObject().value("info").toArray(), (QJsonArray{1, -3, 0, 100, 5, 5}));
    EXPECT_FALSE(effects[1].toObject().value("builtInPicture").toBool());
    EXPECT_TRUE(effects[0].toObject().value("builtInPicture").toBool());
    EXPECT_TRUE(listed.value("problems").toArray().isEmpty());

    const ToolRun text = Run({"list", style});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_THAT(text.out, HasSubstr("NETGET/Bitmap"));
    EXPECT_THAT(text.out, HasSubstr("Info 1,-3,0,100,5,5, picture of its own"));

    // The path is spelt in another case than the listing's NETGET/Bitmap, so the lookup must
    // ignore case.
    const ToolRun picture = Run({"extract", style, "netget/BITMAP", "-o", Out("netget.bmp")});
    EXPECT_EQ(picture.exitCode, 0) << picture.err;
    EXPECT_EQ(ReadBytes(Out("netget.bmp")), TinyFramePicture());
    // Without -o the bytes go to standard output, and the exact comparison leaves no room for an
    // added newline or heading.
    const ToolRun colors = Run({"extract", style, "Colors"});
    EXPECT_EQ(colors.exitCode, 0);
    EXPECT_EQ(colors.out, "StandardBk:255,255,255\r\n");
    // A storage groups other elements and has no bytes of its own to extract, so naming one is an
    // error and not an empty result.
    const ToolRun storage = Run({"extract", style, "ROOM"});
    EXPECT_EQ(storage.exitCode, 1);
    EXPECT_THAT(storage.err, HasSubstr("is a storage"));
    // Elements are found by their full path. NETGET/Bitmap exists, but a bare Bitmap is the
    // style's own picture, which this manifest does not give.
    const ToolRun missing = Run({"extract", style, "Bitmap"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("no element \"Bitmap\""));

    // Two ways to spoil the file: its first 100 bytes, so the zlib stream lacks its end, and the
    // whole file with one byte more, so the stream is complete but does not fill the file.
    ASSERT_TRUE(WriteBytes(Out("cut.style"), ReadBytes(style).left(100)));
    ASSERT_TRUE(WriteBytes(Out("tail.style"), ReadBytes(style) + "x"));
    // The intact file comes first and the two spoilt ones after it. Both must be reported, so
    // verify has to go on after the first bad file, and one bad file is enough for exit code 1.
    const ToolRun verify = Run({"verify", style, Out("cut.style"), Out("tail.style")});
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_THAT(verify.out, HasSubstr("cut.style: the zlib stream is cut short"));
    EXPECT_THAT(verify.out, HasSubstr("tail.style: 1 bytes after the end of the zlib stream"));
    // The intact file is passed over in silence; its name, blue, must not turn up among the
    // problems.
    EXPECT_THAT(verify.out, ::testing::Not(HasSubstr("blue")));
}

TEST_F(ReadCommandsTest, UnpackRefusesAFullFolderAndKeepsToItsOwn) {
    const QString style = Compile("plain", "{\"description\": \"x\"}");
    ASSERT_TRUE(QDir().mkpath(Out("full")));
    ASSERT_TRUE(WriteBytes(Out("full/keep.txt"), "mine"));
    const ToolRun refused = Run({"unpack", style, "-o", Out("full")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("not empty"));
    // The refusal must come before the first write, so the folder still holds just the file that
    // was there.
    EXPECT_EQ(Entries(Out("full")), QStringList{"keep.txt"});
    // --force allows a folder that is not empty, but it does not clear it: keep.txt has no
    // counterpart in the style and stays as it is.
    const ToolRun forced = Run({"unpack", style, "-o", Out("full"), "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(ReadBytes(Out("full/keep.txt")), "mine");
    EXPECT_TRUE(QFile::exists(Out("full/style.json")));

    // Exit code 2 marks a wrong command line, as opposed to 1 for a command that was understood
    // and failed.
    const ToolRun usage = Run({"unpack", style});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_THAT(usage.err, HasSubstr("-o FOLDER"));
}

TEST_F(ReadCommandsTest, AFileOfAnotherWriterListsVerifiesAndUnpacksToTheSameContent) {
    const std::string foreign = stylefile_test::ForeignStyleFile();
    ASSERT_TRUE(WriteBytes(Out("foreign.style"), QByteArray::fromStdString(foreign)));
    const ToolRun verify = Run({"verify", Out("foreign.style")});
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    const ToolRun list = Run({"list", Out("foreign.style")});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // This writer spells the path in lower case. The listing shows it as the file has it, while
    // the tool must still recognise it as the effect's picture.
    EXPECT_THAT(list.out, HasSubstr("problem/bitmap"));
    EXPECT_THAT(list.out, HasSubstr("Extra"));
    const ToolRun unpack = Run({"unpack", Out("foreign.style"), "-o", Out("foreign")});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    // An unknown element is no reason to fail: unpack warns, puts its bytes under other/ and
    // leaves it out of the manifest, so the second compile does not bring it back.
    EXPECT_THAT(unpack.err, HasSubstr("Extra belongs to no style"));
    EXPECT_EQ(ReadBytes(Out("foreign/other/Extra")), "not a style's");
    const ToolRun again =
        Run({"compile", Out("foreign/style.json"), "-o", Out("foreign-again.style")});
    ASSERT_EQ(again.exitCode, 0) << again.err;

    // Every element of the foreign file but Extra, with the same bytes.
    stylefile::StyleReader before, after;
    ASSERT_TRUE(before.Open(Out("foreign.style").toStdString())) << before.Error();
    ASSERT_TRUE(after.Open(Out("foreign-again.style").toStdString())) << after.Error();
    int compared = 0;
    for (const stylefile::ListedElement& listed : before.Elements()) {
        if (listed.path == "Extra")
            continue;
        // Looks the element up by the foreign file's spelling, which need not be the spelling
        // compile writes.
        const cfb::StorageElement* twin = after.Find(listed.path);
        ASSERT_NE(twin, nullptr) << listed.path;
        EXPECT_EQ(twin->isStorage, listed.element->isStorage) << listed.path;
        // Storages have no bytes to compare; that both sides have one is enough. They are skipped
        // before the count, so compared counts streams.
        if (listed.element->isStorage)
            continue;
        std::string a, b;
        ASSERT_TRUE(before.ReadAll(*listed.element, 1 << 20, a));
        ASSERT_TRUE(after.ReadAll(*twin, 1 << 20, b));
        EXPECT_EQ(a, b) << listed.path;
        ++compared;
    }
    // The count of 3 + 24 = 27 makes sure that the loop did compare the streams and did not pass
    // because the listing was short.
    EXPECT_EQ(compared, 3 + 2 * 12); // Description, Creator, Settings, Info and Bitmap of each
    // One element fewer, Extra, together with the loop above means that compile added nothing the
    // foreign file did not have.
    EXPECT_EQ(after.Elements().size(), before.Elements().size() - 1);
}

TEST_F(ReadCommandsTest, ElementNamesThatCouldLeaveTheFolderAreWrittenUnderSafeNames) {
    // The literal with the control character is split in two because a hex escape takes as many
    // hex digits as follow: "c\x01d" in one piece would be c and the character 0x1d.
    const std::string style = stylefile_test::ForeignStyleFile({"..", "a/b",
                                                                "c\x01"
                                                                "d",
                                                                ".hidden", "a_b"});
    ASSERT_TRUE(WriteBytes(Out("odd.style"), QByteArray::fromStdString(style)));
    // Taken after odd.style is written, so the one difference allowed later is the new folder odd.
    // A name such as ".." that was followed would show up as a further entry.
    const QStringList before = Entries(m_root.filePath("out"));
    const ToolRun unpack = Run({"unpack", Out("odd.style"), "-o", Out("odd")});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    QStringList after = before + QStringList{"odd"};
    after.sort();
    EXPECT_EQ(Entries(m_root.filePath("out")), after);
    // A slash and a control character become an underscore, and a name with a leading dot gets one
    // in front. "a/b" thus turns into a_b, which another element already has by right, so one of
    // the two gets an underscore at the end. NAMES.txt is unpack's own list of the changes.
    QStringList expected{"NAMES.txt", "_.hidden", "_..", "a_b", "a_b_", "c_d"};
    expected.sort();
    EXPECT_EQ(Entries(Out("odd/other")), expected);
    const QByteArray names = ReadBytes(Out("odd/other/NAMES.txt"));
    EXPECT_TRUE(names.contains("_..\t..\n")) << names.toStdString();
    // The list gives the control character as the four characters \x01, so that it stays readable
    // text with one line for each renamed element.
    EXPECT_TRUE(names.contains("c_d\tc\\x01d\n")) << names.toStdString();
}

// Every file under `folder` (links as their targets' names) with a hash of
// its bytes: what a run must leave as it was.
QMap<QString, QByteArray> Fingerprint(const QString& folder) {
    QMap<QString, QByteArray> files;
    // QDir::System is needed for the odd cases: without it Qt leaves out dangling links and FIFOs.
    // The iterator goes into subfolders but does not follow links to folders.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The link test must come first, because isFile() follows a link and would answer for its
        // target.
        QByteArray print =
            info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
            : info.isFile()
                ? QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Sha256).toHex()
                : QByteArray("folder");
        // Relative paths make the keys independent of where the folder is. Comparing two maps
        // shows added and removed files as well as changed ones.
        files.insert(QDir(folder).relativeFilePath(path), print);
    }
    return files;
}

// With --force, a link or a FIFO where unpack writes is named and left
// alone, and nothing outside the folder changes; a hard link to an outside
// file is replaced by a file of the folder's own.
TEST_F(ReadCommandsTest, UnpackNeverWritesThroughWhatStandsInItsFolder) {
    ASSERT_TRUE(WriteBytes(Work("frame.bmp"), TinyFramePicture()));
    ASSERT_TRUE(WriteBytes(Work("colors.txt"), "[Colors]\n"));
    const QString style = Compile("linked", "{\"colors\": \"colors.txt\", \"effects\": {\"ROOM\": "
                                            "{\"file\": \"frame.bmp\"}}}");
    const QString outside = m_root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside + "/folder"));
    ASSERT_TRUE(WriteBytes(outside + "/target.txt", "outside, keep me"));
    // Named like the picture unpack writes for ROOM under effects/, so following a link from
    // effects to this folder would overwrite it and change the fingerprint.
    ASSERT_TRUE(WriteBytes(outside + "/folder/ROOM.bmp", "outside picture"));
    const QMap<QString, QByteArray> before = Fingerprint(outside);
    // The three entries are target.txt, the subfolder and the picture inside it; this makes sure
    // that the fingerprint sees them before it is relied on.
    ASSERT_EQ(before.size(), 3);

    // Makes symbolic links. The cases below call this by its plain name, while ::link with the
    // leading colons is the POSIX call that makes a hard link.
    const auto link = [](const QString& target, const QString& at) {
        return QFile::link(target, at);
    };
    const struct {
        const char* name;
        const char* at; // the path in the folder that stands in the way
        // Puts the obstacle into the fresh folder and returns false if the system refuses, so that
        // a case cannot pass without its obstacle.
        std::function<bool(const QString& folder)> place;
        bool refused;
    } cases[] = {
        {"a link to an outside file", "Colors.txt",
         [&](const QString& f) { return link(outside + "/target.txt", f + "/Colors.txt"); }, true},
        {"a dangling link", "Colors.txt",
         [&](const QString& f) { return link(outside + "/new.txt", f + "/Colors.txt"); }, true},
        {"style.json linking out", "style.json",
         [&](const QString& f) { return link(outside + "/target.txt", f + "/style.json"); }, true},
        {"effects linking to an outside folder", "effects",
         [&](const QString& f) { return link(outside + "/folder", f + "/effects"); }, true},
        {"a FIFO", "Colors.txt",
         [&](const QString& f) {
             // Opening a FIFO for writing normally blocks until a reader opens it, so an unpack
             // that simply opened the path would hang here instead of failing.
             return ::mkfifo(QFile::encodeName(f + "/Colors.txt").constData(), 0600) == 0;
         },
         true},
        {"a hard link to an outside file", "Colors.txt",
         [&](const QString& f) {
             // A hard link is a second name for the same file and cannot be told by its type.
             // Writing into it would change target.txt, whereas putting a new file in its place
             // cuts the tie and leaves the outside file alone.
             return ::link(QFile::encodeName(outside + "/target.txt").constData(),
                           QFile::encodeName(f + "/Colors.txt").constData()) == 0;
         },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Out("in-the-way-" + QString::number(n++));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(c.place(folder));
        const QStringList placed = Entries(folder);
        const ToolRun unpack = Run({"unpack", style, "-o", folder, "--force"});
        // Checked for the refused cases and the accepted one alike: whatever the outcome, the
        // outside stays the same.
        EXPECT_EQ(Fingerprint(outside), before);
        // Creating a file through the dangling link would make its target appear here.
        EXPECT_FALSE(QFileInfo::exists(outside + "/new.txt"));
        if (c.refused) {
            EXPECT_EQ(unpack.exitCode, 1);
            // The message must name the path in the way, for example .../in-the-way-0/Colors.txt,
            // and not the target of the link.
            EXPECT_THAT(unpack.err, HasSubstr((folder + "/" + c.at).toStdString() + ": "));
            // The obstacle may be on a file that is written late, yet no other file may be left
            // behind, not even style.json.
            EXPECT_EQ(Entries(folder), placed) << "nothing written";
        } else {
            EXPECT_EQ(unpack.exitCode, 0) << unpack.err;
            EXPECT_EQ(ReadBytes(folder + "/Colors.txt"), "[Colors]\n");
        }
    }
}

// Elements that belong to no style never take the names the folder holds
// of itself.
TEST_F(ReadCommandsTest, ReservedNamesAreKeptFromElementsThatBelongToNoStyle) {
    const std::string style =
        stylefile_test::ForeignStyleFile({"NAMES.txt", "style.json", "effects", "other"});
    ASSERT_TRUE(WriteBytes(Out("reserved.style"), QByteArray::fromStdString(style)));
    const ToolRun unpack = Run({"unpack", Out("reserved.style"), "-o", Out("reserved")});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    // Four elements and the list itself. NAMES.txt would clash with that list; the other three
    // names get an underscore too, although they stand in other/ and not beside the real
    // style.json and effects.
    QStringList expected{"NAMES.txt", "NAMES.txt_", "style.json_", "effects_", "other_"};
    expected.sort();
    EXPECT_EQ(Entries(Out("reserved/other")), expected);
    for (const char* name : {"NAMES.txt_", "style.json_", "effects_", "other_"})
        EXPECT_EQ(ReadBytes(Out("reserved/other/") + name), "not a style's") << name;
    const QByteArray names = ReadBytes(Out("reserved/other/NAMES.txt"));
    EXPECT_TRUE(names.contains("NAMES.txt_\tNAMES.txt\n")) << names.toStdString();
    // The user is told the new name at once and need not open the list to find the element.
    EXPECT_THAT(unpack.err,
                HasSubstr("written to " + Out("reserved/other/NAMES.txt_").toStdString()));
    const ToolRun again = Run({"compile", Out("reserved/style.json"), "-o", Out("r.style")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// A picture that is no BMP cannot be what the client shows, but unpack
// gives it back as it is (with a warning), and compiling the manifest gives
// the same bytes; a file whose effect is missing cannot come back and is
// refused.
TEST_F(ReadCommandsTest, UnpackGivesBackWhatRoundTripsAndRefusesTheRest) {
    ASSERT_TRUE(WriteBytes(Work("notes.txt"), "a text file given as a picture"));
    const QString style =
        Compile("text-picture", "{\"effects\": {\"NETGET\": {\"file\": \"notes.txt\"}}}");
    const ToolRun unpack = Run({"unpack", style, "-o", Out("text-picture-files")});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    // A doubtful picture is worth a warning but not a failure, since its bytes can be given back
    // as they are.
    EXPECT_THAT(unpack.err, HasSubstr("warning: NETGET/Bitmap: not a BMP file"));
    EXPECT_EQ(ReadBytes(Out("text-picture-files/effects/NETGET.bmp")),
              "a text file given as a picture");
    const ToolRun again =
        Run({"compile", Out("text-picture-files/style.json"), "-o", Out("text-picture.again")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(ReadBytes(style), ReadBytes(Out("text-picture.again")));

    // An Info record that is not six integers: the manifest holds numbers,
    // so the record cannot come back as it stands.
    const QString odd = Compile("odd-info", "{\"effects\": {\"ROOM\": {\"dx\": -7777}}}");
    // 4 MiB must hold the whole compound file, or uncompress reports Z_BUF_ERROR. size goes in as
    // the room available and comes out as the number of bytes written, to which the string is then
    // cut.
    std::string inflated(4 << 20, '\0');
    uLongf size = uLongf(inflated.size());
    const QByteArray packed = ReadBytes(odd);
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())),
              Z_OK);
    inflated.resize(size);
    // With the commas around it the match is a middle field of the record, not a number that
    // merely ends in these digits.
    const std::size_t at = inflated.find(",-7777,");
    ASSERT_NE(at, std::string::npos);
    // Both texts are seven characters long, so no offset or stream size in the compound file
    // changes. The blank before -777 is what breaks the record: a manifest holds the number alone,
    // and compile would write it without the blank.
    inflated.replace(at, 7, ", -777,");
    // compressBound gives the largest size the packed data can take, so compress2 cannot run out
    // of room.
    std::string repacked(compressBound(uLong(inflated.size())), '\0');
    size = uLongf(repacked.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(repacked.data()), &size,
                        reinterpret_cast<const Bytef*>(inflated.data()), uLong(inflated.size()), 6),
              Z_OK);
    repacked.resize(size);
    ASSERT_TRUE(WriteBytes(Out("odd-info.style"), QByteArray::fromStdString(repacked)));
    const ToolRun refused = Run({"unpack", Out("odd-info.style"), "-o", Out("odd-info-files")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("cannot unpack faithfully"));
    EXPECT_THAT(refused.err, HasSubstr("ROOM/Info: not six integers"));
    // The refusal comes before the folder is made, so a failed run leaves nothing to clean up.
    EXPECT_FALSE(QFileInfo::exists(Out("odd-info-files")));
}

// Copies the style file `from` to `to` with the names of the streams `a`
// and `b` swapped in the compound file's directory, inflating and deflating
// in blocks: a stream of any size can so take a text's name.
bool SwapStreamNames(const QString& from, const QString& to, const std::string& a,
                     const std::string& b) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // The braces set the allocator fields and the input fields to zero, which zlib needs before
    // the init calls; a null allocator makes it use its default one.
    z_stream inflater{}, deflater{};
    // Level 1 is zlib's fastest: hundreds of MiB pass through here and the size of the result does
    // not matter.
    if (inflateInit(&inflater) != Z_OK || deflateInit(&deflater, 1) != Z_OK)
        return false;
    const auto entryName = [](const unsigned char* entry) {
        std::string name;
        // A directory entry starts with 64 bytes for the name in UTF-16, followed by the name's
        // length in bytes, low byte first, with the closing null counted.
        const int bytes = entry[64] | entry[65] << 8;
        // Takes the low byte of each character, which is enough for ASCII names. Colors is stored
        // with a length of 14: i runs from 0 to 10 and gives six characters, leaving out the null.
        for (int i = 0; i + 2 < bytes && i < 62; i += 2)
            name += char(entry[i]);
        return name;
    };
    const auto rename = [](unsigned char* entry, const std::string& name) {
        // Clearing the field first removes the tail of a longer old name and provides the closing
        // null.
        std::memset(entry, 0, 64);
        for (std::size_t i = 0; i < name.size(); ++i)
            entry[2 * i] = static_cast<unsigned char>(name[i]);
        // Description gives (11 + 1) * 2 = 24. A name may have at most 31 characters to fit the 64
        // bytes with its null, so the high byte of the length can be 0.
        const int bytes = int(name.size() + 1) * 2;
        entry[64] = static_cast<unsigned char>(bytes);
        entry[65] = 0;
    };
    // Blocks of 1 MiB keep the memory use small, however large the inflated file is.
    std::vector<unsigned char> input(1 << 20), output(1 << 20), packed(1 << 20);
    std::vector<unsigned char> pending; // inflated bytes not yet a whole 128-byte record
    int result = Z_OK;
    const auto deflateSome = [&](const unsigned char* data, std::size_t size, int flush) {
        deflater.next_in = const_cast<unsigned char*>(data);
        deflater.avail_in = uInt(size);
        // A full output buffer means that deflate may hold more for the same input, so it is
        // called again until it leaves room.
        do {
            deflater.next_out = packed.data();
            deflater.avail_out = uInt(packed.size());
            deflate(&deflater, flush);
            out.write(reinterpret_cast<const char*>(packed.data()),
                      qint64(packed.size() - deflater.avail_out));
        } while (deflater.avail_out == 0);
    };
    while (result != Z_STREAM_END) {
        const qint64 got = in.read(reinterpret_cast<char*>(input.data()), qint64(input.size()));
        // The end of the file before the end of the zlib stream means that the input is cut short.
        if (got <= 0)
            return false;
        inflater.next_in = input.data();
        inflater.avail_in = uInt(got);
        // One block of input can inflate to many blocks of output, so inflate runs until the block
        // is used up or the stream ends.
        while (inflater.avail_in > 0 && result != Z_STREAM_END) {
            inflater.next_out = output.data();
            inflater.avail_out = uInt(output.size());
            result = inflate(&inflater, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                return false;
            pending.insert(pending.end(), output.data(),
                           output.data() + (output.size() - inflater.avail_out));
            // Directory entries lie on 128-byte boundaries of the file.
            const std::size_t whole = pending.size() / 128 * 128;
            // Looks at whole records and keeps the rest for the next round: of 300 bytes, 256 are
            // handled and 44 wait. The test applies to data sectors too, but a text made of the
            // letter d has 100 and not 2 at offset 66, so it passes unchanged.
            for (std::size_t at = 0; at < whole; at += 128) {
                unsigned char* entry = pending.data() + at;
                if (entry[66] != 2) // a stream's entry
                    continue;
                const std::string name = entryName(entry);
                if (name == a)
                    rename(entry, b);
                else if (name == b)
                    rename(entry, a);
            }
            deflateSome(pending.data(), whole, Z_NO_FLUSH);
            // Keeps the remainder at the front, so that pending goes on starting at a multiple of
            // 128 in the file.
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(whole));
        }
    }
    // Must be called even when nothing is pending: Z_FINISH writes out what deflate still holds,
    // and the end of the stream with its checksum.
    deflateSome(pending.data(), pending.size(), Z_FINISH);
    inflateEnd(&inflater);
    deflateEnd(&deflater);
    return out.error() == QFile::NoError;
}

// A 600 MiB Description under a 1 GiB address space: list shows it cut,
// with its size; unpack streams it into style.json, which compiles to the
// same text. Neither runs out of memory.
TEST_F(ReadCommandsTest, AHugeTextIsListedCutAndUnpackedInPieces) {
    constexpr qint64 kTextSize = 600ll << 20;
    {
        // The inner block closes the file, and so flushes it, before compile reads it.
        QFile text(Work("huge.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'd');
        for (qint64 written = 0; written < kTextSize; written += block.size())
            ASSERT_EQ(text.write(block), block.size());
    }
    // A description stands in the manifest itself, while colors names a file. So the text goes in
    // as Colors and the swap then makes it the Description.
    const QString plain = Compile("huge-colors", "{\"colors\": \"huge.txt\"}");
    // Deleted as soon as it is used, to give back 600 MiB of disk space; the same goes for the
    // unswapped style below.
    QFile::remove(Work("huge.txt"));
    ASSERT_TRUE(SwapStreamNames(plain, Out("huge.style"), "Colors", "Description"));
    QFile::remove(plain);
    // 1024 MiB has room for the 600 MiB text once at one byte a character, but not for two such
    // copies, nor for one in UTF-16, which takes 1200 MiB.
    const qint64 limit = 1ll << 30;
    const ToolRun list = RunTool({"list", Out("huge.style")}, m_root.filePath("work"),
                                 m_root.filePath("tmp"), {}, limit);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_THAT(list.out, HasSubstr("(cut: the first 1048576 of 629145600 bytes)"));
    // 1 MiB of the text is shown, so the limit of 2 MiB leaves ample room for the rest of the
    // listing.
    EXPECT_LT(list.out.size(), std::size_t(2 << 20));
    const ToolRun json = RunTool({"list", Out("huge.style"), "--json"}, m_root.filePath("work"),
                                 m_root.filePath("tmp"), {}, limit);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // The JSON listing gives the full size too, so a script can tell that the text it got is cut.
    EXPECT_THAT(json.out, HasSubstr("\"descriptionSize\": 629145600"));

    const ToolRun unpack = RunTool({"unpack", Out("huge.style"), "-o", Out("huge")},
                                   m_root.filePath("work"), m_root.filePath("tmp"), {}, limit);
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    EXPECT_EQ(ReadBytes(Out("huge/Colors.txt")), ""); // the empty Description took its name
    QFile manifest(Out("huge/style.json"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    EXPECT_GT(manifest.size(), kTextSize);
    // The text stands whole between its quotes.
    const QByteArray head = manifest.read(4096);
    // The key with its quotes, colon, blank and opening quote is 16 characters long, so start is
    // the first character of the text. If the key is not found, indexOf gives -1 and start is 15,
    // which the next check catches.
    const int start = head.indexOf("\"description\": \"") + 16;
    ASSERT_GT(start, 16) << head.left(200).toStdString();
    // The letter d needs no escape in JSON, so the text takes exactly kTextSize bytes and the
    // closing quote must follow. Seeking there avoids loading the manifest into the test.
    ASSERT_TRUE(manifest.seek(start + kTextSize));
    EXPECT_EQ(manifest.read(1), "\"");
    ASSERT_TRUE(manifest.seek(start));
    EXPECT_EQ(manifest.read(8), "dddddddd");
    // The large text must not leave a temporary file behind.
    EXPECT_TRUE(Entries(m_root.filePath("tmp")).isEmpty());
}

} // namespace
} // namespace tools::test
