// The compile's conversions in the process: a PNG component and a GIF effect
// picture are stored as convert makes them (with the element's options), a
// BMP stays byte for byte, and a picture that cannot be converted fails the
// run before anything is written, naming its element and its file.
#include "CompileFixture.h"
#include "stylefile/Convert.h"
#include "support/PictureFiles.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;

// The component helper takes strings. Copying by range keeps zero bytes inside the picture data.
std::string Text(const picturetest::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// What convert makes of `path` for `role` with `options`.
std::string Converted(const std::string& path, const stylefile::ConvertRole& role,
                      const stylefile::ConvertOptions& options = {}) {
    // The callback may be called more than once, so each piece is appended. A failed conversion is
    // reported here but doesn't stop the test; whatever was gathered is still returned.
    std::string made;
    std::string error;
    EXPECT_TRUE(stylefile::ConvertFiles(
        {path}, role, options,
        [&](const void* data, std::size_t size) {
            made.append(static_cast<const char*>(data), size);
            return true;
        },
        error))
        << error;
    return made;
}

class CompileConversionTest : public CompileFixture {};

TEST_F(CompileConversionTest, PicturesAreStoredAsConvertMakesThemAndBmpsAsTheyStand) {
    picturetest::PngShape main;
    main.width = 480;
    main.height = 372;
    main.kind = picturetest::PngKind::Rgba;
    // Two pixel values in diagonal stripes, so the picture isn't one flat colour.
    main.pixel = [](int x, int y) { return (x + y) % 7 == 0 ? 0x80FF0000u : 0xFF2040A0u; };
    const std::string png = component("main.png", Text(picturetest::PngFile(main)));
    // Two 16 x 16 frames from a two-colour palette, expected to end up side by side as a 32 x 16
    // strip of 1 bit.
    const std::string gif = component(
        "dots.gif", Text(picturetest::GifFile(16, 16, {0, 0xFFFFFF},
                                              {picturetest::SolidGifFrame(16, 16, 1, 10),
                                               picturetest::SolidGifFrame(16, 16, 0, 10)})));
    // Starts with "BM" but holds no valid picture, so finding these exact bytes in the style shows
    // that nothing tried to decode or rewrite them.
    const std::string bmp = component("tools.bmp", "BM not really a picture, copied as it is");
    stylefile::StyleFields fields;
    fields.bitmap = png;
    fields.toolbars = bmp;
    fields.largeAvi = bmp; // a BMP is stored as it stands, whatever its place
    // Index 1 is NETGET's place in the effect table.
    effects::EffectSetFileName(1, gif.c_str());
    stylefile::CompileOptions options;
    stylefile::ConvertOptions bitmap;
    bitmap.rgb = stylefile::Rgb16::Rgb565;
    bitmap.matte = 0xFFFFFF;
    // Options are keyed by element name. NETGET has no entry, so its picture is converted with the
    // defaults.
    options.conversions["Bitmap"] = bitmap;

    const stylefile::CompileResult result =
        stylefile::CompileStyle(fields, effects::EffectTableRows(), output(), options);
    ASSERT_EQ(result.outcome, stylefile::CompileOutcome::Success) << result.reason;
    // The list must match exactly, so the two elements given a BMP may not appear in it.
    EXPECT_EQ(result.converted,
              (std::vector<std::string>{
                  "Bitmap: " + png + " (PNG): a 480 x 372 BMP of 16 bits (5-6-5, bit fields)",
                  "NETGET: " + gif + " (GIF): a 32 x 16 BMP of 1 bit"}));
    std::string error;
    const auto elements = stylefile_test::ReadStyle(output(), &error);
    ASSERT_FALSE(elements.empty()) << error;
    // The expected bytes come from a separate run of convert with the same role and options, so
    // this checks that compile passes both on, not what the pixels are.
    EXPECT_EQ(
        elements.at("Bitmap").bytes,
        Converted(png, *stylefile::RoleOfComponent(*stylefile::FindComponent("Bitmap")), bitmap));
    // An effect's picture is stored under the effect's own name, and a default-constructed role
    // stands for an effect.
    EXPECT_EQ(elements.at("NETGET/Bitmap").bytes, Converted(gif, stylefile::ConvertRole{}));
    EXPECT_EQ(elements.at("Toolbars").bytes, "BM not really a picture, copied as it is");
    EXPECT_EQ(elements.at("LargeAVI").bytes, "BM not really a picture, copied as it is");
    EXPECT_TRUE(std::filesystem::is_empty(tempDir())) << "the converted files had no name";
}

TEST_F(CompileConversionTest, APictureThatCannotBeConvertedFailsTheRunBeforeItWrites) {
    picturetest::PngShape small;
    // 8 x 8 fits neither use below: an effect needs 16 rows, the small clip 35 x 13 pixels.
    small.width = small.height = 8;
    const std::string png = component("small.png", Text(picturetest::PngFile(small)));
    // An earlier style stands at the output path, so any write or truncation by a failing run
    // would show at the end.
    ASSERT_TRUE(testing_cfb::WriteWholeFile(output(), "the old style"));
    effects::EffectSetFileName(3, png.c_str());
    stylefile::StyleFields fields;
    const stylefile::CompileResult effect =
        stylefile::CompileStyle(fields, effects::EffectTableRows(), output());
    // A failed conversion shares the outcome of a failed write; the element, path and reason tell
    // what went wrong.
    EXPECT_EQ(effect.outcome, stylefile::CompileOutcome::WriteFailed);
    EXPECT_EQ(effect.element, "QMARK");
    // For an effect the path carries the effect's name in front; for a component, as in the second
    // run, it is the bare path.
    EXPECT_EQ(effect.failedPath, "effect QMARK: " + png);
    EXPECT_THAT(effect.reason, HasSubstr("the picture is 8 x 8 pixels; effect needs 16 rows"));

    // Takes the bad picture out of the effect table, so that the second failure can come from the
    // clip alone.
    effects::EffectTableRestoreDefaults();
    fields.smallAvi = png;
    const stylefile::CompileResult clip =
        stylefile::CompileStyle(fields, effects::EffectTableRows(), output());
    EXPECT_EQ(clip.outcome, stylefile::CompileOutcome::WriteFailed);
    EXPECT_EQ(clip.element, "SmallAVI");
    EXPECT_EQ(clip.failedPath, png);
    EXPECT_THAT(clip.reason, HasSubstr("small-avi needs 35 x 13 pixels"));
    // Checked after both runs, so neither may have touched the old style.
    EXPECT_EQ(testing_cfb::ReadWholeFile(output()), "the old style");
    EXPECT_TRUE(std::filesystem::is_empty(tempDir()));
}

} // namespace
