/*
 * Encodes pixel surfaces as PNG through libpng and as a looping GIF through giflib. StreamedOutput
 * lies under both file writers: it keeps the first write error, and only its Finish puts the new
 * file in place. WritePngFile runs WritePng over such an output, while WritePng itself works with
 * any sink. A GifAnimation goes through Open, one or more AddFrame calls and Finish, and its State
 * carries the giflib handle, the shared colours and the last frame's pixels between them. A failed
 * step drops the State, so the animation must be opened again.
 */
#include "images/ImageFiles.h"

#include "platform/FileStream.h"
#include "platform/OutputFile.h"
#include "stylefile/core/FileRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gif_lib.h>
#include <png.h>
#include <unordered_map>
#include <vector>

namespace images {

using platform::OutputFile;
using platform::PixelSurface;

namespace {

// An output file with a standard I/O stream over it: written, then synced
// and put in place by Finish; dropped when it is destroyed unfinished.
class StreamedOutput {
public:
    // The stream is closed before m_output is destroyed, because this body runs ahead of the
    // members' destructors. Finish leaves the pointer null, so nothing is closed twice.
    ~StreamedOutput() {
        if (m_stream != nullptr)
            std::fclose(m_stream);
    }

    bool Open(const std::string& path, std::string& error) {
        m_path = path;
        if (!m_output.Open(path, stylefile::OutputFileRule)) {
            error = m_output.ErrorPath() + ": " + m_output.Error();
            return false;
        }
        std::string reason;
        m_stream = platform::OpenDescriptorStream(m_output.Descriptor(), "wb", &reason);
        if (m_stream == nullptr) {
            error = path + ": " + reason;
            return false;
        }
        return true;
    }

    std::FILE* Stream() const { return m_stream; }

    // Whether every write so far reached the stream.
    bool Write(const void* data, std::size_t size) {
        // The first error sticks: a later write that succeeds still answers false, so Finish
        // cannot put a file with a gap in place. EIO stands in when errno gives no reason, as 0
        // would mean no failure.
        if (std::fwrite(data, 1, size, m_stream) != size && m_errno == 0)
            m_errno = errno != 0 ? errno : EIO;
        return m_errno == 0;
    }

    bool WriteFailed() const { return m_errno != 0; }

    // Call it once, after a successful Open. An earlier write error skips the sync but still
    // closes the stream, and the commit is reached only when no error has been recorded.
    bool Finish(std::string& error) {
        if (m_errno == 0 && !platform::SyncStream(m_stream))
            m_errno = errno != 0 ? errno : EIO;
        // fclose can still fail on its own, so its answer counts as a write error unless an
        // earlier one is already kept.
        if (std::fclose(m_stream) != 0 && m_errno == 0)
            m_errno = errno != 0 ? errno : EIO;
        m_stream = nullptr;
        if (m_errno != 0) {
            error = m_path + ": " + std::strerror(m_errno);
            return false;
        }
        if (!m_output.Commit()) {
            error = m_output.ErrorPath() + ": " + m_output.Error();
            return false;
        }
        return true;
    }

private:
    OutputFile m_output;
    std::FILE* m_stream = nullptr;
    std::string m_path;
    int m_errno = 0;
};

// giflib's write callback: the user data is the output.
int WriteGifBytes(GifFileType* gif, const GifByteType* data, int size) {
    // giflib takes a count below `size` as a write error, so a failure answers 0.
    auto* output = static_cast<StreamedOutput*>(gif->UserData);
    return output->Write(data, std::size_t(size)) ? size : 0;
}

// GifErrorString answers null for a code it does not know, and a std::string must not be built
// from null.
std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "the GIF could not be written";
}

// Or-ed into a pixel before it is looked up, so that pixels differing only in the top byte share
// one table entry: 0x00102030 and 0xFF102030 both become 0xFF102030.
constexpr std::uint32_t kOpaque = 0xFF000000u;

int red(std::uint32_t c) {
    return int((c >> 16) & 0xFF);
}
int green(std::uint32_t c) {
    return int((c >> 8) & 0xFF);
}
int blue(std::uint32_t c) {
    return int(c & 0xFF);
}

// A colour table and the index of each of its colours.
struct Palette {
    std::vector<std::uint32_t> colours;
    std::unordered_map<std::uint32_t, GifByteType> index;

    // False only for a new colour when 256 are already held; a duplicate is accepted without a
    // second entry. The 256th colour gets index 255, the highest a GifByteType can hold.
    bool Add(std::uint32_t colour) {
        if (index.count(colour) != 0)
            return true;
        if (colours.size() == 256)
            return false;
        index.emplace(colour, GifByteType(colours.size()));
        colours.push_back(colour);
        return true;
    }
    bool Holds(std::uint32_t colour) const { return index.count(colour) != 0; }
};

// A giflib colour map of `palette`, padded with black to a power of two.
ColorMapObject* MapOf(const std::vector<std::uint32_t>& colours) {
    // giflib makes maps only with a power of two entries: 5 colours give 8, a single one gives 2.
    // The caller owns the map and must expect null when memory runs out.
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    std::vector<GifColorType> entries(std::size_t(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{GifByteType(images::red(colours[i])), GifByteType(images::green(colours[i])),
                                  GifByteType(images::blue(colours[i]))};
    return GifMakeMapObject(size, entries.data());
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapPtr = std::unique_ptr<ColorMapObject, MapDeleter>;

// Where libpng's bytes go, and whether they all got there.
struct PngSink {
    // A reference, not a copy, so the function must outlive the sink.
    const std::function<bool(const void*, std::size_t)>& write;
    bool failed = false;
};

// libpng's callbacks: the sink is the user data; errors jump back.
void WritePngBytes(png_structp png, png_bytep data, png_size_t size) {
    // After the first refusal the remaining bytes are dropped and libpng runs on unaware; WritePng
    // looks at `failed` at the end.
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (!sink->failed && !sink->write(data, size))
        sink->failed = true;
}
void FlushPng(png_structp) {}
// libpng requires that its error handler does not return.
[[noreturn]] void PngFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

} // namespace

bool WritePngFile(const PixelSurface& image, const std::string& path, std::string& error) {
    // Checked ahead of Open, so an empty picture creates no output at all.
    if (image.pixels == nullptr || image.width < 1 || image.height < 1) {
        error = path + ": an empty picture";
        return false;
    }
    StreamedOutput output;
    if (!output.Open(path, error))
        return false;
    // A write that failed is told by Finish, with the system's reason.
    const bool encoded = WritePng(
        image, [&](const void* data, std::size_t size) { return output.Write(data, size); }, path,
        error);
    // An encoder failure keeps WritePng's message. After a failed write the call goes on to
    // Finish, which replaces that message with the errno text and commits nothing.
    if (!encoded && !output.WriteFailed())
        return false;
    return output.Finish(error);
}

bool WritePng(const PixelSurface& image, const std::function<bool(const void*, std::size_t)>& write,
              const std::string& label, std::string& error) {
    if (image.pixels == nullptr || image.width < 1 || image.height < 1) {
        error = label + ": an empty picture";
        return false;
    }
    PngSink output{write};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A null `info` stands for either allocation having failed; png_destroy_write_struct accepts a
    // null `png`.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = label + ": out of memory";
        return false;
    }
    // Three bytes a pixel, as the top byte is left out of the file. The buffer has to exist before
    // the setjmp, or a jump would skip its destructor.
    std::vector<png_byte> row(std::size_t(image.width) * 3);
    // libpng reports its errors by a jump to here; nothing below owns
    // anything that the jump would leak but libpng's own structures.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        error = label + ": the picture could not be written as PNG";
        return false;
    }
    png_set_write_fn(png, &output, WritePngBytes, FlushPng);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* pixels = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            row[std::size_t(x) * 3] = png_byte(red(pixels[x]));
            row[std::size_t(x) * 3 + 1] = png_byte(green(pixels[x]));
            row[std::size_t(x) * 3 + 2] = png_byte(blue(pixels[x]));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Tested only after png_write_end, since that call still sends bytes through the callback.
    if (output.failed) {
        error = label + ": cannot be written";
        return false;
    }
    return true;
}

struct GifAnimation::State {
    // giflib holds the address of `output`, so the State stays in one place on the heap; moving
    // the unique_ptr does not move it.
    StreamedOutput output;
    std::string path;
    GifFileType* gif = nullptr;
    int width = 0;
    int height = 0;
    Palette global;                      // the first frame's colours, the table of the whole file
    std::vector<std::uint32_t> previous; // the frame before, row by row
    std::uint64_t totalMs = 0;
    std::vector<GifByteType> indices;

    // Closing lets giflib write its last bytes through WriteGifBytes, which works because `output`
    // is destroyed only after this body.
    ~State() {
        if (gif != nullptr) {
            int ignored = 0;
            EGifCloseFile(gif, &ignored);
        }
    }
};

// Defined here, where State is a complete type, as the unique_ptr needs it to delete one.
GifAnimation::GifAnimation() = default;
GifAnimation::~GifAnimation() = default;

// Takes the message by value, because callers build it from the State's path, which the reset
// destroys. A further AddFrame or Finish then reports only that the animation is not open,
// replacing the first reason.
bool GifAnimation::fail(std::string message) {
    m_error = std::move(message);
    m_state.reset();
    return false;
}

bool GifAnimation::Open(const std::string& path, int width, int height) {
    m_state.reset();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return fail(path + ": a GIF is 1 to 65535 pixels wide and high");
    // Held in a local until everything has worked, so each early return drops the half-made
    // output.
    auto state = std::make_unique<State>();
    state->path = path;
    state->width = width;
    state->height = height;
    if (!state->output.Open(path, m_error))
        return false;
    int code = 0;
    state->gif = EGifOpen(&state->output, WriteGifBytes, &code);
    if (state->gif == nullptr)
        return fail(path + ": " + GifError(code));
    // The extensions that AddFrame writes need GIF89a, and the version must be chosen before the
    // header goes out.
    EGifSetGifVersion(state->gif, true);
    m_state = std::move(state);
    return true;
}

// Finds the changed rectangle, picks a colour table, turns the pixels into indices and writes the
// control block, the image header and the lines in that order. A failure ends the whole animation,
// not just this frame.
bool GifAnimation::AddFrame(const PixelSurface& frame, std::uint32_t delayMs) {
    if (!m_state)
        return fail("the animation is not open");
    State& s = *m_state;
    if (frame.pixels == nullptr || frame.width != s.width || frame.height != s.height)
        return fail(s.path + ": a frame of another size than the animation's");
    const bool first = s.previous.empty();
    const auto before = [&](int y) {
        return s.previous.data() + std::size_t(y) * std::size_t(s.width);
    };

    // The rectangle that changed since the frame before (all of the first).
    int left = 0, top = 0, right = s.width - 1, bottom = s.height - 1;
    if (!first) {
        left = s.width;
        top = s.height;
        right = -1;
        bottom = -1;
        for (int y = 0; y < s.height; ++y) {
            const std::uint32_t* now = frame.Row(y);
            const std::uint32_t* was = before(y);
            for (int x = 0; x < s.width; ++x) {
                if (((now[x] ^ was[x]) & 0xFFFFFF) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    // Rows come in ascending order, so the latest changed row is the lowest one.
                    bottom = y;
                }
            }
        }
        if (right < 0) // nothing changed: one pixel keeps the frame's time
            left = right = top = bottom = 0;
    }
    // Both edges are inclusive: columns 3 to 5 give a width of 3.
    const int w = right - left + 1;
    const int h = bottom - top + 1;

    // The rectangle's colours: the file's table when it holds them all, a
    // table of the frame's own otherwise, reduced when over 256.
    const auto eachColour = [&](auto&& take) {
        // Stops at the first colour that `take` refuses. local.Add refuses the 257th, which sends
        // the frame to the quantizer.
        for (int y = top; y <= bottom; ++y) {
            const auto* row = frame.Row(y);
            for (int x = left; x <= right; ++x)
                if (!take(row[x] | kOpaque))
                    return false;
        }
        return true;
    };
    const bool inGlobal =
        !first && eachColour([&](std::uint32_t colour) { return s.global.Holds(colour); });
    Palette local;
    const bool fits =
        inGlobal || eachColour([&](std::uint32_t colour) { return local.Add(colour); });

    s.indices.assign(std::size_t(w) * std::size_t(h), 0);
    std::vector<std::uint32_t> tableColours;
    if (fits) {
        const Palette& table = inGlobal ? s.global : local;
        tableColours = table.colours;
        // A run of equal pixels costs one lookup. `at` finds each colour, as the scans above went
        // over the same pixels.
        std::uint32_t lastColour = 0;
        GifByteType lastIndex = 0;
        bool haveLast = false;
        for (int y = 0; y < h; ++y) {
            const auto* row = frame.Row(top + y);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t colour = row[left + x] | kOpaque;
                if (!haveLast || colour != lastColour) {
                    lastColour = colour;
                    lastIndex = table.index.at(colour);
                    haveLast = true;
                }
                s.indices[std::size_t(y) * std::size_t(w) + std::size_t(x)] = lastIndex;
            }
        }
    } else {
        const std::size_t count = std::size_t(w) * std::size_t(h);
        std::vector<GifByteType> red(count), green(count), blue(count);
        for (int y = 0; y < h; ++y) {
            const auto* row = frame.Row(top + y);
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                // The local vectors hide the functions of the same names, hence the qualification.
                red[i] = GifByteType(images::red(row[left + x]));
                green[i] = GifByteType(images::green(row[left + x]));
                blue[i] = GifByteType(images::blue(row[left + x]));
            }
        }
        int size = 256;
        std::vector<GifColorType> reduced(256);
        if (GifQuantizeBuffer(unsigned(w), unsigned(h), &size, red.data(), green.data(),
                              blue.data(), s.indices.data(), reduced.data()) == GIF_ERROR)
            return fail(s.path + ": the frame's colours could not be reduced to 256");
        for (int i = 0; i < size; ++i)
            tableColours.push_back(kOpaque | std::uint32_t(reduced[std::size_t(i)].Red) << 16 |
                                   std::uint32_t(reduced[std::size_t(i)].Green) << 8 |
                                   std::uint32_t(reduced[std::size_t(i)].Blue));
    }

    if (first) {
        // The screen: the first frame's table is the file's, and the
        // animation loops for ever.
        for (const std::uint32_t colour : tableColours)
            s.global.Add(colour);
        const MapPtr map(MapOf(tableColours));
        // Sub-block 1 with a 16-bit repeat count, low byte first; a count of 0 means without end.
        static const GifByteType kLoop[3] = {1, 0, 0};
        static const char kNetscape[] = "NETSCAPE2.0";
        if (map == nullptr ||
            EGifPutScreenDesc(s.gif, s.width, s.height, 8, 0, map.get()) == GIF_ERROR ||
            EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(s.gif, 11, kNetscape) == GIF_ERROR ||
            EGifPutExtensionBlock(s.gif, 3, kLoop) == GIF_ERROR ||
            EGifPutExtensionTrailer(s.gif) == GIF_ERROR)
            return fail(s.path + ": " + GifError(s.gif->Error));
    }

    // Rounding the running total, not each delay, keeps errors from adding up. With 25 ms a frame
    // the totals 25, 50 and 75 round to 3, 5 and 8 hundredths, so the frames get 3, 2 and 3.
    const std::uint64_t shownBefore = (s.totalMs + 5) / 10;
    s.totalMs += delayMs;
    const std::uint64_t shownAfter = (s.totalMs + 5) / 10;
    GraphicsControlBlock control{};
    // The picture has to stay on the screen, since the next frame draws only its changed rectangle
    // over it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = int(std::min<std::uint64_t>(shownAfter - shownBefore, 65535));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // Null makes the image use the file's table. Null from MapOf means failure instead, which the
    // next test tells apart by `first` and `inGlobal`.
    const MapPtr localMap(first || inGlobal ? nullptr : MapOf(tableColours));
    if ((!first && !inGlobal && localMap == nullptr) ||
        EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
        EGifPutImageDesc(s.gif, left, top, w, h, false, localMap.get()) == GIF_ERROR)
        return fail(s.path + ": " + GifError(s.gif->Error));
    for (int y = 0; y < h; ++y)
        if (EGifPutLine(s.gif, s.indices.data() + std::size_t(y) * std::size_t(w), w) == GIF_ERROR)
            return fail(s.path + ": " + GifError(s.gif->Error));
    // Stored only after all lines are written. A non-empty `previous` also marks that a first
    // frame exists, which Finish relies on.
    s.previous.resize(std::size_t(s.width) * std::size_t(s.height));
    for (int y = 0; y < s.height; ++y)
        std::copy(frame.Row(y), frame.Row(y) + s.width, before(y));
    return true;
}

bool GifAnimation::Finish() {
    if (!m_state)
        return fail("the animation is not open");
    State& s = *m_state;
    if (s.previous.empty())
        return fail(s.path + ": an animation needs at least one frame");
    int code = 0;
    // Has to come before the output's Finish, because giflib still writes the GIF's trailer
    // through the stream.
    const int closed = EGifCloseFile(s.gif, &code);
    // Cleared whatever the answer, or State's destructor would close the handle again.
    s.gif = nullptr;
    if (closed == GIF_ERROR)
        return fail(s.path + ": " + GifError(code));
    // The reason is already in m_error, so the State is dropped directly and not through `fail`.
    if (!s.output.Finish(m_error)) {
        m_state.reset();
        return false;
    }
    m_state.reset();
    return true;
}

} // namespace images
