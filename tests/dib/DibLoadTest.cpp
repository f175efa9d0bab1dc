// The BMP loader and the layout questions of packed DIBs.
#include "dib/Dib.h"
#include "platform/testing/TestHooks.h"
#include "platform/ui/WaitCursor.h"
#include "support/DibBuilder.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace dibtest;

namespace {

// A picture whose pixel bytes differ from row to row, so a misplaced row or
// table shows.
Picture Pattern(int width, int height, int bitCount) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bitCount = bitCount;
    p.palette.clear();
    if (bitCount <= 8)
        for (int i = 0; i < (1 << bitCount); ++i)
            p.palette.push_back(std::uint32_t(i * 0x010203));
    // The value is cut to the depth's range. At 4 bits (0, 0) gives 1, (1, 0) gives 8 and (0, 1)
    // gives 14; at 1 bit neighbouring pixels and rows alternate.
    p.pixel = [bitCount](int x, int y) {
        return std::uint32_t(x * 7 + y * 13 + 1) &
               (bitCount == 24 ? 0xFFFFFF : (1u << bitCount) - 1);
    };
    return p;
}

// The file is closed before the block is used, so the block has to hold its own copy. The caller
// frees it with DibFree; a refused file gives nullptr.
platform::HGLOBAL Read(const Bytes& file) {
    std::FILE* f = TempFile(file);
    platform::HGLOBAL h = dib::DibReadFile(f);
    std::fclose(f);
    return h;
}

// Info header fields of a BMP file: offset 14 + field.
constexpr std::size_t F = 14;

struct Refused {
    const char* name;
    std::function<Bytes()> file;
};

// The file has 382 bytes: 14 of file header, 40 of info header, 8 of colour table and 16 rows of
// 20 bytes.
Bytes Strip160() {
    return BmpFile(PackDib(Pattern(160, 16, 1)));
}

// Takes the bytes by value and returns the changed copy, so that calls can be nested. It writes
// four bytes at an offset counted from the start of the file.
Bytes With(Bytes b, std::size_t at, std::uint32_t v) {
    PutDword(b, at, v);
    return b;
}

} // namespace

TEST(DibReadFile, RefusesFilesItCannotLayOutSafely) {
    // In the info header width is at 4, height at 8, bit count at 14, compression at 16, image
    // size at 20 and colours used at 32. Strip160 loads as it stands, as the DibFree test shows,
    // so a refusal of a file made from it comes from the change made here.
    const Refused cases[] = {
        {"foreign type",
         [] {
             auto b = Strip160();
             b[0] = 'M';
             b[1] = 'B';
             return b;
         }},
        {"shorter than the file header",
         [] { return Bytes{'B', 'M', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }},
        {"shorter than the info header",
         [] {
             auto b = Strip160();
             // One byte short of the 14 + 40 bytes that both headers need.
             b.resize(53);
             return b;
         }},
        {"header size 20", [] { return With(Strip160(), F, 20); }},
        {"zero height", [] { return With(Strip160(), F + 8, 0); }},
        {"negative width", [] { return With(Strip160(), F + 4, std::uint32_t(-160)); }},
        {"zero width", [] { return With(Strip160(), F + 4, 0); }},
        {"0 bits",
         [] {
             auto b = Strip160();
             // The bit count has two bytes; With would write four and run into the compression
             // field behind it.
             PutWord(b, F + 14, 0);
             return b;
         }},
        {"compressed", [] { return With(Strip160(), F + 16, 1); }},
        {"colours used 257", [] { return With(Strip160(), F + 32, 257); }},
        {"colours used huge", [] { return With(Strip160(), F + 32, 0xFFFFFFFF); }},
        {"huge width", [] { return With(Strip160(), F + 4, 0x7FFFFFFF); }},
        {"huge height", [] { return With(Strip160(), F + 8, 0x7FFFFFFF); }},
        {"rows product past 32 bits",
         [] {
             // A row of 0x10000 pixels at 24 bits is 0x30000 bytes, and 0x10001 rows make
             // 0x300030000. Cut to 32 bits that is just 0x30000, a size that looks harmless, so
             // the product has to be checked in a wider type.
             auto b = With(Strip160(), F + 4, 0x10000);
             PutWord(b, F + 14, 24);
             return With(b, F + 8, 0x10001);
         }},
        {"huge size of image", [] { return With(Strip160(), F + 20, 0xFFFFFFF0); }},
        {"size of image just past the limit",
         [] { return With(Strip160(), F + 20, dib::DIB_MAX_PIXEL_BYTES + 1); }},
    };
    const std::size_t blocks = platform::GlobalLiveBlockCount();
    for (const Refused& c : cases) {
        platform::HGLOBAL h = Read(c.file());
        EXPECT_EQ(h, nullptr) << c.name;
        // Does nothing for nullptr. Should a case be accepted by mistake, its block is freed here,
        // so the count below shows only blocks that the loader itself lost.
        dib::DibFree(h);
        EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks) << c.name;
    }
}

// The numbers are those expected in the loaded block, not in the file: a field that the file
// leaves at 0 may come back filled in.
struct Accepted {
    const char* name;
    Picture picture;
    std::function<void(Bytes&)> change; // applied to the file
    std::uint32_t colorsUsed;           // expected in the block
    std::uint32_t tableBytes;
    std::uint32_t sizeImage;
};

TEST(DibReadFile, LaysOutAcceptedFilesSoThatDibGetBitsFindsThePixels) {
    const auto none = [](Bytes&) {};
    // Rows are padded to four bytes: 7 pixels at 4 bits take 4 bytes, so 3 rows make 12; 5 pixels
    // at 24 bits take 16, so 5 rows make 80. The block's image size is the larger of the rows and
    // the file's field: with 64 bytes of rows, 0 and 10 become 64 and 100 stays 100.
    const Accepted cases[] = {
        {"1-bit, colours used 0", Pattern(16, 16, 1), [](Bytes& b) { PutDword(b, F + 32, 0); }, 2,
         8, 64},
        {"1-bit strip, size of image 0", Pattern(160, 16, 1),
         [](Bytes& b) { PutDword(b, F + 20, 0); }, 2, 8, 320},
        {"4-bit", Pattern(7, 3, 4), none, 16, 64, 12},
        {"8-bit, colours used 0", Pattern(5, 4, 8), [](Bytes& b) { PutDword(b, F + 32, 0); }, 256,
         1024, 32},
        {"24-bit, colours used 0", Pattern(5, 5, 24), none, 0, 0, 80},
        {"pixel offset 0", Pattern(16, 16, 1), [](Bytes& b) { PutDword(b, 10, 0); }, 2, 8, 64},
        {"size of image smaller than the rows", Pattern(16, 16, 1),
         [](Bytes& b) { PutDword(b, F + 20, 10); }, 2, 8, 64},
        {"size of image larger than the rows", Pattern(16, 16, 1),
         [](Bytes& b) {
             PutDword(b, F + 20, 100);
             // The 36 bytes are 100 less the 64 of the rows, so the file really holds as much as
             // its header now says.
             b.resize(b.size() + 36);
         },
         2, 8, 100},
    };
    for (const Accepted& c : cases) {
        const Bytes packed = PackDib(c.picture);
        Bytes file = BmpFile(packed);
        c.change(file);
        platform::HGLOBAL h = Read(file);
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_EQ(platform::GlobalFlags(h), 0u) << c.name << ": returned unlocked";
        const auto* header = static_cast<const std::uint8_t*>(platform::GlobalLock(h));
        EXPECT_EQ(GetDword(header, 32), c.colorsUsed) << c.name;
        EXPECT_EQ(dib::DibGetColorTableSize(header), c.tableBytes) << c.name;
        EXPECT_EQ(GetDword(header, 20), c.sizeImage) << c.name;
        // Header, table and pixels fill the block exactly, with no gap between them.
        EXPECT_EQ(platform::GlobalSize(h), 40 + c.tableBytes + c.sizeImage) << c.name;
        // The pixels and the colour table are where DibGetBits says.
        const std::size_t table = 4 * GetDword(packed.data(), 32);
        // The change was made to the file only, so `packed` still gives the true table and row
        // sizes, even where the file says 0 colours or a wrong image size.
        const std::size_t rows = packed.size() - 40 - table;
        const std::uint8_t* bits = dib::DibGetBits(header);
        EXPECT_EQ(bits, header + 40 + c.tableBytes) << c.name;
        EXPECT_TRUE(std::equal(bits, bits + rows, packed.begin() + 40 + long(table))) << c.name;
        EXPECT_TRUE(std::equal(header + 40, header + 40 + table, packed.begin() + 40)) << c.name;
        platform::GlobalUnlock(h);
        dib::DibFree(h);
    }
}

TEST(DibReadFile, LongerInfoHeadersAreKeptAsTheFirst40Bytes) {
    for (const std::uint32_t size : {52u, 56u, 108u, 124u}) {
        const Bytes packed = PackDib(Pattern(9, 2, 8));
        Bytes file = BmpFile(packed);
        PutDword(file, F, size);
        // The extra bytes go in at 14 + 40, right behind the fields that are kept. Their value
        // 0xEE would show up in the colour table if the loader skipped too few of them.
        file.insert(file.begin() + 54, size - 40, 0xEE); // the rest of the header
        // The table and pixels have moved back by the same amount, so the pixel offset at byte 10
        // of the file header must follow.
        PutDword(file, 10, GetDword(file.data(), 10) + size - 40);
        platform::HGLOBAL h = Read(file);
        ASSERT_NE(h, nullptr) << size;
        const auto* header = static_cast<const std::uint8_t*>(platform::GlobalLock(h));
        EXPECT_EQ(GetDword(header, 0), 40u) << size;
        // The comparison starts at 4 because the size field is checked just above; the other 36
        // bytes must come through unchanged.
        EXPECT_TRUE(std::equal(header + 4, header + 40, packed.begin() + 4)) << size;
        EXPECT_TRUE(std::equal(header + 40, header + packed.size(), packed.begin() + 40)) << size;
        platform::GlobalUnlock(h);
        dib::DibFree(h);
    }
}

// A file whose pixels end before its header says is refused with that
// reason; only the padding after the last row's last pixel may be missing.
TEST(DibReadFile, AFileThatEndsBeforeItsPixelsIsRefused) {
    // 32 one-bit pixels fill their four bytes with no padding, so even a single byte less loses
    // pixels. The headers and the table end at 14 + 48 = 62, where the cuts below are measured
    // from.
    const Bytes packed = PackDib(Pattern(32, 16, 1)); // 16 rows of 4 bytes
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
    } cases[] = {
        {"cut inside the pixels", [](Bytes& b) { b.resize(14 + 48 + 10); }},
        {"cut inside the colour table", [](Bytes& b) { b.resize(14 + 40 + 3); }},
        {"no pixels at all", [](Bytes& b) { b.resize(14 + 48); }},
        {"pixel offset past the end", [](Bytes& b) { PutDword(b, 10, 5000); }},
        {"one byte of the last row missing", [](Bytes& b) { b.pop_back(); }},
    };
    const std::size_t blocks = platform::GlobalLiveBlockCount();
    for (const Case& c : cases) {
        Bytes file = BmpFile(packed);
        c.change(file);
        std::string why;
        EXPECT_EQ(dib::DibReadBytes(file.data(), file.size(), &why), nullptr) << c.name;
        // Finding the phrase at position 0 means that the reason starts with it; what follows may
        // differ from case to case.
        EXPECT_EQ(why.rfind("the file ends inside its pixels", 0), 0u) << c.name << ": " << why;
    }
    EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks);
    // 8 one-bit pixels a row: one byte and three of padding, which the last
    // row may leave out.
    Bytes padded = BmpFile(PackDib(Pattern(8, 4, 1)));
    padded.resize(padded.size() - 3);
    const platform::HGLOBAL h = dib::DibReadBytes(padded.data(), padded.size());
    EXPECT_NE(h, nullptr);
    dib::DibFree(h);
}

TEST(DibReadFile, AReadErrorFailsTheLoadAndLeavesNoBlock) {
    const std::size_t blocks = platform::GlobalLiveBlockCount();
    QTemporaryDir dir;
    const std::string path = dir.filePath("w.bmp").toStdString();
    const Bytes file = BmpFile(PackDib(Pattern(16, 16, 1)));
    // The file has valid content, but a stream opened with "wb" can't be read, so the load fails
    // on a read error and not on the format.
    std::FILE* f = std::fopen(path.c_str(), "wb"); // not open for reading
    std::fwrite(file.data(), 1, file.size(), f);
    std::rewind(f);
    EXPECT_EQ(dib::DibReadFile(f), nullptr);
    std::fclose(f);
    EXPECT_EQ(dib::DibReadFile(nullptr), nullptr);
    EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks);
}

TEST(DibReadFile, AFileThatIsNoBmpIsNotReadToItsEnd) {
    // 4 MiB of text, as when a video or a text file is chosen by mistake.
    const Bytes text(4u << 20, 'x');
    std::FILE* f = TempFile(text);
    std::string why;
    EXPECT_EQ(dib::DibReadFile(f, &why), nullptr);
    EXPECT_EQ(why, "not a BMP file");
    // The position left in the stream shows how far the loader went: at most 64 KiB of the 4 MiB.
    EXPECT_LE(std::ftell(f), 65536L);
    std::fclose(f);
}

TEST(DibLayout, BitsHeightAndColourCountsFollowTheHeaderKind) {
    // Table entries take 4 bytes with the 40-byte header and 3 with the 12-byte one, so two
    // colours need 8 or 6 bytes. A used count other than 0 replaces the full count, as 5 does for
    // 256. At 16 bits there are no colours, but three masks of 4 bytes still stand before the
    // pixels.
    struct Case {
        const char* name;
        std::uint32_t headerSize;
        int bitCount;
        std::uint32_t used;
        std::uint32_t colors;
        std::uint32_t tableBytes;
    } cases[] = {
        {"info 1-bit, used 2", 40, 1, 2, 2, 8},   {"info 1-bit, used 0", 40, 1, 0, 2, 8},
        {"info 4-bit, used 0", 40, 4, 0, 16, 64}, {"info 8-bit, used 0", 40, 8, 0, 256, 1024},
        {"info 8-bit, used 5", 40, 8, 5, 5, 20},  {"info 24-bit, used 0", 40, 24, 0, 0, 0},
        {"info 16-bit: masks", 40, 16, 0, 0, 12}, {"info 32-bit", 40, 32, 0, 0, 0},
        {"core 1-bit", 12, 1, 0, 2, 6},           {"core 8-bit", 12, 8, 0, 256, 768},
        {"core 24-bit", 12, 24, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes h(64, 0);
        PutDword(h, 0, c.headerSize);
        if (c.headerSize == 40) {
            // A negative height must come back with its sign and not as a large unsigned number.
            PutDword(h, 8, std::uint32_t(-7));
            PutWord(h, 14, std::uint32_t(c.bitCount));
            PutDword(h, 32, c.used);
        } else {
            // The short header has a 16-bit unsigned height at 6, so 0xFFFF must read as 65535 and
            // not as -1. Its bit count is at 10, not 14.
            PutWord(h, 6, 0xFFFF);
            PutWord(h, 10, std::uint32_t(c.bitCount));
        }
        EXPECT_EQ(dib::DibGetColorCount(h.data()), c.colors) << c.name;
        EXPECT_EQ(dib::DibGetColorTableSize(h.data()), c.tableBytes) << c.name;
        EXPECT_EQ(dib::DibGetBits(h.data()), h.data() + c.headerSize + c.tableBytes) << c.name;
        EXPECT_EQ(dib::DibGetHeight(h.data()), c.headerSize == 40 ? -7 : 65535) << c.name;
    }
}

TEST(DibFree, FreesBlocksAndLeavesOtherHandlesAlone) {
    const std::size_t blocks = platform::GlobalLiveBlockCount();
    platform::HGLOBAL h = Read(Strip160());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks + 1);
    // The lock is left in place on purpose, since DibFree has to free a block that is still
    // locked.
    platform::GlobalLock(h); // a frame stays locked while it is shown
    dib::DibFree(h);
    EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks);
    EXPECT_EQ(platform::GlobalFlags(h), platform::GMEM_INVALID_HANDLE);
    dib::DibFree(h); // freed already: nothing happens
    dib::DibFree(nullptr);
    EXPECT_EQ(platform::GlobalLiveBlockCount(), blocks);
}

TEST(DibLoadFile, LoadsByPathAndPutsTheCursorBack) {
    int argc = 1;
    char name[] = "dib_test";
    char* argv[] = {name, nullptr};
    // Qt's override cursor needs an application object, and Qt keeps a reference to argc, so argc
    // and argv must outlive it.
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string path = dir.filePath("strip.bmp").toStdString();
    const Bytes file = Strip160();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    // Closing writes out what is still buffered, so it has to come before the load by path.
    std::fclose(f);

    for (const platform::BOOL wait : {TRUE, FALSE}) {
        platform::HGLOBAL h = dib::DibLoadFile(path.c_str(), wait);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(platform::GlobalSize(h), 40u + 8u + 320u);
        dib::DibFree(h);
        EXPECT_EQ(dib::DibLoadFile((path + ".missing").c_str(), wait), nullptr);
        // Checked after a load that worked and one that failed, so the cursor must be restored on
        // both ways out, whether or not a wait cursor was asked for.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "wait " << wait;
    }
    {
        platform::WaitCursor cursor(true);
        ASSERT_TRUE(cursor.Shown());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // The end of the block destroyed the WaitCursor, and that alone must take the cursor away.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(platform::WaitCursor(false).Shown());
}
