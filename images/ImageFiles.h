#pragma once
// Pictures written to files: one surface as a PNG file (libpng), and a
// sequence of surfaces as an animated GIF that loops (giflib). Both are written through OutputFile,
// so a file that stood at the path keeps its old content until the new one
// is complete, and a failed write leaves nothing behind.
//
// The GIF is exact: each frame's pixels are those of the image given, as
// long as a frame holds at most 256 colours (the dot-matrix preview holds
// four or five); a frame with more is reduced to 256 by giflib's quantizer.
// Frames after the first hold only the rectangle that changed (drawn over
// the frame before), and a frame holds a colour table of its own only when
// its colours are not all in the first frame's.

#include "platform/DeviceContext.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace images {

// Writes `image` as a PNG file at `path`. False, with `error` set to the
// path (or folder) and the reason, on failure; the path keeps its old file.
bool WritePngFile(const platform::PixelSurface& image, const std::string& path, std::string& error);

// Encodes `image` as PNG into `write`, which answers false when it cannot
// take the bytes; for a caller that holds the file itself (a FolderFile).
// False, with `error` set to `label` and the reason, on failure.
bool WritePng(const platform::PixelSurface& image, const std::function<bool(const void*, std::size_t)>& write,
              const std::string& label, std::string& error);

class GifAnimation {
public:
    // GIF sizes are 16-bit numbers.
    static constexpr int kMaxSide = 65535;

    GifAnimation();
    ~GifAnimation(); // discards an animation that was not finished
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    // Opens `path` for an animation of `width` by `height` pixels (1 to
    // kMaxSide each) that loops for ever.
    bool Open(const std::string& path, int width, int height);

    // Adds a frame of the animation's size, shown for `delayMs`
    // milliseconds. GIF counts delays in hundredths of a second: the delays
    // are rounded so that the animation's running total stays within 5 ms
    // of the sum of the delays given (a 25 ms interval alternates 2 and 3
    // hundredths); one frame shows at most 655.35 s.
    bool AddFrame(const platform::PixelSurface& frame, std::uint32_t delayMs);

    // Ends the animation and puts the file in place. At least one frame
    // must have been added.
    bool Finish();

    // The path (or folder) and the reason of the last failure.
    const std::string& Error() const { return m_error; }

private:
    struct State;
    bool fail(std::string message);

    std::unique_ptr<State> m_state;
    std::string m_error;
};

} // namespace images
