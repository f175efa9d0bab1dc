// The built-in effect pictures in both forms, the string and version
// resources, and how resource handles behave.
#include "platform/Resources.h"
#include "platform/testing/TestHooks.h"

#include "ResourceBytes.h"
#include "platform/GlobalMemory.h"
#include "res/ResourceIds.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace restest;
using Bytes = std::vector<std::uint8_t>;

// One effect's picture and the ids of its two resource forms. All pictures are 16 rows high, so no
// height is kept.
struct EffectPicture {
    // Labels failure messages; no lookup uses it.
    const char* name;
    unsigned bitmapId;
    unsigned pffId;
    // Pixels across the whole strip. Animated pictures put their 16-pixel frames side by side: 160
    // is ten frames, 464 is twenty-nine.
    unsigned width;
};

// Order matters. Tests below take rows 0 to 7 as the pictures that differ from one another and
// rows 8 to 11 as copies of the question mark, so a new row must not shift them.
constexpr EffectPicture kPictures[] = {
    {"ROOM", 143, 161, 16},     {"NETGET", 136, 158, 160}, {"PROBLEM", 137, 159, 32},
    {"QMARK", 138, 160, 16},    {"WARN", 134, 156, 16},    {"LOGIN", 135, 157, 16},
    {"ENDAPP", 141, 163, 464},  {"TIP", 140, 162, 16},     {"MENTAL", 165, 185, 16},
    {"PSERVICE", 166, 184, 16}, {"WIZARD", 169, 186, 16},  {"TRAVEL", 167, 164, 16},
};

// The 40-byte info header and a colour table of two 4-byte entries come before the pixels.
constexpr std::size_t kPixelOffset = 40 + 8;

// Bytes in a 1-bit row, padded to a multiple of four: 16 pixels take 4 bytes, 160 take 20 and 464
// take 60.
unsigned Stride(unsigned width) {
    return (width + 31) / 32 * 4;
}

// Pixel (x, y), y from the top, of a 1-bit packed DIB 16 rows high.
bool Lit(const Bytes& dib, unsigned width, unsigned x, unsigned y) {
    // Rows are stored bottom-up, so y = 0 is the last one. For a 32-pixel picture it starts at 48
    // + 15 * 4 = 108.
    const std::size_t row = kPixelOffset + std::size_t(15 - y) * Stride(width);
    // The leftmost pixel is the top bit of its byte: x = 10 is byte 1, mask 0x20. An offset past
    // the end makes at() throw.
    return (dib.at(row + x / 8) & (0x80 >> (x % 8))) != 0;
}

TEST(EffectPictures, BitmapResourcesArePacked1BitDibsWithBlackAndWhiteTable) {
    for (const EffectPicture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const Bytes dib = ResourceBytes(platform::RT_BITMAP, p.bitmapId);
        // 112 bytes for a 16-pixel picture, 1008 for the 464-pixel one. It has to stop the test on
        // a mismatch, since the colour table is read through raw iterators below.
        ASSERT_EQ(dib.size(), kPixelOffset + Stride(p.width) * 16);
        const InfoHeader h = ReadInfoHeader(dib);
        EXPECT_EQ(h.size, 40u);
        EXPECT_EQ(h.width, p.width);
        EXPECT_EQ(h.height, 16u); // positive: rows bottom-up
        EXPECT_EQ(h.planes, 1u);
        EXPECT_EQ(h.bitCount, 1u);
        EXPECT_EQ(h.compression, 0u);
        EXPECT_EQ(h.sizeImage, Stride(p.width) * 16);
        EXPECT_EQ(h.clrUsed, 2u);
        // Entries are blue, green, red and a reserved byte. Index 0 is black and index 1 white,
        // which is why Lit takes a set bit as lit.
        EXPECT_EQ(Bytes(dib.begin() + 40, dib.begin() + 48),
                  (Bytes{0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00}));
    }
}

TEST(EffectPictures, PffResourceIsItsBitmapBehindABmpFileHeader) {
    for (const EffectPicture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const Bytes dib = ResourceBytes(platform::RT_BITMAP, p.bitmapId);
        const Bytes bmp = ResourceBytes(res::RT_PFF, p.pffId);
        ASSERT_EQ(bmp.size(), 14 + dib.size());
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(Dword(bmp, 2), bmp.size());
        EXPECT_EQ(Dword(bmp, 6), 0u); // both reserved words
        // Pixels are located from the start of the file: 14 + 40 + 8.
        EXPECT_EQ(Dword(bmp, 10), 62u);
        // The two forms are separate resources, so a picture changed in one must be changed in the
        // other.
        EXPECT_EQ(Bytes(bmp.begin() + 14, bmp.end()), dib);
    }
}

TEST(EffectPictures, FileSizesAreThoseOfTheStyleFileFormat) {
    // Written out as literals, so they check the sizes independently of Stride. For 158 it is 14 +
    // 48 + 20 * 16 = 382.
    const std::pair<unsigned, std::size_t> sizes[] = {
        {156, 126}, {159, 126}, {158, 382}, {163, 1022}};
    for (const auto& [pff, size] : sizes)
        EXPECT_EQ(platform::SizeofResource(platform::FindResource(res::RT_PFF, pff)), size) << pff;
}

TEST(EffectPictures, FourEffectsShowExactlyTheQuestionMark) {
    const Bytes qmark = ResourceBytes(platform::RT_BITMAP, 138);
    const Bytes qmarkFile = ResourceBytes(res::RT_PFF, 160);
    // Missing resources come back empty and would all compare equal, so the reference has to exist
    // first.
    ASSERT_FALSE(qmark.empty());
    for (unsigned i : {8u, 9u, 10u, 11u}) {
        SCOPED_TRACE(kPictures[i].name);
        EXPECT_EQ(ResourceBytes(platform::RT_BITMAP, kPictures[i].bitmapId), qmark);
        EXPECT_EQ(ResourceBytes(res::RT_PFF, kPictures[i].pffId), qmarkFile);
    }
}

TEST(EffectPictures, EightDrawnPicturesAreDistinctAndNotBlank) {
    std::set<Bytes> pixels;
    for (unsigned i = 0; i < 8; ++i) {
        const Bytes dib = ResourceBytes(platform::RT_BITMAP, kPictures[i].bitmapId);
        // Headers are left out, so two pictures that differ in width but not in pixel bytes would
        // still count as the same.
        const Bytes rows(dib.begin() + kPixelOffset, dib.end());
        // A blank picture is one whose pixel bytes are all zero.
        EXPECT_NE(std::count(rows.begin(), rows.end(), 0), std::ptrdiff_t(rows.size()))
            << kPictures[i].name << " is blank";
        pixels.insert(rows);
    }
    // Equal pixel data collapses to one set element, so a duplicate lowers the count.
    EXPECT_EQ(pixels.size(), 8u);
}

TEST(EffectPictures, ProblemsSecondFrameIsTheFirstInverted) {
    const Bytes dib = ResourceBytes(platform::RT_BITMAP, 137);
    ASSERT_FALSE(dib.empty());
    // Each pixel is compared with the one 16 columns to its right, in the second frame; exactly
    // one of the two must be lit.
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 16; ++x)
            ASSERT_NE(Lit(dib, 32, x, y), Lit(dib, 32, x + 16, y)) << x << "," << y;
    }
}

TEST(EffectPictures, NetgetDigitsLieInTheMiddleRowsOfEveryFrame) {
    const Bytes dib = ResourceBytes(platform::RT_BITMAP, 136);
    ASSERT_FALSE(dib.empty());
    for (unsigned frame = 0; frame < 10; ++frame) {
        int middle = 0;
        for (unsigned y = 0; y < 16; ++y) {
            for (unsigned x = frame * 16; x < frame * 16 + 16; ++x) {
                if (!Lit(dib, 160, x, y))
                    continue;
                EXPECT_TRUE(y >= 4 && y <= 11) << "lit at " << x << "," << y;
                ++middle;
            }
        }
        // Without this an empty frame would pass, having no lit pixel to be in the wrong row.
        EXPECT_GT(middle, 0) << "frame " << frame;
    }
}

TEST(EffectPictures, EndappsPlugIsGoneByTheLastFrame) {
    // The bar stays at the top; below it the plug rises, so each frame has
    // no more lit pixels than the one before, and the last has only the bar.
    const Bytes dib = ResourceBytes(platform::RT_BITMAP, 141);
    ASSERT_FALSE(dib.empty());
    // Counts one frame's lit pixels from `fromRow` down to the bottom; passing 2 skips the bar.
    auto litBelowTop = [&](unsigned frame, unsigned fromRow) {
        int count = 0;
        for (unsigned y = fromRow; y < 16; ++y)
            for (unsigned x = frame * 16; x < frame * 16 + 16; ++x)
                count += Lit(dib, 464, x, y) ? 1 : 0;
        return count;
    };
    // A picture with nothing below the bar would satisfy the checks that follow, so the plug must
    // be there at the start.
    EXPECT_GT(litBelowTop(0, 2), 0);
    for (unsigned frame = 1; frame < 29; ++frame)
        EXPECT_LE(litBelowTop(frame, 2), litBelowTop(frame - 1, 2)) << "frame " << frame;
    EXPECT_EQ(litBelowTop(28, 2), 0);
    // The bar spans the full width: 2 rows of 16 pixels.
    EXPECT_EQ(litBelowTop(28, 0), 32); // the two rows of the bar
}

TEST(Resources, HandlesAreRecognisedAndLeftAloneByGlobalMemoryCalls) {
    platform::HRSRC found = platform::FindResource(platform::RT_BITMAP, res::IDB_CELL_LIT);
    ASSERT_NE(found, nullptr);
    // Finding the same resource twice gives the same handle, so handles can be compared.
    EXPECT_EQ(platform::FindResource(platform::RT_BITMAP, res::IDB_CELL_LIT), found);
    platform::HGLOBAL loaded = platform::LoadResource(found);
    ASSERT_NE(loaded, nullptr);
    // A copy taken before the global memory calls, to compare with afterwards.
    const Bytes before = ResourceBytes(platform::RT_BITMAP, res::IDB_CELL_LIT);

    // The handle isn't a global memory block, so its flags are invalid, yet locking and sizing it
    // still work as for a resource.
    EXPECT_EQ(platform::GlobalFlags(loaded), platform::GMEM_INVALID_HANDLE);
    EXPECT_EQ(platform::GlobalLock(loaded), platform::LockResource(loaded));
    EXPECT_EQ(platform::GlobalSize(loaded), platform::SizeofResource(found));
    EXPECT_EQ(platform::GlobalUnlock(loaded), FALSE);
    // Returning the handle, rather than null, is how GlobalFree reports that it freed nothing.
    EXPECT_EQ(platform::GlobalFree(loaded), loaded);

    // Still the same bytes at the same place after all of that.
    const auto* bytes = static_cast<const std::uint8_t*>(platform::GlobalLock(loaded));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(Bytes(bytes, bytes + platform::SizeofResource(found)), before);
    EXPECT_EQ(platform::LoadResource(found), loaded);
}

TEST(Resources, MissingResourcesGiveNull) {
    // The two bitmap type names with a trailing space or in lower case use an id that exists as a
    // bitmap, so they show that types must match exactly.
    const std::pair<const char*, unsigned> missing[] = {
        {platform::RT_BITMAP, 139}, {platform::RT_BITMAP, 156}, // a PFF id as a bitmap
        {res::RT_PFF, 134},         {res::RT_PFF, 165},         // bitmap ids as PFF
        {platform::RT_STRING, 102}, {"BITMAP ", 134},           {"bitmap", 134},
        {platform::RT_ICON, 129},
    };
    for (const auto& [type, id] : missing)
        EXPECT_EQ(platform::FindResource(type, id), nullptr) << type << " " << id;
    // Null passes through the whole chain; ResourceBytes relies on this to return empty for a
    // missing resource.
    EXPECT_EQ(platform::SizeofResource(nullptr), 0u);
    EXPECT_EQ(platform::LoadResource(nullptr), nullptr);
    EXPECT_EQ(platform::LockResource(nullptr), nullptr);
    EXPECT_EQ(platform::LoadStringResource(102), "");
}

TEST(Resources, FilterHidesOnlyWhatItNames) {
    platform::HRSRC before = platform::FindResource(platform::RT_BITMAP, 138);
    ASSERT_NE(before, nullptr);
    // Returning true hides the resource. The picture's other form and another bitmap must both
    // stay visible.
    platform::SetResourceFilter([](std::string_view type, platform::UINT id) {
        return type == platform::RT_BITMAP && id == 138;
    });
    EXPECT_EQ(platform::FindResource(platform::RT_BITMAP, 138), nullptr);
    EXPECT_NE(platform::FindResource(res::RT_PFF, 160), nullptr);
    EXPECT_NE(platform::FindResource(platform::RT_BITMAP, 134), nullptr);
    // An empty filter removes the one above, which would otherwise stay in force for whatever runs
    // next. The handle must then be the one found before.
    platform::SetResourceFilter({});
    EXPECT_EQ(platform::FindResource(platform::RT_BITMAP, 138), before);
}

TEST(Resources, AboutStringIsItsTextWithoutTerminator) {
    EXPECT_EQ(platform::LoadStringResource(res::IDS_ABOUTBOX), "&About Tessaly...");
    // 17 is the number of characters in the text, so no terminating zero is stored.
    EXPECT_EQ(platform::SizeofResource(platform::FindResource(platform::RT_STRING, 101)), 17u);
}

TEST(Resources, VersionDataNamesTheProductAndVersion) {
    const Bytes bytes = ResourceBytes(platform::RT_VERSION, 1);
    ASSERT_FALSE(bytes.empty());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject v = doc.object();
    const std::pair<const char*, const char*> fields[] = {
        {"version", "1.0.0.1"},
        {"FileVersion", "1, 0, 0, 1"},
        {"ProductVersion", "1, 0, 0, 1"},
        {"FileDescription", "Tessaly MFC Application"},
        {"ProductName", "Tessaly Application"},
        {"language", "0409"},
        {"fileType", "application"},
    };
    // toString() gives an empty string for a missing key or a number, so these must all be JSON
    // strings, "0409" included.
    for (const auto& [key, value] : fields)
        EXPECT_EQ(v.value(key).toString().toStdString(), value) << key;
    // This one must be a JSON number: toInt() gives 0 for a string.
    EXPECT_EQ(v.value("codePage").toInt(), 1200);
}

} // namespace
