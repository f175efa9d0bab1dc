#pragma once
// A component given in a manifest's object form, which names the file a
// component is made from and how it is to be converted into what the client
// reads:
//
//   "bitmap": {"source": "art/main.png", "rgb": "565", "fit": "crop"}
//   "effects": {"ROOM": {"file": {"source": "art/room.gif", "threshold": 128}}}
//
// Every option is optional; one left out takes the conversion's default. A
// plain string is a path with no options.

#include <cstdint>
#include <optional>
#include <string>

namespace manifest {

// How a 16-bit picture packs its colours.
enum class RgbLayout { Rgb555, Rgb565 };
// What a picture of another size becomes: cut to the size, or put on a
// border around it.
enum class FitMode { Crop, Pad };

struct ConversionOptions {
    std::optional<RgbLayout> rgb;       // "rgb": "555" or "565"
    std::optional<FitMode> fit;         // "fit": "crop" or "pad"
    std::optional<bool> dither;         // "dither": true or false
    std::optional<std::uint32_t> matte; // "matte": "RRGGBB", as 0xRRGGBB
    std::optional<unsigned> threshold;  // "threshold": 0 to 255

    bool Empty() const { return *this == ConversionOptions(); }
    bool operator==(const ConversionOptions&) const = default;
};

// What one component is made from: its file (resolved as the manifest's
// other paths are) and the options of the object form.
struct ComponentSource {
    std::string path;
    ConversionOptions options;

    bool operator==(const ComponentSource&) const = default;
};

// The words of "rgb" and "fit", in the order of their enums.
inline constexpr const char* kRgbWords[] = {"555", "565"};
inline constexpr const char* kFitWords[] = {"crop", "pad"};
// The object form's keys: the file, then the options.
inline constexpr char kSourceKey[] = "source";
inline constexpr const char* kConversionKeys[] = {"rgb", "fit", "dither", "matte", "threshold"};
inline constexpr unsigned kMaxThreshold = 255;

} // namespace manifest
