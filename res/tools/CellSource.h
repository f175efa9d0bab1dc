#pragma once
// Parses the source of the 5 by 5 cell pictures:
//
//   cell <id> [<words naming it>]
//   <5 rows of 5 colours RRGGBB, rows from the top>
//
// repeated for each picture. Any fault throws SourceError naming the line.

#include "SourceText.h"

#include <array>
#include <cstdint>
#include <map>

namespace resgen {

inline constexpr int kCellSize = 5;

// Colours as 0xRRGGBB, row-major from the top.
using CellPixels = std::array<std::uint32_t, kCellSize * kCellSize>;

class CellSource {
public:
    static std::map<int, CellPixels> Parse(const SourceText& source);
};

// Parses "RRGGBB"; throws through `source` otherwise.
std::uint32_t ParseColour(const SourceText& source, int line, const std::string& word);

} // namespace resgen
