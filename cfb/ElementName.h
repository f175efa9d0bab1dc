#pragma once
// Element names compared as the compound file compares them when it looks
// one up: without regard to case, each character taken to its simple
// upper-case form (one character to one, from a table of Unicode's own in
// UpperCaseTable.h, so the answer is the same on every system; "ß" is not
// "SS"). The writer's sibling order (NameKey in Writer.h) is another, older
// mapping and stays as it is.

#include <string_view>

namespace cfb {

// Whether the UTF-16 names `a` and `b` name the same element. A surrogate
// pair is one character; half a pair stands for itself.
bool SameElementName(std::u16string_view a, std::u16string_view b);

} // namespace cfb
