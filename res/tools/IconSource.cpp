/*
 * Reads the icon's text line by line into a palette and a list of square images. A keyword line
 * switches the section, and the lines after it are read as that section demands. Faults within a
 * line are reported at once, while an image with too few rows shows only when the next image or
 * the end of the text arrives. The code relies on a reported fault throwing: the statements after
 * each check use the values as valid.
 */
#include "IconSource.h"

#include "CellSource.h"

#include <cctype>

namespace resgen {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = char(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Parse adds pixels only in whole rows of `size` characters, so the division yields the exact row
// count for the message. `line` is the image's keyword line, since a lacking row has no line of
// its own.
void CheckImage(const SourceText& source, const IconImage& image, int line) {
    const std::size_t expected = std::size_t(image.size) * std::size_t(image.size);
    if (image.pixels.size() != expected)
        source.fail(line, "image " + std::to_string(image.size) + " has " +
                              std::to_string(image.pixels.size() / std::size_t(image.size)) +
                              " rows, expected " + std::to_string(image.size));
}

} // namespace

IconArt IconSource::Parse(const SourceText& source) {
    IconArt art;
    std::array<bool, kIconColours> given{};
    // Neither keyword can be mistaken for a pixel row, as both hold letters beyond 'f'. Sections
    // may come in any order, and the palette may be reopened.
    enum class Section { None, Palette, Image } section = Section::None;
    int imageLine = 0;
    for (const SourceLine& line : source.lines()) {
        const auto words = SplitWords(line.text);
        if (words.empty())
            continue;
        if (words.front() == "palette" && words.size() == 1) {
            section = Section::Palette;
            continue;
        }
        if (words.front() == "image") {
            if (!art.images.empty())
                CheckImage(source, art.images.back(), imageLine);
            if (words.size() != 2)
                source.fail(line.number, "\"image\" takes the size in pixels");
            // The lower bound of 1 also keeps CheckImage from dividing by zero.
            const int size = ParseNumber(source, line.number, words[1], "the image size", 1, 256);
            art.images.push_back({size, {}});
            section = Section::Image;
            imageLine = line.number;
            continue;
        }
        if (section == Section::Palette) {
            const int index = words.front().size() == 1 ? HexDigit(words.front()[0]) : -1;
            // HexDigit gives -1 for a bad digit, which must be refused before it becomes an array
            // index.
            if (words.size() != 2 || index < 0)
                source.fail(line.number, "a palette line is \"<index 0-f> RRGGBB\"");
            if (given[std::size_t(index)])
                source.fail(line.number, "palette index " + words.front() + " is given twice");
            given[std::size_t(index)] = true;
            art.palette[std::size_t(index)] = ParseColour(source, line.number, words[1]);
        } else if (section == Section::Image) {
            IconImage& image = art.images.back();
            if (words.size() != 1 || int(words.front().size()) != image.size)
                source.fail(line.number, "a row of image " + std::to_string(image.size) + " has " +
                                             std::to_string(image.size) +
                                             " characters without blanks");
            if (image.pixels.size() == std::size_t(image.size) * std::size_t(image.size))
                source.fail(line.number, "image " + std::to_string(image.size) + " has more than " +
                                             std::to_string(image.size) + " rows");
            for (char c : words.front()) {
                // The transparent marker becomes 255 as an int, so it passes the negative test
                // below that catches bad characters.
                const int index = c == '.' ? kIconTransparent : HexDigit(c);
                if (index < 0)
                    source.fail(line.number, std::string("unexpected character '") + c +
                                                 "' (use a palette index 0-f or '.')");
                image.pixels.push_back(std::uint8_t(index));
            }
        } else {
            source.fail(line.number, "expected \"palette\" or \"image <size>\"");
        }
    }
    // Each index is required, even one that no image uses.
    for (int i = 0; i < kIconColours; ++i) {
        if (!given[std::size_t(i)])
            source.fail(0, "the palette lacks index " + std::to_string(i));
    }
    if (art.images.empty())
        source.fail(0, "the icon has no image");
    // The loop checks an image only when another follows, so the last one is checked here.
    CheckImage(source, art.images.back(), imageLine);
    return art;
}

} // namespace resgen
