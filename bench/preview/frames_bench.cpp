// Frames per second of `preview -o FOLDER` for 80 by 80 frames (the 16 by
// 16 grid of 5 by 5 cells), beside two baselines from the same run:
//   libpng alone: the same frames, rendered beforehand, each encoded by
//     libpng straight into a file (fopen, png_init_io, fclose), with one
//     sync of the file system at the end: what the frames cost at least;
//   replace and sync each: every frame written as a single output file
//     (WritePngFile: synced, renamed over its name, the folder synced), as
//     the folder output wrote them before.
// Usage: frames_bench [--frames N] [--dir FOLDER]; FOLDER (default: the
// temporary folder) must be on the disk to measure.
#include "effects/CMatrixAnimator.h"
#include "effects/EffectTable.h"
#include "effects/PreviewExport.h"
#include "effects/PreviewRun.h"
#include "effects/SharedPictures.h"
#include "images/ImageFiles.h"
#include "platform/DeviceContext.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr double kTargetFramesPerSecond = 2000;
constexpr int kEffect = 0; // ROOM

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string FrameName(std::uint32_t tick) {
    char name[32];
    std::snprintf(name, sizeof name, "%04u.png", tick);
    return name;
}

// The frames the preview paints, tick by tick, as 0xRRGGBB rows.
std::vector<std::vector<std::uint32_t>> RenderFrames(std::uint32_t ticks, int& width, int& height) {
    effects::CMatrixAnimator animator;
    effects::StartPreview(animator);
    const effects::PreviewPicture picture =
        effects::LoadPreviewPicture(kEffect, effects::kStandardFileName, nullptr);
    effects::RestartPreview(animator, kEffect, picture);
    const effects::PaintedSize painted = effects::PaintedExtent(animator);
    width = int(painted.width);
    height = int(painted.height);
    platform::Canvas canvas(width, height, effects::kPreviewBackground);
    std::vector<std::vector<std::uint32_t>> frames;
    for (std::uint32_t tick = 1; tick <= ticks; ++tick) {
        effects::PreviewTick(animator, canvas.Dc());
        const platform::PixelSurface pixels = canvas.Pixels();
        std::vector<std::uint32_t> frame;
        for (int y = 0; y < height; ++y)
            frame.insert(frame.end(), pixels.Row(y), pixels.Row(y) + width);
        frames.push_back(std::move(frame));
    }
    return frames;
}

bool WriteWithLibpngOnly(const std::vector<std::uint32_t>& frame, int width, int height,
                         const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = frame[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            row[std::size_t(x) * 3] = png_byte(c >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(c >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::uint32_t frames = 4000;
    std::string dir = fs::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        else if (std::strcmp(argv[i], "--dir") == 0)
            dir = argv[i + 1];
    }
    effects::EffectTableRestoreDefaults();
    effects::EffectSetFileName(kEffect, effects::kStandardFileName);
    effects::EffectTable.width[kEffect] = 5;
    effects::EffectTable.height[kEffect] = 5;
    effects::LoadSharedPictures();
    std::string pattern = (fs::path(dir) / "frames-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        return 1;
    }
    const fs::path root(pattern);
    const fs::path command = root / "command", alone = root / "libpng", each = root / "each";
    for (const fs::path& folder : {command, alone, each})
        fs::create_directory(folder);

    int width = 0, height = 0;
    const std::vector<std::vector<std::uint32_t>> rendered = RenderFrames(frames, width, height);

    // Each run starts with nothing left to write back from before it.
    std::string error;
    ::sync();
    auto start = std::chrono::steady_clock::now();
    const bool exported = effects::ExportPreview(kEffect, frames, command.string(), error);
    const double commandSeconds = Seconds(start);
    if (!exported) {
        std::fprintf(stderr, "preview: %s\n", error.c_str());
        return 1;
    }

    ::sync();
    start = std::chrono::steady_clock::now();
    for (std::uint32_t tick = 1; tick <= frames; ++tick) {
        if (!WriteWithLibpngOnly(rendered[tick - 1], width, height,
                                 (alone / FrameName(tick)).string())) {
            std::fprintf(stderr, "libpng: cannot write frame %u\n", tick);
            return 1;
        }
    }
    ::sync();
    const double aloneSeconds = Seconds(start);

    // Fewer frames: each costs three syncs.
    const std::uint32_t eachFrames = std::min<std::uint32_t>(frames, 400);
    ::sync();
    start = std::chrono::steady_clock::now();
    for (std::uint32_t tick = 1; tick <= eachFrames; ++tick) {
        const std::vector<std::uint32_t>& frame = rendered[tick - 1];
        const platform::PixelSurface surface{const_cast<std::uint32_t*>(frame.data()), width,
                                             height, width};
        if (!images::WritePngFile(surface, (each / FrameName(tick)).string(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    const double eachSeconds = Seconds(start);
    fs::remove_all(root);

    std::printf("%u frames of %d x %d pixels into %s\n", frames, width, height, dir.c_str());
    std::printf("  %-44s %9.0f frames/s  (target %.0f)\n",
                "preview -o FOLDER (render, encode, one sync):", frames / commandSeconds,
                kTargetFramesPerSecond);
    std::printf("  %-44s %9.0f frames/s\n",
                "baseline: libpng alone, one sync:", frames / aloneSeconds);
    std::printf("  %-44s %9.0f frames/s  (%u frames)\n",
                "before: each frame replaced and synced:", eachFrames / eachSeconds, eachFrames);
    return frames / commandSeconds >= kTargetFramesPerSecond ? 0 : 2;
}
