/*
 * Writes an uncompressed AVI clip front to back through a sink that is never asked to seek. Begin
 * works out every size from the format and writes all that stands before the first frame, AddFrame
 * appends one chunk and Finish appends the index. They must be called in that order, with exactly
 * as many frames as the format says, because the count is in the headers before any frame exists.
 * m_begun and m_added let AddFrame and Finish refuse other calls; a refusal or a failing sink
 * returns false and leaves the reason in m_error.
 */
#include "stylefile/AviWriter.h"

#include "stylefile/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace stylefile {

namespace {

using Bytes = std::vector<std::uint8_t>;

// This bound also lets both sides fit the 16-bit rcFrame fields of the stream header.
constexpr int kMaxSide = 4096;
constexpr std::uint32_t kMainHeaderBytes = 56;   // AVIMAINHEADER without its chunk head
constexpr std::uint32_t kStreamHeaderBytes = 56; // AVISTREAMHEADER without its chunk head
constexpr std::uint32_t kFormatBytes = 40;       // BITMAPINFOHEADER
// Four dwords: chunk id, flags, offset and size.
constexpr std::uint32_t kIndexEntryBytes = 16;
constexpr std::uint32_t AVIF_HASINDEX = 0x10;
constexpr std::uint32_t AVIIF_KEYFRAME = 0x10;
// The 'hdrl' list's body: its type, the main header chunk and the stream list.
constexpr std::uint32_t kHeaderListBytes =
    4 + (8 + kMainHeaderBytes) + (8 + 4 + (8 + kStreamHeaderBytes) + (8 + kFormatBytes));

// `code` must hold at least four characters; a literal's closing NUL is not written.
void PutCode(Bytes& out, const char* code) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(code[i]));
}

// The size field of the 'movi' list: 4 bytes of type code, then an 8-byte head and the pixels for
// each frame. Two frames of 10 x 2 pixels give 4 + 2 * (8 + 64) = 148.
std::uint32_t MoviBytes(const AviFormat& format) {
    return 4 + format.frames * (8 + AviWriter::FrameBytes(format.width, format.height));
}

} // namespace

AviWriter::AviWriter(const AviFormat& format, WriteSink sink)
    : m_format(format), m_sink(std::move(sink)) {}

// Adding 3 before the division rounds a row up to a multiple of 4: 10 pixels are 30 bytes, stored
// as 32. The result is therefore even, and frame chunks need no RIFF pad byte.
std::uint32_t AviWriter::FrameBytes(int width, int height) {
    return (std::uint32_t(width) * 3 + 3) / 4 * 4 * std::uint32_t(height);
}

std::uint64_t AviWriter::FileBytes(const AviFormat& format) {
    // 12 bytes are the RIFF head and its form type; each 8 is the head of the header list, the
    // 'movi' list or the index.
    return 12 + (8 + kHeaderListBytes) + (8 + std::uint64_t(MoviBytes(format))) +
           (8 + std::uint64_t(kIndexEntryBytes) * format.frames);
}

bool AviWriter::Begin() {
    const AviFormat& f = m_format;
    if (f.frames == 0)
        return fail("a clip needs at least one frame");
    if (f.frames > kMaxFrames)
        return fail("a clip holds at most " + std::to_string(kMaxFrames) + " frames, not " +
                    std::to_string(f.frames));
    if (f.width < 1 || f.height < 1 || f.width > kMaxSide || f.height > kMaxSide)
        return fail("a frame of " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                    " pixels is no clip's");
    // Both values are divisors below, so zero has to be refused before the arithmetic.
    if (f.rate == 0 || f.scale == 0)
        return fail("the frame rate is 0");
    const std::uint32_t frameBytes = FrameBytes(f.width, f.height);
    // The products are taken in 64 bits because a frame's bytes times the rate can pass 32. Frames
    // of 64 bytes at 10 / 1 give 640 bytes a second and 100000 microseconds a frame.
    const std::uint64_t perSecond = std::uint64_t(frameBytes) * f.rate / f.scale;
    const std::uint64_t microseconds = 1000000ull * f.scale / f.rate;
    Bytes out;
    PutCode(out, "RIFF");
    // A RIFF size leaves out its own 8-byte head.
    AppendDword(out, std::uint32_t(FileBytes(f) - 8));
    PutCode(out, "AVI ");
    PutCode(out, "LIST");
    AppendDword(out, kHeaderListBytes);
    PutCode(out, "hdrl");
    PutCode(out, "avih");
    AppendDword(out, kMainHeaderBytes);
    AppendDword(out, std::uint32_t(microseconds)); // dwMicroSecPerFrame
    AppendDword(out, std::uint32_t(std::min<std::uint64_t>(perSecond, 0xFFFFFFFFu)));
    AppendDword(out, 0); // dwPaddingGranularity
    AppendDword(out, AVIF_HASINDEX);
    AppendDword(out, f.frames);
    AppendDword(out, 0);          // dwInitialFrames
    AppendDword(out, 1);          // dwStreams
    AppendDword(out, frameBytes); // dwSuggestedBufferSize
    AppendDword(out, std::uint32_t(f.width));
    AppendDword(out, std::uint32_t(f.height));
    for (int reserved = 0; reserved < 4; ++reserved)
        AppendDword(out, 0);
    PutCode(out, "LIST");
    // The stream list's body: 4 + 64 + 48 = 116 bytes. This sum must agree with the chunks written
    // below and with kHeaderListBytes.
    AppendDword(out, 4 + (8 + kStreamHeaderBytes) + (8 + kFormatBytes));
    PutCode(out, "strl");
    PutCode(out, "strh");
    AppendDword(out, kStreamHeaderBytes);
    PutCode(out, "vids");
    PutCode(out, "DIB ");
    AppendDword(out, 0); // dwFlags
    AppendWord(out, 0);  // wPriority
    AppendWord(out, 0);  // wLanguage
    AppendDword(out, 0); // dwInitialFrames
    AppendDword(out, f.scale);
    AppendDword(out, f.rate);
    AppendDword(out, 0); // dwStart
    AppendDword(out, f.frames);
    AppendDword(out, frameBytes); // dwSuggestedBufferSize
    AppendDword(out, 0xFFFFFFFF); // dwQuality: the default
    AppendDword(out, 0);          // dwSampleSize: frames differ in size in general
    AppendWord(out, 0);           // rcFrame
    AppendWord(out, 0);
    AppendWord(out, std::uint32_t(f.width));
    AppendWord(out, std::uint32_t(f.height));
    PutCode(out, "strf");
    AppendDword(out, kFormatBytes);
    // The same number twice: first the chunk's size, then the size field that opens the bitmap
    // header itself.
    AppendDword(out, kFormatBytes);
    AppendDword(out, std::uint32_t(f.width));
    AppendDword(out, std::uint32_t(f.height)); // positive: bottom-up rows
    AppendWord(out, 1);                        // planes
    AppendWord(out, 24);
    AppendDword(out, 0); // BI_RGB
    AppendDword(out, frameBytes);
    for (int unused = 0; unused < 4; ++unused)
        AppendDword(out, 0); // resolution, colours used, colours important
    PutCode(out, "LIST");
    // The list is opened with its final size, which the frames still to come must fill exactly.
    AppendDword(out, MoviBytes(f));
    PutCode(out, "movi");
    m_begun = true;
    return put(out.data(), out.size());
}

bool AviWriter::AddFrame(const std::uint8_t* bottomUpBgr) {
    if (!m_begun || m_added >= m_format.frames)
        return fail("more frames than the clip was begun with");
    const std::uint32_t frameBytes = FrameBytes(m_format.width, m_format.height);
    Bytes head;
    PutCode(head, "00db");
    AppendDword(head, frameBytes);
    ++m_added;
    // The pixels are offered only if the sink took the chunk head.
    return put(head.data(), head.size()) && put(bottomUpBgr, frameBytes);
}

bool AviWriter::Finish() {
    if (!m_begun || m_added != m_format.frames)
        return fail("the clip has " + std::to_string(m_added) + " of its " +
                    std::to_string(m_format.frames) + " frames");
    const std::uint32_t frameBytes = FrameBytes(m_format.width, m_format.height);
    Bytes index;
    PutCode(index, "idx1");
    AppendDword(index, kIndexEntryBytes * m_format.frames);
    // Offsets count from the 'movi' list's type code.
    std::uint32_t offset = 4;
    // Each offset points at a chunk's head, while the size beside it counts only the pixels.
    // Frames of 64 bytes stand at 4, 76 and 148.
    for (std::uint32_t frame = 0; frame < m_format.frames; ++frame) {
        PutCode(index, "00db");
        AppendDword(index, AVIIF_KEYFRAME);
        AppendDword(index, offset);
        AppendDword(index, frameBytes);
        offset += 8 + frameBytes;
    }
    return put(index.data(), index.size());
}

bool AviWriter::put(const void* data, std::size_t size) {
    return m_sink(data, size) || fail("the clip could not be written");
}

// Returns false so that callers can record the reason and return in one statement.
bool AviWriter::fail(std::string reason) {
    m_error = std::move(reason);
    return false;
}

} // namespace stylefile
