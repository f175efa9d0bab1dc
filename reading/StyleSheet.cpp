/*
 * Renders a style snapshot as one self-contained HTML page, and the page's pictures again as a
 * single bitmap. MakeStyleSheet runs a SheetWriter, whose section methods append HTML to one
 * string while adding their pictures to a Board, composed once the page is complete. PNGs and GIFs
 * pass through a scratch folder and end up in the page as Base64. Effects are drawn from the
 * shared effect table, so its rows are overwritten during the run and put back by SavedEffectRows.
 * Content that cannot be decoded becomes a note on the page; a picture that cannot be written ends
 * the run.
 */
#include "StyleSheet.h"

#include "dib/Dib.h"
#include "dib/DibHeader.h"
#include "effects/EffectTable.h"
#include "effects/PreviewExport.h"
#include "effects/PreviewRun.h"
#include "effects/SharedPictures.h"
#include "images/ImageFiles.h"
#include "platform/CodePage.h"
#include "platform/DeviceContext.h"
#include "stylefile/StyleLayout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace reading {

namespace {

// A film strip shows at most this many frames of a clip.
constexpr std::size_t kMaxStripFrames = 120;
// Cells, frames and small pictures are shown this many times their size
// (the main bitmap at its own).
constexpr int kSmallScale = 2;
// Ticks of each effect's animation on the page.
constexpr std::uint32_t kSheetTicks = 60;

// Makes text fit for element content and attribute values. The quote is replaced because the page
// puts titles and ids inside double quotes; other bytes, UTF-8 sequences included, pass through as
// they are.
std::string Escaped(const std::string& text) {
    std::string html;
    for (const char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

// Turns three bytes into four characters of six bits each and pads a short last group with '='.
// "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==".
std::string Base64(const std::string& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Going through uint8_t matters where char is signed: 0xFF would otherwise sign-extend and
        // set bits above its own eight, giving an index outside the alphabet.
        const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16 |
                           unsigned(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        text += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
                 kAlphabet[v & 63]};
    }
    // The loop leaves zero, one or two bytes over. With 4 bytes it stops at i = 3, so i + 1 equals
    // the size and one is left; with 5 bytes i + 2 does.
    if (i + 1 == bytes.size()) {
        const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16;
        text += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16 | unsigned(std::uint8_t(bytes[i + 1])) << 8;
        text += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return text;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The part of `picture` from column `left`, `width` columns wide.
Pixels Columns(const Pixels& picture, int left, int width) {
    // left + width must not exceed the picture's width. pictureSection keeps to this by cutting
    // only pictures whose width is a multiple of the cell.
    Pixels part;
    part.width = width;
    part.height = picture.height;
    for (int y = 0; y < picture.height; ++y) {
        const auto row = picture.rgb.begin() + std::ptrdiff_t(y) * picture.width;
        part.rgb.insert(part.rgb.end(), row + left, row + left + width);
    }
    return part;
}

// One AVI clip's uncompressed frames, each as a BMP file: the stream format
// ('strf', a bitmap header) before each frame's bytes ('##db' chunks).
std::vector<std::string> AviFrames(const std::string& avi, std::string& reason) {
    // Uses memcpy because chunk offsets need not be aligned. The bytes are taken in the machine's
    // own order, which fits RIFF's little-endian fields on a little-endian machine.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, avi.data() + at, 4);
        return v;
    };
    if (avi.size() < 12 || avi.compare(0, 4, "RIFF") != 0 || avi.compare(8, 4, "AVI ") != 0) {
        reason = "not an AVI file";
        return {};
    }
    std::string format;
    std::vector<std::string> frames;
    // Walks the chunks between `at` and `end`, descending into lists.
    auto walk = [&](auto&& self, std::size_t at, std::size_t end) -> void {
        // A chunk header takes 8 bytes, so a shorter rest ends the walk. Nested calls share
        // `frames`, so reaching the cap inside a list also ends the walks around it.
        while (at + 8 <= end && frames.size() < kMaxStripFrames) {
            const std::string id = avi.substr(at, 4);
            const std::uint64_t size = u32(at + 4);
            const std::size_t body = at + 8;
            // A chunk that runs past its parent ends this level, and the frames gathered so far
            // are kept. The 64-bit size keeps the sum from wrapping where size_t has 32 bits.
            if (body + size > end)
                return;
            if (id == "LIST" && size >= 4) {
                // A list's body begins with a four-byte list type, skipped here to reach its first
                // child chunk.
                self(self, body + 4, body + std::size_t(size));
            } else if (id == "strf" && format.empty()) {
                // The first format found is kept, and frames are taken only once there is one,
                // because their chunks hold bare pixels without a header.
                format = avi.substr(body, std::size_t(size));
            } else if (id.size() == 4 && id[2] == 'd' && id[3] == 'b' && !format.empty()) {
                frames.push_back(avi.substr(body, std::size_t(size)));
            }
            // RIFF pads chunks to an even length without counting the pad byte: 5 bytes with their
            // body at 100 are followed by a chunk at 106.
            at = body + std::size_t(size) + (size & 1);
        }
    };
    // The stored RIFF size leaves out its own 8-byte header, hence the + 8. The real file length
    // bounds it when the stored size claims more.
    walk(walk, 12, std::min<std::size_t>(avi.size(), std::size_t(u32(4)) + 8));
    // 40 bytes is the length of a BITMAPINFOHEADER. A clip with a format but no frames passes this
    // test with `reason` empty, and videoSection then supplies the text.
    if (format.size() < 40) {
        reason = "no uncompressed video stream";
        return {};
    }
    std::vector<std::string> bmps;
    for (const std::string& frame : frames) {
        std::string bmp = "BM";
        // The pixels follow the 14-byte file header and the format with its colour table. A bare
        // 40-byte format puts them at 54; one with 256 four-byte colours, 1064 bytes in all, at
        // 1078.
        const std::uint32_t offset = 14 + std::uint32_t(format.size());
        const std::uint32_t total = offset + std::uint32_t(frame.size());
        bmp.append(reinterpret_cast<const char*>(&total), 4);
        bmp.append(4, '\0');
        bmp.append(reinterpret_cast<const char*>(&offset), 4);
        bmps.push_back(bmp + format + frame);
    }
    return bmps;
}

// Lines "Name:Value" of a definition text, as (name, value) pairs.
std::vector<std::pair<std::string, std::string>> Definitions(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at '\n' only, so a CR LF ending leaves a '\r' that would otherwise become
        // part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // Only the first colon separates: "A:B:C" gives the name "A" and the value "B:C".
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            lines.emplace_back(line, "");
        else
            lines.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    return lines;
}

// "R,G,B" as #RRGGBB; "" when it is not three numbers from 0 to 255.
std::string ColourOf(const std::string& value) {
    int rgb[3];
    char tail = 0;
    // The extra %c detects trailing text: "1,2,3x" converts four items instead of three and is
    // rejected. "255,128,0" gives "#FF8000".
    if (std::sscanf(value.c_str(), "%d,%d,%d%c", &rgb[0], &rgb[1], &rgb[2], &tail) != 3)
        return "";
    // '#', six digits and the final zero fill the eight bytes exactly; the range check below keeps
    // each number to two hex digits.
    char hex[8];
    for (const int c : rgb) {
        if (c < 0 || c > 255)
            return "";
    }
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    return hex;
}

// `picture` shown `scale` times its size.
Pixels Scaled(const Pixels& picture, int scale) {
    if (scale == 1)
        return picture;
    Pixels big;
    big.width = picture.width * scale;
    big.height = picture.height * scale;
    // Integer division repeats source pixels without blending: at scale 2, columns 0 and 1 both
    // take source column 0, and columns 2 and 3 take column 1.
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x)
            big.rgb.push_back(picture.rgb[std::size_t(y / scale) * picture.width + x / scale]);
    }
    return big;
}

// A solid `width` by `height` picture of `rgb`.
Pixels Solid(int width, int height, std::uint32_t rgb) {
    return Pixels{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, rgb)};
}

// The sheet's pictures in rows, one row (or more, wrapped) a section: the
// page as one picture, without its texts and tables.
class Board {
public:
    // A row left empty takes no height in Compose, so a section can open one before it knows
    // whether its picture decodes.
    void NewRow() { m_rows.emplace_back(); }
    void Add(Pixels picture) {
        if (m_rows.empty())
            NewRow();
        m_rows.back().push_back(std::move(picture));
    }
    Pixels Compose() const;

private:
    static constexpr int kWidth = 1000;
    static constexpr int kGap = 8;
    static constexpr int kRowGap = 24;
    static constexpr std::uint32_t kPaper = 0xFAFAFA;
    std::vector<std::vector<Pixels>> m_rows;
};

// Works in two passes: the first places the pictures and so finds the page's size, the second
// copies them onto paper of that size. The placements point into m_rows, which must not change in
// between.
Pixels Board::Compose() const {
    struct Placed {
        const Pixels* picture;
        int x, y;
    };
    std::vector<Placed> placed;
    int y = kRowGap, width = kWidth;
    for (const std::vector<Pixels>& row : m_rows) {
        int x = kGap, rowHeight = 0;
        for (const Pixels& picture : row) {
            // A picture that would pass kWidth wraps, unless it is the first on its line. Of three
            // pictures 400 wide, two go to x = 8 and 416; the third would end at 1224, so it
            // starts a new line at 8.
            if (x > kGap && x + picture.width > kWidth) {
                y += rowHeight + kGap;
                x = kGap;
                rowHeight = 0;
            }
            placed.push_back({&picture, x, y});
            x += picture.width + kGap;
            // A picture too wide for the page widens it instead: 1200 pixels at x = 8 make the
            // page 1216 wide. This keeps the copies below within their page rows.
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, picture.height);
        }
        if (!row.empty())
            y += rowHeight + kRowGap;
    }
    Pixels page = Solid(width, y, kPaper);
    for (const Placed& p : placed) {
        for (int row = 0; row < p.picture->height; ++row) {
            std::copy_n(p.picture->rgb.begin() + std::ptrdiff_t(row) * p.picture->width, p.picture->width,
                        page.rgb.begin() + std::ptrdiff_t(p.y + row) * page.width + p.x);
        }
    }
    return page;
}

// Row `index` of the effect table painted as the preview paints it after
// kSheetTicks ticks, for the sheet as one picture.
Pixels EffectFrame(int index) {
    // Works from the table row as it stands, so effectsSection must set the row's numbers and file
    // name before calling this.
    const char* fileName = effects::EffectTable.fileName[index];
    const effects::PreviewPicture picture =
        effects::LoadPreviewPicture(index, fileName != nullptr ? fileName : "", dib::DibReadPath);
    effects::CMatrixAnimator animator;
    effects::StartPreview(animator);
    effects::RestartPreview(animator, index, picture);
    const effects::PaintedSize painted = effects::PaintedExtent(animator);
    // The minimum is taken in 64 bits before narrowing to int, so a huge painted size is limited
    // rather than truncated to a wrong value.
    platform::Canvas canvas(int(std::min<std::int64_t>(painted.width, effects::kMaxPreviewSide)),
                            int(std::min<std::int64_t>(painted.height, effects::kMaxPreviewSide)),
                            effects::kPreviewBackground);
    for (std::uint32_t tick = 0; tick < kSheetTicks; ++tick)
        effects::PreviewTick(animator, canvas.Dc());
    Pixels frame;
    // The pixels are copied out because the canvas goes away with this function. The top byte is
    // masked off, leaving plain 0xRRGGBB like the board's paper colour.
    const platform::PixelSurface surface = canvas.Pixels();
    frame.width = surface.width;
    frame.height = surface.height;
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x)
            frame.rgb.push_back(surface.Row(y)[x] & 0xFFFFFF);
    }
    return frame;
}

// Builds the page section by section. The bool methods return false when the page has to be given
// up, with the reason in `error`; content that cannot be shown is noted on the page and counts as
// success. The scratch folder is held by reference and must outlive the writer.
class SheetWriter {
public:
    explicit SheetWriter(ScratchFolder& scratch) : m_scratch(scratch) {}

    bool Write(const StyleSnapshot& style, std::string& html, std::string& error);
    // The page's pictures, as Write placed them.
    const Board& Pictures() const { return m_board; }

private:
    // An <img> of `picture` as an inline PNG, shown `scale` times its size.
    bool image(const Pixels& picture, const std::string& title, std::string& html, std::string& error,
               int scale = 1);
    bool pictureSection(const SnapshotElement& element, const stylefile::StyleComponent& row,
                        std::string& html, std::string& error);
    bool videoSection(const SnapshotElement& element, std::string& html, std::string& error);
    void textSection(const SnapshotElement& element, const stylefile::StyleComponent& row,
                     std::string& html);
    bool effectsSection(const StyleSnapshot& style, std::string& html, std::string& error);

    ScratchFolder& m_scratch;
    Board m_board;
    // Numbers the PNG files, so that each picture gets its own name in the scratch folder.
    int m_files = 0;
};

bool SheetWriter::image(const Pixels& picture, const std::string& title, std::string& html,
                        std::string& error, int scale) {
    // The board needs the enlarged pixels themselves, while the page embeds the PNG at its own
    // size and leaves enlarging to the browser through width and height.
    m_board.Add(Scaled(picture, scale));
    // A copy, because the PNG needs its top byte set to full alpha while the caller's picture
    // stays unchanged.
    std::vector<std::uint32_t> pixels = picture.rgb;
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000;
    const platform::PixelSurface surface{pixels.data(), picture.width, picture.height, picture.width};
    const std::string path = m_scratch.File(std::to_string(++m_files) + ".png");
    std::string png;
    if (!images::WritePngFile(surface, path, error) || !ReadWholeFile(path, png)) {
        if (error.empty())
            error = path + ": cannot be read back";
        return false;
    }
    html += "<img class=\"picture\" title=\"" + Escaped(title) + "\" width=\"" +
            std::to_string(picture.width * scale) + "\" height=\"" + std::to_string(picture.height * scale) +
            "\" src=\"data:image/png;base64," + Base64(png) + "\">";
    return true;
}

bool SheetWriter::pictureSection(const SnapshotElement& element, const stylefile::StyleComponent& row,
                                 std::string& html, std::string& error) {
    Pixels picture;
    std::string reason;
    m_board.NewRow();
    html += "<section id=\"" + Escaped(element.path) + "\"><h2>" + Escaped(element.path) + "</h2>";
    // An undecodable picture closes its section with the reason and returns true, so the rest of
    // the page is still made.
    if (!DecodePicture(*element.bytes, picture, reason)) {
        html += "<p class=\"problem\">" + Escaped(reason) + "</p></section>\n";
        return true;
    }
    const int cell = row.expects.strip ? row.expects.width : 0;
    // A strip is cut into numbered cells only when it divides evenly: 96 pixels with 16-pixel
    // cells give cells 1 to 6, while 100 pixels would be shown whole.
    if (cell > 0 && picture.width >= cell && picture.width % cell == 0) {
        html += "<div class=\"cells\">";
        for (int left = 0, number = 1; left < picture.width; left += cell, ++number) {
            html += "<figure class=\"cell\">";
            if (!image(Columns(picture, left, cell), element.path + " " + std::to_string(number), html,
                       error, kSmallScale))
                return false;
            html += "<figcaption>" + std::to_string(number) + "</figcaption></figure>";
        }
        html += "</div>";
    } else if (!image(picture, element.path, html, error, picture.width <= 128 ? kSmallScale : 1)) {
        return false;
    }
    html += "<p>" + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
            " pixels</p></section>\n";
    return true;
}

bool SheetWriter::videoSection(const SnapshotElement& element, std::string& html, std::string& error) {
    m_board.NewRow();
    html += "<section id=\"" + Escaped(element.path) + "\"><h2>" + Escaped(element.path) + "</h2>";
    std::string reason;
    const std::vector<std::string> frames = AviFrames(*element.bytes, reason);
    if (frames.empty()) {
        html += "<p class=\"problem\">" + Escaped(reason.empty() ? "no frames" : reason) + "</p></section>\n";
        return true;
    }
    html += "<div class=\"strip\">";
    for (const std::string& frame : frames) {
        Pixels picture;
        if (!DecodePicture(frame, picture, reason)) {
            html += "<p class=\"problem\">" + Escaped(reason) + "</p>";
            // Stops at the first frame that fails, so one problem is not repeated for the whole
            // strip; the frames before it stay.
            break;
        }
        if (!image(picture, element.path, html, error, kSmallScale))
            return false;
    }
    // The "+" marks a count that reached the cap, where the walk stopped looking and the clip may
    // hold more.
    html += "</div><p>" + std::to_string(frames.size()) + (frames.size() == kMaxStripFrames ? "+" : "") +
            " frames</p></section>\n";
    return true;
}

void SheetWriter::textSection(const SnapshotElement& element, const stylefile::StyleComponent& row,
                              std::string& html) {
    // The page declares UTF-8, so the stored Windows-1252 bytes are converted before they go in.
    const std::string text = platform::Windows1252ToUtf8(*element.bytes);
    html += "<section id=\"" + Escaped(element.path) + "\"><h2>" + Escaped(element.path) + "</h2>";
    if (row.expects.syntax == stylefile::LineSyntax::Color) {
        m_board.NewRow();
        html += "<div class=\"swatches\">";
        for (const auto& [name, value] : Definitions(text)) {
            const std::string colour = ColourOf(value);
            if (!colour.empty()) {
                Pixels chip = Solid(32, 20, 0x888888); // framed, as on the page
                // stoul gets six hex digits here, since ColourOf returns either that form or an
                // empty string, excluded above. The 30 by 18 inside then goes one pixel in from
                // each edge of the 32 by 20 chip.
                const Pixels inside = Solid(30, 18, std::uint32_t(std::stoul(colour.substr(1), nullptr, 16)));
                for (int y = 0; y < inside.height; ++y)
                    std::copy_n(inside.rgb.begin() + y * inside.width, inside.width,
                                chip.rgb.begin() + (y + 1) * chip.width + 1);
                m_board.Add(std::move(chip));
            }
            // A value that is no colour still gets its line, with a transparent chip, but adds
            // nothing to the board.
            html += "<div class=\"swatch\"><span class=\"chip\" style=\"background:" +
                    (colour.empty() ? std::string("transparent") : colour) + "\"></span>" +
                    Escaped(name) + " <code>" + Escaped(value) + "</code></div>";
        }
        html += "</div></section>\n";
        return;
    }
    html += "<table><tr><th>name</th><th>value</th></tr>";
    for (const auto& [name, value] : Definitions(text))
        html += "<tr><td>" + Escaped(name) + "</td><td><code>" + Escaped(value) + "</code></td></tr>";
    html += "</table></section>\n";
}

// Loads each effect of the style into its table row, then renders it twice from there: as an
// animated GIF for the page and as a still frame for the board. The rows stay changed afterwards,
// so the caller must hold a SavedEffectRows.
bool SheetWriter::effectsSection(const StyleSnapshot& style, std::string& html, std::string& error) {
    effects::LoadSharedPictures(); // the dots the preview draws its cells with
    m_board.NewRow();
    html += "<section id=\"effects\"><h2>Dialog effects</h2><div class=\"effects\">";
    for (int index = 0; index < effects::EFFECT_COUNT; ++index) {
        const std::string name = effects::EffectTable.name[index];
        const SnapshotElement* info = style.Find(ElementKey(name + "/Info"));
        const SnapshotElement* bitmap = style.Find(ElementKey(name + "/Bitmap"));
        html += "<figure class=\"effect\">";
        if (info == nullptr || !info->info || bitmap == nullptr || !bitmap->bytes) {
            html += "<p class=\"problem\">no readable Info and Bitmap</p>";
        } else {
            const std::string picture = m_scratch.File(name + ".bmp");
            // The temporary stream closes at the end of this statement, so the bitmap is
            // completely written before the preview reads it.
            std::ofstream(picture, std::ios::binary) << *bitmap->bytes;
            const stylefile::InfoRecord& r = *info->info;
            // Both the numbers and the file name must be in place before ExportPreview and
            // EffectFrame, which are given only the index.
            effects::EffectSetRowNumbers(index, r);
            effects::EffectSetFileName(index, picture.c_str());
            const std::string gifPath = m_scratch.File(name + ".gif");
            std::string gif, reason;
            if (effects::ExportPreview(index, kSheetTicks, gifPath, reason) && ReadWholeFile(gifPath, gif)) {
                m_board.Add(Scaled(EffectFrame(index), kSmallScale));
                // A GIF's logical screen size is at bytes 6 to 9.
                const int width = std::uint8_t(gif[6]) | std::uint8_t(gif[7]) << 8;
                // The size is stored low byte first: 0x40 0x01 is 64 + 256 = 320, shown as 640 on
                // the page.
                const int height = std::uint8_t(gif[8]) | std::uint8_t(gif[9]) << 8;
                html += "<img title=\"" + Escaped(name) + "\" width=\"" + std::to_string(width * kSmallScale) +
                        "\" height=\"" + std::to_string(height * kSmallScale) +
                        "\" src=\"data:image/gif;base64," + Base64(gif) + "\">";
            } else {
                html += "<p class=\"problem\">" + Escaped(reason) + "</p>";
            }
            // The numbers are shown as signed, so a stored 0xFFFFFFFF reads as -1.
            html += "<p class=\"info\">Info <code>" + Escaped(stylefile::FormatInfoRecord(r)) +
                    "</code><br>" +
                    Escaped(std::to_string(std::int32_t(r.width)) + " x " +
                            std::to_string(std::int32_t(r.height)) + ", every " +
                            std::to_string(std::int32_t(r.interval)) + " ms") +
                    "</p>";
        }
        html += "<figcaption>" + Escaped(name) + "</figcaption></figure>";
    }
    html += "</div></section>\n";
    (void)error;
    // Problems with single effects are written into the page, so this section does not stop the
    // sheet.
    return true;
}

// image-rendering:pixelated keeps pictures sharp when the browser enlarges them, matching the
// repeated pixels that Scaled puts on the board.
constexpr char kStyleSheet[] =
    "body{font-family:sans-serif;margin:2em;background:#fafafa;color:#222}"
    "img{image-rendering:pixelated}section{margin-bottom:2em}"
    ".cells,.strip,.swatches,.effects{display:flex;flex-wrap:wrap;gap:8px;align-items:flex-end}"
    "figure{margin:0;text-align:center}.effect{max-width:480px}.info{font-size:small}.swatch{display:flex;align-items:center;gap:6px;"
    "padding:4px 8px;border:1px solid #ccc;background:#fff}"
    ".chip{display:inline-block;width:32px;height:20px;border:1px solid #888}"
    "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 8px;text-align:left}"
    ".problem{color:#b00}";

// Replaces `html` from the start and follows the order of kStyleComponents, with the effects last.
// The title falls back to the snapshot's label when there is no description. After a false return
// `html` holds an unfinished page.
bool SheetWriter::Write(const StyleSnapshot& style, std::string& html, std::string& error) {
    const SnapshotElement* description = style.Find("DESCRIPTION");
    const SnapshotElement* creator = style.Find("CREATOR");
    const std::string title =
        description && description->bytes ? platform::Windows1252ToUtf8(*description->bytes) : style.label;
    html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escaped(title) +
           "</title><style>" + kStyleSheet + "</style></head><body>\n<h1>" + Escaped(title) + "</h1>\n";
    if (creator && creator->bytes)
        html += "<p>Created by: " + Escaped(platform::Windows1252ToUtf8(*creator->bytes)) + "</p>\n";
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        const SnapshotElement* element = style.Find(ElementKey(row.label));
        // Components the style lacks, or whose bytes are not available, are left out without a
        // note.
        if (element == nullptr || !element->bytes || row.kind == stylefile::ComponentKind::Text)
            continue;
        bool made = true;
        switch (row.kind) {
        case stylefile::ComponentKind::Picture:
            made = pictureSection(*element, row, html, error);
            break;
        case stylefile::ComponentKind::Video:
            made = videoSection(*element, html, error);
            break;
        case stylefile::ComponentKind::TextFile:
            textSection(*element, row, html);
            break;
        case stylefile::ComponentKind::Text:
            break;
        }
        if (!made)
            return false;
    }
    if (!effectsSection(style, html, error))
        return false;
    html += "</body></html>\n";
    return true;
}

// The effect table's editable rows, put back as they were when this goes:
// the sheet renders each effect of a style with the table's row.
class SavedEffectRows {
public:
    // Takes copies of the names, because effectsSection replaces the table's own. The optional
    // keeps a null name apart from an empty one, so each is restored as it was.
    SavedEffectRows() {
        for (int index = 0; index < effects::EFFECT_COUNT; ++index) {
            m_numbers[std::size_t(index)] = effects::EffectRowNumbers(index);
            const char* name = effects::EffectTable.fileName[index];
            m_names[std::size_t(index)] = name != nullptr ? std::optional<std::string>(name) : std::nullopt;
        }
    }
    ~SavedEffectRows() {
        for (int index = 0; index < effects::EFFECT_COUNT; ++index) {
            effects::EffectSetRowNumbers(index, m_numbers[std::size_t(index)]);
            const std::optional<std::string>& name = m_names[std::size_t(index)];
            if (name) {
                effects::EffectSetFileName(index, name->c_str());
            } else {
                // A row that had no name may have been given one for the sheet; that one is
                // released before the pointer goes back to null.
                effects::EffectFreeName(effects::EffectTable.fileName[index]);
                effects::EffectTable.fileName[index] = nullptr;
            }
        }
    }
    // A copy would write the rows back a second time, perhaps over later changes.
    SavedEffectRows(const SavedEffectRows&) = delete;
    SavedEffectRows& operator=(const SavedEffectRows&) = delete;

private:
    std::array<effects::EffectNumbers, effects::EFFECT_COUNT> m_numbers;
    std::array<std::optional<std::string>, effects::EFFECT_COUNT> m_names;
};

} // namespace

// On failure `error` has the reason, sheet.html may be partly filled and sheet.picture is left
// untouched.
bool MakeStyleSheet(const StyleSnapshot& style, StyleSheet& sheet, std::string& error) {
    ScratchFolder scratch;
    if (!scratch.Create(error))
        return false;
    // Locals are destroyed in reverse order, so the table is restored, on failure too, while
    // `scratch` still exists. Declared after it, this keeps rows from naming files of a folder
    // object already gone.
    const SavedEffectRows saved;
    SheetWriter writer(scratch);
    if (!writer.Write(style, sheet.html, error))
        return false;
    sheet.picture = writer.Pictures().Compose();
    return true;
}

} // namespace reading
