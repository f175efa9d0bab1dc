#pragma once
// Pictures made into exactly the files the client reads, for one role: the
// form a component's Help note tells (its row's expectation in
// StyleLayout.h), or an effect's frame picture as the built-in ones are.
//
// Every BMP written has the 14-byte file header, a 40-byte info header and
// bottom-up rows:
// - the main bitmap: 480 x 372 pixels of 16 bits, 5-5-5 with compression 0
//   (BI_RGB) or 5-6-5 with bit fields (BI_BITFIELDS); the 12 bytes of the
//   three colour masks follow the header in both cases, so the pixels start
//   at byte 66: where the file header's offset points and where a reader
//   that puts a 16-bit picture's pixels after three masks looks.
// - toolbars (n x 24 x 72), menu pictures (n x 32 x 32) and item pictures
//   (any size): 24 bits, no colour table, pixels at byte 54.
// - an effect's picture: 1 bit, colours used 2, black (index 0) and white
//   (index 1), 16 rows, pixels at byte 62: the layout of the built-in
//   pictures, byte for byte. Several frames go side by side.
// The busy animations are AVI clips (AviWriter.h): 24-bit frames of the
// row's size.
//
// Sizes: a picture of another size than its role's is refused, naming both
// sizes, unless a fit is asked for: it is then scaled (keeping its shape)
// to cover the size and cut evenly at both sides (crop), or to fit inside
// it and bordered evenly (pad) with the matte colour, or black. Scaling
// averages the area each new pixel covers, so halving or doubling a
// picture is exact. For the strips and the effect's picture the height is
// the role's and the width becomes a whole number of pictures (crop: fewer,
// pad: more).
//
// Alpha: a pixel that is not opaque is composed over the matte colour when
// one is given; without one, a picture with such pixels is refused with
// their count.

#include "images/PictureDecoder.h"
#include "platform/GlobalMemory.h"
#include "stylefile/AviWriter.h"
#include "stylefile/StyleLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stylefile {

// What a picture is made into: the file of a component row that holds a
// picture or a clip, or, without a row, an effect's frame picture.
struct ConvertRole {
    const StyleComponent* component = nullptr; // null: an effect's frame picture

    bool IsEffect() const { return component == nullptr; }
    bool IsVideo() const { return component != nullptr && component->kind == ComponentKind::Video; }
    // "bitmap", "toolbars", "item-pics", "menu-pics", "effect", "large-avi",
    // "small-avi": the row's option without its dashes.
    std::string Name() const;
};

// The role of `row` when its files can be converted (pictures and clips);
// none for the texts and the text files.
std::optional<ConvertRole> RoleOfComponent(const StyleComponent& row);

// The role `word` names: a picture row's option without its dashes
// ("bitmap", "toolbars", "item-pics", "menu-pics") or "effect". The clips
// are made by name of their size (AviRoleNamed).
std::optional<ConvertRole> PictureRoleNamed(std::string_view word);
// "large" or "small": the row of the large or small busy animation.
std::optional<ConvertRole> AviRoleNamed(std::string_view size);

// The role's size in words, as the refusals name it ("480 x 372",
// "n times 24 x 72", "16 rows").
std::string RoleSizeText(const ConvertRole& role);

enum class FitMode { None, Crop, Pad };
enum class Rgb16 { Rgb555, Rgb565 };

// The most frames a second a clip is made with, and the fewest.
inline constexpr double kMaxFps = 1000.0;
inline constexpr double kMinFps = 0.01;
// A still picture's time in a clip made without a frame rate.
inline constexpr std::uint32_t kDefaultFrameMs = 100;
inline constexpr int kDefaultThreshold = 128;

struct ConvertOptions {
    Rgb16 rgb = Rgb16::Rgb555; // the main bitmap's 16 bits
    FitMode fit = FitMode::None;
    bool dither = false;                // the main bitmap: diffuse the error of the 16 bits
    std::optional<std::uint32_t> matte; // 0xRRGGBB
    // An effect's picture: a pixel whose brightness ((299 R + 587 G + 114 B)
    // / 1000, composed over the matte) is at least this is a lit dot.
    int threshold = kDefaultThreshold;
    // A clip's frames a second; without it, an animated GIF's frames keep
    // their delays and a still picture shows kDefaultFrameMs.
    std::optional<double> fps;

    bool operator==(const ConvertOptions&) const = default;
};

// "RRGGBB" (hexadecimal, with or without a leading '#') as 0xRRGGBB.
std::optional<std::uint32_t> ParseMatte(std::string_view text);
// "crop" or "pad".
std::optional<FitMode> ParseFit(std::string_view text);
// "555" or "565".
std::optional<Rgb16> ParseRgb(std::string_view text);

// One picture given to a conversion, and how messages name it.
struct ConvertInput {
    std::string name;
    images::DecodedPicture picture;
};

// Makes the file for `role` from `inputs` and hands its bytes to `sink`,
// front to back. An effect's picture takes every frame of every input side
// by side, a clip every frame in order; the other roles take one still
// picture. False, with `error` set (naming the input concerned), when the
// inputs do not make that file or the sink fails; `summary`, when given,
// gets what was made in words ("a 480 x 372 BMP of 16 bits (5-5-5)").
bool ConvertPictures(const std::vector<ConvertInput>& inputs, const ConvertRole& role,
                     const ConvertOptions& options, const WriteSink& sink, std::string& error,
                     std::string* summary = nullptr);

// ConvertPictures of the files at `paths`, each read by its content.
bool ConvertFiles(const std::vector<std::string>& paths, const ConvertRole& role,
                  const ConvertOptions& options, const WriteSink& sink, std::string& error,
                  std::string* summary = nullptr);

// ConvertFiles into the file open as `descriptor`, written from where it
// stands; `written`, when given, gets the bytes written. A write that fails
// is an error naming `outputName`.
bool ConvertFilesToDescriptor(const std::vector<std::string>& paths, const ConvertRole& role,
                              const ConvertOptions& options, int descriptor,
                              const std::string& outputName, std::string& error,
                              std::string* summary = nullptr, std::uint64_t* written = nullptr);

// The reason of a conversion's `error` about the file at `path`, without the
// path in front (for callers that name the file themselves).
std::string ReasonOf(const std::string& error, const std::string& path);

// An effect's picture for a preview, as the compile will store it: a PNG,
// GIF or JPEG made into the one-bit picture (default options), any other
// file read as a BMP (dib::DibReadPath). A new unlocked handle owned by the
// caller, or null with `reason` (when given) saying why.
platform::HGLOBAL ReadEffectPicture(const char* path, std::string* reason);

// Whether the file at `path` is a picture the compile converts rather than
// copies: a PNG, GIF or JPEG (by content). A BMP is copied byte for byte,
// whatever its place.
bool NeedsConversion(const std::string& path);

} // namespace stylefile
