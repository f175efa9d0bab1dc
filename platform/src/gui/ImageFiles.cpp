/*
 * Writes a picture as PNG, or a series of pictures as an endlessly looping GIF. Both go through
 * StreamedOutput, which remembers the first write error and commits the output file only when
 * everything reached it. A GIF is made by Open, one or more AddFrame calls and Finish; giflib
 * passes its bytes back through WriteGifBytes. Each frame after the first stores only the
 * rectangle that changed, so AddFrame depends on the frame before it. A failure drops the whole
 * state, after which the animation has to be opened again.
 */
#include "platform/gui/ImageFiles.h"

#include "platform/FileStream.h"
#include "platform/OutputFile.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// An output file with a standard I/O stream over it: written, then synced
// and put in place by Finish; dropped when it is destroyed unfinished.
class StreamedOutput {
public:
    ~StreamedOutput() {
        if (m_stream != nullptr)
            std::fclose(m_stream);
    }

    // Must succeed before Write or Finish is called, as both use the stream without checking it.
    bool Open(const std::string& path, std::string& error) {
        m_path = path;
        if (!m_output.Open(path)) {
            error = m_output.ErrorPath() + ": " + m_output.Error();
            return false;
        }
        std::string reason;
        m_stream = OpenDescriptorStream(m_output.Descriptor(), "wb", &reason);
        if (m_stream == nullptr) {
            error = path + ": " + reason;
            return false;
        }
        return true;
    }

    std::FILE* Stream() const { return m_stream; }

    // Whether every write so far reached the stream.
    bool Write(const void* data, std::size_t size) {
        // The first error sticks: later calls return false even if their own bytes were written. A
        // caller may therefore ignore the result and let Finish report it. EIO stands in when the
        // system gave no reason.
        if (std::fwrite(data, 1, size, m_stream) != size && m_errno == 0)
            m_errno = errno != 0 ? errno : EIO;
        return m_errno == 0;
    }

    // Syncs, closes, then commits, in that order, so the file is put in place only after its data
    // went out without error. The stream is closed even after an earlier error, and cleared so
    // that the destructor does not close it again. Call it once.
    bool Finish(std::string& error) {
        if (m_errno == 0 && !SyncStream(m_stream))
            m_errno = errno != 0 ? errno : EIO;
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
    auto* output = static_cast<StreamedOutput*>(gif->UserData);
    // A count other than `size` makes giflib report a failed write; the real reason stays in the
    // output.
    return output->Write(data, std::size_t(size)) ? size : 0;
}

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "the GIF could not be written";
}

// A colour table and the index of each of its colours.
struct Palette {
    // `index` maps a colour to its position in `colours`. Keys carry an alpha of 255, so a colour
    // must be looked up in that form or it is not found.
    std::vector<QRgb> colours;
    std::unordered_map<QRgb, GifByteType> index;

    // False only for a new colour when all 256 places, the most a one-byte index can tell apart,
    // are taken. A colour already held succeeds and takes no place.
    bool Add(QRgb colour) {
        if (index.count(colour) != 0)
            return true;
        if (colours.size() == 256)
            return false;
        index.emplace(colour, GifByteType(colours.size()));
        colours.push_back(colour);
        return true;
    }
    bool Holds(QRgb colour) const { return index.count(colour) != 0; }
};

// A giflib colour map of `palette`, padded with black to a power of two.
ColorMapObject* MapOf(const std::vector<QRgb>& colours) {
    // giflib accepts only powers of two as the size: five colours give a map of eight, the last
    // three black, and a single colour gives a map of two.
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    std::vector<GifColorType> entries(std::size_t(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                                  GifByteType(qBlue(colours[i]))};
    return GifMakeMapObject(size, entries.data());
}

// giflib copies a map it is given for the screen or an image, so the one made here still has to be
// freed.
struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapPtr = std::unique_ptr<ColorMapObject, MapDeleter>;

} // namespace

bool WritePngFile(const QImage& image, const std::string& path, std::string& error) {
    // Encoded in memory first, so a picture that cannot be encoded never touches the output file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        error = path + ": the picture could not be encoded as PNG";
        return false;
    }
    StreamedOutput output;
    if (!output.Open(path, error))
        return false;
    output.Write(bytes.constData(), std::size_t(bytes.size()));
    return output.Finish(error);
}

struct GifAnimation::State {
    StreamedOutput output;
    std::string path;
    GifFileType* gif = nullptr;
    int width = 0;
    int height = 0;
    Palette global; // the first frame's colours, the table of the whole file
    // The last frame written, as RGB32. It is null until the first frame is complete, which is how
    // AddFrame knows the first and Finish knows there was none.
    QImage previous;
    std::uint64_t totalMs = 0;
    std::vector<GifByteType> indices;

    // Closing the GIF still writes through `output`, which is alive here because members are
    // destroyed after this body. The output is not committed by this.
    ~State() {
        if (gif != nullptr) {
            int ignored = 0;
            EGifCloseFile(gif, &ignored);
        }
    }
};

GifAnimation::GifAnimation() = default;
GifAnimation::~GifAnimation() = default;

// The message comes by value because callers build it from the state's path, and the state is
// destroyed here.
bool GifAnimation::fail(std::string message) {
    m_error = std::move(message);
    m_state.reset();
    return false;
}

bool GifAnimation::Open(const std::string& path, int width, int height) {
    // An animation still open is dropped unfinished, even if the new size turns out to be wrong.
    m_state.reset();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return fail(path + ": a GIF is 1 to 65535 pixels wide and high");
    auto state = std::make_unique<State>();
    state->path = path;
    state->width = width;
    state->height = height;
    if (!state->output.Open(path, m_error))
        return false;
    int code = 0;
    // giflib keeps this address. It stays good when `state` moves into m_state, as only the
    // pointer moves and not the State itself.
    state->gif = EGifOpen(&state->output, WriteGifBytes, &code);
    if (state->gif == nullptr)
        return fail(path + ": " + GifError(code));
    // Picks GIF89a, the version that has the extension blocks used for looping and delays. It has
    // to be set before the screen descriptor, with which the version is written.
    EGifSetGifVersion(state->gif, true);
    m_state = std::move(state);
    return true;
}

bool GifAnimation::AddFrame(const QImage& frameImage, std::uint32_t delayMs) {
    if (!m_state)
        return fail("the animation is not open");
    State& s = *m_state;
    if (frameImage.width() != s.width || frameImage.height() != s.height)
        return fail(s.path + ": a frame of another size than the animation's");
    // The loops below read each row as QRgb values, which needs 32-bit pixels.
    const QImage frame = frameImage.format() == QImage::Format_RGB32
                             ? frameImage
                             : frameImage.convertToFormat(QImage::Format_RGB32);
    const bool first = s.previous.isNull();

    // The rectangle that changed since the frame before (all of the first).
    int left = 0, top = 0, right = s.width - 1, bottom = s.height - 1;
    if (!first) {
        // Starts inside out, so the first changed pixel sets all four sides. Changes at (3, 2) and
        // (7, 5) give left 3, top 2, right 7, bottom 5: a rectangle 5 wide and 4 high. `right`
        // still at -1 means no change.
        left = s.width;
        top = s.height;
        right = -1;
        bottom = -1;
        for (int y = 0; y < s.height; ++y) {
            const auto* now = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            const auto* before = reinterpret_cast<const QRgb*>(s.previous.constScanLine(y));
            for (int x = 0; x < s.width; ++x) {
                // The top byte of an RGB32 pixel is no colour, so it is masked out.
                if (((now[x] ^ before[x]) & 0xFFFFFF) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = y;
                }
            }
        }
        if (right < 0) // nothing changed: one pixel keeps the frame's time
            left = right = top = bottom = 0;
    }
    const int w = right - left + 1;
    const int h = bottom - top + 1;

    // The rectangle's colours: the file's table when it holds them all, a
    // table of the frame's own otherwise, reduced when over 256.
    const auto eachColour = [&](auto&& take) {
        for (int y = top; y <= bottom; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = left; x <= right; ++x)
                if (!take(row[x] | 0xFF000000u))
                    return false;
        }
        return true;
    };
    const bool inGlobal =
        !first && eachColour([&](QRgb colour) { return s.global.Holds(colour); });
    Palette local;
    // The local table is filled only when the file's does not hold every colour. False means a
    // 257th colour turned up, and the partly filled table is then left unused.
    const bool fits = inGlobal || eachColour([&](QRgb colour) { return local.Add(colour); });

    s.indices.assign(std::size_t(w) * std::size_t(h), 0);
    std::vector<QRgb> tableColours;
    if (fits) {
        const Palette& table = inGlobal ? s.global : local;
        tableColours = table.colours;
        QRgb lastColour = 0;
        GifByteType lastIndex = 0;
        bool haveLast = false;
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(top + y));
            for (int x = 0; x < w; ++x) {
                const QRgb colour = row[left + x] | 0xFF000000u;
                // Looks a colour up only when it differs from the pixel before, which spares runs
                // of one colour the search. `at` always finds it, as `fits` has shown that the
                // table holds each colour of the rectangle.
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
        // giflib's reduction takes the three channels as separate arrays. It fills in both the
        // indices and the reduced table, and updates `size`.
        std::vector<GifByteType> red(count), green(count), blue(count);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(top + y));
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                red[i] = GifByteType(qRed(row[left + x]));
                green[i] = GifByteType(qGreen(row[left + x]));
                blue[i] = GifByteType(qBlue(row[left + x]));
            }
        }
        int size = 256;
        std::vector<GifColorType> reduced(256);
        if (GifQuantizeBuffer(unsigned(w), unsigned(h), &size, red.data(), green.data(),
                              blue.data(), s.indices.data(), reduced.data()) == GIF_ERROR)
            return fail(s.path + ": the frame's colours could not be reduced to 256");
        for (int i = 0; i < size; ++i)
            tableColours.push_back(qRgb(reduced[std::size_t(i)].Red, reduced[std::size_t(i)].Green,
                                        reduced[std::size_t(i)].Blue));
    }

    // Written here and not in Open because the screen descriptor carries the colour table, known
    // only once the first frame is there. It must come before any other block. The 11 is the
    // length of the name without its closing zero.
    if (first) {
        // The screen: the first frame's table is the file's, and the
        // animation loops for ever.
        for (const QRgb colour : tableColours)
            s.global.Add(colour);
        const MapPtr map(MapOf(tableColours));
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

    // A GIF counts in hundredths of a second, so the running total is rounded and not each delay,
    // which keeps errors from adding up. Three frames of 33 ms reach 33, 66 and 99, shown as 3, 7
    // and 10, so their delays are 3, 4 and 3.
    const std::uint64_t shownBefore = (s.totalMs + 5) / 10;
    s.totalMs += delayMs;
    const std::uint64_t shownAfter = (s.totalMs + 5) / 10;
    GraphicsControlBlock control{};
    // Each frame stays on the screen under the next, which is what lets a later frame carry only
    // its changed rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // The field has 16 bits; a longer delay is cut to 65535, about 655 seconds.
    control.DelayTime = int(std::min<std::uint64_t>(shownAfter - shownBefore, 65535));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // Null on purpose when the file's table serves, and giflib then writes no local one. The check
    // below tells this from a map that could not be made.
    const MapPtr localMap(first || inGlobal ? nullptr : MapOf(tableColours));
    // The control block applies to the image that follows it, so it goes first.
    if ((!first && !inGlobal && localMap == nullptr) ||
        EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR ||
        EGifPutImageDesc(s.gif, left, top, w, h, false, localMap.get()) == GIF_ERROR)
        return fail(s.path + ": " + GifError(s.gif->Error));
    for (int y = 0; y < h; ++y)
        if (EGifPutLine(s.gif, s.indices.data() + std::size_t(y) * std::size_t(w), w) == GIF_ERROR)
            return fail(s.path + ": " + GifError(s.gif->Error));
    // A deep copy, since `frame` may share its pixels with the caller's image. It is set only once
    // the whole frame is written.
    s.previous = frame.copy();
    return true;
}

bool GifAnimation::Finish() {
    if (!m_state)
        return fail("the animation is not open");
    State& s = *m_state;
    if (s.previous.isNull())
        return fail(s.path + ": an animation needs at least one frame");
    int code = 0;
    // Closing writes the GIF's end mark through the output, so it has to come before the output is
    // finished.
    const int closed = EGifCloseFile(s.gif, &code);
    // Cleared before the result is looked at, so that ~State does not close the same handle again.
    s.gif = nullptr;
    if (closed == GIF_ERROR)
        return fail(s.path + ": " + GifError(code));
    // The output has already put its reason in m_error, so the state is dropped without a call to
    // fail.
    if (!s.output.Finish(m_error)) {
        m_state.reset();
        return false;
    }
    m_state.reset();
    return true;
}

} // namespace platform
