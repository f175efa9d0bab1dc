// The pieces of looking into styles that the commands' process tests do not
// pin down: the SHA-256 against its published vectors, the unified diff's
// hunks, and the sheet leaving the effect table as it found it (the dialog
// makes a sheet while the user's effect edits stand in that table).
#include "effects/EffectTable.h"
#include "reading/Sha256.h"
#include "reading/StyleSheet.h"
#include "reading/TextDiff.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Sha256Test, PublishedVectors) {
    EXPECT_EQ(reading::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(reading::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(reading::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    reading::Sha256 pieces; // a million 'a's, fed in odd pieces
    const std::string block(997, 'a');
    std::size_t fed = 0;
    while (fed < 1000000) {
        const std::size_t n = std::min(block.size(), 1000000 - fed);
        pieces.Update(block.data(), n);
        fed += n;
    }
    EXPECT_EQ(pieces.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(TextDiffTest, HunksAsDiffUPrintsThem) {
    const struct {
        const char* before;
        const char* after;
        const char* diff;
    } cases[] = {
        {"a\nb\n", "a\nb\n", ""},
        {"a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
        {"", "x\n", "@@ -0,0 +1 @@\n+x\n"},
        {"x\n", "", "@@ -1 +0,0 @@\n-x\n"},
        // Changes more than six lines apart are two hunks.
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "one\n2\n3\n4\n5\n6\n7\n8\n9\nten\n",
         "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"},
        {"a\r\nb\r\n", "a\nb\n", ""}, // line ends are no change of a line
    };
    for (const auto& c : cases)
        EXPECT_EQ(reading::UnifiedDiff(c.before, c.after), c.diff) << c.before << "|" << c.after;
}

// A one-bit 16 x 16 BMP file, every dot lit.
std::string LitPicture() {
    std::string bmp(126, '\0');
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = char(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 126, 4);
    put(10, 62, 4);
    put(14, 40, 4);
    put(18, 16, 4);
    put(22, 16, 4);
    put(26, 1, 2);
    put(28, 1, 2);
    put(58, 0xFFFFFF, 4); // colour 1 white
    for (std::size_t row = 0; row < 16; ++row)
        put(62 + 4 * row, 0xFFFF, 2);
    return bmp;
}

TEST(StyleSheetTest, TheEffectTableIsLeftAsItWas) {
    effects::EffectTableRestoreDefaults();
    effects::EffectSetFileName(1, "/home/me/netget.bmp");
    effects::EffectNumbers numbers = effects::EffectRowNumbers(1);
    numbers.interval = 60;
    effects::EffectSetRowNumbers(1, numbers);

    // A style whose NETGET differs: the sheet renders it with the table.
    reading::StyleSnapshot style;
    reading::SnapshotElement info;
    info.path = "NETGET/Info";
    info.key = "NETGET/INFO";
    info.kind = reading::SnapshotKind::Info;
    info.info = stylefile::InfoRecord{8, 1, 0, 250, 5, 5};
    info.bytes = "8,1,0,250,5,5";
    style.elements.push_back(info);
    reading::SnapshotElement bitmap;
    bitmap.path = "NETGET/Bitmap";
    bitmap.key = "NETGET/BITMAP";
    bitmap.kind = reading::SnapshotKind::Picture;
    bitmap.bytes = LitPicture();
    style.elements.push_back(bitmap);
    reading::StyleSheet sheet;
    std::string error;
    ASSERT_TRUE(reading::MakeStyleSheet(style, sheet, error)) << error;
    EXPECT_NE(sheet.html.find("title=\"NETGET\" width="), std::string::npos) << "rendered";

    EXPECT_EQ(effects::EffectRowNumbers(1), numbers);
    ASSERT_NE(effects::EffectTable.fileName[1], nullptr);
    EXPECT_STREQ(effects::EffectTable.fileName[1], "/home/me/netget.bmp");
    EXPECT_EQ(effects::EffectTable.fileName[0], nullptr);
    effects::EffectTableRestoreDefaults();
}

} // namespace
