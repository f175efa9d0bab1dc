/*
 * Turns decoded pictures into the files a style takes: a one-bit picture for an effect, a 16-bit
 * or 24-bit BMP, or an AVI clip. ConvertFiles reads the paths and ConvertPictures does the work:
 * frames pass through Prepare, which settles size and opacity, then go to the encoder for the
 * role, whose bytes leave through the caller's sink. The encoders look at neither alpha nor the
 * role's size limits, so they depend on Prepare having run. Preparation of the whole input comes
 * before the first write, so a refused picture sends nothing to the sink. ConvertFilesToDescriptor
 * and ReadEffectPicture supply sinks for a descriptor and for memory.
 */
#include "stylefile/Convert.h"

#include "dib/Dib.h"
#include "platform/FileStream.h"
#include "stylefile/LittleEndian.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>

namespace stylefile {

using images::PictureFormat;
using images::RgbaFrame;
using images::kMaxPictureSide;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The pixels start after both headers and the table: at byte 14 + 40 = 54 for 24 bits, at 62 with
// an effect's two colours and at 66 with the three masks.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kMaskBytes = 12;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr int kEffectRows = 16;

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The size a role takes: a fixed size, or a height with any width (a whole
// number of `unit`-wide pictures when `wholeUnits`), or any size.
struct Geometry {
    int width = 0; // 0: any
    int height = 0;
    int unit = 0; // with a fit, the width becomes a multiple of it
    bool wholeUnits = false;
};

// An effect fixes only its 16 rows. Its unit matters only when a fit chooses a new width, since
// wholeUnits is false and any width at 16 rows is taken as it stands. For a strip the row's width
// becomes the unit instead of a fixed width. A role that is not an effect must have a component,
// which is read here without a test.
Geometry GeometryOf(const ConvertRole& role) {
    if (role.IsEffect())
        return {0, kEffectRows, kEffectRows, false};
    const ComponentExpectation& e = role.component->expects;
    if (e.strip)
        return {0, e.height, e.width, true};
    return {e.width, e.height, 0, false};
}

// A width or height of 0 skips its test. The remainder is taken only with wholeUnits, so the unit
// of 0 that other roles carry is never divided by; a strip's row must have a width above 0.
bool SizeFits(const Geometry& g, int width, int height) {
    if (g.width > 0 && width != g.width)
        return false;
    if (g.height > 0 && height != g.height)
        return false;
    return !g.wholeUnits || width % g.unit == 0;
}

// Area weights of scaling `src` pixels to `dst`, for the output pixels
// `first` to `first + count - 1`: output pixel i covers source pixels
// [i * src / dst, (i + 1) * src / dst), each by the part of it that lies
// inside.
std::vector<std::vector<std::pair<int, double>>> AreaWeights(int src, int dst, int first,
                                                             int count) {
    std::vector<std::vector<std::pair<int, double>>> weights(static_cast<std::size_t>(count));
    // Dividing each part by step makes the weights of one output pixel sum to 1. Scaling 3 pixels
    // to 2 gives a step of 1.5: output 0 covers [0, 1.5) and takes source 0 by 1 / 1.5 = 0.667 and
    // source 1 by 0.5 / 1.5 = 0.333. When scaling up, an output pixel that lies inside one source
    // pixel takes it with weight 1.
    const double step = double(src) / double(dst);
    for (int n = 0; n < count; ++n) {
        const int i = first + n;
        const double from = i * step;
        const double to = (i + 1) * step;
        // Rounding can push the upper end slightly past src, so the loop is held to the last
        // source pixel. Slivers of 1e-9 or less, which come from the same rounding, are left out.
        for (int j = int(std::floor(from)); j < std::min(src, int(std::ceil(to))); ++j) {
            const double part = std::min(to, double(j + 1)) - std::max(from, double(j));
            if (part > 1e-9)
                weights[std::size_t(n)].push_back({j, part / step});
        }
    }
    return weights;
}

// The window [left, left + width) x [top, top + height) of `frame` scaled to
// `scaledWidth` by `scaledHeight`, averaging with the alpha applied, so that
// the colour of a transparent pixel does not bleed into its neighbours. Only
// the window is computed: a picture scaled far up to be cut costs no more
// than the window.
RgbaFrame ScaleWindow(const RgbaFrame& frame, int scaledWidth, int scaledHeight, int left, int top,
                      int width, int height) {
    // Each axis gets its own weights, and a source pixel counts by the product of the two, so the
    // weights are worked out once per column and once per row and not for each output pixel.
    const auto across = AreaWeights(frame.width, scaledWidth, left, width);
    const auto down = AreaWeights(frame.height, scaledHeight, top, height);
    RgbaFrame out;
    out.width = width;
    out.height = height;
    // The delay has to travel with the frame, because ClipTiming reads it from the prepared
    // frames.
    out.delayMs = frame.delayMs;
    out.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (const auto& [sy, wy] : down[std::size_t(y)]) {
                for (const auto& [sx, wx] : across[std::size_t(x)]) {
                    const std::uint8_t* p = frame.At(sx, sy);
                    // Colours are summed weighted by alpha and divided by the summed alpha below.
                    // An opaque red pixel and a transparent green one at equal weight give red
                    // 255, green 0 and alpha 127.5, stored as 128; a plain average would have
                    // mixed the green in.
                    const double alpha = p[3] * wx * wy;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c] * alpha;
                    sum[3] += alpha;
                }
            }
            std::uint8_t* p = out.At(x, y);
            p[3] = std::uint8_t(std::lround(std::clamp(sum[3], 0.0, 255.0)));
            // Where the summed alpha is 0 there is no colour to recover, and the division has to
            // be avoided, so the pixel becomes transparent black.
            for (int c = 0; c < 3; ++c)
                p[c] = sum[3] > 0
                           ? std::uint8_t(std::lround(std::clamp(sum[c] / sum[3], 0.0, 255.0)))
                           : 0;
        }
    }
    return out;
}

// `frame` scaled to cover (crop) or to fit inside (pad) `width` by `height`
// and cut or bordered to exactly that size, centred.
RgbaFrame Fit(const RgbaFrame& frame, int width, int height, FitMode mode, std::uint32_t border) {
    // Without a fit this test ends the function, since TargetSize then succeeds only with the
    // frame's own size. The scaling below therefore runs only for crop or pad.
    if (frame.width == width && frame.height == height)
        return frame;
    const double sx = double(width) / frame.width;
    const double sy = double(height) / frame.height;
    // Crop takes the larger factor so that both sides cover the box, pad the smaller so that both
    // stay inside. For 100 x 50 into 40 x 40 the factors are 0.4 and 0.8: crop makes 80 x 40, pad
    // makes 40 x 20.
    const double s = mode == FitMode::Crop ? std::max(sx, sy) : std::min(sx, sy);
    const auto scaled = [&](int side, double factor, int box) {
        // The cap at 2^30 keeps the rounded side within int when a very thin picture is enlarged,
        // and a side that would shrink to nothing keeps one pixel. The comparison with the box
        // then makes up for rounding: a cropped picture must not fall short of the box, nor a
        // padded one stick out of it.
        const double exact = std::min(side * factor, double(1 << 30));
        const int size = std::max(1, int(std::lround(exact)));
        return mode == FitMode::Crop ? std::max(size, box) : std::min(size, box);
    };
    const int scaledWidth = scaled(frame.width, s, width);
    const int scaledHeight = scaled(frame.height, s, height);
    // Where the scaled picture's left and top edges fall on the output
    // (negative when it is cut).
    const int left = (width - scaledWidth) / 2;
    const int top = (height - scaledHeight) / 2;
    // In the 100 x 50 example crop has left = -20, so the window starts at scaled column 20 and is
    // 40 wide. Pad has top = 10, so the window starts at 0, is 20 rows high and lands on output
    // rows 10 to 29.
    const int shownWidth = std::min(width, scaledWidth);
    const int shownHeight = std::min(height, scaledHeight);
    const RgbaFrame shown = ScaleWindow(frame, scaledWidth, scaledHeight, std::max(0, -left),
                                        std::max(0, -top), shownWidth, shownHeight);
    RgbaFrame out;
    out.width = width;
    out.height = height;
    out.delayMs = frame.delayMs;
    out.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    // The whole output is first filled with the opaque border colour; the picture is then laid
    // over it.
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i] = std::uint8_t(border >> 16);
        out.rgba[i + 1] = std::uint8_t(border >> 8);
        out.rgba[i + 2] = std::uint8_t(border);
        out.rgba[i + 3] = 0xFF;
    }
    const int atX = std::max(0, left);
    const int atY = std::max(0, top);
    // The rows are copied with their alpha and not blended with the border, so transparent parts
    // of the picture stay so until Opaque deals with them.
    for (int y = 0; y < shownHeight; ++y)
        std::copy_n(shown.At(0, y), 4 * std::size_t(shownWidth), out.At(atX, atY + y));
    return out;
}

// The size `frame` is made for `role`: as it stands when it fits; with a
// fit, the role's size (for a strip, the height and a whole number of
// pictures across). False, with `error`, when it does not fit and no fit
// was asked for.
bool TargetSize(const ConvertRole& role, const RgbaFrame& frame, FitMode fit,
                const std::string& name, int& width, int& height, std::string& error) {
    const Geometry g = GeometryOf(role);
    width = frame.width;
    height = frame.height;
    // A picture that already fits keeps its size whatever fit was asked for, so crop and pad
    // change nothing in it.
    if (SizeFits(g, width, height))
        return true;
    if (fit == FitMode::None) {
        error = name + ": the picture is " + SizeText(frame.width, frame.height) + " pixels; " +
                role.Name() + " needs " + RoleSizeText(role) +
                " (a fit, crop or pad, scales it to that)";
        return false;
    }
    if (g.width > 0) {
        width = g.width;
        height = g.height;
        return true;
    }
    // The role has no fixed width here, so the width follows from the height and is brought to a
    // multiple of the unit. An effect picture of 100 x 40 scaled to 16 rows is 40 wide, or 2.5
    // units of 16: crop rounds down to 32, pad up to 48.
    height = g.height;
    const double scaled = std::max(1.0, std::round(double(frame.width) * g.height / frame.height));
    const double units =
        fit == FitMode::Crop ? std::floor(scaled / g.unit) : std::ceil(scaled / g.unit);
    // At least one unit is kept, because crop would round a narrow picture down to none: 5 x 40
    // becomes 2 wide at 16 rows, and then 16.
    const double wide = std::max(1.0, units) * g.unit;
    // The limit is tested while the width is still a double, before the conversion to int, which a
    // huge value would not survive.
    if (wide > kMaxPictureSide) {
        error = name + ": the picture is " + SizeText(frame.width, frame.height) +
                " pixels; fitted to " + std::to_string(g.height) + " rows it would be " +
                std::to_string(std::llround(wide)) + " pixels wide, more than " +
                std::to_string(kMaxPictureSide);
        return false;
    }
    width = int(wide);
    return true;
}

// The opaque colours of `frame`: composed over the matte, or refused with
// the count of pixels that are not opaque.
bool Opaque(RgbaFrame& frame, const ConvertOptions& options, const std::string& name,
            std::string& error) {
    // Any alpha below 255 counts, so a single soft edge pixel is enough to need a matte. Without
    // one the frame is left as it was and only the error is set.
    std::size_t translucent = 0;
    for (std::size_t i = 3; i < frame.rgba.size(); i += 4)
        translucent += frame.rgba[i] != 0xFF ? 1 : 0;
    if (translucent == 0)
        return true;
    if (!options.matte) {
        error = name + ": " + std::to_string(translucent) + " of the picture's " +
                std::to_string(frame.rgba.size() / 4) +
                " pixels are transparent or partly so; a matte colour (RRGGBB) to compose "
                "them over makes them opaque";
        return false;
    }
    const std::uint32_t m = *options.matte;
    const int matte[3] = {int(m >> 16 & 0xFF), int(m >> 8 & 0xFF), int(m & 0xFF)};
    // Adding 127 before dividing by 255 rounds to the nearest value. A channel of 200 at alpha 128
    // over a matte of 255 gives (25600 + 32385 + 127) / 255 = 227.
    for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
        const int a = frame.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            frame.rgba[i + c] =
                std::uint8_t((frame.rgba[i + c] * a + matte[c] * (255 - a) + 127) / 255);
        frame.rgba[i + 3] = 0xFF;
    }
    return true;
}

// One frame ready for its role's encoding: the right size and opaque.
bool Prepare(const RgbaFrame& frame, const ConvertRole& role, const ConvertOptions& options,
             const std::string& name, RgbaFrame& out, std::string& error) {
    int width = 0;
    int height = 0;
    if (!TargetSize(role, frame, options.fit, name, width, height, error))
        return false;
    // Scaling comes before the opacity test, so transparent pixels that crop cuts away need no
    // matte, and those that scaling blends are judged by their result. With no matte given, a
    // padded border is black.
    out = Fit(frame, width, height, options.fit, options.matte.value_or(0));
    return Opaque(out, options, name, error);
}

// The file header and info header of a BMP whose colour table (or masks)
// takes `tableBytes` and whose rows `imageBytes`.
Bytes BmpHeaders(int width, int height, unsigned bitCount, std::uint32_t compression,
                 std::uint32_t tableBytes, std::uint32_t imageBytes, std::uint32_t colorsUsed) {
    // The same offset serves twice: as the start of the pixels and, with imageBytes added, as the
    // size of the whole file. The caller must append exactly tableBytes of table and then
    // imageBytes of rows.
    const std::uint32_t offset = std::uint32_t(kFileHeaderBytes) + kInfoHeaderBytes + tableBytes;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    AppendDword(out, offset + imageBytes);
    AppendDword(out, 0); // two reserved words
    AppendDword(out, offset);
    AppendDword(out, kInfoHeaderBytes);
    AppendDword(out, std::uint32_t(width));
    AppendDword(out, std::uint32_t(height)); // positive: bottom-up rows
    AppendWord(out, 1);                      // planes
    AppendWord(out, bitCount);
    AppendDword(out, compression);
    AppendDword(out, imageBytes);
    AppendDword(out, 0); // no resolution given
    AppendDword(out, 0);
    AppendDword(out, colorsUsed);
    AppendDword(out, 0); // every colour is important
    return out;
}

std::uint32_t Stride(int width, unsigned bitCount) {
    // BMP rows are padded to whole 32-bit units. Five pixels of 24 bits are 120 bits, and (120 +
    // 31) / 32 * 4 gives 16 bytes for 15 bytes of pixels.
    return (std::uint32_t(width) * bitCount + 31) / 32 * 4;
}

// One channel at `bits` bits: the nearest level, and the 8-bit value it
// stands for.
int Quantize(double value, int bits, double& shown) {
    const int levels = (1 << bits) - 1;
    // At 5 bits there are levels 0 to 31. A value of 200 gives 200 * 31 / 255 = 24.3, so level 24,
    // which stands for 197.4; the remaining 2.6 is what dithering passes on. The clamp is needed
    // because spread errors can carry a value outside 0 to 255.
    const int level = int(std::lround(std::clamp(value, 0.0, 255.0) * levels / 255.0));
    shown = level * 255.0 / levels;
    return level;
}

Bytes Encode16(const RgbaFrame& frame, const ConvertOptions& options) {
    // For 5-6-5 the masks are F800, 07E0 and 001F in hex, and the header must say BI_BITFIELDS for
    // them to count. For 5-5-5 they are 7C00, 03E0 and 001F, which is the layout BI_RGB already
    // means at 16 bits.
    const bool wide = options.rgb == Rgb16::Rgb565;
    const int bits[3] = {5, wide ? 6 : 5, 5};
    const int shifts[3] = {wide ? 11 : 10, 5, 0};
    const std::uint32_t stride = Stride(frame.width, 16);
    Bytes out = BmpHeaders(frame.width, frame.height, 16, wide ? BI_BITFIELDS : BI_RGB, kMaskBytes,
                           stride * std::uint32_t(frame.height), 0);
    // The masks, also for 5-5-5: the pixels start after them either way.
    for (int c = 0; c < 3; ++c)
        AppendDword(out, std::uint32_t((1 << bits[c]) - 1) << shifts[c]);
    const std::size_t pixelsAt = out.size();
    out.resize(pixelsAt + std::size_t(stride) * std::size_t(frame.height), 0);
    // Floyd-Steinberg: each channel's error goes 7/16 right, 3/16 down left,
    // 5/16 down, 1/16 down right.
    std::vector<double> here(std::size_t(frame.width + 2) * 3, 0.0);
    // Both rows have one spare pixel at each end, and pixel x sits at x + 1. Errors sent left of
    // the first pixel or right of the last one land in the spares, so the loop needs no edge
    // tests.
    std::vector<double> below(here.size(), 0.0);
    for (int y = 0; y < frame.height; ++y) {
        // The frame is stored top row first and the file bottom row first. Going through y in
        // frame order lets the errors run down the picture while the rows fill the file from its
        // end.
        std::uint8_t* row = out.data() + pixelsAt + std::size_t(frame.height - 1 - y) * stride;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.At(x, y);
            std::uint32_t value = 0;
            for (int c = 0; c < 3; ++c) {
                const std::size_t at = std::size_t(x + 1) * 3 + std::size_t(c);
                const double wanted = p[c] + (options.dither ? here[at] : 0.0);
                double shown = 0;
                value |= std::uint32_t(Quantize(wanted, bits[c], shown)) << shifts[c];
                if (options.dither) {
                    // The error is measured from the unclamped value, so what the clamp cut off is
                    // passed on too.
                    const double error = wanted - shown;
                    here[at + 3] += error * 7 / 16;
                    below[at - 3] += error * 3 / 16;
                    below[at] += error * 5 / 16;
                    below[at + 3] += error * 1 / 16;
                }
            }
            row[2 * x] = std::uint8_t(value);
            row[2 * x + 1] = std::uint8_t(value >> 8);
        }
        // The errors gathered for the next row become the current ones, and the old buffer is
        // cleared to gather anew. Without the clearing, errors from two rows above would be added
        // in again.
        here.swap(below);
        std::fill(below.begin(), below.end(), 0.0);
    }
    return out;
}

// Rows of 24-bit pixels, bottom-up, each padded to 4 bytes.
Bytes BottomUpBgr(const RgbaFrame& frame) {
    const std::uint32_t stride = Stride(frame.width, 24);
    Bytes rows(std::size_t(stride) * std::size_t(frame.height), 0);
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = rows.data() + std::size_t(frame.height - 1 - y) * stride;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.At(x, y);
            // Frames hold red, green, blue, alpha; the file wants blue, green, red, hence the
            // crossed indexes. Alpha is dropped, which is right only for a frame that Opaque has
            // passed.
            row[3 * x] = p[2];
            row[3 * x + 1] = p[1];
            row[3 * x + 2] = p[0];
        }
    }
    return rows;
}

Bytes Encode24(const RgbaFrame& frame) {
    const Bytes rows = BottomUpBgr(frame);
    Bytes out = BmpHeaders(frame.width, frame.height, 24, BI_RGB, 0, std::uint32_t(rows.size()), 0);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

int Brightness(const std::uint8_t* p) {
    // The weights add up to 1000 and the 500 rounds, so the result stays within 0 to 255: white
    // gives 255 and pure red (76245 + 500) / 1000 = 76.
    return (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000;
}

// The frames side by side as one picture of one bit a pixel.
Bytes EncodeEffect(const std::vector<RgbaFrame>& frames, int threshold) {
    // The frames may differ in width but must each have 16 rows, which Prepare has seen to. The
    // first frame is leftmost.
    int width = 0;
    for (const RgbaFrame& frame : frames)
        width += frame.width;
    const std::uint32_t stride = Stride(width, 1);
    Bytes out = BmpHeaders(width, kEffectRows, 1, BI_RGB, 8, stride * kEffectRows, 2);
    AppendDword(out, 0x00000000); // index 0: black
    AppendDword(out, 0x00FFFFFF); // index 1: white, a lit dot
    const std::size_t pixelsAt = out.size();
    out.resize(pixelsAt + std::size_t(stride) * kEffectRows, 0);
    int left = 0;
    for (const RgbaFrame& frame : frames) {
        for (int y = 0; y < kEffectRows; ++y) {
            std::uint8_t* row = out.data() + pixelsAt + std::size_t(kEffectRows - 1 - y) * stride;
            for (int x = 0; x < frame.width; ++x) {
                // The leftmost dot of a byte is its highest bit: dot 10 is byte 1, mask 0x80 >> 2
                // = 0x20. A brightness equal to the threshold lights the dot; the others keep the
                // 0 that resize gave them.
                const int at = left + x;
                if (Brightness(frame.At(x, y)) >= threshold)
                    row[at / 8] |= std::uint8_t(0x80 >> (at % 8));
            }
        }
        left += frame.width;
    }
    return out;
}

// The clip's timing: how many times each frame is shown, and the rate.
// With a frame rate each frame is shown once; otherwise each keeps its
// delay (a still picture kDefaultFrameMs), on a clock whose tick is the
// greatest common divisor of the delays.
void ClipTiming(const std::vector<RgbaFrame>& frames, const ConvertOptions& options,
                std::vector<std::uint32_t>& repeats, AviFormat& format) {
    repeats.assign(frames.size(), 1);
    if (options.fps) {
        // The rate is kept to a thousandth of a frame and written as a reduced fraction: 29.97
        // becomes 29970 / 1000 and then 2997 / 100.
        std::uint32_t rate = std::uint32_t(std::lround(*options.fps * 1000));
        std::uint32_t scale = 1000;
        const std::uint32_t common = std::gcd(rate, scale);
        format.rate = rate / common;
        format.scale = scale / common;
        return;
    }
    // Starting from 0 works because gcd(0, n) is n. Delays of 100 and 150 ms give a tick of 50 ms,
    // so the frames are repeated 2 and 3 times at a rate of 20 / 1.
    std::uint32_t tick = 0;
    for (const RgbaFrame& frame : frames)
        tick = std::gcd(tick, frame.delayMs != 0 ? frame.delayMs : kDefaultFrameMs);
    for (std::size_t i = 0; i < frames.size(); ++i)
        repeats[i] = (frames[i].delayMs != 0 ? frames[i].delayMs : kDefaultFrameMs) / tick;
    const std::uint32_t common = std::gcd(1000u, tick);
    format.rate = 1000 / common;
    format.scale = tick / common;
}

bool WriteClip(const std::vector<RgbaFrame>& frames, const ConvertRole& role,
               const ConvertOptions& options, const WriteSink& sink, std::string& error,
               std::string* summary) {
    AviFormat format;
    format.width = role.component->expects.width;
    format.height = role.component->expects.height;
    std::vector<std::uint32_t> repeats;
    ClipTiming(frames, options, repeats, format);
    // Delays with a small common divisor can multiply the frame count: 1000 and 1001 ms share only
    // 1 ms and need 2001 frames. The sum is therefore kept in 64 bits and tested before it is
    // narrowed for the writer, which is given the count before any frame.
    std::uint64_t total = 0;
    for (std::uint32_t repeat : repeats)
        total += repeat;
    if (total > AviWriter::kMaxFrames) {
        error = "the clip would have " + std::to_string(total) + " frames; a clip holds at most " +
                std::to_string(AviWriter::kMaxFrames);
        return false;
    }
    format.frames = std::uint32_t(total);
    AviWriter writer(format, sink);
    if (!writer.Begin()) {
        error = writer.Error();
        return false;
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The rows are built once per picture and handed over again for each repeat.
        const Bytes rows = BottomUpBgr(frames[i]);
        for (std::uint32_t n = 0; n < repeats[i]; ++n) {
            if (!writer.AddFrame(rows.data())) {
                error = writer.Error();
                return false;
            }
        }
    }
    if (!writer.Finish()) {
        error = writer.Error();
        return false;
    }
    if (summary != nullptr) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%g", double(format.rate) / format.scale);
        *summary = "an AVI of " + std::to_string(format.frames) + " frames of " +
                   SizeText(format.width, format.height) + " pixels, 24 bits, " + rate +
                   " frames a second";
    }
    return true;
}

} // namespace

std::string ConvertRole::Name() const {
    // A role without a component is the effect. The options begin with "--", which substr removes,
    // so messages use the same word that PictureRoleNamed accepts.
    return component == nullptr ? "effect" : std::string(component->option).substr(2);
}

std::optional<ConvertRole> RoleOfComponent(const StyleComponent& row) {
    if (row.kind == ComponentKind::Picture || row.kind == ComponentKind::Video)
        return ConvertRole{&row};
    return std::nullopt;
}

std::optional<ConvertRole> PictureRoleNamed(std::string_view word) {
    if (word == "effect")
        return ConvertRole{};
    for (const StyleComponent& row : kStyleComponents) {
        if (row.kind == ComponentKind::Picture && word == std::string_view(row.option).substr(2))
            return ConvertRole{&row};
    }
    return std::nullopt;
}

std::optional<ConvertRole> AviRoleNamed(std::string_view size) {
    if (size != "large" && size != "small")
        return std::nullopt;
    const std::string option = "--" + std::string(size) + "-avi";
    for (const StyleComponent& row : kStyleComponents) {
        if (row.kind == ComponentKind::Video && option == row.option)
            return ConvertRole{&row};
    }
    return std::nullopt;
}

// The order of the tests matters: a strip has a height too, so it must be recognised before the
// case that names only rows. An effect reaches that case and reads "16 rows".
std::string RoleSizeText(const ConvertRole& role) {
    const Geometry g = GeometryOf(role);
    if (g.width > 0)
        return SizeText(g.width, g.height) + " pixels";
    if (g.wholeUnits)
        return "n times " + SizeText(g.unit, g.height) + " pixels";
    if (g.height > 0)
        return std::to_string(g.height) + " rows";
    return "any size";
}

std::optional<std::uint32_t> ParseMatte(std::string_view text) {
    if (!text.empty() && text[0] == '#')
        text.remove_prefix(1);
    // Exactly six hex digits must remain, so the stoul below can neither throw nor overflow.
    // "#FF8000" and "ff8000" both give 0xFF8000, with red in the high byte, as Fit and Opaque take
    // it apart.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return std::uint32_t(std::stoul(std::string(text), nullptr, 16));
}

std::optional<FitMode> ParseFit(std::string_view text) {
    if (text == "crop")
        return FitMode::Crop;
    if (text == "pad")
        return FitMode::Pad;
    return std::nullopt;
}

std::optional<Rgb16> ParseRgb(std::string_view text) {
    if (text == "555")
        return Rgb16::Rgb555;
    if (text == "565")
        return Rgb16::Rgb565;
    return std::nullopt;
}

bool ConvertPictures(const std::vector<ConvertInput>& inputs, const ConvertRole& role,
                     const ConvertOptions& options, const WriteSink& sink, std::string& error,
                     std::string* summary) {
    if (inputs.empty()) {
        error = "no picture given";
        return false;
    }
    const bool takesFrames = role.IsEffect() || role.IsVideo();
    if (!takesFrames && inputs.size() != 1) {
        error = role.Name() + " takes one picture, not " + std::to_string(inputs.size()) +
                " (only an effect's picture and a clip take frames)";
        return false;
    }
    std::vector<RgbaFrame> frames;
    for (const ConvertInput& input : inputs) {
        // The count of inputs alone does not settle this, since a single GIF can hold several
        // frames.
        if (!takesFrames && input.picture.frames.size() != 1) {
            error = input.name + ": the picture has " +
                    std::to_string(input.picture.frames.size()) + " frames; " + role.Name() +
                    " takes one picture (only an effect's picture and a clip take frames)";
            return false;
        }
        // The frames of all inputs are joined in the order given, which becomes left to right in
        // an effect's picture and the showing order in a clip.
        for (const RgbaFrame& frame : input.picture.frames) {
            frames.emplace_back();
            if (!Prepare(frame, role, options, input.name, frames.back(), error))
                return false;
        }
    }
    if (role.IsVideo())
        return WriteClip(frames, role, options, sink, error, summary);
    Bytes file;
    std::string made;
    if (role.IsEffect()) {
        file = EncodeEffect(frames, options.threshold);
        made = "of 1 bit";
    } else if (role.component->expects.bitCount == 16) {
        file = Encode16(frames[0], options);
        made =
            options.rgb == Rgb16::Rgb565 ? "of 16 bits (5-6-5, bit fields)" : "of 16 bits (5-5-5)";
        if (options.dither)
            made += ", dithered";
    } else {
        file = Encode24(frames[0]);
        made = "of 24 bits";
    }
    if (!sink(file.data(), file.size())) {
        error = "the picture could not be written";
        return false;
    }
    if (summary != nullptr) {
        // The width is read back from the finished header, where it stands little-endian at byte
        // 18 (14 + 4), because an effect's width is the sum of its frames and is not kept
        // elsewhere.
        const std::uint32_t width = std::uint32_t(file[18]) | std::uint32_t(file[19]) << 8 |
                                    std::uint32_t(file[20]) << 16 | std::uint32_t(file[21]) << 24;
        const int height = role.IsEffect() ? kEffectRows : frames[0].height;
        *summary = "a " + SizeText(int(width), height) + " BMP " + made;
    }
    return true;
}

bool ConvertFiles(const std::vector<std::string>& paths, const ConvertRole& role,
                  const ConvertOptions& options, const WriteSink& sink, std::string& error,
                  std::string* summary) {
    std::vector<ConvertInput> inputs;
    for (const std::string& path : paths) {
        ConvertInput input{path, {}};
        std::string why;
        if (!images::ReadPictureFile(path, input.picture, why)) {
            // The path and ": " go in front of the reason, the form that ReasonOf takes apart
            // again.
            error = path + ": " + why;
            return false;
        }
        inputs.push_back(std::move(input));
    }
    return ConvertPictures(inputs, role, options, sink, error, summary);
}

bool ConvertFilesToDescriptor(const std::vector<std::string>& paths, const ConvertRole& role,
                              const ConvertOptions& options, int descriptor,
                              const std::string& outputName, std::string& error,
                              std::string* summary, std::uint64_t* written) {
    std::string reason;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
        platform::OpenDescriptorStream(descriptor, "wb", &reason), &std::fclose);
    if (!stream) {
        error = outputName + ": " + reason;
        return false;
    }
    // The sink can only answer false, so the system's reason is kept here and later replaces the
    // general message that the conversion sets.
    int writeError = 0;
    std::uint64_t bytes = 0;
    const WriteSink sink = [&](const void* data, std::size_t size) {
        if (std::fwrite(data, 1, size, stream.get()) != size) {
            writeError = errno;
            return false;
        }
        bytes += size;
        return true;
    };
    const bool made = ConvertFiles(paths, role, options, sink, error, summary);
    // Bytes may still sit in the stream's buffer when the conversion succeeds, so a full disk may
    // show up only in this flush. The close that follows at the end of the function reports
    // nothing.
    if (made && std::fflush(stream.get()) != 0)
        writeError = errno;
    if (writeError != 0) {
        error = outputName + ": " + std::strerror(writeError);
        return false;
    }
    if (written != nullptr)
        *written = bytes;
    return made;
}

std::string ReasonOf(const std::string& error, const std::string& path) {
    // Only an exact "path: " prefix is cut: for "a.png", "a.png: bad data" becomes "bad data",
    // while a message without the prefix comes back whole.
    return error.compare(0, path.size() + 2, path + ": ") == 0 ? error.substr(path.size() + 2)
                                                               : error;
}

platform::HGLOBAL ReadEffectPicture(const char* path, std::string* reason) {
    const ConvertRole effect{};
    // The null test must come first, because NeedsConversion takes a std::string, which cannot be
    // made from a null pointer.
    if (path == nullptr || !NeedsConversion(path))
        return dib::DibReadPath(path, reason);
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The converted BMP is gathered in memory and decoded by the same library as a BMP on disk, so
    // callers get one kind of result for every format.
    const WriteSink sink = [&](const void* data, std::size_t size) {
        const auto* from = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + size);
        return true;
    };
    if (!ConvertFiles({path}, effect, {}, sink, error)) {
        if (reason != nullptr)
            *reason = ReasonOf(error, path);
        return nullptr;
    }
    return dib::DibReadBytes(bytes.data(), bytes.size(), reason);
}

bool NeedsConversion(const std::string& path) {
    // The content decides and not the file's extension. An unknown format counts as needing no
    // conversion, so ReadEffectPicture passes such a file to the BMP reader, which gives the
    // reason if it fails.
    switch (images::SniffPictureFile(path)) {
    case PictureFormat::Png:
    case PictureFormat::Gif:
    case PictureFormat::Jpeg:
        return true;
    case PictureFormat::Bmp:
    case PictureFormat::Unknown:
        break;
    }
    return false;
}

} // namespace stylefile
