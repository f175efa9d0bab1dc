/*
 * Encodes small pictures entirely in memory, each builder returning the finished bytes of one
 * image file. All three hand their encoder a growing or library-owned memory buffer instead of a
 * stdio file, then feed it rows from top to bottom. PNG and JPEG pixels come from a function
 * called once per pixel, while GIF frames carry ready colour indices. The encoder must be closed
 * or finished before the bytes are complete, so the result is returned only after that step.
 */
#pragma once
// Small PNG, GIF and JPEG files built in the tests with libpng, giflib and
// libjpeg, the pictures a skin author's tools save: pixels given by a
// function, as 0xAARRGGBB (alpha 0xFF is opaque).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace picturetest {

using Bytes = std::vector<std::uint8_t>;
using PixelFunction = std::function<std::uint32_t(int x, int y)>;

// Only the alpha bits are set, so OR it with 0xRRGGBB for an opaque colour; used alone it is
// opaque black.
inline constexpr std::uint32_t kOpaque = 0xFF000000u;

// Selects the PNG colour type and depth, and with them how a pixel value is reduced: Rgb, Grey and
// Rgb16 drop the alpha, Palette keeps just the low byte as an index.
enum class PngKind { Rgb, Rgba, Palette, Grey, GreyAlpha, Rgb16 };

struct PngShape {
    int width = 4;
    int height = 4;
    PngKind kind = PngKind::Rgba;
    // Palette: the pixel function gives an index into these 0xAARRGGBB
    // entries (entries that are not opaque go into a tRNS chunk).
    std::vector<std::uint32_t> palette;
    bool interlaced = false;
    PixelFunction pixel = [](int, int) { return kOpaque; };
};

// The io pointer is the Bytes passed to png_set_write_fn. libpng calls this many times with small
// pieces, so each one is appended.
inline void PngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but the function must exist: given a null one, libpng falls back to
// its stdio flush, which would take the Bytes for a FILE.
inline void PngFlush(png_structp) {}

// A PNG file of `shape`; empty when libpng fails.
inline Bytes PngFile(const PngShape& shape) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero setjmp result, so this branch
    // frees the structures that the normal path frees at the end.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWriteBytes, PngFlush);
    // These defaults describe Rgba, which is why its case below changes nothing.
    int type = PNG_COLOR_TYPE_RGB_ALPHA;
    int channels = 4;
    int depth = 8;
    switch (shape.kind) {
    case PngKind::Rgb:
        type = PNG_COLOR_TYPE_RGB;
        channels = 3;
        break;
    case PngKind::Rgba:
        break;
    case PngKind::Palette:
        type = PNG_COLOR_TYPE_PALETTE;
        channels = 1;
        break;
    case PngKind::Grey:
        type = PNG_COLOR_TYPE_GRAY;
        channels = 1;
        break;
    case PngKind::GreyAlpha:
        type = PNG_COLOR_TYPE_GRAY_ALPHA;
        channels = 2;
        break;
    case PngKind::Rgb16:
        type = PNG_COLOR_TYPE_RGB;
        channels = 3;
        depth = 16;
        break;
    }
    png_set_IHDR(png, info, png_uint_32(shape.width), png_uint_32(shape.height), depth, type,
                 shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    if (shape.kind == PngKind::Palette) {
        // Each entry is split in two, since PLTE has no alpha: 0x80FF0000 becomes colour {255, 0,
        // 0} and alpha 128. The arrays stay parallel, one alpha per colour, opaque entries
        // included.
        for (std::uint32_t entry : shape.palette) {
            colours.push_back({png_byte(entry >> 16), png_byte(entry >> 8), png_byte(entry)});
            alphas.push_back(png_byte(entry >> 24));
        }
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    // One byte per channel, or two for Rgb16: a row 4 pixels wide then takes 4 * 3 * 2 = 24 bytes.
    const std::size_t bytesPerChannel = std::size_t(depth / 8);
    std::vector<Bytes> rows(std::size_t(shape.height),
                            Bytes(std::size_t(shape.width) * channels * bytesPerChannel, 0));
    for (int y = 0; y < shape.height; ++y) {
        png_bytep row = rows[std::size_t(y)].data();
        for (int x = 0; x < shape.width; ++x) {
            const std::uint32_t v = shape.pixel(x, y);
            const png_byte r = png_byte(v >> 16), g = png_byte(v >> 8), b = png_byte(v),
                           a = png_byte(v >> 24);
            // Plain average without luminance weights: 0x102030 gives (16 + 32 + 48) / 3 = 32. The
            // sum is computed as int, so it cannot overflow a byte.
            const png_byte grey = png_byte((r + g + b) / 3);
            png_bytep p = row + std::size_t(x) * channels * bytesPerChannel;
            switch (shape.kind) {
            case PngKind::Rgb:
                p[0] = r, p[1] = g, p[2] = b;
                break;
            case PngKind::Rgba:
                p[0] = r, p[1] = g, p[2] = b, p[3] = a;
                break;
            case PngKind::Palette:
                p[0] = png_byte(v);
                break;
            case PngKind::Grey:
                p[0] = grey;
                break;
            case PngKind::GreyAlpha:
                p[0] = grey, p[1] = a;
                break;
            // Both bytes of a sample are equal, so the byte order of 16-bit samples makes no
            // difference here.
            case PngKind::Rgb16: // each 8-bit value v stored as v * 257
                p[0] = p[1] = r, p[2] = p[3] = g, p[4] = p[5] = b;
                break;
            }
        }
    }
    // png_write_image needs the whole picture at once because Adam7 goes over the rows in several
    // passes. The pointers stay valid since `rows` is not resized after this.
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One image of the animation, placed at left, top on the screen. `indices` must hold at least
// width * height entries, as GifFile copies rows from it without checking its size.
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delayCs = 10; // hundredths of a second
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    std::vector<std::uint8_t> indices; // width x height, rows from the top
};

// Returns the full length because giflib takes any other count as a failed write.
inline int GifWriteBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// An animated GIF of `width` by `height` with the global colour table
// `palette` (0xRRGGBB; its size a power of two from 2 to 256).
inline Bytes GifFile(int width, int height, const std::vector<std::uint32_t>& palette,
                     const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWriteBytes, &error);
    std::vector<GifColorType> colours;
    for (std::uint32_t c : palette)
        colours.push_back({GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)});
    // giflib makes its own copy of the colours and refuses a count that is not a power of two. The
    // map stays ours after EGifPutScreenDesc and is freed at the end.
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // Selects GIF89a, the version that defines the graphics control extension written before each
    // frame. It has to be set before the screen descriptor, which writes the signature.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (const GifFrame& f : frames) {
        GraphicsControlBlock control{};
        control.DisposalMode = f.disposal;
        control.DelayTime = f.delayCs;
        control.TransparentColor = f.transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // A graphics control block applies to the image that follows it, so it must come before
        // that frame's descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        // Not interlaced and without a local colour map, so the frame's indices refer to the
        // global table.
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        std::vector<std::uint8_t> line;
        for (int y = 0; y < f.height; ++y) {
            // EGifPutLine wants a writable line and the frame is const, so each row is copied
            // first. With width 3, row 1 is entries 3 to 5.
            line.assign(f.indices.begin() + std::ptrdiff_t(y) * f.width,
                        f.indices.begin() + std::ptrdiff_t(y + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
    }
    // Closing writes the trailer and frees `gif`; before this `out` is not a complete file.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A GIF frame of one colour index over the whole `width` by `height`.
inline GifFrame SolidGifFrame(int width, int height, std::uint8_t index, int delayCs) {
    // Offsets, disposal and transparency keep their defaults, so the frame sits at the top left
    // corner.
    GifFrame f;
    f.width = width;
    f.height = height;
    f.delayCs = delayCs;
    f.indices.assign(std::size_t(width) * std::size_t(height), index);
    return f;
}

// A baseline JPEG of quality 95 (RGB, or one grey channel).
inline Bytes JpegFile(int width, int height, const PixelFunction& pixel, bool grey = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and replaces it when the
    // output grows, so `buffer` and `size` are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality, so the
    // 95 must come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes row(std::size_t(width) * (grey ? 1 : 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            if (grey) {
                row[std::size_t(x)] = std::uint8_t(v);
            } else {
                row[std::size_t(3 * x)] = std::uint8_t(v >> 16);
                row[std::size_t(3 * x + 1)] = std::uint8_t(v >> 8);
                row[std::size_t(3 * x + 2)] = std::uint8_t(v);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not free the output memory, so it is copied here and then
    // released with free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace picturetest
