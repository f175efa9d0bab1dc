#pragma once
// Writes the AVI clips an animation control plays: a RIFF 'AVI ' file with
// one video stream of uncompressed 24-bit frames, rows bottom-up (a
// positive height), each frame a '00db' chunk of the 'movi' list, and an
// 'idx1' index of every frame as a key frame. No padding chunks, no other
// stream. The sizes of every list are known before the first byte is
// written, so the file goes out front to back in one pass.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace stylefile {

// Takes the next bytes of a file being written; false stops the writer.
using WriteSink = std::function<bool(const void* data, std::size_t size)>;

struct AviFormat {
    int width = 0;
    int height = 0;
    // Frames a second, rate / scale (the stream header's dwRate and dwScale).
    std::uint32_t rate = 10;
    std::uint32_t scale = 1;
    std::uint32_t frames = 0;
};

class AviWriter {
public:
    // The most frames a clip holds (an animation control counts them in 16 bits).
    static constexpr std::uint32_t kMaxFrames = 65535;

    AviWriter(const AviFormat& format, WriteSink sink);

    // Bytes of one frame: rows of width x 3 bytes padded to 4, bottom-up.
    static std::uint32_t FrameBytes(int width, int height);
    // Bytes of the whole file.
    static std::uint64_t FileBytes(const AviFormat& format);

    // Writes the headers and opens the frame list. False, with Error(), for
    // a format that is no clip (no frames, more than kMaxFrames, a side
    // below 1 or above 4096, a rate or scale of 0) or when the sink fails.
    bool Begin();
    // Writes the next frame: FrameBytes() bytes, BGR rows bottom-up.
    bool AddFrame(const std::uint8_t* bottomUpBgr);
    // Writes the index once every frame was added.
    bool Finish();

    const std::string& Error() const { return m_error; }

private:
    bool put(const void* data, std::size_t size);
    bool fail(std::string reason);

    AviFormat m_format;
    WriteSink m_sink;
    std::uint32_t m_added = 0;
    bool m_begun = false;
    std::string m_error;
};

} // namespace stylefile
