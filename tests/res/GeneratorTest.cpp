// The resource generator: its source parsers, its encoders, and a fault in a
// source stopping the run with a clear message while earlier output stays.
#include "DibEncoder.h"
#include "IconSource.h"
#include "IdsHeader.h"
#include "PictureSource.h"
#include "StringSource.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace resgen;

// Ends each copy with a newline, so the row is passed without one.
std::string Repeat(const std::string& row, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += row + "\n";
    return out;
}

// One unlit row of a single frame, 16 pixels wide.
const std::string kBlank = "................";

struct BadSource {
    const char* what;
    std::function<void(const SourceText&)> parse;
    std::string content;
    int line; // the line the message must name
    const char* message;
};

void ParsePicture(const SourceText& s) {
    PictureSource::Parse(s);
}
void ParseCells(const SourceText& s) {
    CellSource::Parse(s);
}
void ParseIcon(const SourceText& s) {
    IconSource::Parse(s);
}
void ParseStrings(const SourceText& s) {
    StringSource::Parse(s);
}
// The text as a resource list, with one dialog template beside it.
void ParseList(const SourceText& s) {
    // The template already takes the name IDD_A, which the "name of a dialog" case needs for its
    // clash.
    WriteIdsHeader(s, {SourceText::FromString("a.dlg", "DIALOG IDD_A 100\n")});
}
// The text as a dialog template, with an empty resource list.
void ParseDialog(const SourceText& s) {
    WriteIdsHeader(SourceText::FromString("list", ""), {s});
}

std::string Palette() {
    std::string out = "palette\n";
    for (const char* c :
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"})
        out += std::string(c) + " 102030\n";
    return out;
}

// Five colours of six digits and four spaces make 34 characters. The cases cut the row to that
// length to drop its newline, because Repeat adds one.
const std::string kCellRow = "000000 111111 222222 333333 444444\n";

TEST(GeneratorSources, FaultsNameTheirLineAndWhatIsWrong) {
    const BadSource cases[] = {
        {"short row", ParsePicture, "rows\n" + Repeat(kBlank, 15) + "...............\n", 17,
         "row 16 of the rows block has 15 pixels, expected 16"},
        {"long row", ParsePicture, "rows\n#################\n" + Repeat(kBlank, 15), 3,
         "row 2 of the rows block has 16 pixels, expected 17"},
        {"fifteen rows", ParsePicture, "// a comment\nrows\n" + Repeat(kBlank, 15), 2,
         "has 15 rows, a picture has 16"},
        {"part frame", ParsePicture, "rows\n" + Repeat(kBlank + "....", 16), 1,
         "20 pixels wide, not a whole number of 16-pixel frames"},
        {"stray character", ParsePicture, "rows\n" + Repeat(kBlank, 3) + "...o............\n", 5,
         "unexpected character 'o'"},
        {"row outside a block", ParsePicture, "#...\n", 1, "pixel row outside"},
        {"no rise", ParsePicture, "frames 2\ncover\n" + kBlank + "\nmoving\n" + kBlank + "\n", 0,
         "needs \"rise <number>\""},
        {"narrow moving row", ParsePicture,
         "frames 2\nrise 1\ncover\n" + kBlank + "\nmoving\n" + kBlank + "\n...............\n", 7,
         "row 2 of the moving block has 15 pixels, expected 16"},
        {"no frames", ParsePicture, "frames 0\n", 1, "frames must be a number from 1 to 64"},
        {"mixed forms", ParsePicture, "frames 2\nrows\n" + Repeat(kBlank, 16), 2,
         "cannot be mixed"},
        {"empty picture", ParsePicture, "// nothing\n", 0, "no picture"},
        {"four colours", ParseCells, "cell 132\n000000 111111 222222 333333\n", 2,
         "a cell row has 5 colours, this one 4"},
        {"bad colour", ParseCells, "cell 132\n00000G 111111 222222 333333 444444\n", 2,
         "\"00000G\" is not a colour"},
        {"four rows", ParseCells, "cell 132\n" + Repeat(kCellRow.substr(0, 34), 4), 1,
         "cell 132 has 4 rows, a cell has 5"},
        {"cell twice", ParseCells, "cell 131\n" + Repeat(kCellRow.substr(0, 34), 5) + "cell 131\n",
         7, "given twice"},
        {"palette gap", ParseIcon, "palette\n0 000000\nimage 1\n0\n", 0,
         "the palette lacks index 1"},
        {"short icon row", ParseIcon, Palette() + "image 2\n00\n0\n", 20,
         "a row of image 2 has 2 characters"},
        {"icon character", ParseIcon, Palette() + "image 2\n00\n0g\n", 20,
         "unexpected character 'g'"},
        {"missing icon row", ParseIcon, Palette() + "image 2\n00\nimage 1\n0\n", 18,
         "image 2 has 1 rows, expected 2"},
        {"string without text", ParseStrings, "101\n", 1, "a string line is \"<id> <text>\""},
        {"string twice", ParseStrings, "101 a\n101 b\n", 2, "string 101 is given twice"},
        {"list kind", ParseList, "cell IDB_A 1\nsound IDS_X 2\n", 2, "expected cell, effect"},
        {"list name", ParseList, "cell idb_a 1\n", 1, "\"idb_a\" is not a name"},
        {"list number", ParseList, "string IDS_A 0\n", 1, "the string id must be a number"},
        {"name twice", ParseList, "cell IDB_A 1\nstring IDB_A 2\n", 2, "IDB_A is given twice"},
        {"name of a dialog", ParseList, "icon IDD_A 1 x.txt\n", 1, "IDD_A is given twice"},
        {"bitmap twice", ParseList, "cell IDB_A 5\neffect ROOM 5 6 16 r.txt\n", 2,
         "BITMAP 5 is given twice"},
        {"no DIALOG line", ParseDialog, "BEGIN\nEND\n", 0, "has no \"DIALOG <name> <id>\" line"},
        {"control twice", ParseDialog,
         "DIALOG IDD_A 1\nBEGIN\nEDIT IDC_A 10, \"\"\nEDIT IDC_A 11, \"\"\nEND\n", 4,
         "IDC_A is given twice"},
        {"control number twice", ParseDialog,
         "DIALOG IDD_A 1\nBEGIN\nEDIT IDC_A 10, \"\"\nEDIT IDC_B 10, \"\"\nEND\n", 4,
         "control 10 is given twice"},
    };
    for (const BadSource& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceText source = SourceText::FromString("art.txt", c.content);
        try {
            c.parse(source);
            // Reached only when the parser did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const SourceError& error) {
            const std::string text = error.what();
            const std::string where = "art.txt:" + std::to_string(c.line) + ": ";
            // With position 0, rfind matches only at the start, so the message has to begin with
            // the file and line, as in "art.txt:17: ".
            EXPECT_EQ(text.rfind(where, 0), 0u) << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
    }
}

TEST(GeneratorSources, IdsHeaderNamesEveryNumberOnce) {
    const SourceText list = SourceText::FromString("list", "// comment\n"
                                                           "cell IDB_CELL_LIT 132\n"
                                                           "effect ROOM 143 161 16 room.txt\n"
                                                           "icon IDR_MAINFRAME 128 t.txt\n"
                                                           "string IDS_ABOUTBOX 101\n");
    // The folder is dropped from the file name, and the dash and dot become underscores:
    // "dialogs/main-box.dlg" gives the namespace main_box_dlg.
    const SourceText main = SourceText::FromString(
        "dialogs/main-box.dlg", "DIALOG IDD_MAIN 102\nBEGIN\n"
                                "  BUTTON 1, \"OK\", 1, 2, 3, 4, 0\n"
                                "  STATIC -1, \"x\", 1, 2, 3, 4, 0\n"
                                "  EDIT IDC_BITMAP 1004, \"\", 1, 2, 3, 4, 0 // trailing\n"
                                "END\n");
    // Uses IDC_BITMAP again with another number. That is allowed between dialogs, since each has
    // its own namespace, while a repeat within one dialog is refused.
    const SourceText editor = SourceText::FromString(
        "editor.dlg", "DIALOG IDD_EDITOR 130\nBEGIN\n  BUTTON IDC_BITMAP 1017, \"\"\nEND\n");
    const std::string header = WriteIdsHeader(list, {main, editor});
    // The one effect line for ROOM gives two constants, IDB_ROOM from 143 and IDF_ROOM from 161.
    // The enum texts are matched through to the closing brace, so no other control, such as the
    // unnamed 1 and -1, can stand in them.
    for (const char* line : {
             "inline constexpr unsigned IDD_MAIN = 102;\n",
             "inline constexpr unsigned IDD_EDITOR = 130;\n",
             "inline constexpr unsigned IDB_CELL_LIT = 132;\n",
             "inline constexpr unsigned IDB_ROOM = 143;\n",
             "inline constexpr unsigned IDF_ROOM = 161;\n",
             "inline constexpr unsigned IDR_MAINFRAME = 128;\n",
             "inline constexpr unsigned IDS_ABOUTBOX = 101;\n",
             "namespace main_box_dlg {\nenum Control : int {\n    IDC_BITMAP = 1004,\n};\n",
             "namespace editor_dlg {\nenum Control : int {\n    IDC_BITMAP = 1017,\n};\n",
         })
        EXPECT_NE(header.find(line), std::string::npos) << line << "\nin\n" << header;
    EXPECT_EQ(header.find("= 1;"), std::string::npos) << "unnamed controls are left out";
}

TEST(GeneratorSources, PlainPictureKeepsFramesWrittenApart) {
    // The space between the two frames is no pixel: the first dot of the second frame is at x 16,
    // not 17, and the width is 32.
    std::string rows = "rows\n#..............# ###.............\n";
    rows += Repeat(kBlank + " " + kBlank, 14);
    rows += "................ ...............#\n";
    const MonoPicture p = PictureSource::Parse(SourceText::FromString("p", rows));
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 16);
    int lit = 0;
    for (std::uint8_t v : p.lit)
        lit += v;
    // Two dots in the first frame and three in the second on the top row, and one at the bottom
    // right. With the count fixed at six, the six positions below leave no room for a stray dot.
    EXPECT_EQ(lit, 6);
    for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {31, 15}})
        EXPECT_TRUE(p.at(x, y)) << x << "," << y;
}

TEST(GeneratorSources, RisingLayerPassesUnderTheCover) {
    // A one-row cover; a two-row mark at column 3 that rises one row a frame.
    std::string text = "frames 4\nrise 1\ncover\n#...............\nmoving\n";
    text += "...#............\n...#............\n";
    const MonoPicture p = PictureSource::Parse(SourceText::FromString("r", text));
    ASSERT_EQ(p.width, 64);
    // Looks at column 3 of one frame from row 1 down. Row 0 belongs to the cover and is checked
    // separately.
    auto litRows = [&](int frame) {
        std::vector<int> rows;
        for (int y = 1; y < 16; ++y)
            if (p.at(frame * 16 + 3, y))
                rows.push_back(y);
        return rows;
    };
    // The mark starts just below the cover, on rows 1 and 2. In frame 1 it has risen to rows 0 and
    // 1, and row 0 is hidden. In frame 2 it would be on rows -1 and 0, so nothing of it shows any
    // more.
    EXPECT_EQ(litRows(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(litRows(1), (std::vector<int>{1}));
    EXPECT_TRUE(litRows(2).empty());
    EXPECT_TRUE(litRows(3).empty());
    for (int frame = 0; frame < 4; ++frame) {
        // The cover does not move: its dot is at the left edge of the top row in every frame.
        EXPECT_TRUE(p.at(frame * 16, 0));
        EXPECT_FALSE(p.at(frame * 16 + 3, 0)); // hidden under the cover's unlit part
    }
}

TEST(GeneratorSources, StringTextIsKeptExactly) {
    // One space after the number separates it from the text. Any further space belongs to the
    // text, as do trailing spaces, while the carriage return is dropped with the line end.
    // Comments and blank lines give no entry.
    const auto strings = StringSource::Parse(
        SourceText::FromString("s", "// table\n101 &About Tessaly...\n\n7  two  blanks \r\n"));
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings.at(101), "&About Tessaly...");
    EXPECT_EQ(strings.at(7), " two  blanks ");
}

TEST(GeneratorEncoders, MonoDibRowsAreBottomUpMostSignificantBitFirst) {
    MonoPicture p{16, 16, std::vector<std::uint8_t>(256, 0)};
    p.lit[0] = 1;   // top-left
    p.lit[9] = 1;   // top row, x 9
    p.lit[255] = 1; // bottom-right
    const Bytes dib = PackMonoDib(p);
    ASSERT_EQ(dib.size(), 40u + 8 + 16 * 4);
    // The pixels start after the 40-byte header and two 4-byte colours. A row of 16 pixels takes 2
    // bytes, padded to 4, so the top row, stored last, starts at 48 + 60 = 108.
    const std::size_t bottom = 48, top = 48 + 15 * 4;
    // x 15 is the last pixel of the second byte and so its lowest bit.
    EXPECT_EQ(dib[bottom + 1], 0x01);
    EXPECT_EQ(dib[top], 0x80);
    // x 9 is the second pixel of the second byte: 0x80 >> 1 = 0x40.
    EXPECT_EQ(dib[top + 1], 0x40);
    EXPECT_EQ(dib[top + 2] | dib[top + 3] | dib[bottom] | dib[bottom + 2], 0);

    const Bytes bmp = BmpFileFromDib(dib);
    EXPECT_EQ(bmp.size(), 126u);
    // The file header adds 14 bytes: 112 + 14 = 126 for the size, and 14 + 40 + 8 = 62 for the
    // offset of the pixels, both stored low byte first.
    EXPECT_EQ(Bytes(bmp.begin(), bmp.begin() + 14),
              (Bytes{'B', 'M', 126, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0}));
}

// Runs the generator; returns its exit code and puts its error output in `err`.
int RunGenerator(const QStringList& args, QString& err) {
    QProcess process;
    process.start(QStringLiteral(TESSALY_RESGEN), args);
    // The wait also fails when the program could not be started, so -1 covers that as well as a
    // run of over a minute. The error text is not set then.
    if (!process.waitForFinished(60000))
        return -1;
    err = QString::fromUtf8(process.readAllStandardError());
    // A crash gives -1 too, which keeps it apart from the exit code 1 that the tests expect for a
    // refused source.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A failed assertion leaves only this helper, and the caller goes on. The file is closed on
// return, so the generator sees all of the text.
void WriteText(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

TEST(GeneratorRun, BadRowStopsTheRunAndKeepsEarlierOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("art.txt");
    const QString dib = dir.filePath("out.dib");
    const QString bmp = dir.filePath("out.bmp");
    const QStringList args{"picture", source, "16", dib, bmp};
    QString err;

    // A good run comes first, so that there is output which the failing run could damage.
    WriteText(source, "rows\n" + Repeat("#...............", 16));
    ASSERT_EQ(RunGenerator(args, err), 0) << err.toStdString();
    EXPECT_EQ(QFile(dib).size(), 112);
    EXPECT_EQ(QFile(bmp).size(), 126);
    QFile goodFile(bmp);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray good = goodFile.readAll();
    goodFile.close();

    WriteText(source,
              "rows\n" + Repeat("#...............", 9) + "#..............\n" + Repeat(kBlank, 6));
    EXPECT_EQ(RunGenerator(args, err), 1);
    EXPECT_TRUE(err.contains(source + ":11: row 10 of the rows block has 15 pixels, expected 16"))
        << err.toStdString();
    QFile kept(bmp);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compared byte for byte with the first run's file, since an equal size alone would not show
    // that it was left alone.
    EXPECT_EQ(kept.readAll(), good);
    EXPECT_FALSE(QFile::exists(bmp + ".tmp"));
    EXPECT_FALSE(QFile::exists(dib + ".tmp"));
}

TEST(GeneratorRun, WrongWidthForTheResourceIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("wide.txt");
    // Two whole frames side by side are a valid picture, so the parser accepts it. The refusal
    // comes from the width of 16 given as an argument.
    WriteText(source, "rows\n" + Repeat(kBlank + kBlank, 16));
    QString err;
    EXPECT_EQ(RunGenerator({"picture", source, "16", dir.filePath("a"), dir.filePath("b")}, err),
              1);
    EXPECT_TRUE(err.contains("the picture is 32 pixels wide, this resource must be 16"))
        << err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("a")));
}

// The icon theme's sizes: an image of the size as drawn, a multiple of an
// image's size with each pixel repeated, any other size scaled from the
// next larger image.
TEST(GeneratorRun, IconSizesComeFromTheArtItsMultiplesOrTheNextLarger) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string art = "palette\n";
    // Index 1 is red and the other fifteen are green, so the tests can tell a drawn pixel by its
    // colour. The std::string in the middle is needed: a char plus a plain literal would be
    // pointer arithmetic.
    for (int i = 0; i < 16; ++i)
        art += "0123456789abcdef"[i] + std::string(" ") + (i == 1 ? "FF0000" : "00FF00") + "\n";
    art += "image 4\n0110\n1..1\n1..1\n0110\nimage 2\n10\n01\n";
    const QString source = dir.filePath("icon.txt");
    WriteText(source, art);
    QStringList args{"icon", source, dir.filePath("icon.ico")};
    // 2 and 4 are drawn in the art, 8 is twice 4, 6 is three times 2, and 3 fits neither and is
    // scaled down from 4.
    for (int size : {2, 4, 8, 6, 3})
        args << QStringLiteral("%1=%2").arg(size).arg(dir.filePath(QString::number(size)));
    QString err;
    ASSERT_EQ(RunGenerator(args, err), 0) << err.toStdString();

    // Indexed by size, so it needs nine places to reach 8; the entries for unused sizes stay null
    // images.
    QImage images[9];
    for (int size : {2, 4, 8, 6, 3}) {
        images[size] = QImage(dir.filePath(QString::number(size)), "PNG");
        ASSERT_EQ(images[size].size(), QSize(size, size)) << size;
    }
    // The top row of the art is "0110", so x 1 has index 1: opaque red, with alpha in the highest
    // byte.
    EXPECT_EQ(images[4].pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(images[4].pixel(1, 1)), 0); // '.' is transparent
    // 8 is a multiple of both drawn sizes, and the larger one is expected as the source: pixels
    // (6, 0) and (7, 0) both repeat (3, 0) of the 4-pixel image.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(images[8].pixel(x, y), images[4].pixel(x / 2, y / 2)) << x << "," << y;
    }
    // 6 is no multiple of 4, so each pixel of the 2-pixel image becomes a block of 3 by 3: x 0 to
    // 2 come from column 0 and x 3 to 5 from column 1.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(images[6].pixel(x, y), images[2].pixel(x / 3, y / 3)) << x << "," << y;
    }
}

} // namespace
