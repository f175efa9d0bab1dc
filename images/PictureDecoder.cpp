/*
 * Recognises a picture by its first bytes and decodes it into frames of 8-bit red, green, blue and
 * alpha. ReadPictureFile loads a file of limited size into memory and passes it to DecodePicture,
 * which picks the decoder for the format found. The PNG, GIF and JPEG decoders check the stated
 * size before they make a frame, and the BMP decoder relies on the DIB loader. Errors inside
 * libpng and libjpeg come back by longjmp to one clean-up point in each decoder. A decoder that
 * fails adds no frame to the result.
 */
#include "images/PictureDecoder.h"

#include "dib/Dib.h"
#include "dib/DibHeader.h"
#include "platform/FileReader.h"
#include "stylefile/core/FileRules.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace images {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A side of 0 is refused as well. The sides are tested before the product, so huge values from a
// header never reach the multiplication. With `frames` the limit covers all of them together:
// three frames of 1000 by 1000 count as 3,000,000 pixels.
bool TooLarge(std::uint64_t width, std::uint64_t height, std::uint64_t frames = 1) {
    return width == 0 || height == 0 || width > std::uint64_t(kMaxPictureSide) ||
           height > std::uint64_t(kMaxPictureSide) || width * height * frames > kMaxDecodedPixels;
}

std::string SizeLimitText() {
    // The shift by 20 turns pixels into Mi pixels: 67,108,864 would read as 64.
    return "larger than " + std::to_string(kMaxPictureSide) + " pixels a side or " +
           std::to_string(kMaxDecodedPixels >> 20) + " Mi pixels in all";
}

RgbaFrame NewFrame(int width, int height) {
    RgbaFrame frame;
    frame.width = width;
    frame.height = height;
    // All bytes start at 0, which is transparent black; a 3 by 2 frame takes 24 bytes. The factors
    // are widened first, so the product is not formed in int.
    frame.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    return frame;
}

// PNG ----------------------------------------------------------------------

struct PngInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    char message[200] = "";
};

void PngRead(png_structp png, png_bytep to, png_size_t length) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // `at` never passes `size`, so the subtraction cannot wrap. libpng expects exactly `length`
    // bytes, so a short rest is an error, and png_error does not return.
    if (length > in->size - in->at)
        png_error(png, "the file ends inside the picture");
    std::memcpy(to, in->data + in->at, length);
    in->at += length;
}

// The text is copied into the PngInput before the jump, for DecodePng to read at its setjmp. A
// long one is cut to fit the buffer.
void PngError(png_structp png, png_const_charp message) {
    auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(in->message, sizeof in->message, "%s", message);
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing its warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

// Every C++ object is made before setjmp, so that a longjmp from libpng
// skips no destructor.
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedPicture& out,
               std::string& error) {
    PngInput in{data, size};
    RgbaFrame frame;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, PngError, PngWarning);
    if (png == nullptr) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Both a failed allocation and each later libpng error end here. An empty message means that
    // no error handler ran, which leaves only the allocation.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = std::string("not a readable PNG file: ") +
                (in.message[0] != '\0' ? in.message : "out of memory");
        return false;
    }
    png_set_read_fn(png, &in, PngRead);
    // libpng refuses an overlong side by itself while reading the header, so the TooLarge test
    // below mainly adds the limit on the pixel count.
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (TooLarge(width, height)) {
        // Takes the same way out as libpng's own errors. The temporary string is gone by the end
        // of this statement, so the jump skips no destructor.
        std::snprintf(in.message, sizeof in.message, "the picture is %s", SizeLimitText().c_str());
        png_longjmp(png, 1);
    }
    // Whatever the file's kind (palette, grey, 16 bits, a transparent colour),
    // its stored values as 8-bit red, green, blue and alpha; no gamma is
    // applied, as BMP pixels carry none.
    png_set_expand(png);
    // Opaque alpha is added only where the file has none. An 8-bit grey value of 0x80 without
    // transparency thus becomes 80 80 80 FF. These settings must come before png_read_update_info,
    // which works out the new row size from them.
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // libpng writes straight into the frame through `rows`, so a row of any other length would not
    // match the frame's layout.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "unexpected row size");
    frame = NewFrame(int(width), int(height));
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = frame.At(0, int(y));
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its last pixel row is still refused.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.frames.push_back(std::move(frame));
    return true;
}

// GIF ----------------------------------------------------------------------

struct GifInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

int GifRead(GifFileType* gif, GifByteType* to, int length) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    // Unlike PngRead this may answer fewer bytes than asked, down to 0 at the end; giflib turns a
    // short count into its own error.
    const std::size_t n = std::min(std::size_t(length), in->size - in->at);
    std::memcpy(to, in->data + in->at, n);
    in->at += n;
    return int(n);
}

std::string GifReason(int code) {
    const char* text = GifErrorString(code);
    return std::string("not a readable GIF file: ") + (text != nullptr ? text : "unknown error");
}

// Paints image `index` of `gif` over `canvas`, as a viewer shows it.
void PaintGifImage(const GifFileType* gif, int index, int transparent, RgbaFrame& canvas) {
    const SavedImage& image = gif->SavedImages[index];
    const GifImageDesc& desc = image.ImageDesc;
    // An image's own table goes before the file's. Both may be absent, which the null test below
    // handles.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    for (int y = 0; y < desc.Height; ++y) {
        const int cy = desc.Top + y;
        // An image may reach beyond the screen; the parts outside are skipped, not treated as an
        // error.
        if (cy < 0 || cy >= canvas.height)
            continue;
        for (int x = 0; x < desc.Width; ++x) {
            const int cx = desc.Left + x;
            if (cx < 0 || cx >= canvas.width)
                continue;
            const int value = image.RasterBits[std::size_t(y) * desc.Width + x];
            // Leaves what earlier images painted here. NO_TRANSPARENT_COLOR is negative, so it
            // matches no stored value.
            if (value == transparent)
                continue;
            std::uint8_t* pixel = canvas.At(cx, cy);
            if (map != nullptr && value < map->ColorCount) {
                pixel[0] = map->Colors[value].Red;
                pixel[1] = map->Colors[value].Green;
                pixel[2] = map->Colors[value].Blue;
            } else {
                pixel[0] = pixel[1] = pixel[2] = 0; // no colour for it: black
            }
            pixel[3] = 0xFF;
        }
    }
}

// Clears to transparent and is clipped to the canvas: on a canvas 10 wide, an image at Left 8 with
// Width 5 clears columns 8 and 9.
void ClearRect(const GifImageDesc& desc, RgbaFrame& canvas) {
    for (int y = std::max(0, desc.Top); y < std::min(canvas.height, desc.Top + desc.Height); ++y)
        for (int x = std::max(0, desc.Left); x < std::min(canvas.width, desc.Left + desc.Width);
             ++x)
            std::memset(canvas.At(x, y), 0, 4);
}

// Each frame of an animation is the whole screen as shown after its image
// is painted: the area a frame leaves unpainted is transparent, as the
// background is in every viewer today; the disposal of the frame before
// (keep, clear to the background, or restore what was there) is applied
// first. A delay of 0 or 1 hundredth is shown as 100 ms, as browsers do.
bool DecodeGif(const std::uint8_t* data, std::size_t size, DecodedPicture& out,
               std::string& error) {
    GifInput in{data, size};
    int code = 0;
    GifFileType* gif = DGifOpen(&in, GifRead, &code);
    if (gif == nullptr) {
        error = GifReason(code);
        return false;
    }
    const auto close = [&gif] {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    };
    // Tested before DGifSlurp unpacks the images. A negative side becomes 0, which TooLarge
    // refuses.
    if (TooLarge(std::uint64_t(std::max(gif->SWidth, 0)),
                 std::uint64_t(std::max(gif->SHeight, 0)))) {
        close();
        error = "the GIF's screen is " + SizeLimitText();
        return false;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        // The code is read before `close`, which frees `gif`.
        error = GifReason(gif->Error);
        close();
        return false;
    }
    // Each image becomes a frame of the full screen size however small it is, so the limit is
    // taken over screen size times image count: 50 images on a 1000 by 1000 screen count as
    // 50,000,000 pixels.
    if (gif->ImageCount < 1 || TooLarge(std::uint64_t(gif->SWidth), std::uint64_t(gif->SHeight),
                                        std::uint64_t(gif->ImageCount))) {
        error = gif->ImageCount < 1 ? "the GIF file holds no picture"
                                    : "the GIF's frames are " + SizeLimitText();
        close();
        return false;
    }
    RgbaFrame canvas = NewFrame(gif->SWidth, gif->SHeight);
    for (int i = 0; i < gif->ImageCount; ++i) {
        // These values hold for an image without a control block: no transparent colour, left in
        // place, and a delay of 0.
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        DGifSavedExtensionToGCB(gif, i, &control);
        // Copied before painting, as this is what DISPOSE_PREVIOUS puts back.
        const RgbaFrame before = canvas;
        PaintGifImage(gif, i, control.TransparentColor, canvas);
        RgbaFrame frame = canvas;
        // A single image gets 0, as it is not animated. Otherwise a stored 7 becomes 70 ms and a
        // stored 1 becomes 100 ms.
        frame.delayMs = gif->ImageCount == 1    ? 0
                        : control.DelayTime < 2 ? 100
                                                : std::uint32_t(control.DelayTime) * 10;
        out.frames.push_back(std::move(frame));
        // Done after the frame has been stored, so the disposal shows only in the next frame.
        if (control.DisposalMode == DISPOSE_BACKGROUND)
            ClearRect(gif->SavedImages[i].ImageDesc, canvas);
        else if (control.DisposalMode == DISPOSE_PREVIOUS)
            canvas = before;
    }
    close();
    return true;
}

// JPEG ---------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: libjpeg knows only the address of `manager`, and JpegExit casts
    // it back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
};

// libjpeg requires that this does not return. The message is formatted before the jump, while
// `info` is still intact.
void JpegExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Damage that libjpeg reports only as a warning, such as data that ends early, therefore does not
// fail the decoding.
void JpegMessage(j_common_ptr, int) {}

// Every C++ object is made before setjmp, so that a longjmp from libjpeg
// skips no destructor. CMYK files (as Adobe's tools write them, inverted)
// are turned into RGB.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedPicture& out,
                std::string& error) {
    jpeg_decompress_struct info{};
    JpegError failure{};
    RgbaFrame frame;
    std::vector<std::uint8_t> row;
    // jpeg_std_error fills in all the handlers, so the two replacements have to come after it.
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegExit;
    failure.manager.emit_message = JpegMessage;
    // Set before jpeg_create_decompress, which can itself report an error. `info` starts zeroed,
    // so it can be destroyed even if creating it failed.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        error = std::string("not a readable JPEG file: ") + failure.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // libjpeg turns YCCK into CMYK but offers no way from CMYK to RGB, so that last step is done
    // by hand below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The size is known once the header is read, and is tested before jpeg_start_decompress sets
    // up its working memory.
    if (TooLarge(info.image_width, info.image_height)) {
        std::snprintf(failure.message, sizeof failure.message, "the picture is %s",
                      SizeLimitText().c_str());
        std::longjmp(failure.jump, 1);
    }
    jpeg_start_decompress(&info);
    frame = NewFrame(int(info.output_width), int(info.output_height));
    row.resize(std::size_t(info.output_width) * std::size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on.
        const int y = int(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < frame.width; ++x) {
            std::uint8_t* pixel = frame.At(x, y);
            const std::uint8_t* in = row.data() + std::size_t(x) * info.output_components;
            // Colour times black, rounded: a stored 200 with a stored black of 128 gives (25600 +
            // 127) / 255 = 100. A stored black of 255 leaves the 200 as it is, and 0 gives black.
            if (cmyk) {
                // Inverted CMYK: each stored value is 255 - ink.
                for (int c = 0; c < 3; ++c)
                    pixel[c] = std::uint8_t((in[c] * in[3] + 127) / 255);
            } else {
                std::memcpy(pixel, in, 3);
            }
            pixel[3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.frames.push_back(std::move(frame));
    return true;
}

// BMP ----------------------------------------------------------------------

// Through the frame-picture loader, which gives every kind it reads as one
// canonical bottom-up DIB of 1, 4, 8 or 24 bits (alpha is not read).
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedPicture& out,
               std::string& error) {
    std::string why;
    std::vector<std::uint8_t> packed;
    if (!dib::DibReadPacked(data, size, packed, &why)) {
        error = "not a readable BMP file: " + why;
        return false;
    }
    const std::uint8_t* header = packed.data();
    const dib::DibHeader dib = dib::DibHeaderOf(header);
    const std::uint8_t* bits = dib::DibGetBits(header);
    const std::uint8_t* palette = header + dib.headerSize;
    RgbaFrame frame = NewFrame(dib.width, dib.height);
    for (int y = 0; y < frame.height; ++y) {
        // The DIB's rows run from the bottom up: in a picture 3 rows high, the frame's row 0 is
        // stored row 2.
        const std::uint8_t* stored = bits + std::size_t(frame.height - 1 - y) * dib.stride;
        for (int x = 0; x < frame.width; ++x) {
            std::uint8_t* pixel = frame.At(x, y);
            pixel[3] = 0xFF;
            // DIB pixels are stored blue, green, red, so the order is turned round here and for
            // the palette entries below.
            if (dib.bitCount == 24) {
                pixel[0] = stored[3 * x + 2];
                pixel[1] = stored[3 * x + 1];
                pixel[2] = stored[3 * x];
                continue;
            }
            unsigned index = 0;
            // The leftmost pixel sits in the highest bits: a 4-bit byte of 0xA3 holds index 10 and
            // then 3, and with 1 bit a pixel, x = 0 is bit 7.
            if (dib.bitCount == 8)
                index = stored[x];
            else if (dib.bitCount == 4)
                index = (stored[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
            else
                index = (stored[x / 8] >> (7 - x % 8)) & 1;
            // An index beyond the palette leaves the frame's zeros, so that pixel is opaque black.
            if (index < dib.colorCount) {
                pixel[0] = palette[4 * index + 2];
                pixel[1] = palette[4 * index + 1];
                pixel[2] = palette[4 * index];
            }
        }
    }
    out.frames.push_back(std::move(frame));
    return true;
}

} // namespace

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp:
        return "BMP";
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Gif:
        return "GIF";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Unknown:
        break;
    }
    // A value outside the enumeration falls through the switch and gets this name too.
    return "unknown";
}

// Goes by content alone, never by a file name. Each test checks the size first, so data of any
// length will do, even none.
PictureFormat SniffPicture(const std::uint8_t* data, std::size_t size) {
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0)
        return PictureFormat::Png;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return PictureFormat::Gif;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return PictureFormat::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return PictureFormat::Bmp;
    return PictureFormat::Unknown;
}

PictureFormat SniffPictureFile(const std::string& path) {
    platform::FileReader reader;
    // A file that cannot be opened is reported like one of an unknown kind, without a reason.
    if (!reader.Open(path, stylefile::ReadableFileRule))
        return PictureFormat::Unknown;
    std::uint8_t start[8] = {};
    std::size_t have = 0;
    // A read may give fewer bytes than asked, so it is repeated. A shorter file ends the loop
    // early, and only the bytes really read are passed on.
    while (have < sizeof start) {
        const long long got = reader.Read(start + have, sizeof start - have);
        if (got <= 0)
            break;
        have += std::size_t(got);
    }
    return SniffPicture(start, have);
}

bool DecodePicture(const std::uint8_t* data, std::size_t size, DecodedPicture& out,
                   std::string& error) {
    // Frames of an earlier call are dropped first. When decoding fails, `format` still tells what
    // the data looked like.
    out = DecodedPicture{};
    out.format = SniffPicture(data, size);
    switch (out.format) {
    case PictureFormat::Png:
        return DecodePng(data, size, out, error);
    case PictureFormat::Gif:
        return DecodeGif(data, size, out, error);
    case PictureFormat::Jpeg:
        return DecodeJpeg(data, size, out, error);
    case PictureFormat::Bmp:
        return DecodeBmp(data, size, out, error);
    case PictureFormat::Unknown:
        break;
    }
    error = "not a PNG, GIF, JPEG or BMP file";
    return false;
}

// A failure before DecodePicture leaves `out` as it was; a failure inside it leaves `out` without
// frames.
bool ReadPictureFile(const std::string& path, DecodedPicture& out, std::string& error) {
    platform::FileReader reader;
    if (!reader.Open(path, stylefile::ReadableFileRule)) {
        error = reader.Error();
        return false;
    }
    if (reader.Size() > kMaxPictureFileBytes) {
        error = "the file is larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
        return false;
    }
    std::vector<std::uint8_t> bytes(std::size_t(reader.Size()));
    std::size_t have = 0;
    for (;;) {
        // The file may give more than Size() said, so a full buffer grows until a read answers 0.
        // For 100,000 bytes it grows to 265,536 once they are in. The one byte beyond the limit
        // lets a read show that the file is too long.
        if (have == bytes.size())
            bytes.resize(std::min<std::size_t>(bytes.size() * 2 + 65536, kMaxPictureFileBytes + 1));
        const long long got = reader.Read(bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            error = reader.Error();
            return false;
        }
        if (got == 0)
            break;
        have += std::size_t(got);
        if (have > kMaxPictureFileBytes) {
            error =
                "the file is larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
            return false;
        }
    }
    // Cuts off the unused room, so that the decoders see only bytes from the file.
    bytes.resize(have);
    return DecodePicture(bytes.data(), bytes.size(), out, error);
}

} // namespace images
