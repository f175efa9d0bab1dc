/*
 * Turns text pixel art into a one-bit picture in two stages. The lines are first sorted into named
 * blocks and numbers without judging how they fit together. Then the combination found decides the
 * form: a rows block is copied as it stands, while the cover and moving layers are composed into
 * frames. Source line numbers travel with the blocks, so that faults found in the second stage can
 * still name their line.
 */
#include "PictureSource.h"

#include <map>
#include <string>

namespace resgen {

namespace {

// `rowLines` runs parallel to `rows`: entry i is the source line of row i, and CheckWidth indexes
// both together.
struct Block {
    int line = 0; // the keyword's line
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<int> rowLines;
};

// Gives one value per pixel and skips blanks, so "#.. .#" becomes 1, 0, 0, 0, 1. Parse passes no
// blank lines, so a returned row has at least one pixel.
std::vector<std::uint8_t> ParseRow(const SourceText& source, const SourceLine& line) {
    std::vector<std::uint8_t> row;
    for (char c : line.text) {
        if (c == '#')
            row.push_back(1);
        else if (c == '.')
            row.push_back(0);
        else if (c != ' ' && c != '\t')
            source.fail(line.number, std::string("unexpected character '") + c +
                                         "' in a pixel row (use '#' for lit, '.' for unlit)");
    }
    return row;
}

// Every row of `block` must be `width` pixels wide (or as wide as its first
// row when `width` is 0); returns the width.
int CheckWidth(const SourceText& source, const Block& block, const char* name, int width) {
    // This test must come first, since front() below needs a row.
    if (block.rows.empty())
        source.fail(block.line, std::string("the ") + name + " block has no pixel rows");
    const int expected = width != 0 ? width : int(block.rows.front().size());
    for (std::size_t i = 0; i < block.rows.size(); ++i) {
        if (int(block.rows[i].size()) != expected)
            source.fail(block.rowLines[i], "row " + std::to_string(i + 1) + " of the " + name +
                                               " block has " +
                                               std::to_string(block.rows[i].size()) +
                                               " pixels, expected " + std::to_string(expected));
    }
    return expected;
}

MonoPicture PlainPicture(const SourceText& source, const Block& rows) {
    const int width = CheckWidth(source, rows, "rows", 0);
    if (int(rows.rows.size()) != kFrameSize)
        source.fail(rows.line, "the rows block has " + std::to_string(rows.rows.size()) +
                                   " rows, a picture has 16");
    // A width of 48 gives three frames, while 40 is refused.
    if (width % kFrameSize != 0)
        source.fail(rows.line, "the picture is " + std::to_string(width) +
                                   " pixels wide, not a whole number of 16-pixel frames");
    MonoPicture picture{width, kFrameSize, {}};
    for (const auto& row : rows.rows)
        picture.lit.insert(picture.lit.end(), row.begin(), row.end());
    return picture;
}

// Composes each frame from the two layers. The cover owns the rows above coverHeight in every
// frame, and the moving layer fills only what lies below them.
MonoPicture RisingPicture(const SourceText& source, int frames, int rise, const Block& cover,
                          const Block& moving) {
    CheckWidth(source, cover, "cover", kFrameSize);
    CheckWidth(source, moving, "moving", kFrameSize);
    const int coverHeight = int(cover.rows.size());
    if (coverHeight >= kFrameSize)
        source.fail(cover.line, "the cover block must leave room below it (at most 15 rows)");
    MonoPicture picture{frames * kFrameSize, kFrameSize, {}};
    picture.lit.assign(std::size_t(picture.width) * kFrameSize, 0);
    for (int frame = 0; frame < frames; ++frame) {
        // The row where the moving layer starts in this frame, which may be negative. With a cover
        // of 4 rows and a rise of 2, frame 0 has top 4 and shows moving row 0 at y = 4; frame 1
        // has top 2 and shows moving row 2 there, rows 0 and 1 being hidden.
        const int top = coverHeight - frame * rise;
        for (int y = 0; y < kFrameSize; ++y) {
            const int row = y - top;
            for (int x = 0; x < kFrameSize; ++x) {
                bool lit = false;
                // The cover is tested first and its unlit pixels count too, so the moving layer
                // does not shine through them. Below the last moving row the pixel stays unlit.
                if (y < coverHeight)
                    lit = cover.rows[std::size_t(y)][std::size_t(x)] != 0;
                else if (row >= 0 && row < int(moving.rows.size()))
                    lit = moving.rows[std::size_t(row)][std::size_t(x)] != 0;
                // Frames lie side by side in one wide row-major picture: pixel (3, 2) of frame 1
                // in a two-frame picture is at 2 * 32 + 16 + 3 = 83.
                picture.lit[std::size_t(y) * std::size_t(picture.width) +
                            std::size_t(frame * kFrameSize + x)] = lit ? 1 : 0;
            }
        }
    }
    return picture;
}

} // namespace

MonoPicture PictureSource::Parse(const SourceText& source) {
    std::map<std::string, Block> blocks;
    std::map<std::string, int> numbers;
    // Points into `blocks`. Adding further blocks does not move it, because std::map keeps its
    // elements in place.
    Block* current = nullptr;
    for (const SourceLine& line : source.lines()) {
        const auto words = SplitWords(line.text);
        if (words.empty())
            continue;
        const std::string& word = words.front();
        if (word == "rows" || word == "cover" || word == "moving") {
            // The count must be tested before operator[] below, which creates the block.
            if (words.size() != 1 || blocks.count(word) != 0)
                source.fail(line.number, "\"" + word + "\" must stand alone, once");
            current = &blocks[word];
            current->line = line.number;
        } else if (word == "frames" || word == "rise") {
            if (words.size() != 2 || numbers.count(word) != 0)
                source.fail(line.number, "\"" + word + "\" takes one number, once");
            numbers[word] = ParseNumber(source, line.number, words[1], word, 1, 64);
            // A number line ends the open block, so pixel rows after it need a new block keyword.
            current = nullptr;
        } else {
            if (current == nullptr)
                source.fail(line.number, "pixel row outside a rows, cover or moving block");
            current->rows.push_back(ParseRow(source, line));
            current->rowLines.push_back(line.number);
        }
    }

    // count() is used because operator[] would add the missing entry and spoil the test.
    const bool plain = blocks.count("rows") != 0;
    // Any single part of the rising form counts, so that an incomplete one gets the message about
    // what it lacks.
    const bool rising =
        blocks.count("cover") != 0 || blocks.count("moving") != 0 || !numbers.empty();
    if (plain && rising)
        source.fail(blocks["rows"].line, "a rows block cannot be mixed with frames, rise, "
                                         "cover or moving");
    if (plain)
        return PlainPicture(source, blocks["rows"]);
    if (!rising)
        source.fail(0, "no picture: expected a rows block, or frames, rise, cover and moving");
    for (const char* needed : {"frames", "rise"}) {
        if (numbers.count(needed) == 0)
            source.fail(0, std::string("the rising form needs \"") + needed + " <number>\"");
    }
    for (const char* needed : {"cover", "moving"}) {
        if (blocks.count(needed) == 0)
            source.fail(0, std::string("the rising form needs a ") + needed + " block");
    }
    // The checks above have shown that all four entries exist, so operator[] adds no empty ones.
    return RisingPicture(source, numbers["frames"], numbers["rise"], blocks["cover"],
                         blocks["moving"]);
}

} // namespace resgen
