// The conversions: every kind of input for every role, read back by header
// bytes and pixels and by the component checks; the built-in effect
// pictures made again byte for byte; fit, matte, dither and the refusals;
// animated GIFs as an viewer composes them; and AVI clips walked chunk by
// chunk and read by ffprobe.
#include "stylefile/Convert.h"

#include "effects/EffectTable.h"
#include "platform/Resources.h"
#include "res/ResourceIds.h"
#include "stylefile/ComponentCheck.h"
#include "support/DibBuilder.h"
#include "support/PictureFiles.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace {

using dibtest::GetDword;
using picturetest::Bytes;
using picturetest::kOpaque;
using stylefile::ConvertOptions;
using stylefile::ConvertRole;
using ::testing::HasSubstr;

// Colours are plain 0xRRGGBB with no alpha. Pixel functions handed straight to the PNG builder
// must add kOpaque themselves, or the pixel counts as transparent.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlue = 0x0000FF;

// An unknown word fails the test but still returns a default role, so the caller runs on. A
// default ConvertRole converts to an effect picture, and several tests below pass ConvertRole{}
// for just that.
ConvertRole Role(const char* word) {
    const auto role = stylefile::PictureRoleNamed(word);
    EXPECT_TRUE(role.has_value()) << word;
    return role.value_or(ConvertRole{});
}

// Leaves the pixel function at the builder's default, so a test that looks only at sizes or
// messages need not set one.
picturetest::PngShape Shape(int width, int height, picturetest::PngKind kind) {
    picturetest::PngShape shape;
    shape.width = width;
    shape.height = height;
    shape.kind = kind;
    return shape;
}

dibtest::BmpOptions TopDown() {
    dibtest::BmpOptions options;
    options.topDown = true;
    return options;
}

// The size picks the header's generation: 12 is the old core header, 124 the V5 one.
dibtest::BmpOptions HeaderOf(std::uint32_t size) {
    dibtest::BmpOptions options;
    options.headerSize = size;
    return options;
}

// The outcome of one conversion. When an input does not decode, ok stays false, file stays empty
// and error holds the decoder's reason; otherwise error comes from the conversion itself.
struct Made {
    bool ok = false;
    Bytes file;
    std::string error;
    std::string summary;
};

// Runs the whole path in memory: each file is decoded first, then all pictures go to the converter
// in one call, so their order here is their order in the result. The first file that fails to
// decode ends it.
Made Convert(const std::vector<Bytes>& files, const ConvertRole& role,
             const ConvertOptions& options = {}) {
    Made made;
    std::vector<stylefile::ConvertInput> inputs;
    for (const Bytes& file : files) {
        // The name is taken before the push, so the inputs are called in0, in1 and so on.
        stylefile::ConvertInput input{"in" + std::to_string(inputs.size()), {}};
        if (!images::DecodePicture(file.data(), file.size(), input.picture, made.error))
            return made;
        inputs.push_back(std::move(input));
    }
    // The sink appends, so the result is the same whether the converter writes the file in one
    // piece or in many. Returning true tells it that the write worked.
    made.ok = stylefile::ConvertPictures(
        inputs, role, options,
        [&](const void* data, std::size_t size) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            made.file.insert(made.file.end(), bytes, bytes + size);
            return true;
        },
        made.error, &made.summary);
    return made;
}

// Little-endian, as BMP and RIFF store their numbers. The at() calls throw on a file that is too
// short, so a truncated result fails the test instead of reading past the end.
std::uint32_t Word(const Bytes& b, std::size_t at) {
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8;
}

// Two words, the low one first: the bytes 36 00 00 00 give 0x36, which is 54.
std::uint32_t Dword(const Bytes& b, std::size_t at) {
    return Word(b, at) | Word(b, at + 2) << 16;
}

// A pixel of a written bottom-up BMP, y from the top: the 16-bit value,
// 0xRRGGBB of 24 bits, or the bit of a one-bit picture.
std::uint32_t PixelOf(const Bytes& bmp, int x, int y) {
    // Fixed places in a BMP with a 40-byte header: pixel offset at 10, width at 18, height at 22,
    // bit count at 28. The height is taken as positive, so a top-down file would be read wrongly.
    const std::uint32_t offset = Dword(bmp, 10);
    const int width = int(Dword(bmp, 18));
    const int height = int(Dword(bmp, 22));
    const unsigned bits = Word(bmp, 28);
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 30 bytes, stored as 32.
    const std::size_t stride = dibtest::Stride(width, int(bits));
    // The bottom row is stored first. In a picture 7 rows high, y = 0 is therefore the seventh row
    // of the file, 6 strides after the offset.
    const std::size_t row = offset + std::size_t(height - 1 - y) * stride;
    if (bits == 16)
        return Word(bmp, row + 2 * std::size_t(x));
    // The file stores blue, green, red; the sum puts red on top again so that it compares with
    // kRed and the others.
    if (bits == 24)
        return std::uint32_t(bmp.at(row + 3 * x + 2)) << 16 |
               std::uint32_t(bmp.at(row + 3 * x + 1)) << 8 | bmp.at(row + 3 * x);
    // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted down by 7 -
    // 2 = 5.
    return (bmp.at(row + std::size_t(x) / 8) >> (7 - x % 8)) & 1;
}

// What a role's file must hold: its size, depth, pixel offset and
// compression, and the pixel values of red, white and black.
struct RoleCase {
    // The word looked up with Role(); it also goes into the trace and the name of the written
    // file.
    const char* role;
    int width;
    int height;
    unsigned bits;
    // 54 is the 14-byte file header plus the 40-byte info header. Two palette entries of 4 bytes
    // make it 62, three colour masks of 4 bytes make it 66.
    std::uint32_t offset;
    // As PixelOf returns them at this depth, so red is 0x7C00 in 5-5-5 but 0xFF0000 in 24 bits,
    // and one bit can only say dark or lit.
    std::uint32_t red, white, black;
};

// The strips hold more than one picture, which tests that a whole multiple is taken: 48 is two
// toolbars of 24 columns, 32 is two effect frames of 16.
const RoleCase kRoles[] = {
    {"bitmap", 480, 372, 16, 66, 0x7C00, 0x7FFF, 0},
    {"toolbars", 48, 72, 24, 54, kRed, kWhite, 0},
    {"menu-pics", 64, 32, 24, 54, kRed, kWhite, 0},
    {"item-pics", 10, 7, 24, 54, kRed, kWhite, 0},
    {"effect", 32, 16, 1, 62, 0, 1, 0}, // red is dark: brightness 76
};

// One kind of input, drawn as its left half in one colour and its right
// half white; `grey` kinds draw black on the left (they hold no red), and
// the lossy JPEG is compared with a tolerance.
struct InputKind {
    const char* name;
    bool grey;
    bool lossy;
    // The pixel function gives 0xRRGGBB without alpha. Each maker turns that into what its format
    // wants: an opaque colour, or an index into a palette of red and white.
    std::function<Bytes(int width, int height, const picturetest::PixelFunction& pixel)> make;
};

// Builds one BMP of any depth from a colour function. Below 16 bits a pixel is a palette index: 1
// for white and 0 for every other colour, which then shows as red.
Bytes Bmp(int width, int height, int bits, dibtest::BmpOptions options,
          const picturetest::PixelFunction& pixel) {
    dibtest::Picture p;
    p.width = width;
    p.height = height;
    p.bitCount = bits;
    p.palette = {kRed, kWhite};
    // From 16 bits up the pixels carry their colours themselves, so the palette must go.
    if (bits >= 16) {
        p.palette.clear();
        p.pixel = [&](int x, int y) { return pixel(x, y) | kOpaque; };
    } else {
        p.pixel = [&](int x, int y) { return (pixel(x, y) & 0xFFFFFF) == kWhite ? 1u : 0u; };
    }
    // Compression 3 is BI_BITFIELDS, where the masks tell which bits hold red, green and blue. The
    // fourth mask, alpha, is 0: these files declare no transparency, so no matte is needed.
    if (bits == 16 || bits == 32) {
        options.compression = 3;
        options.masks = bits == 16 ? std::vector<std::uint32_t>{0x7C00, 0x03E0, 0x001F, 0}
                                   : std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF, 0};
    }
    return dibtest::BmpFileOf(p, options);
}

std::vector<InputKind> InputKinds() {
    using picturetest::PngKind;
    // The inner function keeps kind and interlaced by value, because it is stored in the table and
    // called long after this outer call has returned. The references to the pixel function are
    // used up before PngFile returns.
    const auto png = [](PngKind kind, bool interlaced = false) {
        return [kind, interlaced](int w, int h, const picturetest::PixelFunction& pixel) {
            picturetest::PngShape shape;
            shape.width = w;
            shape.height = h;
            shape.kind = kind;
            shape.interlaced = interlaced;
            shape.pixel = [&](int x, int y) { return pixel(x, y) | kOpaque; };
            // A palette PNG's pixel function returns an index, not a colour, so the one set above
            // is replaced.
            if (kind == PngKind::Palette) {
                shape.palette = {kOpaque | kRed, kOpaque | kWhite};
                shape.pixel = [&](int x, int y) {
                    return (pixel(x, y) & 0xFFFFFF) == kWhite ? 1u : 0u;
                };
            }
            return picturetest::PngFile(shape);
        };
    };
    // Here too depth and options are copied into the maker, which outlives this call.
    const auto bmp = [](int bits, dibtest::BmpOptions options = {}) {
        return [bits, options](int w, int h, const picturetest::PixelFunction& pixel) {
            return Bmp(w, h, bits, options, pixel);
        };
    };
    // Each entry gives name, grey, lossy and maker. The BMP entries vary depth, row order and
    // header size, none of which may show in the output.
    return {
        {"PngRgb", false, false, png(PngKind::Rgb)},
        {"PngRgbaOpaque", false, false, png(PngKind::Rgba)},
        {"PngPalette", false, false, png(PngKind::Palette)},
        {"PngGrey", true, false, png(PngKind::Grey)},
        {"PngGreyAlpha", true, false, png(PngKind::GreyAlpha)},
        {"Png16Bits", false, false, png(PngKind::Rgb16)},
        {"PngInterlaced", false, false, png(PngKind::Rgba, true)},
        {"Jpeg", false, true,
         [](int w, int h, const picturetest::PixelFunction& pixel) {
             return picturetest::JpegFile(w, h, pixel);
         }},
        {"GifOneFrame", false, false,
         [](int w, int h, const picturetest::PixelFunction& pixel) {
             // Starts as a frame of index 0, red. The loop then writes each index row by row, the
             // comparison itself giving 1 for white and 0 for red.
             picturetest::GifFrame frame = picturetest::SolidGifFrame(w, h, 0, 0);
             for (int y = 0; y < h; ++y)
                 for (int x = 0; x < w; ++x)
                     frame.indices[std::size_t(y * w + x)] = (pixel(x, y) & 0xFFFFFF) == kWhite;
             return picturetest::GifFile(w, h, {kRed, kWhite}, {frame});
         }},
        {"Bmp1", false, false, bmp(1)},
        {"Bmp4", false, false, bmp(4)},
        {"Bmp8", false, false, bmp(8)},
        {"Bmp16BitFields", false, false, bmp(16)},
        {"Bmp24", false, false, bmp(24)},
        {"Bmp24TopDown", false, false, bmp(24, TopDown())},
        {"Bmp32BitFields", false, false, bmp(32)},
        {"Bmp24Core", false, false, bmp(24, HeaderOf(12))},
        {"Bmp24V5", false, false, bmp(24, HeaderOf(124))},
    };
}

// Gives each test its own temporary directory, for the checks that read a file by its path.
class ConvertTest : public ::testing::Test {
protected:
    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // file is complete when the path is returned. A second write under the same name replaces the
    // first.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // Removes the directory and the files in it when the test's fixture is destroyed.
    QTemporaryDir m_dir;
};

// Every input kind is converted for every role at exactly the role's size, so neither fit nor
// matte comes into play. What differs between inputs must vanish: the header checks below depend
// on the role alone.
TEST_F(ConvertTest, EveryKindOfInputMakesEachRolesFile) {
    for (const InputKind& kind : InputKinds()) {
        for (const RoleCase& r : kRoles) {
            SCOPED_TRACE(std::string(kind.name) + " as " + r.role);
            const std::uint32_t left = kind.grey ? 0x000000 : kRed;
            const int half = r.width / 2;
            const Bytes input =
                kind.make(r.width, r.height, [&](int x, int) { return x < half ? left : kWhite; });
            ASSERT_FALSE(input.empty());
            const Made made = Convert({input}, Role(r.role));
            ASSERT_TRUE(made.ok) << made.error;
            const Bytes& f = made.file;
            // An assertion that stops the test, since f[0] and f[1] below are read without a
            // bounds check.
            ASSERT_GE(f.size(), 54u);
            EXPECT_EQ(f[0], 'B');
            EXPECT_EQ(f[1], 'M');
            EXPECT_EQ(Dword(f, 2), f.size());
            EXPECT_EQ(Dword(f, 10), r.offset);
            // The output header has 40 bytes whatever the input had, also for the 12-byte and
            // 124-byte inputs.
            EXPECT_EQ(Dword(f, 14), 40u);
            EXPECT_EQ(int(Dword(f, 18)), r.width);
            EXPECT_EQ(int(Dword(f, 22)), r.height) << "positive: bottom-up";
            EXPECT_EQ(Word(f, 28), r.bits);
            EXPECT_EQ(Dword(f, 30), 0u) << "5-5-5 and 24 bits: compression 0";
            // Header plus padded rows and nothing after them: for item-pics 54 + 32 * 7 = 278
            // bytes.
            EXPECT_EQ(f.size(), r.offset + dibtest::Stride(r.width, int(r.bits)) * r.height);
            const std::uint32_t leftValue = kind.grey ? r.black : r.red;
            // The top, middle and bottom rows are looked at, so a wrong row order or stride that
            // shifts the halves would show.
            for (int y : {0, r.height / 2, r.height - 1}) {
                // JPEG red is not exact. In 5-5-5 the top five bits must reach 29 of 31, and 0x43
                // is green 2 with blue 3 (2 * 32 + 3). A lossy effect picture has no such branch:
                // the threshold absorbs the small error, so its bits are compared exactly.
                if (kind.lossy && r.bits == 16) {
                    const std::uint32_t p = PixelOf(f, 1, y);
                    EXPECT_GE(p >> 10, 29u) << "red";
                    EXPECT_LE(p & 0x3FF, 0x43u) << "little green or blue";
                    continue;
                }
                // The same tolerance in 24 bits: red at least 240, and the lower two bytes at most
                // green 16 with blue 16.
                if (kind.lossy && r.bits == 24) {
                    const std::uint32_t p = PixelOf(f, 1, y);
                    EXPECT_GE(p >> 16, 0xF0u);
                    EXPECT_LE(p & 0xFFFF, 0x1010u);
                    continue;
                }
                EXPECT_EQ(PixelOf(f, 0, y), leftValue) << "row " << y;
                // One column is left out on each side of the colour change. For item-pics half is
                // 5, so columns 3 and 6 are read.
                EXPECT_EQ(PixelOf(f, half - 2, y), leftValue) << "row " << y;
                EXPECT_EQ(PixelOf(f, half + 1, y), r.white) << "row " << y;
                EXPECT_EQ(PixelOf(f, r.width - 1, y), r.white) << "row " << y;
            }
            // The component checks take a path, so the result has to be on disk. Kind and role
            // together make the name unique.
            const std::string path = Write(std::string(kind.name) + "-" + r.role + ".bmp", f);
            const auto findings = std::string(r.role) == "effect"
                                      ? stylefile::CheckEffectPicture(path)
                                      : stylefile::CheckComponent(path, *Role(r.role).component);
            // Each finding is reported with its text, which tells more than a failed empty()
            // would.
            for (const stylefile::Finding& finding : findings)
                ADD_FAILURE() << stylefile::FormatFinding(finding);
        }
    }
}

TEST_F(ConvertTest, TheMainBitmapIn565HasBitFieldsAndRedIsF800) {
    ConvertOptions options;
    options.rgb = stylefile::Rgb16::Rgb565;
    picturetest::PngShape shape = Shape(480, 372, picturetest::PngKind::Rgb);
    // One red column and the rest green: green is the channel that has 6 bits here, so 0x07E0
    // proves the wider mask is used.
    shape.pixel = [](int x, int) { return kOpaque | (x == 0 ? kRed : 0x00FF00); };
    const Made made = Convert({picturetest::PngFile(shape)}, Role("bitmap"), options);
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_EQ(Dword(made.file, 30), 3u) << "BI_BITFIELDS";
    // With BI_BITFIELDS the three masks follow the 40-byte header, at 14 + 40 = 54.
    EXPECT_EQ(Dword(made.file, 54), 0xF800u);
    EXPECT_EQ(Dword(made.file, 58), 0x07E0u);
    EXPECT_EQ(Dword(made.file, 62), 0x001Fu);
    EXPECT_EQ(PixelOf(made.file, 0, 0), 0xF800u);
    EXPECT_EQ(PixelOf(made.file, 1, 0), 0x07E0u);
    EXPECT_THAT(made.summary, HasSubstr("5-6-5"));
    EXPECT_TRUE(
        stylefile::CheckComponent(Write("565.bmp", made.file), *Role("bitmap").component).empty());
}

// The 12 bytes after the header hold the masks also in 5-5-5, so that the
// pixels are at byte 66 for every reader.
TEST_F(ConvertTest, The555BitmapKeepsItsMasksBeforeThePixels) {
    picturetest::PngShape shape = Shape(480, 372, picturetest::PngKind::Rgb);
    shape.pixel = [](int, int) { return kOpaque | kRed; };
    const Made made = Convert({picturetest::PngFile(shape)}, Role("bitmap"));
    ASSERT_TRUE(made.ok) << made.error;
    // The masks stand here although the compression field is 0 for 5-5-5, so a reader must find
    // the pixels by the offset at byte 10, not by adding up header sizes.
    EXPECT_EQ(Dword(made.file, 54), 0x7C00u);
    EXPECT_EQ(Dword(made.file, 58), 0x03E0u);
    EXPECT_EQ(Dword(made.file, 62), 0x001Fu);
    EXPECT_EQ(Word(made.file, 66), 0x7C00u) << "the first pixel";
    // 480 pixels of 2 bytes are 960 a row, already a multiple of 4, so there is no padding.
    EXPECT_EQ(made.file.size(), 66u + 960u * 372u);
}

// Each built-in picture, read as a picture and made into an effect's
// picture, comes out as the built-in file, byte for byte.
TEST_F(ConvertTest, TheBuiltInEffectPicturesAreMadeAgainByteForByte) {
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        SCOPED_TRACE(effects::EffectTable.name[i]);
        // The picture is fetched through find, load and lock; its length comes from
        // SizeofResource, as the bytes carry no end mark.
        const platform::HRSRC resource =
            platform::FindResource(res::RT_PFF, effects::EffectTable.pffResourceId[i]);
        const auto* bytes = static_cast<const std::uint8_t*>(
            platform::LockResource(platform::LoadResource(resource)));
        ASSERT_NE(bytes, nullptr);
        const Bytes builtIn(bytes, bytes + platform::SizeofResource(resource));
        // The bytes go through the decoder like any user's file, and a default role asks for an
        // effect. Equality then covers header and palette as well as the pixels.
        const Made made = Convert({builtIn}, ConvertRole{});
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_EQ(made.file, builtIn);
    }
    // A 16 x 16 picture is the 126-byte layout.
    picturetest::PngShape shape = Shape(16, 16, picturetest::PngKind::Rgb);
    const Made one = Convert({picturetest::PngFile(shape)}, ConvertRole{});
    ASSERT_TRUE(one.ok) << one.error;
    // 62 bytes of headers and palette, then 16 rows of 2 bytes each padded to 4: 62 + 64 = 126.
    EXPECT_EQ(one.file.size(), 126u);
}

// All frames of all inputs are laid out from left to right in input order, so frame n starts at
// column 16 * n. Three GIF frames and one PNG give 64 columns.
TEST_F(ConvertTest, AnEffectTakesFramesSideBySideAndTheThresholdDecidesALitDot) {
    // An animated GIF of three 16 x 16 frames (dark, bright, mid grey), then
    // a PNG of one frame.
    const Bytes gif = picturetest::GifFile(16, 16, {0x000000, 0xFFFFFF, 0x808080, 0x202020},
                                           {picturetest::SolidGifFrame(16, 16, 0, 10),
                                            picturetest::SolidGifFrame(16, 16, 1, 10),
                                            picturetest::SolidGifFrame(16, 16, 2, 10)});
    picturetest::PngShape shape = Shape(16, 16, picturetest::PngKind::Rgb);
    shape.pixel = [](int x, int) { return kOpaque | (x < 8 ? 0xFFFFFFu : 0u); };
    const Made made = Convert({gif, picturetest::PngFile(shape)}, ConvertRole{});
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_EQ(Dword(made.file, 18), 64u);
    EXPECT_EQ(PixelOf(made.file, 3, 5), 0u);
    EXPECT_EQ(PixelOf(made.file, 16 + 3, 5), 1u);
    EXPECT_EQ(PixelOf(made.file, 32 + 3, 5), 1u) << "grey 128 is at the default threshold";
    // The PNG is the fourth frame, lit in its left half: column 7 is its last lit one and column 8
    // its first dark one.
    EXPECT_EQ(PixelOf(made.file, 48 + 7, 5), 1u);
    EXPECT_EQ(PixelOf(made.file, 48 + 8, 5), 0u);
    ConvertOptions higher;
    // A dot is lit when its brightness is at least the threshold. 128 passes at the default but
    // not at 129, so only the mid grey frame changes.
    higher.threshold = 129;
    const Made strict = Convert({gif}, ConvertRole{}, higher);
    ASSERT_TRUE(strict.ok) << strict.error;
    EXPECT_EQ(PixelOf(strict.file, 32 + 3, 5), 0u);
}

TEST_F(ConvertTest, TransparentPixelsNeedAMatte) {
    picturetest::PngShape shape = Shape(24, 72, picturetest::PngKind::Rgba);
    // The returned values must all have one type for the lambda's result to be deduced, hence the
    // u on the literals.
    shape.pixel = [](int x, int y) {
        if (y == 0 && x < 3)
            return 0x00FF0000u; // transparent red
        if (y == 1 && x == 0)
            return 0x80FF0000u; // half red
        return kOpaque | kWhite;
    };
    const Bytes png = picturetest::PngFile(shape);
    const Made refused = Convert({png}, Role("toolbars"));
    EXPECT_FALSE(refused.ok);
    // Three fully transparent pixels and one half transparent one are counted alike, out of 24 *
    // 72 = 1728.
    EXPECT_THAT(refused.error, HasSubstr("4 of the picture's 1728 pixels are transparent"));
    EXPECT_THAT(refused.error, HasSubstr("matte"));
    ConvertOptions options;
    options.matte = 0x0000FF;
    const Made made = Convert({png}, Role("toolbars"), options);
    ASSERT_TRUE(made.ok) << made.error;
    // A fully transparent pixel becomes the matte alone; the red stored under its zero alpha must
    // not leak through.
    EXPECT_EQ(PixelOf(made.file, 0, 0), kBlue);
    // Alpha 0x80 is 128 of 255: red gives 255 * 128 / 255 = 128, or 0x80, and the blue matte the
    // remaining 127, or 0x7F.
    EXPECT_EQ(PixelOf(made.file, 0, 1), 0x80007Fu) << "half red over blue";
    EXPECT_EQ(PixelOf(made.file, 5, 5), kWhite);
    // Digits of either case are read. Of the two refused, the first has only five digits and the
    // second has six characters with one that is not hexadecimal.
    EXPECT_EQ(stylefile::ParseMatte("#00ff7F"), 0x00FF7Fu);
    EXPECT_FALSE(stylefile::ParseMatte("12345"));
    EXPECT_FALSE(stylefile::ParseMatte("12345G"));
}

TEST_F(ConvertTest, AnotherSizeIsRefusedUnlessFitted) {
    // 960 x 372: red on the left half, blue on the right.
    picturetest::PngShape shape = Shape(960, 372, picturetest::PngKind::Rgb);
    shape.pixel = [](int x, int) { return kOpaque | (x < 480 ? kRed : kBlue); };
    const Bytes wide = picturetest::PngFile(shape);
    const Made refused = Convert({wide}, Role("bitmap"));
    EXPECT_FALSE(refused.ok);
    // The refusal names both the size found and the size needed.
    EXPECT_THAT(refused.error, HasSubstr("960 x 372"));
    EXPECT_THAT(refused.error, HasSubstr("480 x 372"));

    // Crop scales until the target is covered and cuts the rest evenly. Here the height already
    // fits, so columns 240 to 719 are kept and the colour change at 480 lands on column 240.
    ConvertOptions crop;
    crop.fit = stylefile::FitMode::Crop;
    const Made cut = Convert({wide}, Role("bitmap"), crop);
    ASSERT_TRUE(cut.ok) << cut.error;
    EXPECT_EQ(PixelOf(cut.file, 0, 0), 0x7C00u) << "the middle 480 columns";
    EXPECT_EQ(PixelOf(cut.file, 239, 371), 0x7C00u);
    EXPECT_EQ(PixelOf(cut.file, 240, 0), 0x001Fu);

    // Pad scales until the whole picture fits inside the target and fills the rest evenly: with
    // black, or with the matte if one is given.
    ConvertOptions pad;
    pad.fit = stylefile::FitMode::Pad;
    const Made bordered = Convert({wide}, Role("bitmap"), pad);
    ASSERT_TRUE(bordered.ok) << bordered.error;
    // Halved to 480 x 186, 93 rows of black above and below.
    EXPECT_EQ(PixelOf(bordered.file, 0, 92), 0u);
    // Rows 93 to 278 hold the picture, 186 in all; the pixels read here are just inside and just
    // outside both edges.
    EXPECT_EQ(PixelOf(bordered.file, 0, 93), 0x7C00u);
    EXPECT_EQ(PixelOf(bordered.file, 239, 278), 0x7C00u);
    EXPECT_EQ(PixelOf(bordered.file, 240, 93), 0x001Fu);
    EXPECT_EQ(PixelOf(bordered.file, 479, 279), 0u);
    pad.matte = kWhite;
    EXPECT_EQ(PixelOf(Convert({wide}, Role("bitmap"), pad).file, 0, 0), 0x7FFFu)
        << "the border in the matte colour";

    // Strips keep their height and become a whole number of pictures.
    picturetest::PngShape strip = Shape(100, 72, picturetest::PngKind::Rgb);
    const Bytes toolbar = picturetest::PngFile(strip);
    EXPECT_THAT(Convert({toolbar}, Role("toolbars")).error, HasSubstr("n times 24 x 72"));
    // 100 columns are 4.17 pictures of 24. Crop rounds down to 4 * 24 = 96, pad rounds up to 5 *
    // 24 = 120.
    EXPECT_EQ(Dword(Convert({toolbar}, Role("toolbars"), crop).file, 18), 96u);
    EXPECT_EQ(Dword(Convert({toolbar}, Role("toolbars"), pad).file, 18), 120u);
    // A thin picture scaled far up to be cut costs only the window kept.
    const Made thin = Convert({picturetest::PngFile(Shape(2, 4000, picturetest::PngKind::Rgb))},
                              Role("bitmap"), crop);
    // Covering 480 columns from 2 takes a factor of 240, which would make the 4000 rows 960000.
    // Only 372 of them are kept.
    ASSERT_TRUE(thin.ok) << thin.error;
    EXPECT_EQ(Dword(thin.file, 18), 480u);
    // The height sets the scale for a strip: 72 / 2 = 36, and 4000 * 36 = 144000 columns. The
    // refusal gives that computed width along with the limit.
    EXPECT_THAT(Convert({picturetest::PngFile(Shape(4000, 2, picturetest::PngKind::Rgb))},
                        Role("toolbars"), crop)
                    .error,
                HasSubstr("fitted to 72 rows it would be 144000 pixels wide, more than 16384"));
    // An effect's 32 x 32 frames become 16 x 16 ones.
    const Bytes big = picturetest::GifFile(
        32, 32, {0, 0xFFFFFF},
        {picturetest::SolidGifFrame(32, 32, 1, 10), picturetest::SolidGifFrame(32, 32, 0, 10)});
    EXPECT_THAT(Convert({big}, ConvertRole{}).error, HasSubstr("16 rows"));
    // Each frame is fitted on its own and then set beside the others. Two halved frames give 32
    // columns, with the bright one ending at column 15 and the dark one beginning at column 16.
    const Made frames = Convert({big}, ConvertRole{}, crop);
    ASSERT_TRUE(frames.ok) << frames.error;
    EXPECT_EQ(Dword(frames.file, 18), 32u);
    EXPECT_EQ(PixelOf(frames.file, 15, 15), 1u);
    EXPECT_EQ(PixelOf(frames.file, 16, 0), 0u);
}

TEST_F(ConvertTest, DitherKeepsTheMeanOfAFlatColour) {
    // Red 135 lies between the 5-bit levels 16 (131.6) and 17 (139.8).
    picturetest::PngShape shape = Shape(480, 372, picturetest::PngKind::Rgb);
    // 135 * 31 / 255 is 16.41. Plain rounding therefore gives level 16 everywhere, while dithering
    // must put about 41 of 100 pixels on level 17 to keep the mean.
    shape.pixel = [](int, int) { return kOpaque | 0x870000u; };
    const Bytes flat = picturetest::PngFile(shape);
    ConvertOptions dither;
    dither.dither = true;
    for (bool dithered : {false, true}) {
        const Made made = Convert({flat}, Role("bitmap"), dithered ? dither : ConvertOptions{});
        ASSERT_TRUE(made.ok) << made.error;
        std::map<std::uint32_t, int> levels;
        double sum = 0;
        for (int y = 0; y < 372; ++y)
            for (int x = 0; x < 480; ++x) {
                // In 5-5-5 the top bit is unused and clear, so the shift leaves just red, 0 to 31.
                const std::uint32_t red = PixelOf(made.file, x, y) >> 10;
                ++levels[red];
                // Scaled back to 0 to 255, so that the mean compares with the input's 135.
                sum += red * 255.0 / 31;
            }
        if (!dithered) {
            EXPECT_EQ(levels.size(), 1u);
            EXPECT_EQ(levels.begin()->first, 16u);
        } else {
            // Dither may use only the two levels next to the true value; a third would be visible
            // noise in a flat area.
            EXPECT_EQ(levels.size(), 2u);
            EXPECT_NEAR(sum / (480 * 372), 135.0, 0.1);
        }
    }
}

TEST_F(ConvertTest, StillRolesTakeOnePictureAndBadFilesAreNamed) {
    picturetest::PngShape shape = Shape(10, 7, picturetest::PngKind::Rgb);
    const Bytes png = picturetest::PngFile(shape);
    // Two files and one file of two frames are separate refusals, each with its own message: a
    // still role has room for one picture only.
    EXPECT_THAT(Convert({png, png}, Role("item-pics")).error,
                HasSubstr("takes one picture, not 2"));
    const Bytes animated = picturetest::GifFile(
        10, 7, {0, 0xFFFFFF},
        {picturetest::SolidGifFrame(10, 7, 1, 10), picturetest::SolidGifFrame(10, 7, 0, 10)});
    EXPECT_THAT(Convert({animated}, Role("item-pics")).error, HasSubstr("has 2 frames"));

    const std::string text = Write("notes.txt", Bytes{'h', 'i', '!', '\n'});
    std::string error;
    // ConvertFiles reads from disk itself, and its errors begin with the path, so with several
    // files the user can tell which one is meant. The sink here throws the bytes away.
    EXPECT_FALSE(stylefile::ConvertFiles(
        {text}, Role("bitmap"), {}, [](const void*, std::size_t) { return true; }, error));
    EXPECT_EQ(error, text + ": not a PNG, GIF, JPEG or BMP file");
    Bytes cut = png;
    // Half the file still begins with the PNG signature, so it is recognised as PNG and the
    // message says unreadable, not unknown.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(stylefile::ConvertFiles(
        {Write("cut.png", cut)}, Role("item-pics"), {},
        [](const void*, std::size_t) { return true; }, error));
    EXPECT_THAT(error, HasSubstr("cut.png: not a readable PNG file"));
    // These four bytes are only the start of a JPEG, enough to be recognised by and nothing more.
    EXPECT_FALSE(stylefile::ConvertFiles(
        {Write("cut.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0})}, Role("item-pics"), {},
        [](const void*, std::size_t) { return true; }, error));
    EXPECT_THAT(error, HasSubstr("cut.jpg: not a readable JPEG file"));
}

// Frames are the screen as a viewer shows it: what a frame does not paint
// (or paints with its transparent index) shows the frame before, after
// that frame's disposal.
TEST_F(ConvertTest, AnAnimatedGifsFramesAreComposed) {
    // Index 0 is red over the whole 8 x 8 screen. It is the ground on which the two smaller frames
    // are judged.
    picturetest::GifFrame first = picturetest::SolidGifFrame(8, 8, 0, 10);
    picturetest::GifFrame second = picturetest::SolidGifFrame(2, 2, 1, 20);
    second.left = 4;
    second.top = 4;
    // The index's own palette colour is white, which occurs nowhere else in this GIF, so a decoder
    // that painted it would be caught.
    second.indices[0] = 2; // the transparent index
    second.transparent = 2;
    // Acts after the second frame has been shown and before the third is drawn: its 2 x 2
    // rectangle is cleared, so it is visible only in frame 2 of the result.
    second.disposal = DISPOSE_BACKGROUND;
    picturetest::GifFrame third = picturetest::SolidGifFrame(1, 1, 1, 30);
    const Bytes gif = picturetest::GifFile(8, 8, {kRed, kBlue, kWhite, 0}, {first, second, third});
    images::DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(images::DecodePicture(gif.data(), gif.size(), picture, error)) << error;
    ASSERT_EQ(picture.frames.size(), 3u);
    // The decoder's bytes are red, green, blue, alpha; they are put together as 0xAARRGGBB to
    // compare with kOpaque and a colour.
    const auto rgba = [&](int frame, int x, int y) {
        const std::uint8_t* p = picture.frames[std::size_t(frame)].At(x, y);
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 |
               p[2];
    };
    // GIF delays count hundredths of a second: 20 becomes 200 ms.
    EXPECT_EQ(picture.frames[1].delayMs, 200u);
    EXPECT_EQ(rgba(1, 4, 4), kOpaque | kRed) << "the transparent index shows the frame before";
    EXPECT_EQ(rgba(1, 5, 4), kOpaque | kBlue);
    EXPECT_EQ(rgba(1, 0, 0), kOpaque | kRed);
    EXPECT_EQ(rgba(2, 0, 0), kOpaque | kBlue);
    // Cleared means fully transparent, alpha 0, not the palette's background colour.
    EXPECT_EQ(rgba(2, 5, 5), 0u) << "the second frame's rectangle was cleared";
    EXPECT_EQ(rgba(2, 1, 1), kOpaque | kRed);
}

// The RIFF chunks of a clip, as a flat list of ids with their sizes and
// offsets.
struct Chunk {
    // Four characters; for RIFF and LIST the type code is added after a colon, as in LIST:hdrl,
    // because the bare id would not tell the lists apart.
    std::string id;
    // The offset of the id, not of the data, which begin 8 bytes later.
    std::size_t at;
    // The data's bytes as the file states them, without the 8-byte chunk header and the pad byte.
    // For a list it includes the 4-byte type code.
    std::uint32_t size;
};

// Lists each container just before the chunks it holds, so the tests can rely on fixed positions
// in the result. The range runs from begin up to, but not including, end.
std::vector<Chunk> Walk(const Bytes& file, std::size_t begin, std::size_t end) {
    std::vector<Chunk> chunks;
    for (std::size_t at = begin; at + 8 <= end;) {
        Chunk chunk{
            std::string(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at) + 4),
            at, Dword(file, at + 4)};
        chunks.push_back(chunk);
        if (chunk.id == "LIST" || chunk.id == "RIFF") {
            // The name is changed in the stored copy; chunk keeps the bare id it was compared by.
            chunks.back().id += ":" + std::string(file.begin() + std::ptrdiff_t(at) + 8,
                                                  file.begin() + std::ptrdiff_t(at) + 12);
            // The inner chunks start after id, size and type code, 12 bytes in, and end where the
            // list's data end, counted from byte 8.
            const auto inner = Walk(file, at + 12, at + 8 + chunk.size);
            chunks.insert(chunks.end(), inner.begin(), inner.end());
        }
        // Chunks start at even offsets: data of 5 bytes take a pad byte that the size does not
        // count, so the next chunk is 8 + 5 + 1 = 14 bytes on.
        at += 8 + chunk.size + (chunk.size & 1);
    }
    return chunks;
}

// Makes a clip from a GIF of solid 50 x 54 frames, red for even and blue for odd ones, with delays
// in hundredths of a second. That is the size of the large clip; crop lets the same frames serve
// the small one.
Bytes ClipOf(const std::vector<int>& delaysCs, const char* size = "large",
             std::optional<double> fps = {}) {
    std::vector<picturetest::GifFrame> frames;
    for (std::size_t i = 0; i < delaysCs.size(); ++i)
        frames.push_back(picturetest::SolidGifFrame(50, 54, std::uint8_t(i % 2), delaysCs[i]));
    ConvertOptions options;
    options.fps = fps;
    options.fit = stylefile::FitMode::Crop;
    const Made made = Convert({picturetest::GifFile(50, 54, {kRed, kBlue}, frames)},
                              *stylefile::AviRoleNamed(size), options);
    EXPECT_TRUE(made.ok) << made.error;
    return made.file;
}

TEST_F(ConvertTest, AClipIsOneStreamOfBottomUpFramesWithAnIndex) {
    // Delays of 100, 100 and 200 ms: a 10 fps clip that shows the last
    // frame twice.
    const Bytes clip = ClipOf({10, 10, 20});
    const std::vector<Chunk> chunks = Walk(clip, 0, clip.size());
    std::vector<std::string> ids;
    for (const Chunk& c : chunks)
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"RIFF:AVI ", "LIST:hdrl", "avih", "LIST:strl", "strh",
                                             "strf", "LIST:movi", "00db", "00db", "00db", "00db",
                                             "idx1"}));
    // A RIFF size leaves out its own id and size field, 8 bytes.
    EXPECT_EQ(chunks[0].size + 8, clip.size());
    const std::size_t avih = chunks[2].at + 8;
    // 1000000 / 10 frames a second.
    EXPECT_EQ(Dword(clip, avih), 100000u) << "microseconds a frame";
    EXPECT_EQ(Dword(clip, avih + 12), 0x10u) << "AVIF_HASINDEX";
    EXPECT_EQ(Dword(clip, avih + 16), 4u) << "frames";
    EXPECT_EQ(Dword(clip, avih + 24), 1u) << "streams";
    EXPECT_EQ(Dword(clip, avih + 32), 50u);
    EXPECT_EQ(Dword(clip, avih + 36), 54u);
    const std::size_t strh = chunks[4].at + 8;
    EXPECT_EQ(
        std::string(clip.begin() + std::ptrdiff_t(strh), clip.begin() + std::ptrdiff_t(strh) + 4),
        "vids");
    EXPECT_EQ(Dword(clip, strh + 20), 1u) << "scale";
    // The rate divided by the scale is the frame rate, 10 / 1.
    EXPECT_EQ(Dword(clip, strh + 24), 10u) << "rate";
    EXPECT_EQ(Dword(clip, strh + 32), 4u) << "length";
    const std::size_t strf = chunks[5].at + 8;
    // The strf data are a 40-byte bitmap header without the 14-byte file header, so each field
    // sits 14 bytes lower than in a BMP file: the height at 8 instead of 22.
    EXPECT_EQ(Dword(clip, strf + 8), 54u) << "a positive height: bottom-up";
    EXPECT_EQ(Word(clip, strf + 14), 24u);
    EXPECT_EQ(Dword(clip, strf + 16), 0u) << "BI_RGB";
    // 50 pixels of 3 bytes are 150, padded to 152, times 54 rows: 8208.
    const std::uint32_t frameBytes = 152 * 54;
    // The index counts its offsets from here, so the first frame, right after the type code, is at
    // 4 and the second at 4 + 8 + 8208 = 8220.
    const std::size_t movi = chunks[6].at + 8; // the list's type code
    for (int i = 0; i < 4; ++i) {
        const Chunk& frame = chunks[std::size_t(7 + i)];
        EXPECT_EQ(frame.size, frameBytes);
        // Red, blue, red, red: the frames' colours, the last one twice.
        const std::uint8_t* first = clip.data() + frame.at + 8;
        EXPECT_EQ(first[0], i == 1 ? 0xFF : 0x00) << "frame " << i << ": blue byte";
        EXPECT_EQ(first[2], i == 1 ? 0x00 : 0xFF) << "frame " << i << ": red byte";
        // An index entry is 16 bytes: id, flags, offset and size, each of four.
        const std::size_t entry = chunks[11].at + 8 + 16 * std::size_t(i);
        EXPECT_EQ(std::string(clip.begin() + std::ptrdiff_t(entry),
                              clip.begin() + std::ptrdiff_t(entry) + 4),
                  "00db");
        EXPECT_EQ(Dword(clip, entry + 4), 0x10u) << "a key frame";
        EXPECT_EQ(Dword(clip, entry + 8), frame.at - movi);
        EXPECT_EQ(Dword(clip, entry + 12), frameBytes);
    }
    // Four entries of 16 bytes: a repeated frame is stored and indexed like any other.
    EXPECT_EQ(chunks[11].size, 64u);
    EXPECT_TRUE(stylefile::CheckComponent(Write("clip.avi", clip),
                                          *stylefile::AviRoleNamed("large")->component)
                    .empty());
}

// Without a frame rate the clock must hit every delay exactly, so the tick is the greatest common
// divisor and longer frames are repeated. A given rate overrides the delays.
TEST_F(ConvertTest, AClipsClockIsTheCommonDivisorOfItsDelaysOrTheFrameRate) {
    // 100 and 150 ms: a 50 ms tick (20 a second), frames shown 2 and 3 times.
    const Bytes clip = ClipOf({10, 15});
    // Offset of the strh data: the RIFF header 12, the hdrl list header 12, the avih chunk 8 + 56
    // = 64, the strl list header 12 and strh's own id and size 8.
    const std::size_t strh = 12 + 12 + 64 + 12 + 8;
    EXPECT_EQ(Dword(clip, strh + 20), 1u);
    EXPECT_EQ(Dword(clip, strh + 24), 20u);
    EXPECT_EQ(Dword(clip, strh + 32), 5u);
    // With a frame rate each frame is shown once.
    const Bytes fixed = ClipOf({10, 15}, "small", 12.5);
    // 12.5 is not a whole number, so it is written as the fraction 25 / 2.
    EXPECT_EQ(Dword(fixed, strh + 20), 2u);
    EXPECT_EQ(Dword(fixed, strh + 24), 25u);
    EXPECT_EQ(Dword(fixed, strh + 32), 2u);
    // The width field, 32 bytes into the avih data, shows that the small role's 35 columns were
    // used.
    EXPECT_EQ(Dword(fixed, 12 + 12 + 8 + 32), 35u);
    // 655.35 s and 10 ms: more frames than a clip holds.
    std::vector<picturetest::GifFrame> frames = {picturetest::SolidGifFrame(50, 54, 0, 65535),
                                                 picturetest::SolidGifFrame(50, 54, 1, 2)};
    // Delays of 65535 and 2 hundredths share only a tick of one hundredth, so the clip would need
    // 65535 + 2 = 65537 frames.
    const Made tooLong = Convert({picturetest::GifFile(50, 54, {kRed, kBlue}, frames)},
                                 *stylefile::AviRoleNamed("large"));
    EXPECT_FALSE(tooLong.ok);
    EXPECT_THAT(tooLong.error, HasSubstr("at most 65535"));
}

TEST_F(ConvertTest, FfprobeReadsAClipAsOneRawBgr24Stream) {
    // Any exit status other than 0 skips the test, so a machine without the tool still passes.
    if (std::system("ffprobe -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe, the reader this test compares with, is not installed";
    // Seven equal delays share a tick of their own length, so no frame is repeated and seven are
    // expected.
    const std::string path = Write("probe.avi", ClipOf({10, 10, 10, 10, 10, 10, 10}, "small"));
    // With -count_frames the tool reads the stream and counts what it finds, so the number does
    // not come from the clip's header. Error output is joined to the result, so a complaint breaks
    // the comparison below and shows in its message.
    const std::string command =
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,pix_fmt,width,height,nb_read_frames -of csv=p=0 '" +
        path + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    // A line longer than the buffer comes in pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    // Only once the output has been read to its end is the pipe closed, which gives the tool's
    // exit status.
    ASSERT_EQ(pclose(pipe), 0) << out;
    // The fields come in the tool's own order, not in the order asked for: the codec's name stands
    // before its type.
    EXPECT_EQ(out, "rawvideo,video,35,13,bgr24,7\n");
}

// check looks at a picture the compile converts as what it makes of it:
// only a picture that cannot be converted is a finding.
TEST_F(ConvertTest, CheckTellsOnlyAPictureThatCannotBeConverted) {
    const std::string fits =
        Write("fits.png", picturetest::PngFile(Shape(480, 372, picturetest::PngKind::Rgb)));
    // 48 x 48 fits neither role: it is not 480 x 372, and an effect's frames are 16 rows high.
    const std::string small =
        Write("small.png", picturetest::PngFile(Shape(48, 48, picturetest::PngKind::Rgb)));
    const stylefile::StyleComponent& bitmap = *Role("bitmap").component;
    EXPECT_TRUE(stylefile::CheckComponent(fits, bitmap).empty());
    const auto findings = stylefile::CheckComponent(small, bitmap);
    ASSERT_EQ(findings.size(), 1u);
    // The whole text is compared, since it must name the role, the size found, the size needed and
    // the way out.
    EXPECT_EQ(findings[0].message, "cannot be converted for bitmap: the picture is 48 x 48 "
                                   "pixels; bitmap needs 480 x 372 pixels (a fit, crop or pad, "
                                   "scales it to that)");
    const auto effect = stylefile::CheckEffectPicture(small);
    ASSERT_EQ(effect.size(), 1u);
    EXPECT_THAT(effect[0].message,
                HasSubstr("cannot be converted for effect: the picture is 48 x 48"));
    // 64 x 16 is four frames side by side, so it converts as it is.
    EXPECT_TRUE(
        stylefile::CheckEffectPicture(
            Write("strip.png", picturetest::PngFile(Shape(64, 16, picturetest::PngKind::Rgb))))
            .empty());
}

// A file cut anywhere decodes, or is refused with a reason; never a crash,
// never a frame whose pixels do not match its size.
TEST_F(ConvertTest, EveryCutOfAPictureIsDecodedOrRefused) {
    // Interlacing spreads the picture over several passes, so cuts fall between and inside them.
    // Alpha goes up to 39 * 6 = 234 and green to 29 * 8 = 232, so neither spills into the next
    // byte.
    picturetest::PngShape shape = Shape(40, 30, picturetest::PngKind::Rgba);
    shape.interlaced = true;
    shape.pixel = [](int x, int y) {
        return std::uint32_t(x * 6) << 24 | std::uint32_t(y * 8) << 8;
    };
    const Bytes files[] = {
        picturetest::PngFile(shape),
        picturetest::GifFile(
            20, 10, {0, kRed, kBlue, kWhite},
            {picturetest::SolidGifFrame(20, 10, 1, 5), picturetest::SolidGifFrame(20, 10, 2, 5)}),
        picturetest::JpegFile(40, 30, [](int x, int y) { return std::uint32_t(x * 6 + y); }),
    };
    for (const Bytes& file : files) {
        // From no bytes at all up to the whole file, both ends included.
        for (std::size_t size = 0; size <= file.size(); ++size) {
            images::DecodedPicture picture;
            std::string error;
            if (!images::DecodePicture(file.data(), size, picture, error)) {
                // A refusal without a reason would leave the user with an empty message.
                EXPECT_FALSE(error.empty()) << size;
                continue;
            }
            // Success promises at least one frame, so callers may use the first without asking.
            ASSERT_FALSE(picture.frames.empty()) << size;
            // Four bytes a pixel, also for a frame of which only part was read. The cast makes the
            // product a size_t rather than an int.
            for (const images::RgbaFrame& frame : picture.frames)
                ASSERT_EQ(frame.rgba.size(), std::size_t(frame.width) * frame.height * 4) << size;
        }
    }
}

} // namespace
