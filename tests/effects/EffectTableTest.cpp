// The effect table: default rows, the editor's choices, how they show, the
// look-up by name, the "(Standard)" marker and who owns the file names.
#include "effects/EffectTable.h"

#include "platform/Resources.h"
#include "res/ResourceIds.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace effects;
using platform::DWORD;

// The effect table is one shared global that the tests below write to directly, so the fixture
// resets it on both sides of each test: before, so that leftovers can't affect the checks, and
// after, so that edits don't reach later tests. The plain TEST cases further down only pass values
// to functions and read results, so they do without it.
class EffectTableTest : public ::testing::Test {
protected:
    void SetUp() override { EffectTableRestoreDefaults(); }
    void TearDown() override { EffectTableRestoreDefaults(); }
};

struct DefaultRow {
    const char* name;
    DWORD bitmapId;
    DWORD pffId;
    DWORD flags;
    unsigned width; // of the built-in picture
};

// The position in this list is the row index used throughout the table, so the order matters:
// ENDAPP must be row 6. Flags combine bits: ENDAPP's 0x22 is Flip (0x2) plus Single Cycle (0x20),
// while 8 is Zoom and 1 is Scroll. A missing entry would be zero-filled and fail the name check
// through its null name.
constexpr DefaultRow kRows[EFFECT_COUNT] = {
    {"ROOM", 143, 161, 8, 16},       {"NETGET", 136, 158, 1, 160}, {"PROBLEM", 137, 159, 2, 32},
    {"QMARK", 138, 160, 8, 16},      {"WARN", 134, 156, 8, 16},    {"LOGIN", 135, 157, 8, 16},
    {"ENDAPP", 141, 163, 0x22, 464}, {"TIP", 140, 162, 8, 16},     {"MENTAL", 165, 185, 8, 16},
    {"PSERVICE", 166, 184, 8, 16},   {"WIZARD", 169, 186, 8, 16},  {"TRAVEL", 167, 164, 8, 16},
};

TEST_F(EffectTableTest, RowsStartWithTheirNamesIdsAndDefaults) {
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        SCOPED_TRACE(kRows[i].name);
        EXPECT_STREQ(EffectTable.name[i], kRows[i].name);
        EXPECT_EQ(EffectTable.previewBitmapId[i], kRows[i].bitmapId);
        EXPECT_EQ(EffectTable.pffResourceId[i], kRows[i].pffId);
        EXPECT_EQ(EffectTable.flags[i], kRows[i].flags);
        // the Info record's numbers after flags: dx, dy, interval, width, height
        EXPECT_EQ(EffectTable.dx[i], 1);
        EXPECT_EQ(EffectTable.dy[i], 0);
        EXPECT_EQ(EffectTable.interval[i], 100u);
        EXPECT_EQ(EffectTable.width[i], 5u);
        EXPECT_EQ(EffectTable.height[i], 5u);
        // Null means that no File text was ever set, which differs from an empty text:
        // EffectSetFileName stores that as a non-null "".
        EXPECT_EQ(EffectTable.fileName[i], nullptr);
        EXPECT_EQ(EffectTable.previewDib[i], nullptr);
        // Pin has no bit of its own. It shows because none of the default flags contain a Memory
        // (0x10) or Bitmap (0x10000) style bit.
        EXPECT_TRUE(EffectChoiceShown(EffectTable.flags[i], EffectChoice::Pin));
    }
}

TEST_F(EffectTableTest, EveryRowsResourcesHoldOnePictureOfItsWidth) {
    for (int i = 0; i < EFFECT_COUNT; ++i) {
        SCOPED_TRACE(kRows[i].name);
        platform::HRSRC bitmap =
            platform::FindResource(platform::RT_BITMAP, EffectTable.previewBitmapId[i]);
        platform::HRSRC file = platform::FindResource(res::RT_PFF, EffectTable.pffResourceId[i]);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(file, nullptr);
        const auto* dib = static_cast<const unsigned char*>(
            platform::LockResource(platform::LoadResource(bitmap)));
        const auto* bmp =
            static_cast<const unsigned char*>(platform::LockResource(platform::LoadResource(file)));
        // A BMP file is a 14-byte file header followed by the same data that a bitmap resource
        // holds. The size check is an ASSERT because the memcmp below reads that many bytes after
        // the header.
        ASSERT_EQ(platform::SizeofResource(file), platform::SizeofResource(bitmap) + 14);
        EXPECT_EQ(std::memcmp(bmp + 14, dib, platform::SizeofResource(bitmap)), 0);
        // The width sits at byte 4 of the bitmap header, low byte first. Reading two bytes is
        // enough for these pictures: 464 is stored as 0xD0, 0x01, giving 208 + 256.
        EXPECT_EQ(unsigned(dib[4] | dib[5] << 8), kRows[i].width);
    }
}

struct ChoiceCase {
    DWORD before;
    EffectChoice choice;
    DWORD after;
};

// A style choice replaces the style bits 0x10 and 0x10000, and an animation choice replaces 0x1,
// 0x2 and 0x8; the other bits must pass through. For example 0xC (Zoom and Trail) with Scroll
// loses 0x8, keeps 0x4 and gains 0x1, giving 0x5.
TEST(EffectChoices, ChangeOnlyTheBitsTheyName) {
    const ChoiceCase cases[] = {
        {0x7, EffectChoice::Flip, 0x6},                        // Scroll and Flip go, Trail stays
        {0x10008, EffectChoice::Memory, 0x18},                 // Bitmap style becomes Memory only
        {0x10010 | 0xB | 0x4 | 0x20, EffectChoice::Pin, 0x2F}, // animation bits kept
        {0x10 | 0x1, EffectChoice::Bitmap, 0x10001},
        {0x0, EffectChoice::Scroll, 0x1},
        {0x8 | 0x4, EffectChoice::Scroll, 0x5},
        {0xB, EffectChoice::Zoom, 0x8},
        {0x1 | 0x10000, EffectChoice::Flip, 0x10002}, // style untouched
        {0x2, EffectChoice::SingleCycleOn, 0x22},
        {0x22, EffectChoice::SingleCycleOn, 0x22},
        {0x22, EffectChoice::SingleCycleOff, 0x2},
        {0x40 | 0x80000, EffectChoice::Zoom, 0x80048}, // unknown bits survive
        {0x40 | 0x10, EffectChoice::Pin, 0x40},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(EffectApplyChoice(c.before, c.choice), c.after)
            << std::hex << c.before << " choice " << int(c.choice);
}

// Showing doesn't enforce the exclusivity that applying a choice does. Flags with conflicting bits
// show every matching choice, so 0xB lights Scroll, Flip and Zoom together, and only Pin depends
// on bits being absent.
TEST(EffectChoices, EachIsShownFromItsOwnBits) {
    using C = EffectChoice;
    struct ShownCase {
        DWORD flags;
        bool pin, memory, bitmap, scroll, flip, zoom, single;
    };
    const ShownCase cases[] = {
        {0x0, true, false, false, false, false, false, false}, // no animation chosen
        {0x8, true, false, false, false, false, true, false},
        {0x22, true, false, false, false, true, false, true},
        {0x10001, false, false, true, true, false, false, false},
        {0x10010, false, true, true, false, false, false, false}, // both styles show
        {0x4 | 0x10, false, true, false, false, false, false, false},
        {0xB, true, false, false, true, true, true, false},
    };
    for (const ShownCase& c : cases) {
        // The trace prints the flags in decimal, so a failure for 0x22 is reported under 34.
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(EffectChoiceShown(c.flags, C::Pin), c.pin);
        EXPECT_EQ(EffectChoiceShown(c.flags, C::Memory), c.memory);
        EXPECT_EQ(EffectChoiceShown(c.flags, C::Bitmap), c.bitmap);
        EXPECT_EQ(EffectChoiceShown(c.flags, C::Scroll), c.scroll);
        EXPECT_EQ(EffectChoiceShown(c.flags, C::Flip), c.flip);
        EXPECT_EQ(EffectChoiceShown(c.flags, C::Zoom), c.zoom);
        EXPECT_EQ(EffectChoiceShown(c.flags, C::SingleCycleOn), c.single);
    }
}

// A miss gives -1, never a nearest match: case, surrounding spaces, a prefix ("ROO") and a longer
// text ("TRAVELS") all count as different, and null is accepted as a miss.
TEST(EffectNames, LookUpIsExactOverTheWholeText) {
    const std::pair<const char*, int> cases[] = {
        {"ROOM", 0}, {"NETGET", 1},   {"ENDAPP", 6}, {"TRAVEL", 11}, {"QMARK", 3},
        {"", -1},    {"room", -1},    {"Qmark", -1}, {"ROOM ", -1},  {" ROOM", -1},
        {"ROO", -1}, {"TRAVELS", -1}, {nullptr, -1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(EffectFindByName(name), index) << (name ? name : "null");
}

// Null must be accepted here because a row's file name is null after a reset; such a row doesn't
// count as carrying the marker.
TEST(EffectNames, OnlyTheExactMarkerIsTheBuiltInPicture) {
    const std::pair<const char*, bool> cases[] = {
        {"(Standard)", true},
        {"(standard)", false},
        {" (Standard)", false},
        {"(Standard) ", false},
        {"(STANDARD)", false},
        {"(Standard", false},
        {"", false},
        {nullptr, false},
        {"C:\\(Standard)", false},
    };
    for (const auto& [text, standard] : cases)
        EXPECT_EQ(EffectIsStandardName(text), standard) << (text ? text : "null");
}

TEST_F(EffectTableTest, FileNameIsTheTablesOwnCopy) {
    char text[] = "pictures/room.bmp";
    EffectSetFileName(0, text);
    ASSERT_NE(EffectTable.fileName[0], nullptr);
    EXPECT_NE(EffectTable.fileName[0], text);
    // Changing the caller's buffer after the call shows that the characters were copied, which
    // differing pointers alone would not prove.
    text[0] = 'X';
    EXPECT_STREQ(EffectTable.fileName[0], "pictures/room.bmp");
    EXPECT_EQ(EffectTable.fileName[1], nullptr); // other rows untouched

    EffectSetFileName(0, kStandardFileName);
    EXPECT_STREQ(EffectTable.fileName[0], "(Standard)");
    // Even the shared constant is copied, so a row's pointer never aliases it.
    EXPECT_NE(EffectTable.fileName[0], kStandardFileName);
    EXPECT_TRUE(EffectIsStandardName(EffectTable.fileName[0]));

    EffectSetFileName(0, "");
    ASSERT_NE(EffectTable.fileName[0], nullptr); // empty text, never null
    EXPECT_STREQ(EffectTable.fileName[0], "");
}

TEST_F(EffectTableTest, FileNameCanBeSetFromTheRowsOwnText) {
    // The editor may store back the very text it showed.
    EffectSetFileName(4, "a path long enough to be worth reusing.bmp");
    // The argument points into the very storage this call replaces, so the setter has to finish
    // with the old text before letting it go.
    EffectSetFileName(4, EffectTable.fileName[4]);
    EXPECT_STREQ(EffectTable.fileName[4], "a path long enough to be worth reusing.bmp");
}

TEST_F(EffectTableTest, RestoringDefaultsUndoesEdits) {
    // Each value differs from row 2's default, so a field that the reset skipped would fail its
    // check below. The fixture relies on this same reset to keep tests apart.
    EffectTable.flags[2] = 0x10004;
    EffectTable.dx[2] = -3;
    EffectTable.dy[2] = 7;
    EffectTable.interval[2] = 40;
    EffectTable.width[2] = 9;
    EffectTable.height[2] = 11;
    EffectSetFileName(2, "x.bmp");
    EffectTableRestoreDefaults();
    EXPECT_EQ(EffectTable.flags[2], 2u);
    EXPECT_EQ(EffectTable.dx[2], 1);
    EXPECT_EQ(EffectTable.dy[2], 0);
    EXPECT_EQ(EffectTable.interval[2], 100u);
    EXPECT_EQ(EffectTable.width[2], 5u);
    EXPECT_EQ(EffectTable.height[2], 5u);
    // The name goes back to null, not to an empty text.
    EXPECT_EQ(EffectTable.fileName[2], nullptr);
}

} // namespace
