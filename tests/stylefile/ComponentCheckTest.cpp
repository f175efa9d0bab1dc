// The component checks: a table of small wrong components, one kind of
// mistake each, and the sample style, which is clean but for one finding. The rows' expectations
// are also held against their Help notes, which say the same facts in words.
#include "stylefile/ComponentCheck.h"

#include "support/DibBuilder.h"

#include <QTemporaryDir>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using dibtest::Bytes;
using dibtest::PutDword;
using dibtest::PutWord;
using stylefile::CheckComponent;
using stylefile::CheckEffectPicture;
using stylefile::FindComponent;
using stylefile::Finding;

// Copies by the string's length, so zero bytes inside it are kept; the RIFF cases below depend on
// that.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A BMP file of black pixels; palette pictures get a two-colour table.
Bytes Bmp(int width, int height, int bitCount) {
    // Pictures of up to 8 bits need a colour table, which PackDib() supplies. The deeper ones are
    // put together by hand below.
    if (bitCount <= 8) {
        dibtest::Picture picture;
        picture.width = width;
        picture.height = height;
        picture.bitCount = bitCount;
        return dibtest::BmpFile(dibtest::PackDib(picture));
    }
    // Each row takes a whole number of 4-byte units. For 480 pixels of 16 bits that is 960 bytes,
    // so 372 rows take 357120.
    const std::size_t rows = dibtest::Stride(width, bitCount) * std::size_t(height);
    // A 16-bit picture's pixels follow 12 bytes of colour masks.
    const std::size_t masks = bitCount == 16 ? 12 : 0;
    // Header, masks and pixels, all zero to begin with. The compression field at offset 16 is not
    // set below and so stays 0, which means uncompressed.
    Bytes dib(40 + masks + rows, 0);
    PutDword(dib, 0, 40);
    PutDword(dib, 4, std::uint32_t(width));
    PutDword(dib, 8, std::uint32_t(height));
    PutWord(dib, 12, 1);
    PutWord(dib, 14, std::uint32_t(bitCount));
    PutDword(dib, 20, std::uint32_t(rows));
    Bytes file = dibtest::BmpFile(dib);
    // Byte 10 of the file holds the offset of the pixels. For 16 bits it is 14 + 40 + 12 = 66, for
    // 24 bits 54. It is written after BmpFile() so that the masks are counted.
    PutDword(file, 10, std::uint32_t(14 + 40 + masks));
    return file;
}

// Takes the bytes by value and returns the changed copy, so a case can spoil one field in a single
// expression. Offsets count from the start of the file, not of the bitmap header.
Bytes WithDword(Bytes bytes, std::size_t at, std::uint32_t value) {
    PutDword(bytes, at, value);
    return bytes;
}

// Keeps the first `size` bytes. The size should not exceed the length, because resize() would then
// add zeros instead of cutting.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

void Append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// A RIFF chunk: four letters, the body's size, the body. An odd body gets a padding byte that the
// size does not count, so 5 bytes give a size field of 5 and a chunk of 14 bytes. `id` must have
// at least four characters.
Bytes Chunk(const char* id, const Bytes& body) {
    Bytes chunk(8, 0);
    std::copy(id, id + 4, chunk.begin());
    PutDword(chunk, 4, std::uint32_t(body.size()));
    Append(chunk, body);
    if (body.size() % 2 != 0)
        chunk.push_back(0);
    return chunk;
}

// A LIST is a chunk whose body begins with a four-letter type, so the type counts towards the
// size: 10 bytes of content give a size of 14.
Bytes List(const char* type, const Bytes& body) {
    Bytes content(type, type + 4);
    Append(content, body);
    return Chunk("LIST", content);
}

// One stream of a test AVI. The defaults are what the check expects of "LargeAVI", so a case names
// only the member it gets wrong; such initializers must follow the order of declaration.
struct Stream {
    const char* type = "vids";
    int width = 50;
    int height = 54;
    int bitCount = 24;
    std::uint32_t compression = 0;
};

// An AVI file's header list as the client reads it: the main header and one
// stream list (stream header, stream format) per stream, then the 'movi'
// list with `frames`.
Bytes Avi(int width, int height, const std::vector<Stream>& streams,
          const std::vector<Bytes>& frames = {}) {
    // Main header with only the fields these tests need: the number of streams at 24, the width at
    // 32 and the height at 36. These are set apart from the stream's own size, so that a case can
    // make the two disagree.
    Bytes main(56, 0);
    PutDword(main, 24, std::uint32_t(streams.size()));
    PutDword(main, 32, std::uint32_t(width));
    PutDword(main, 36, std::uint32_t(height));
    Bytes headers = Chunk("avih", main);
    for (const Stream& stream : streams) {
        // The stream header carries nothing but its type, "vids" or "auds"; the picture's measures
        // are in the stream format.
        Bytes header(56, 0);
        std::copy(stream.type, stream.type + 4, header.begin());
        Bytes format(40, 0);
        if (std::string(stream.type) == "vids") {
            // A video stream's format is a bitmap header, with the same offsets as in Bmp(). A
            // height of -54 is stored as 4294967242, which reads back as -54 and stands for rows
            // stored top-down.
            PutDword(format, 0, 40);
            PutDword(format, 4, std::uint32_t(stream.width));
            PutDword(format, 8, std::uint32_t(stream.height));
            PutWord(format, 12, 1);
            PutWord(format, 14, std::uint32_t(stream.bitCount));
            PutDword(format, 16, stream.compression);
        } else {
            format.resize(18); // a WAVEFORMATEX
        }
        Bytes list = Chunk("strh", header);
        Append(list, Chunk("strf", format));
        Append(headers, List("strl", list));
    }
    // The file is built from the inside out, as each chunk's size is taken from its finished body.
    // The 'movi' list is written even when there are no frames.
    Bytes body(Text("AVI "));
    Append(body, List("hdrl", headers));
    Bytes movi;
    for (const Bytes& frame : frames)
        Append(movi, frame);
    Append(body, List("movi", movi));
    return Chunk("RIFF", body);
}

// `count` frame chunks `id` of `size` bytes.
std::vector<Bytes> Frames(const char* id, std::size_t size, int count) {
    // All chunks are the same. 0x55 is mere filler; the cases depend only on the id, the size and
    // the count.
    return std::vector<Bytes>(std::size_t(count), Chunk(id, Bytes(size, 0x55)));
}

// The plain file with one video stream, whose size is the same in the main header and in the
// stream format.
Bytes Avi(int width, int height) {
    return Avi(width, height, {Stream{.width = width, .height = height}});
}

// One component and what the check must say of it. An empty list of findings means that the file
// has to pass without any.
struct Case {
    // Also the name of the file written for the case, so it must be unique and fit for a file
    // name.
    const char* name;
    // Label of the component row whose expectations the file is held against.
    const char* row;
    Bytes file;
    std::vector<std::string> findings; // "line: words the message holds"
};

std::vector<Case> Cases() {
    // A four-character code holds its first letter in the lowest byte. PutDword() stores that byte
    // first, so the file reads M, J, P, G.
    const std::uint32_t mjpg = 'M' | 'J' << 8 | 'P' << 16 | std::uint32_t('G') << 24;
    // Most cases spoil one thing in a file that would pass. In a BMP, 14 + 16 is the compression
    // field behind the 14-byte file header, 14 is the bitmap header's size and 10 the pixel
    // offset. A toolbar strip of 96 pixels is 4 times 24, while 100 is no multiple. Uncompressed
    // frames have rows padded to 4 bytes: 50 pixels of 24 bits take 152 bytes and 35 take 108, so
    // a 35 x 13 frame has 1404. The overlong line has 2097152 bytes, twice the limit.
    return {
        {"ABitmapAsExpected", "Bitmap", Bmp(480, 372, 16), {}},
        {"NotABmp", "Bitmap", Text("gimp xcf v011..............."), {"1: is not a BMP file"}},
        // A GIF by its content is converted by the compile: only that it
        // cannot be is told.
        {"GifThatCannotBeConverted",
         "Bitmap",
         Text("GIF89a......................"),
         {"1: cannot be converted for bitmap: the GIF's screen is larger than 16384 pixels"}},
        {"BitmapOfAnotherSize",
         "Bitmap",
         Bmp(640, 480, 16),
         {"1: the picture is 640 x 480 pixels; the client expects 480 x 372"}},
        {"BitmapOfAnotherDepth",
         "Bitmap",
         Bmp(480, 372, 24),
         {"1: the picture has 24 bits per pixel; the client expects 16"}},
        {"BitmapCompressed",
         "Bitmap",
         WithDword(Bmp(480, 372, 16), 14 + 16, 1),
         {"1: the picture is compressed (RLE8); the client expects uncompressed pixels"}},
        {"BitmapCutShort", "Bitmap", Cut(Bmp(480, 372, 16), 1000), {"1: is cut short"}},
        {"BitmapPixelsRightAfterTheHeader",
         "Bitmap",
         WithDword(Bmp(480, 372, 16), 10, 54),
         {"1: its 16-bit pixels start at byte 54, not after the 12 bytes of colour masks that "
          "follow the header (byte 66)"}},
        {"BitmapWithBitFieldsAsExpected", "Bitmap", WithDword(Bmp(480, 372, 16), 14 + 16, 3), {}},
        {"BitmapHeaderNotRead",
         "Bitmap",
         WithDword(Bmp(480, 372, 16), 14, 124),
         {"1: has a 124-byte bitmap header"}},
        {"ToolbarStrip", "Toolbars", Bmp(96, 72, 24), {}},
        {"ToolbarsNotAWholeStrip",
         "Toolbars",
         Bmp(100, 72, 24),
         {"1: the picture is 100 x 72 pixels; the client expects n times 24 x 72 side by side"}},
        {"MenuPicturesTooLow", "MenuPics", Bmp(64, 30, 24), {"1: the picture is 64 x 30"}},
        {"ItemPicturesOfAnySize", "ItemPics", Bmp(13, 7, 8), {}},
        {"AnAviAsExpected", "LargeAVI", Avi(50, 54), {}},
        {"NotAnAvi",
         "LargeAVI",
         Text(std::string("RIFF\0\0\0\0WAVE", 12)),
         {"1: is not an AVI file"}},
        {"AviWithoutHeaderList",
         "LargeAVI",
         Chunk("RIFF", Text(std::string("AVI JUNK\0\0\0\0", 12))),
         {"1: has no header list"}},
        {"AviCutInItsHeaders",
         "LargeAVI",
         Cut(Avi(50, 54), 100),
         {"1: is cut short: its RIFF header counts", "1: is cut short inside its header list"}},
        {"AviOfAnotherSize",
         "SmallAVI",
         Avi(50, 54),
         {"1: the video is 50 x 54 pixels; the client expects 35 x 13"}},
        {"AviOfAnotherDepth",
         "LargeAVI",
         Avi(50, 54, {Stream{.bitCount = 16}}),
         {"1: the video has 16 bits per pixel; the client expects 24"}},
        {"AviCompressed",
         "LargeAVI",
         Avi(50, 54, {Stream{.compression = mjpg}}),
         {"1: the video is compressed ('MJPG')"}},
        {"AviWithSound",
         "LargeAVI",
         Avi(50, 54, {Stream{}, Stream{.type = "auds"}}),
         {"1: has an audio stream; the client expects none"}},
        {"AviWithFramesAsExpected",
         "LargeAVI",
         Avi(50, 54, {Stream{}}, Frames("00db", 152 * 54, 3)),
         {}},
        {"AviTopDown",
         "LargeAVI",
         Avi(50, 54, {Stream{.height = -54}}),
         {"1: its frames are stored top-down (a negative height in the stream format)"}},
        {"AviFramesMarkedCompressed",
         "SmallAVI",
         Avi(35, 13, {Stream{.width = 35, .height = 13}}, Frames("00dc", 108 * 13, 2)),
         {"1: 2 of its 2 frames are marked compressed ('00dc' chunks)"}},
        {"AviFramesOfAnotherSize",
         "SmallAVI",
         Avi(35, 13, {Stream{.width = 35, .height = 13}}, Frames("00db", 300, 4)),
         {"1: 4 of its 4 frames are not 1404 bytes, the size of an uncompressed frame (the first "
          "holds 300)"}},
        {"AviHeadersDisagree",
         "LargeAVI",
         Avi(35, 13, {Stream{}}),
         {"1: its main header gives frames of 35 x 13 pixels, its video stream 50 x 54"}},
        {"AviWithTwoVideos",
         "LargeAVI",
         Avi(50, 54, {Stream{}, Stream{}}),
         {"1: has 2 video streams; the client expects a single one"}},
        {"ColorsAsExpected", "Colors", Text("StandardBk:255,255,255\r\n\r\nText:0,0,0"), {}},
        {"ColorOutOfRange",
         "Colors",
         Text("StandardBk:255,255,255\r\nText:0,256,0\r\n"),
         {"2: \"Text:0,256,0\": \"256\" is not a number from 0 to 255; the syntax is "
          "<ColorName>:<R>,<G>,<B>"}},
        {"ColorWithTwoValues",
         "Colors",
         Text("Text:0,0\r\n"),
         {"1: \"Text:0,0\": has 2 colour values"}},
        {"LineWithoutColon", "Colors", Text("Text 0,0,0\r\n"), {"1: \"Text 0,0,0\": has no \":\""}},
        {"LineWithoutName", "Settings", Text(":1\r\n"), {"1: \":1\": has no name before \":\""}},
        {"NameDefinedTwice",
         "Colors",
         Text("Text:0,0,0\nBack:1,1,1\nText:2,2,2\n"),
         {"3: \"Text\" is defined again (first on line 1)"}},
        {"MetricNotANumber",
         "Metrics",
         Text("PanelBottomMargin:15px\r\n"),
         {"1: \"PanelBottomMargin:15px\": \"15px\" is not a whole number"}},
        {"MetricsAsExpected", "Metrics", Text("PanelBottomMargin:15\r\nIndent:-2\r\n"), {}},
        {"FontsAsExpected", "Fonts", Text("RoomName:Arial,*14,BU\r\nPlain:Tahoma,*8,\r\n"), {}},
        {"FontSizeWithoutStar",
         "Fonts",
         Text("RoomName:Arial,14,BU\r\n"),
         {"1: \"RoomName:Arial,14,BU\": \"14\" is not a size"}},
        {"FontStyleUnknown",
         "Fonts",
         Text("RoomName:Arial,*14,BX\r\n"),
         {"1: \"RoomName:Arial,*14,BX\": \"BX\" is not a set of the styles B, U and I"}},
        {"FontWithoutStyles",
         "Fonts",
         Text("RoomName:Arial,*14\r\n"),
         {"1: \"RoomName:Arial,*14\": has 2 parts after the name, not 3; the syntax is "
          "<FontName>:<Name>,*<size>,<B><U><I>"}},
        {"SettingWithoutValue",
         "Settings",
         Text("TranspPanelBut:\r\n"),
         {"1: \"TranspPanelBut:\": has no value"}},
        {"LineBeyondAnyDefinition",
         "Metrics",
         Text("A:1\n" + std::string(2 * 1024 * 1024, 'x')),
         {"2: has a line longer than 1048576 bytes"}},
        {"BinaryAsText", "Settings", Bytes{'A', ':', '1', 0, 2}, {"1: is not a text file"}},
    };
}

class ComponentCheckTest : public ::testing::Test {
protected:
    // The stream is a temporary that is closed at the end of the statement, so the file is
    // complete when the path is returned. A name used before is overwritten.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // A folder of its own for each test, removed with its files when the fixture goes.
    QTemporaryDir m_dir;
};

// Gives findings the "line: message" form in which the cases are written, so line and words are
// compared at once.
std::vector<std::string> Describe(const std::vector<Finding>& findings) {
    std::vector<std::string> out;
    for (const Finding& finding : findings)
        out.push_back(std::to_string(finding.line) + ": " + finding.message);
    return out;
}

TEST_F(ComponentCheckTest, EachKindOfMistakeGivesItsFinding) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A null row means that the case's label is not in the component table, which is a mistake
        // in the case and stops the test.
        const stylefile::StyleComponent* row = FindComponent(c.row);
        ASSERT_NE(row, nullptr);
        const std::string path = Write(c.name, c.file);
        const std::vector<Finding> findings = CheckComponent(path, *row);
        const std::vector<std::string> described = Describe(findings);
        // Has to be an ASSERT: the loop below uses one index for both lists, which is only valid
        // when they are equally long. It also catches findings beyond the expected ones and prints
        // them all.
        ASSERT_EQ(described.size(), c.findings.size()) << ::testing::PrintToString(described);
        for (std::size_t i = 0; i < findings.size(); ++i) {
            EXPECT_EQ(findings[i].path, path);
            // The expected text, or its start where the rest names figures.
            EXPECT_THAT(described[i], ::testing::StartsWith(c.findings[i]));
        }
    }
}

// Every cut of a file's headers gives findings, never a crash or silence.
TEST_F(ComponentCheckTest, EveryCutOfTheHeadersIsAFinding) {
    // Both files pass when whole, so any finding comes from the cut.
    const std::pair<const char*, Bytes> files[] = {{"Bitmap", Bmp(480, 372, 16)},
                                                   {"LargeAVI", Avi(50, 54)}};
    for (const auto& [label, file] : files) {
        // Cuts at every byte up to 400, which covers the bitmap's 66 bytes before the pixels and
        // the whole AVI of 224 bytes, and then at every 997th, as checking all 357186 sizes of the
        // bitmap would take long. Size 0 is included and the full size is not.
        for (std::size_t size = 0; size < file.size(); size += size < 400 ? 1 : 997) {
            const auto findings =
                CheckComponent(Write("cut", Cut(file, size)), *FindComponent(label));
            EXPECT_FALSE(findings.empty()) << label << " cut to " << size;
        }
    }
}

TEST_F(ComponentCheckTest, AMissingFileIsAFindingNotAFailure) {
    const std::string path = m_dir.filePath("missing.bmp").toStdString();
    const auto findings = CheckComponent(path, *FindComponent("Bitmap"));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(stylefile::FormatFinding(findings[0]),
              path + ":1: warning: cannot be read: No such file or directory");
}

TEST_F(ComponentCheckTest, EffectPicturesMustDecode) {
    // The good case: one bit per pixel gives no finding, although the check has no expected size
    // for it.
    EXPECT_TRUE(CheckEffectPicture(Write("frames.bmp", Bmp(64, 16, 1))).empty());
    // A deeper picture decodes, but its colour bytes would be sampled as dots.
    for (int bits : {4, 8, 24}) {
        // Each depth must give exactly one finding, which names the depth found.
        const auto deeper = CheckEffectPicture(Write("deep.bmp", Bmp(16, 16, bits)));
        ASSERT_EQ(deeper.size(), 1u) << bits;
        EXPECT_THAT(deeper[0].message,
                    ::testing::StartsWith("has " + std::to_string(bits) +
                                          " bits per pixel; an effect's picture is read as one "
                                          "bit per pixel"));
    }
    const auto findings = CheckEffectPicture(Write("frames.txt", Text("not a picture")));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_THAT(findings[0].message, ::testing::HasSubstr("cannot be decoded"));
    EXPECT_THAT(findings[0].message, ::testing::EndsWith(": not a BMP file")) << "with the reason";
    // Headers whole, pixels missing (60 of 190 bytes): named with the reason.
    Bytes cut = Bmp(32, 32, 1);
    // The whole file has 14 + 40 + 8 + 32 * 4 = 190 bytes: two headers, two colours and 32 rows of
    // 4 bytes.
    cut.resize(60);
    const auto truncated = CheckEffectPicture(Write("cut.bmp", cut));
    ASSERT_EQ(truncated.size(), 1u);
    EXPECT_THAT(truncated[0].message, ::testing::HasSubstr(": the file ends inside its pixels"));
}

// An effect picture is read as components are: a FIFO that no program
// writes to is a finding within half a second, not a check that hangs.
TEST_F(ComponentCheckTest, AnEffectPictureFifoWithNoWriterIsAFinding) {
    // The pipe is made but never opened by the test. A plain blocking open for reading would wait
    // for a writer without end, so the test finishing at all is part of what it checks.
    const std::string unwritten = m_dir.filePath("unwritten.bmp").toStdString();
    ASSERT_EQ(::mkfifo(unwritten.c_str(), 0600), 0);
    const auto findings = CheckEffectPicture(unwritten);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].id, std::string("unreadable"));
    EXPECT_THAT(findings[0].message, ::testing::HasSubstr("is a FIFO that no program writes to"));
}

// The sample stays as it was first written, byte for byte; its main bitmap
// has its 16-bit pixels straight after the header, which the check tells.
TEST(ComponentCheckSample, TheSampleStyleIsCleanButForItsBitmapsPixelOffset) {
    // The folder is joined from string literals by the compiler, so the macro must be a literal
    // too, given by the build.
    const std::string folder = TESSALY_SOURCE_DIR "/examples/sample/";
    const std::pair<const char*, const char*> files[] = {
        {"Bitmap", "bitmap.bmp"},     {"Toolbars", "toolbars.bmp"}, {"ItemPics", "itempics.bmp"},
        {"MenuPics", "menupics.bmp"}, {"Colors", "colors.txt"},     {"Metrics", "metrics.txt"},
        {"Fonts", "fonts.txt"},       {"Settings", "settings.txt"}, {"LargeAVI", "large.avi"},
        {"SmallAVI", "small.avi"}};
    for (const auto& [label, file] : files) {
        SCOPED_TRACE(label);
        const std::vector<std::string> found =
            Describe(CheckComponent(folder + file, *FindComponent(label)));
        // All components but the bitmap must give no finding. The bitmap must give exactly one, so
        // a second mistake in it would be noticed as well.
        if (std::string(label) != "Bitmap") {
            EXPECT_EQ(found, std::vector<std::string>());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_THAT(found[0], ::testing::StartsWith("1: its 16-bit pixels start at byte 54"));
    }
    EXPECT_TRUE(CheckEffectPicture(folder + "netget.bmp").empty());
}

// Each fact a row's expectation holds is said by its Help note, and each
// note that gives a size, a depth or a syntax has it in the expectation.
TEST(ComponentExpectationTest, RowsExpectWhatTheirHelpNotesSay) {
    // Walks the component table itself, so a row added there is checked without a change here.
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        // Rows that do not take a path hold a text, not a file, and have no expectations to
        // compare.
        if (!row.IsPath())
            continue;
        SCOPED_TRACE(row.label);
        const std::string help = row.helpText;
        const stylefile::ComponentExpectation& e = row.expects;
        const std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
        // A strip's note must read like "n times 24x72 pixels"; any other must have the size at
        // the start of a line, like "480x372 pixels". A width of 0 means that any size will do,
        // and then the note may not speak of pixels.
        if (e.width > 0)
            EXPECT_NE(help.find((e.strip ? "n times " : "\n") + size + " pixels"),
                      std::string::npos);
        else
            EXPECT_EQ(help.find(" pixels"), std::string::npos);
        // Works both ways, like the size: a depth in the row must be in the note, and without one
        // the note may not mention bits.
        if (e.bitCount > 0)
            EXPECT_NE(help.find(std::to_string(e.bitCount) + " bit"), std::string::npos);
        else
            EXPECT_EQ(help.find(" bit"), std::string::npos);
        // Comparing the two truths catches both a flag the note does not mention and a note whose
        // flag is not set.
        EXPECT_EQ(e.uncompressed, help.find("uncompressed") != std::string::npos);
        EXPECT_EQ(e.singleVideoStream,
                  help.find("single video stream, no audio stream") != std::string::npos);
        // The line break after the syntax is part of the search, so a note that goes on after the
        // expected text does not match. A row without a syntax may not have the word in its note.
        if (e.syntax != stylefile::LineSyntax::None)
            EXPECT_NE(help.find(std::string("Syntax:  ") + stylefile::SyntaxText(e.syntax) + "\n"),
                      std::string::npos);
        else
            EXPECT_EQ(help.find("Syntax:"), std::string::npos);
    }
}

} // namespace
