#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct EncodeCase {
    const char* utf8;
    std::string bytes;
    bool lossy;
};

TEST(CodePage, EncodesUtf8AsWindows1252AndTellsWhatWasLost) {
    const EncodeCase cases[] = {
        {"plain ASCII 0-9", "plain ASCII 0-9", false},
        {"", "", false},
        {"caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF", false},                         // Latin-1 range
        {"\xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x84\xA2", "\x80 5 \x96 \x99", false}, // euro, dash, TM
        {"\xC5\x93\xC5\xB8\xC6\x92", "\x9C\x9F\x83", false}, // oe, Y-diaeresis, f-hook
        {"\xC2\x81\xC2\x9D", "\x81\x9D", false},             // undefined bytes survive
        {"\xCE\xA9mega", "?mega", true},                     // Greek Omega
        {"a\xF0\x9F\x98\x80z", "a?z", true},                 // one '?' for a pair
        {"\xC2\x80", "?", true},                             // U+0080 has no byte
        {"bad \xFF byte", "bad ? byte", true},               // malformed UTF-8
    };
    for (const auto& c : cases) {
        bool lossy = !c.lossy;
        EXPECT_EQ(platform::Utf8ToWindows1252(c.utf8, &lossy), c.bytes) << c.utf8;
        EXPECT_EQ(lossy, c.lossy) << c.utf8;
    }
}

TEST(CodePage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    const std::string utf8 = platform::Windows1252ToUtf8(all);
    EXPECT_EQ(platform::Windows1252ToUtf8("\x80\x9F"), "\xE2\x82\xAC\xC5\xB8");
    bool lossy = true;
    EXPECT_EQ(platform::Utf8ToWindows1252(utf8, &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(CodePage, ConvertsBetweenSystemTextAndUtf16) {
    EXPECT_EQ(platform::SystemToUtf16("ROOM \xC3\xA9\xF0\x9F\x98\x80"),
              std::u16string(u"ROOM \u00E9\U0001F600"));
    EXPECT_EQ(platform::Utf16ToSystem(u"Info \u20AC"), "Info \xE2\x82\xAC");
    // Malformed input: one replacement for each broken sequence, never a
    // byte lost or a character made up (overlong forms, surrogates, cut
    // sequences, bytes beyond U+10FFFF).
    EXPECT_EQ(platform::SystemToUtf16("a\xC0\xAFz"), std::u16string(u"a\uFFFD\uFFFDz"));
    EXPECT_EQ(platform::SystemToUtf16("a\xED\xA0\x80z"), std::u16string(u"a\uFFFD\uFFFD\uFFFDz"));
    EXPECT_EQ(platform::SystemToUtf16("a\xE2\x82z"), std::u16string(u"a\uFFFDz"));
    EXPECT_EQ(platform::SystemToUtf16("\xF4\x90\x80\x80"),
              std::u16string(u"\uFFFD\uFFFD\uFFFD\uFFFD"));
    EXPECT_EQ(platform::SystemToUtf16("\xF4\x8F\xBF\xBF"), std::u16string(u"\U0010FFFF"));
    EXPECT_EQ(platform::Utf16ToSystem(std::u16string(1, char16_t(0xD83D)) + u"x"),
              "\xEF\xBF\xBDx");
    EXPECT_EQ(platform::Utf16Length("a\xC3\xA9\xF0\x9F\x98\x80"), 4u);
}

} // namespace
