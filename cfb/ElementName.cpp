#include "cfb/ElementName.h"

#include "cfb/UpperCaseTable.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace cfb {

namespace {

// The character at `at`, moving `at` past it (two units for a pair).
char32_t nextCharacter(std::u16string_view text, std::size_t& at) {
    const char32_t c = text[at++];
    if (c >= 0xD800 && c <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[at++] - 0xDC00);
    return c;
}

// The simple upper-case form of `c` (itself when it has none).
char32_t upperCase(char32_t c) {
    const auto& runs = detail::kUpperCaseRuns;
    const auto* run = std::lower_bound(
        std::begin(runs), std::end(runs), c,
        [](const detail::UpperCaseRun& r, char32_t value) { return r.last < value; });
    if (run == std::end(runs) || c < run->first || (c - run->first) % run->step != 0)
        return c;
    return char32_t(std::int32_t(c) + run->delta);
}

} // namespace

bool SameElementName(std::u16string_view a, std::u16string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (upperCase(nextCharacter(a, i)) != upperCase(nextCharacter(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

} // namespace cfb
