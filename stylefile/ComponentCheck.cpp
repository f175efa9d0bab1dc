/*
 * Checks a style's files against what the client expects and turns each departure into a warning.
 * CheckComponent and CheckEffectPicture each make one Checker for a path, try a dry conversion
 * where the file calls for one, and otherwise read the file by its kind: bitmap header, AVI
 * chunks, text lines or, for an effect, a full decode. The helpers add their findings to that
 * shared Checker and return early when later checks would rest on bytes they do not have. Take
 * then hands the findings over. CheckPicture serves both BMP files and AVI video.
 */
#include "ComponentCheck.h"

#include "dib/Dib.h"
#include "dib/DibHeader.h"
#include "platform/FileReader.h"
#include "stylefile/Convert.h"
#include "stylefile/core/FileRules.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace stylefile {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBmpFileHeaderSize = 14;
// The largest file an effect picture can be: the decoder's pixel limit and
// room for the headers, colour table and masks before the pixels.
constexpr std::size_t kLargestEffectPicture = dib::DIB_MAX_PIXEL_BYTES + 64 * 1024;
constexpr std::size_t kLongestDibHeader = 124; // the version 5 header
// An AVI's header list is a few hundred bytes; a larger one is read this far.
constexpr std::uint64_t kAviHeaderLimit = 1024 * 1024;
// The frames of a busy animation are a few kilobytes each; a larger file has
// the frames in its first 64 MiB checked.
constexpr std::uint64_t kAviFrameCheckLimit = 64ull << 20;
constexpr std::size_t kTextBlock = 64 * 1024;
// Definition lines are short; a longer one ends the check of its file.
constexpr std::size_t kLongestLine = 1024 * 1024;

// Holds one file's path and the findings gathered so far. Each read opens a reader of its own, so
// a check can come back for a longer stretch from the start of the file.
class Checker {
public:
    explicit Checker(std::string path) : m_path(std::move(path)) {}

    void Warn(const char* id, std::string message, unsigned line = 1) {
        m_findings.push_back({m_path, line, std::move(message), id});
    }
    // Moves the list out, so it is called once, when the checks are done.
    std::vector<Finding> Take() { return std::move(m_findings); }

    // Opens the file; false, with a finding, when it cannot be read.
    bool Open(platform::FileReader& reader) {
        if (reader.Open(m_path, ReadableFileRule))
            return true;
        Warn("unreadable", "cannot be read: " + reader.Error());
        return false;
    }

    // Reads up to `size` bytes from the start; false, with a finding, on a
    // read error.
    bool ReadStart(std::size_t size, Bytes& bytes) {
        platform::FileReader reader;
        if (!Open(reader))
            return false;
        m_fileSize = reader.Size();
        // A file shorter than `size` gives fewer bytes and still succeeds, so callers have to look
        // at bytes.size() before they index.
        bytes.assign(std::min<std::uint64_t>(size, m_fileSize), 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const long long got = reader.Read(bytes.data() + done, bytes.size() - done);
            // A read of 0 bytes is a failure here, since the size asked for was already cut to the
            // file's own.
            if (got <= 0) {
                Warn("unreadable", "cannot be read: " + reader.Error());
                return false;
            }
            done += std::size_t(got);
        }
        return true;
    }

    // Reads the whole file, a pipe's too, up to `limit` bytes; false, with
    // a finding, on a read error.
    bool ReadUpTo(std::size_t limit, Bytes& bytes) {
        platform::FileReader reader;
        if (!Open(reader))
            return false;
        bytes.clear();
        std::vector<std::uint8_t> block(64 * 1024);
        // The loop runs to the end of the data rather than to a size known beforehand, which a
        // pipe does not have. Each request is cut to the room left, so `bytes` does not grow past
        // `limit`.
        while (bytes.size() < limit) {
            const long long got =
                reader.Read(block.data(), std::min(block.size(), limit - bytes.size()));
            if (got < 0) {
                Warn("unreadable", "cannot be read: " + reader.Error());
                return false;
            }
            if (got == 0)
                break;
            bytes.insert(bytes.end(), block.begin(), block.begin() + got);
        }
        return true;
    }

    // The size seen by the latest ReadStart, and 0 before the first; ReadUpTo does not set it.
    std::uint64_t fileSize() const { return m_fileSize; }

private:
    std::string m_path;
    std::uint64_t m_fileSize = 0;
    std::vector<Finding> m_findings;
};

// Little-endian, and without a bounds check: the caller must know that at + 4 bytes are there.
std::uint32_t Dword(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// False when the code would run past the end, so a short buffer can be tested without a length
// check. A match also proves that every byte before at + 4 can be read.
bool FourCc(const Bytes& bytes, std::size_t at, const char* code) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, code, 4) == 0;
}

// The low byte comes first, as it does in the file; bytes that are not printable ASCII become "?".
std::string FourCcText(std::uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((code >> (8 * i)) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

std::string SizeText(long long width, long long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string CompressionName(std::uint32_t compression) {
    switch (compression) {
    case 1:
        return "RLE8";
    case 2:
        return "RLE4";
    case 4:
        return "JPEG";
    case 5:
        return "PNG";
    default:
        // A code below 0x20202020 has at least one byte under 0x20, so it cannot be four printable
        // characters and is shown as a number.
        return compression < 0x20202020u ? "compression " + std::to_string(compression)
                                         : "'" + FourCcText(compression) + "'";
    }
}

// Size, depth and compression of a picture, shared by BMP files and the
// video stream of an AVI file. `what` names the picture in the messages.
void CheckPicture(Checker& checker, const dib::DibHeader& header,
                  const ComponentExpectation& expects, const std::string& what) {
    const long long width = header.width;
    // Widened before the sign is changed, because the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    const long long height = header.height < 0 ? -(long long)header.height : header.height;
    // A strip is any positive number of cells side by side: with cells of 16 x 16, a picture of 48
    // x 16 fits and one of 40 x 16 does not. An expected side of 0 is not checked, here or in the
    // plain comparison below.
    if (expects.strip && expects.width > 0) {
        const bool fits = width > 0 && width % expects.width == 0 &&
                          (expects.height == 0 || height == expects.height);
        if (!fits)
            checker.Warn("size", what + " is " + SizeText(width, height) +
                         " pixels; the client expects n times " +
                         SizeText(expects.width, expects.height) + " side by side");
    } else if ((expects.width > 0 && width != expects.width) ||
               (expects.height > 0 && height != expects.height)) {
        checker.Warn("size", what + " is " + SizeText(width, height) + " pixels; the client expects " +
                     SizeText(expects.width, expects.height));
    }
    // An expected depth of 0 accepts any depth.
    if (expects.bitCount != 0 && header.bitCount != expects.bitCount)
        checker.Warn("bits", what + " has " + std::to_string(header.bitCount) +
                     " bits per pixel; the client expects " + std::to_string(expects.bitCount));
    // Colour masks (3) describe uncompressed pixels.
    if (expects.uncompressed && header.compression != 0 && header.compression != 3)
        checker.Warn("compression", what + " is compressed (" + CompressionName(header.compression) +
                     "); the client expects uncompressed pixels");
}

// A 16-bit picture is read from the header, then 12 bytes of colour masks,
// then the pixels, by readers that place the pixels by the header alone
// (whatever the compression says); a file whose pixel offset points
// elsewhere shows those readers another picture than the offset's readers.
void CheckSixteenBitOffset(Checker& checker, const dib::DibHeader& header,
                           std::uint32_t pixelOffset) {
    if (!header.info || header.bitCount != 16)
        return;
    // bitsOffset counts from the bitmap header, so the file header's 14 bytes are added. A 40-byte
    // header with 12 bytes of masks puts the pixels at 14 + 40 + 12 = 66.
    const std::uint64_t afterMasks = kBmpFileHeaderSize + header.bitsOffset;
    if (pixelOffset == afterMasks)
        return;
    checker.Warn("pixel-offset", "its 16-bit pixels start at byte " + std::to_string(pixelOffset) +
                 ", not after the 12 bytes of colour masks that follow the header (byte " +
                 std::to_string(afterMasks) +
                 "), where readers that place them by the header look: they read the picture "
                 "shifted (convert --as bitmap writes the masks and the pixels at byte " +
                 std::to_string(afterMasks) + ")");
}

void CheckBitmap(Checker& checker, const ComponentExpectation& expects) {
    Bytes bytes;
    // 14 + 124 = 138 bytes cover the longest header; where the pixels end is worked out from the
    // numbers in it, without reading them.
    if (!checker.ReadStart(kBmpFileHeaderSize + kLongestDibHeader, bytes))
        return;
    // The 4 extra bytes are the bitmap header's size field, which is read below without another
    // length check.
    if (bytes.size() < kBmpFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        checker.Warn("not-bmp", "is not a BMP file (it does not start with \"BM\")");
        return;
    }
    dib::DibHeader header;
    const std::uint8_t* dib = bytes.data() + kBmpFileHeaderSize;
    const std::size_t readable = bytes.size() - kBmpFileHeaderSize;
    const std::uint32_t headerSize = Dword(bytes, kBmpFileHeaderSize);
    // Any other header size ends the check here, so no size or depth is reported from fields that
    // were not parsed.
    if (headerSize != dib::DIB_INFO_HEADER_SIZE && headerSize != dib::DIB_CORE_HEADER_SIZE) {
        checker.Warn("bmp-header", "has a " + std::to_string(headerSize) +
                     "-byte bitmap header; only 40-byte and 12-byte headers are read, so its "
                     "size and depth were not checked");
        return;
    }
    if (!dib::ParseDibHeader(dib, readable, header)) {
        checker.Warn("cut-short", "is cut short inside its bitmap header");
        return;
    }
    CheckPicture(checker, header, expects, "the picture");
    // Only for these two can the length of the pixels be worked out from stride and rows; a
    // compressed picture's cannot.
    if (header.compression == 0 || header.compression == 3) {
        const std::uint64_t rows =
            std::uint64_t(header.height < 0 ? -(long long)header.height : header.height);
        // A stored offset of 0 is replaced by the place the header implies. A 24-bit picture of 10
        // x 2 at byte 54 then ends at 54 + 32 * 2 = 118.
        const std::uint64_t pixelsAt =
            Dword(bytes, 10) != 0 ? Dword(bytes, 10) : kBmpFileHeaderSize + header.bitsOffset;
        const std::uint64_t end = pixelsAt + header.stride * rows;
        if (end > checker.fileSize())
            checker.Warn("cut-short", "is cut short: its pixels end at byte " + std::to_string(end) +
                         ", the file at byte " + std::to_string(checker.fileSize()));
        CheckSixteenBitOffset(checker, header, Dword(bytes, 10));
    }
}

// The chunks of one RIFF list body: calls `visit(id, offset, size)` for each
// chunk that lies wholly inside [begin, end); false when a chunk runs past
// the end.
template <typename Visit>
bool ForEachChunk(const Bytes& bytes, std::size_t begin, std::size_t end, Visit visit) {
    // `visit` gets the offset of the chunk's head, where its id stands, then the offset of its
    // body and the body's size. `end` must not pass bytes.size(), since Dword does not check.
    // Fewer than 8 bytes left at the end are no chunk and are passed over.
    std::size_t at = begin;
    while (at + 8 <= end) {
        // Kept in 64 bits so that a size near 4 GiB cannot wrap the comparison below.
        const std::uint64_t size = Dword(bytes, at + 4);
        if (at + 8 + size > end)
            return false;
        visit(at, std::size_t(at + 8), std::size_t(size));
        // Chunks start at even distances, so an odd body is followed by a pad byte its size does
        // not count. A chunk at 100 with 5 bytes is followed by one at 100 + 8 + 5 + 1 = 114.
        at += 8 + std::size_t(size) + (size & 1);
    }
    return true;
}

// What the header list says about its streams. videoHeader may be used only when videoFormat is
// true; it belongs to the first video stream whose format could be parsed.
struct AviStreams {
    int video = 0;
    int audio = 0;
    int other = 0;
    bool videoFormat = false;
    dib::DibHeader videoHeader;
};

void ReadStreamList(const Bytes& bytes, std::size_t begin, std::size_t end, AviStreams& streams) {
    std::string type;
    // `type` carries over from one chunk to the next: a format counts as video only if the stream
    // header before it said 'vids'.
    ForEachChunk(bytes, begin, end, [&](std::size_t at, std::size_t body, std::size_t size) {
        if (FourCc(bytes, at, "strh") && size >= 4)
            type.assign(reinterpret_cast<const char*>(bytes.data() + body), 4);
        else if (FourCc(bytes, at, "strf") && type == "vids" && !streams.videoFormat)
            streams.videoFormat =
                dib::ParseDibHeader(bytes.data() + body, size, streams.videoHeader);
    });
    // A stream list without a stream header leaves `type` empty and is counted among the others.
    if (type == "vids")
        ++streams.video;
    else if (type == "auds")
        ++streams.audio;
    else
        ++streams.other;
}

// The frame chunks of the 'movi' list (also inside 'rec ' lists): a chunk
// marked compressed ('00dc'), or an uncompressed one ('00db') of another size
// than a frame's `frameBytes`, is a finding, told once with a count.
void CheckFrames(Checker& checker, std::uint64_t frameBytes) {
    Bytes bytes;
    if (!checker.ReadStart(std::size_t(std::min(checker.fileSize(), kAviFrameCheckLimit)), bytes))
        return;
    std::size_t movi = 0, moviEnd = 0;
    // The list's chunks begin at 12, after the RIFF head and the form type. The first 'movi' list
    // is taken and its 4-byte type code skipped.
    ForEachChunk(bytes, 12, bytes.size(), [&](std::size_t at, std::size_t body, std::size_t size) {
        if (movi == 0 && FourCc(bytes, at, "LIST") && size >= 4 && FourCc(bytes, body, "movi")) {
            movi = body + 4;
            moviEnd = body + size;
        }
    });
    if (movi == 0)
        return;
    std::uint64_t frames = 0, marked = 0, wrong = 0, firstWrong = 0;
    const auto frame = [&](std::size_t at, std::size_t, std::size_t size) {
        // A frame chunk's id is two digits for the stream and two letters for the kind, as in
        // "00db". Ids that do not start with two digits are left out of the count.
        if (bytes[at] < '0' || bytes[at] > '9' || bytes[at + 1] < '0' || bytes[at + 1] > '9')
            return;
        const bool compressed = bytes[at + 2] == 'd' && bytes[at + 3] == 'c';
        const bool plain = bytes[at + 2] == 'd' && bytes[at + 3] == 'b';
        if (!compressed && !plain)
            return;
        ++frames;
        marked += compressed ? 1 : 0;
        // An empty chunk is not held against the file. The order of the tests matters: `wrong`
        // grows only for a real mismatch, and its old value 0 marks the first, whose size the
        // message quotes.
        if (size != 0 && size != frameBytes && wrong++ == 0)
            firstWrong = size;
    };
    ForEachChunk(bytes, movi, moviEnd, [&](std::size_t at, std::size_t body, std::size_t size) {
        // 'rec ' lists are opened one level deep with the same lambda, so their frames go into the
        // same counts.
        if (FourCc(bytes, at, "LIST") && size >= 4 && FourCc(bytes, body, "rec "))
            ForEachChunk(bytes, body + 4, body + size, frame);
        else
            frame(at, body, size);
    });
    if (marked != 0)
        checker.Warn("avi-frames-compressed", std::to_string(marked) + " of its " + std::to_string(frames) +
                     " frames are marked compressed ('00dc' chunks); the client expects "
                     "uncompressed frames ('00db')");
    if (wrong != 0)
        checker.Warn("avi-frame-size", std::to_string(wrong) + " of its " + std::to_string(frames) +
                     " frames are not " + std::to_string(frameBytes) +
                     " bytes, the size of an uncompressed frame (the first holds " +
                     std::to_string(firstWrong) + "): they are compressed");
}

void CheckAvi(Checker& checker, const ComponentExpectation& expects) {
    Bytes bytes;
    // The RIFF head with its form type, then the first list's head with its type. A shorter file
    // is caught by the FourCc tests, which also make the Dword calls between them valid.
    if (!checker.ReadStart(12 + 12, bytes))
        return;
    if (!FourCc(bytes, 0, "RIFF") || !FourCc(bytes, 8, "AVI ")) {
        checker.Warn("not-avi", "is not an AVI file (it does not start with a RIFF 'AVI ' header)");
        return;
    }
    // The size field does not count the 8 bytes before its own content: a value of 1000 means a
    // file of 1008 bytes. A short file is only noted here, since its header list may still be
    // complete.
    const std::uint64_t riffEnd = 8 + std::uint64_t(Dword(bytes, 4));
    if (riffEnd > checker.fileSize())
        checker.Warn("cut-short", "is cut short: its RIFF header counts " + std::to_string(riffEnd) +
                     " bytes, the file has " + std::to_string(checker.fileSize()));
    if (!FourCc(bytes, 12, "LIST") || !FourCc(bytes, 20, "hdrl")) {
        checker.Warn("avi-no-header-list", "has no header list ('hdrl') where an AVI file starts with it");
        return;
    }
    // The list's size counts from its type code at byte 20. `cut` compares it with the file, so it
    // stays separate from the reading limit applied next.
    const std::uint64_t listEnd = 20 + std::uint64_t(Dword(bytes, 16));
    const bool cut = listEnd > checker.fileSize();
    if (!checker.ReadStart(std::size_t(std::min(listEnd, kAviHeaderLimit)), bytes))
        return;
    bool mainHeader = false;
    long long mainWidth = 0, mainHeight = 0;
    AviStreams streams;
    // Starts at 24, just past 'hdrl'. False means that a chunk runs beyond the bytes read.
    const bool whole = ForEachChunk(
        bytes, 24, bytes.size(), [&](std::size_t at, std::size_t body, std::size_t size) {
            // Width and height lie at 32 and 36 in the body, so 40 bytes are needed to read both.
            if (FourCc(bytes, at, "avih") && size >= 40) {
                mainHeader = true;
                mainWidth = Dword(bytes, body + 32);
                mainHeight = Dword(bytes, body + 36);
            } else if (FourCc(bytes, at, "LIST") && size >= 4 && FourCc(bytes, body, "strl")) {
                ReadStreamList(bytes, body + 4, body + size, streams);
            }
        });
    // Must come before the next test: here the walk stopped at the reading limit, and the file
    // would otherwise be called cut short.
    if (!whole && listEnd > kAviHeaderLimit && !cut) {
        checker.Warn("avi-header-list-size", "has a header list of " + std::to_string(listEnd) +
                     " bytes, more than is read to check it");
        return;
    }
    if (cut || !whole) {
        checker.Warn("cut-short", "is cut short inside its header list, so its streams were not checked");
        return;
    }
    if (!mainHeader) {
        checker.Warn("avi-no-main-header", "has no main AVI header ('avih')");
        return;
    }
    if (expects.singleVideoStream) {
        if (streams.video != 1)
            checker.Warn("avi-video-streams", "has " + std::to_string(streams.video) +
                         " video streams; the client expects a single one");
        if (streams.audio != 0)
            checker.Warn("avi-audio-stream", "has an audio stream; the client expects none");
        if (streams.other != 0)
            checker.Warn("avi-other-streams", "has " + std::to_string(streams.other) +
                         " streams that are neither video nor audio");
    }
    // The stream's own format is preferred because it also gives depth, compression and row order;
    // the main header has only the size.
    if (streams.videoFormat) {
        CheckPicture(checker, streams.videoHeader, expects, "the video");
        const dib::DibHeader& video = streams.videoHeader;
        if (video.height < 0)
            checker.Warn("avi-top-down", "its frames are stored top-down (a negative height in the stream "
                         "format); the client expects bottom-up frames");
        const long long videoHeight = video.height < 0 ? -(long long)video.height : video.height;
        // The heights are compared without sign, so frames stored top-down are not reported a
        // second time as a disagreement.
        if (mainWidth != video.width || mainHeight != videoHeight)
            checker.Warn("avi-sizes-disagree", "its main header gives frames of " + SizeText(mainWidth, mainHeight) +
                         " pixels, its video stream " + SizeText(video.width, videoHeight));
        // The expected frame size comes from one stream's stride and height, so frames are
        // compared only when there is a single video stream and its format is uncompressed.
        if (expects.uncompressed && streams.video == 1 && video.stride != 0 &&
            (video.compression == 0 || video.compression == 3))
            CheckFrames(checker, video.stride * std::uint64_t(videoHeight));
    } else {
        dib::DibHeader fromMain;
        fromMain.width = platform::LONG(mainWidth);
        fromMain.height = platform::LONG(mainHeight);
        // fromMain carries nothing but a size, so the expected depth and compression are switched
        // off; comparing them with its defaults would warn about values the file does not hold.
        ComponentExpectation sizeOnly = expects;
        sizeOnly.bitCount = 0;
        sizeOnly.uncompressed = false;
        CheckPicture(checker, fromMain, sizeOnly, "the video");
        if (streams.video > 0)
            checker.Warn("avi-no-format", "has no picture format ('strf') for its video stream");
    }
}

// Empty parts are kept and there is at least one: "255,0," gives three, the last of them empty,
// which IsDigits then refuses.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool IsDigits(const std::string& text) {
    // Nine digits stay below 2147483647, so std::stol on accepted text cannot overflow even where
    // long has 32 bits.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Why `value` does not follow the syntax; empty when it does.
std::string ValueProblem(LineSyntax syntax, const std::string& value) {
    switch (syntax) {
    case LineSyntax::Color: {
        // "255,128,0" passes. The digit test runs before std::stol, which would throw on a part
        // without digits.
        const auto parts = Split(value, ',');
        if (parts.size() != 3)
            return "has " + std::to_string(parts.size()) + " colour values, not 3";
        for (const std::string& part : parts) {
            if (!IsDigits(part) || std::stol(part) > 255)
                return "\"" + part + "\" is not a number from 0 to 255";
        }
        return {};
    }
    case LineSyntax::Metric: {
        // One leading minus is allowed; a lone "-" leaves an empty string, which is no number.
        const std::string digits = !value.empty() && value[0] == '-' ? value.substr(1) : value;
        return IsDigits(digits) ? std::string() : "\"" + value + "\" is not a whole number";
    }
    case LineSyntax::Font: {
        // The value is name, size and styles, as in "Arial,*9,BU". The third part may be empty,
        // but its comma must be there.
        const auto parts = Split(value, ',');
        if (parts.size() != 3)
            return "has " + std::to_string(parts.size()) + " parts after the name, not 3";
        if (parts[0].empty())
            return "has no font name";
        // The length is tested first, so that [0] and substr(1) have something to work on.
        if (parts[1].size() < 2 || parts[1][0] != '*' || !IsDigits(parts[1].substr(1)) ||
            std::stol(parts[1].substr(1)) == 0)
            return "\"" + parts[1] + "\" is not a size (\"*\" and a number above 0)";
        std::string seen;
        for (char c : parts[2]) {
            // `seen` refuses a repeated style such as "BB". std::strchr would also match a NUL,
            // but CheckText stops at a block that holds one.
            if (std::strchr("BUI", c) == nullptr || seen.find(c) != std::string::npos)
                return "\"" + parts[2] + "\" is not a set of the styles B, U and I";
            seen += c;
        }
        return {};
    }
    case LineSyntax::Setting:
        return value.empty() ? "has no value" : std::string();
    case LineSyntax::None:
        break;
    }
    return {};
}

// Checks the lines of one file in order. It remembers where each name was first defined, so one
// object has to see the whole file.
class TextChecker {
public:
    TextChecker(Checker& checker, LineSyntax syntax) : m_checker(checker), m_syntax(syntax) {}

    // Has to be called for every line, empty ones too, because the line number is counted here.
    void Line(std::string line) {
        ++m_number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            return;
        // The first colon ends the name; later ones belong to the value.
        const std::size_t colon = line.find(':');
        std::string problem;
        if (colon == std::string::npos)
            problem = "has no \":\"";
        else if (colon == 0)
            problem = "has no name before \":\"";
        else
            problem = ValueProblem(m_syntax, line.substr(colon + 1));
        if (!problem.empty()) {
            m_checker.Warn("line-syntax", "\"" + line + "\": " + problem + "; the syntax is " +
                               SyntaxText(m_syntax),
                           m_number);
            // A malformed line does not enter m_names, so a correct definition of the same name
            // further down is not called a repeat.
            return;
        }
        const std::string name = line.substr(0, colon);
        // emplace leaves an existing entry alone, so a third definition still points back to the
        // line of the first.
        const auto [first, added] = m_names.emplace(name, m_number);
        if (!added)
            m_checker.Warn("line-repeated", "\"" + name + "\" is defined again (first on line " +
                               std::to_string(first->second) + ")",
                           m_number);
    }

    // The number of the line still being gathered, which Line has not counted yet.
    unsigned NextLine() const { return m_number + 1; }

private:
    Checker& m_checker;
    LineSyntax m_syntax;
    unsigned m_number = 0;
    std::map<std::string, unsigned> m_names;
};

void CheckText(Checker& checker, LineSyntax syntax) {
    platform::FileReader reader;
    if (!checker.Open(reader))
        return;
    TextChecker lines(checker, syntax);
    // The unfinished end of the last block. Blocks "a:1\nb" and ":2\n" give the lines "a:1" and
    // "b:2".
    std::string pending;
    std::vector<char> block(kTextBlock);
    for (;;) {
        const long long got = reader.Read(block.data(), block.size());
        if (got < 0) {
            checker.Warn("unreadable", "cannot be read: " + reader.Error());
            return;
        }
        if (got == 0)
            break;
        // Tested before the block is split, so none of its lines are checked; findings from
        // earlier blocks stay.
        if (std::memchr(block.data(), '\0', std::size_t(got)) != nullptr) {
            checker.Warn("not-text", "is not a text file (it holds NUL bytes)");
            return;
        }
        pending.append(block.data(), std::size_t(got));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.Line(pending.substr(start, end - start));
        pending.erase(0, start);
        // Complete lines are gone by now, so this measures only the unfinished one. It also bounds
        // memory for a file that has no line ends.
        if (pending.size() > kLongestLine) {
            checker.Warn("line-too-long", "has a line longer than " + std::to_string(kLongestLine) +
                             " bytes; the check stops there",
                         lines.NextLine());
            return;
        }
    }
    // A last line without a line end is still a line; after a final "\n" nothing is left here.
    if (!pending.empty())
        lines.Line(pending);
}

// A PNG, GIF or JPEG that the compile converts: what it makes is what the
// client expects, so the finding is only that it cannot be converted.
bool CheckConversion(Checker& checker, const std::string& path, const ConvertRole& role,
                     const ConvertOptions& options = {}) {
    // False sends the caller on to its own checks. True means the file was dealt with here,
    // whether or not it could be converted.
    if (!NeedsConversion(path))
        return false;
    std::string error;
    // A trial run: the sink accepts every byte and keeps none, so only the success of the
    // conversion counts.
    if (!ConvertFiles(
            {path}, role, options, [](const void*, std::size_t) { return true; }, error))
        checker.Warn("not-convertible", "cannot be converted for " + role.Name() + ": " + ReasonOf(error, path));
    return true;
}

} // namespace

// The finding's id is not part of the text.
std::string FormatFinding(const Finding& finding) {
    return finding.path + ':' + std::to_string(finding.line) + ": warning: " + finding.message;
}

std::vector<Finding> CheckComponent(const std::string& path, const StyleComponent& row,
                                    const ConvertOptions& conversion) {
    Checker checker(path);
    const std::optional<ConvertRole> role = RoleOfComponent(row);
    // A component without a role skips the trial conversion, and so does a file that needs none;
    // both go on to the check for their kind.
    if (role && CheckConversion(checker, path, *role, conversion))
        return checker.Take();
    switch (row.kind) {
    case ComponentKind::Picture:
        CheckBitmap(checker, row.expects);
        break;
    case ComponentKind::Video:
        CheckAvi(checker, row.expects);
        break;
    case ComponentKind::TextFile:
        CheckText(checker, row.expects.syntax);
        break;
    // Text components get no check here, so the result is empty.
    case ComponentKind::Text:
        break;
    }
    return checker.Take();
}

std::vector<Finding> CheckEffectPicture(const std::string& path, const ConvertOptions& conversion) {
    Checker checker(path);
    if (CheckConversion(checker, path, ConvertRole{}, conversion))
        return checker.Take();
    // Read through FileReader, as every component is: a FIFO with no writer
    // is a finding within half a second, not a check that never ends.
    Bytes bytes;
    // One byte more than allowed is asked for: a file of exactly the limit then passes, and a
    // larger one shows by its size.
    if (!checker.ReadUpTo(kLargestEffectPicture + 1, bytes))
        return checker.Take();
    if (bytes.size() > kLargestEffectPicture) {
        checker.Warn("effect-undecodable",
                     "cannot be decoded as a frame picture (a BMP file the preview can read): "
                     "it is larger than any picture the preview reads");
        return checker.Take();
    }
    std::string why;
    std::vector<platform::BYTE> dib;
    // Decoding the whole picture finds damage in the pixels that a look at the header alone would
    // miss; `why` ends the message.
    if (!dib::DibReadPacked(bytes.data(), bytes.size(), dib, &why)) {
        checker.Warn("effect-undecodable",
                     "cannot be decoded as a frame picture (a BMP file the preview can read): " +
                         why);
        return checker.Take();
    }
    // The dots are the bits of the file's pixels as it stands: a deeper
    // picture's colour bytes would be sampled as dots.
    dib::DibHeader header;
    if (dib::ParseDibHeader(dib.data(), dib.size(), header) && header.bitCount != 1)
        checker.Warn("effect-bits", "has " + std::to_string(header.bitCount) +
                     " bits per pixel; an effect's picture is read as one bit per pixel, so "
                     "its colour bytes would be sampled as dots (convert --as effect makes it "
                     "one bit)");
    return checker.Take();
}

} // namespace stylefile
