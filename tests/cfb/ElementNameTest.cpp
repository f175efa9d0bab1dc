#include "cfb/ElementName.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// The name for a failure's message: ASCII as it is, other units as \uXXXX.
std::string shown(std::u16string_view name) {
    std::string out;
    for (char16_t unit : name) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(unit));
        out += unit < 0x80 ? std::string(1, char(unit)) : std::string(hex);
    }
    return out;
}

TEST(ElementName, NamesCompareWithoutRegardToCase) {
    struct Case {
        std::u16string_view a;
        std::u16string_view b;
        bool same;
    };
    const Case cases[] = {
        {u"Info", u"INFO", true},
        {u"Bitmap", u"bitmaP", true},
        {u"Info", u"Info2", false},
        {u"", u"", true},
        {u"caf\u00E9", u"CAF\u00C9", true},   // e acute, Latin-1
        {u"\u03C9mega", u"\u03A9MEGA", true}, // Greek omega
        {u"\u044F", u"\u042F", true},         // Cyrillic ya
        {u"\u0101", u"\u0100", true},         // a macron: every other character
        {u"\u0100", u"\u0101x", false},
        {u"stra\u00DFe", u"STRASSE", false},      // no full mapping: one to one
        {u"\U00010428", u"\U00010400", true},     // Deseret, a surrogate pair
        {u"\xD801", u"\xD801", true},             // half a pair stands for itself
        {u"\xD801\x0448", u"\xD801\x0428", true}, // the half alone, then Cyrillic sha
        {u"a", u"\u00E0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cfb::SameElementName(c.a, c.b), c.same) << shown(c.a) << " / " << shown(c.b);
        EXPECT_EQ(cfb::SameElementName(c.b, c.a), c.same) << shown(c.b) << " / " << shown(c.a);
    }
}

} // namespace
