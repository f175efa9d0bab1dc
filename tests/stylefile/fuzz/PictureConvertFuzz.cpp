// Fuzz entry for the conversions: every input is decoded as a picture by its
// content and made into each role's file with a fit and a matte. A decoded
// frame must hold its pixels, and every BMP made must be one the frame
// loader reads, of the size its header says.
#include "dib/Dib.h"
#include "stylefile/Convert.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::uint32_t Dword(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stylefile::ConvertInput input{"input", {}};
    std::string error;
    if (!images::DecodePicture(data, size, input.picture, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    for (const images::RgbaFrame& frame : input.picture.frames) {
        if (frame.width < 1 || frame.height < 1 ||
            frame.rgba.size() != std::size_t(frame.width) * std::size_t(frame.height) * 4)
            std::abort();
    }
    // Small pictures only, so that a run stays quick: the conversion of a
    // large one is the same code.
    if (input.picture.frames[0].width * std::uint64_t(input.picture.frames[0].height) *
            input.picture.frames.size() >
        (1u << 20))
        return 0;
    stylefile::ConvertOptions options;
    options.fit = size % 2 == 0 ? stylefile::FitMode::Crop : stylefile::FitMode::Pad;
    options.matte = 0x336699;
    options.dither = size % 3 == 0;
    const std::vector<stylefile::ConvertInput> inputs{input};
    for (const char* word : {"bitmap", "toolbars", "menu-pics", "item-pics", "effect"}) {
        std::vector<std::uint8_t> file;
        const stylefile::WriteSink sink = [&](const void* bytes, std::size_t n) {
            const auto* from = static_cast<const std::uint8_t*>(bytes);
            file.insert(file.end(), from, from + n);
            return true;
        };
        if (!stylefile::ConvertPictures(inputs, *stylefile::PictureRoleNamed(word), options, sink,
                                        error))
            continue; // an animation for a still picture
        if (file.size() < 54 || Dword(file, 2) != file.size())
            std::abort();
        const platform::HGLOBAL dib = dib::DibReadBytes(file.data(), file.size());
        if (dib == nullptr)
            std::abort();
        dib::DibFree(dib);
    }
    for (const char* word : {"large", "small"}) {
        std::uint64_t written = 0;
        const stylefile::WriteSink sink = [&](const void*, std::size_t n) {
            written += n;
            return true;
        };
        if (stylefile::ConvertPictures(inputs, *stylefile::AviRoleNamed(word), options, sink,
                                       error) &&
            written < 12)
            std::abort();
    }
    return 0;
}
