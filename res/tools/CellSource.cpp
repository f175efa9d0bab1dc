/*
 * Reads the cell source line by line into a map from bitmap id to 25 colours. A "cell" line opens
 * a picture and the rows after it fill that picture from the top. Whether a cell has all its rows
 * is known only when the next one starts or the source ends, so the check runs at both points.
 */
#include "CellSource.h"

#include <cctype>

namespace resgen {

std::uint32_t ParseColour(const SourceText& source, int line, const std::string& word) {
    // Checked in full beforehand because stoul alone would accept a sign or a 0x prefix and stop
    // quietly at the first bad character.
    bool hex = word.size() == 6;
    for (char c : word)
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (!hex)
        source.fail(line, "\"" + word + "\" is not a colour: expected six hex digits RRGGBB");
    return std::uint32_t(std::stoul(word, nullptr, 16));
}

std::map<int, CellPixels> CellSource::Parse(const SourceText& source) {
    std::map<int, CellPixels> cells;
    // -1 means no cell is open yet; real ids start at 1.
    int id = -1;
    int headerLine = 0;
    int rows = 0;
    auto finish = [&]() {
        if (id >= 0 && rows != kCellSize)
            source.fail(headerLine, "cell " + std::to_string(id) + " has " + std::to_string(rows) +
                                        " rows, a cell has 5");
    };
    for (const SourceLine& line : source.lines()) {
        const auto words = SplitWords(line.text);
        if (words.empty())
            continue;
        if (words.front() == "cell") {
            // Must run before `id`, `headerLine` and `rows` are overwritten, as it judges the
            // previous cell.
            finish();
            if (words.size() < 2)
                source.fail(line.number, "\"cell\" needs the bitmap id");
            id = ParseNumber(source, line.number, words[1], "the cell id", 1, 65535);
            if (cells.count(id) != 0)
                source.fail(line.number, "cell " + std::to_string(id) + " is given twice");
            cells[id] = {};
            headerLine = line.number;
            rows = 0;
            continue;
        }
        if (id < 0)
            source.fail(line.number, "colour row before the first \"cell <id>\" line");
        // Refusing a sixth row here keeps the index below at 24 or less.
        if (rows == kCellSize)
            source.fail(line.number, "cell " + std::to_string(id) + " has more than 5 rows");
        if (words.size() != kCellSize)
            source.fail(line.number,
                        "a cell row has 5 colours, this one " + std::to_string(words.size()));
        for (int x = 0; x < kCellSize; ++x)
            cells[id][std::size_t(rows * kCellSize + x)] =
                ParseColour(source, line.number, words[std::size_t(x)]);
        ++rows;
    }
    finish();
    return cells;
}

} // namespace resgen
