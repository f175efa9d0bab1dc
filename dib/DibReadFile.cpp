#include "dib/Dib.h"
#include "dib/DibHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace dib {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr platform::WORD kBmpType = 0x4D42; // "BM"
constexpr int kFilePixelOffset = 10;
constexpr DWORD kMaxColors = 256;
constexpr DWORD kOs2ShortHeaderSize = 16;
constexpr DWORD kOs2HeaderSize = 64;
// Enough for the header, the colour table and the largest pixel area of any
// accepted kind (32-bit input is 4/3 of its 24-bit output).
constexpr std::size_t kMaxFileBytes = 2 * std::size_t(DIB_MAX_PIXEL_BYTES) + 65536;

// Compression values of the info header.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;
constexpr DWORD BI_ALPHABITFIELDS = 6;

// Fields of the info header that the loader stores or reads itself.
constexpr int kInfoWidth = 4;
constexpr int kInfoHeight = 8;
constexpr int kInfoPlanes = 12;
constexpr int kInfoBitCount = 14;
constexpr int kInfoSizeImage = 20;
constexpr int kInfoClrUsed = 32;
constexpr int kInfoMasks = 40; // red, green, blue (and alpha) in longer headers

platform::WORD readWord(const BYTE* p, std::size_t offset) {
    return platform::WORD(p[offset] | (p[offset + 1] << 8));
}

DWORD readDword(const BYTE* p, std::size_t offset) {
    return DWORD(p[offset]) | DWORD(p[offset + 1]) << 8 | DWORD(p[offset + 2]) << 16 |
           DWORD(p[offset + 3]) << 24;
}

void writeWord(BYTE* p, std::size_t offset, platform::WORD value) {
    p[offset] = BYTE(value);
    p[offset + 1] = BYTE(value >> 8);
}

void writeDword(BYTE* p, std::size_t offset, DWORD value) {
    for (int i = 0; i < 4; ++i)
        p[offset + i] = BYTE(value >> (8 * i));
}

// The file's bytes, with reads past the end answered by zeros (the padding
// of a last row that the file leaves out; missing pixels are refused).
struct Input {
    const BYTE* data;
    std::size_t size;

    BYTE at(std::uint64_t i) const { return i < size ? data[i] : 0; }
    // Copies `n` bytes from `from` to `to`, zeros beyond the end.
    void copy(BYTE* to, std::uint64_t from, std::size_t n) const {
        std::size_t have = 0;
        if (from < size)
            have = std::min<std::uint64_t>(n, size - from);
        if (have != 0)
            std::memcpy(to, data + from, have);
        std::memset(to + have, 0, n - have);
    }
};

// A refused file: the reason, for whoever asked.
struct Refusal {
    std::string reason;
};

bool acceptedInfoSize(DWORD size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124 ||
           size == kOs2ShortHeaderSize || size == kOs2HeaderSize;
}

// Bytes of rows of `bitCount` bits per pixel that the header describes, or 0
// when they exceed the largest pixel area accepted (in 64 bits: nothing
// wraps).
std::uint64_t rowsBytes(unsigned bitCount, std::uint64_t width, std::uint64_t height) {
    const std::uint64_t stride = (std::uint64_t(bitCount) * width + 31) / 32 * 4;
    if (stride == 0 || stride > DIB_MAX_PIXEL_BYTES || height > DIB_MAX_PIXEL_BYTES / stride)
        return 0;
    return stride * height;
}

// One channel of a bit-field pixel: where the mask starts and how many bits
// it has (masks must be one run of bits).
struct Channel {
    int shift = 0;
    int bits = 0;

    bool set(DWORD mask) {
        if (mask == 0)
            return true;
        while ((mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        while ((mask & 1) != 0) {
            mask >>= 1;
            ++bits;
        }
        return mask == 0;
    }

    // The channel of `pixel` widened (by repeating its bits) or narrowed
    // (keeping its top bits) to 8 bits.
    BYTE of(DWORD pixel) const {
        if (bits == 0)
            return 0;
        const DWORD v = (pixel >> shift) & ((bits >= 32 ? 0 : (DWORD(1) << bits)) - 1);
        if (bits >= 8)
            return BYTE(v >> (bits - 8));
        DWORD out = 0;
        for (int filled = 0; filled < 8; filled += bits)
            out = (out << bits) | v;
        return BYTE(out >> ((8 + bits - 1) / bits * bits - 8));
    }
};

// What the file says, as far as the loader needs it.
struct Plan {
    DWORD storedHeaderSize = 0;
    bool core = false;
    bool os2 = false; // 16- or 64-byte OS/2 header
    DibHeader h;      // of the first 40 header bytes (size field set to 40)
    BYTE info[DIB_INFO_HEADER_SIZE] = {};
    std::uint64_t width = 0;
    std::uint64_t height = 0; // rows, whatever their order
    bool topDown = false;
    DWORD compression = BI_RGB;
    std::uint64_t tableAt = 0; // file offset of the colour table
    DWORD colors = 0;          // entries kept in the block
    DWORD colorsInFile = 0;    // of them, those read from the file (the rest black)
    unsigned entryBytes = 4;
    std::uint64_t pixelsAt = 0; // file offset of the pixel data
    DWORD masks[3] = {};
};

bool readHeader(const Input& in, Plan& p, Refusal& why) {
    if (in.size < kFileHeaderSize || readWord(in.data, 0) != kBmpType) {
        why.reason = "not a BMP file";
        return false;
    }
    if (in.size < kFileHeaderSize + 4) {
        why.reason = "the file ends inside its header";
        return false;
    }
    p.storedHeaderSize = readDword(in.data, kFileHeaderSize);
    p.core = p.storedHeaderSize == DIB_CORE_HEADER_SIZE;
    p.os2 = p.storedHeaderSize == kOs2ShortHeaderSize || p.storedHeaderSize == kOs2HeaderSize;
    if (!p.core && !acceptedInfoSize(p.storedHeaderSize)) {
        why.reason = "a bitmap header of " + std::to_string(p.storedHeaderSize) +
                     " bytes, which is no BMP header";
        return false;
    }
    const std::size_t stored = p.core ? DIB_CORE_HEADER_SIZE : p.storedHeaderSize;
    const std::size_t needed = p.core || p.os2 ? stored : DIB_INFO_HEADER_SIZE;
    if (in.size < kFileHeaderSize + needed) {
        why.reason = "the file ends inside its header";
        return false;
    }
    if (p.core) {
        BYTE core[DIB_CORE_HEADER_SIZE];
        in.copy(core, kFileHeaderSize, sizeof core);
        ParseDibHeader(core, sizeof core, p.h);
        p.entryBytes = 3;
        // The same picture under a 40-byte header.
        writeDword(p.info, kInfoWidth, DWORD(readWord(core, 4)));
        writeDword(p.info, kInfoHeight, DWORD(readWord(core, 6)));
        writeWord(p.info, kInfoPlanes, readWord(core, 8));
        writeWord(p.info, kInfoBitCount, readWord(core, 10));
    } else {
        // An OS/2 header may be shorter than 40 bytes: its missing fields
        // are zero.
        in.copy(p.info, kFileHeaderSize, std::min<std::size_t>(stored, DIB_INFO_HEADER_SIZE));
        if (stored < DIB_INFO_HEADER_SIZE)
            std::memset(p.info + stored, 0, DIB_INFO_HEADER_SIZE - stored);
    }
    writeDword(p.info, 0, DIB_INFO_HEADER_SIZE);
    if (!p.core)
        ParseDibHeader(p.info, DIB_INFO_HEADER_SIZE, p.h);
    p.compression = p.core ? BI_RGB : p.h.compression;
    p.tableAt = kFileHeaderSize + stored;
    return true;
}

bool checkKind(Plan& p, Refusal& why) {
    const DibHeader& h = p.h;
    const unsigned bits = h.bitCount;
    if (p.os2 && (p.compression == 3 || p.compression == 4)) {
        why.reason = p.compression == 3 ? "OS/2 Huffman compression" : "OS/2 RLE24 compression";
        return false;
    }
    if (p.compression == BI_JPEG || p.compression == BI_PNG) {
        why.reason = p.compression == BI_JPEG ? "JPEG compression" : "PNG compression";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        why.reason = std::to_string(bits) + " bits per pixel";
        return false;
    }
    const bool masked = p.compression == BI_BITFIELDS || p.compression == BI_ALPHABITFIELDS;
    const bool fits = p.compression == BI_RGB || (p.compression == BI_RLE8 && bits == 8) ||
                      (p.compression == BI_RLE4 && bits == 4) ||
                      (masked && (bits == 16 || bits == 32));
    if (!fits) {
        why.reason = p.compression > BI_ALPHABITFIELDS
                         ? "compression " + std::to_string(p.compression)
                         : "compression " + std::to_string(p.compression) + " with " +
                               std::to_string(bits) + " bits per pixel";
        return false;
    }
    if (h.width <= 0 || h.height == 0 || (p.core && h.height < 0)) {
        why.reason = "a width or height of 0 or less";
        return false;
    }
    p.width = std::uint64_t(h.width);
    p.topDown = h.height < 0;
    p.height = p.topDown ? std::uint64_t(-std::int64_t(h.height)) : std::uint64_t(h.height);
    if (p.topDown && (p.compression == BI_RLE8 || p.compression == BI_RLE4)) {
        why.reason = "run-length compressed rows stored top-down";
        return false;
    }
    if (h.colorsUsed > kMaxColors && bits <= 8) {
        why.reason = "more than 256 colours";
        return false;
    }
    return true;
}

// Where the colour table (or the masks) and the pixels are.
bool planTable(const Input& in, Plan& p, Refusal& why) {
    const unsigned bits = p.h.bitCount;
    const DWORD pixelOffset = readDword(in.data, kFilePixelOffset);
    std::uint64_t tableEnd = p.tableAt;
    if (p.compression == BI_BITFIELDS || p.compression == BI_ALPHABITFIELDS) {
        // Masks inside a header of 52 bytes or more; after a 40-byte one.
        const bool inHeader = p.storedHeaderSize >= 52;
        const std::uint64_t at = inHeader ? kFileHeaderSize + kInfoMasks : p.tableAt;
        for (int i = 0; i < 3; ++i)
            p.masks[i] = DWORD(in.at(at + 4 * i)) | DWORD(in.at(at + 4 * i + 1)) << 8 |
                         DWORD(in.at(at + 4 * i + 2)) << 16 | DWORD(in.at(at + 4 * i + 3)) << 24;
        if (!inHeader)
            tableEnd += p.compression == BI_ALPHABITFIELDS ? 16 : 12;
    } else if (bits == 16) {
        p.masks[0] = 0x7C00;
        p.masks[1] = 0x03E0;
        p.masks[2] = 0x001F;
    } else if (bits == 32) {
        p.masks[0] = 0xFF0000;
        p.masks[1] = 0x00FF00;
        p.masks[2] = 0x0000FF;
    }
    if (bits <= 8) {
        p.colors = p.h.colorsUsed != 0 ? p.h.colorsUsed : DWORD(1) << bits;
        p.colorsInFile = p.colors;
        // A palette shorter than the bit count allows ends where the pixels
        // begin: what lies beyond is not read as colours but kept black (the
        // block keeps every entry, so that its colours used stays true).
        if (p.h.colorsUsed == 0 && pixelOffset != 0 && pixelOffset >= p.tableAt &&
            pixelOffset < p.tableAt + std::uint64_t(p.colors) * p.entryBytes)
            p.colorsInFile = DWORD((pixelOffset - p.tableAt) / p.entryBytes);
    } else if (bits == 24 && p.compression == BI_RGB && !p.topDown && !p.core) {
        p.colors = p.h.colorsUsed; // an optional table, kept as it stands
        p.colorsInFile = p.colors;
        if (p.colors > kMaxColors) {
            why.reason = "more than 256 colours";
            return false;
        }
    }
    tableEnd += std::uint64_t(p.colors) * p.entryBytes;
    p.pixelsAt = pixelOffset != 0 ? pixelOffset : tableEnd;
    return true;
}

// The block: a 40-byte info header, `colors` 4-byte entries, `pixelBytes`;
// a movable global memory block (a DIB handle), or plain bytes when
// `plain` is given.
struct Block {
    explicit Block(std::vector<BYTE>* plainBytes = nullptr) : plain(plainBytes) {}

    std::vector<BYTE>* plain;
    HGLOBAL handle = nullptr;
    BYTE* bytes = nullptr;

    bool make(std::size_t size) {
        if (plain != nullptr) {
            try {
                plain->assign(size, 0);
            } catch (const std::bad_alloc&) {
                return false;
            }
            bytes = plain->data();
            return true;
        }
        handle = platform::GlobalAlloc(platform::GMEM_MOVEABLE, size);
        if (handle == nullptr)
            return false;
        bytes = static_cast<BYTE*>(platform::GlobalLock(handle));
        if (bytes == nullptr) {
            platform::GlobalFree(handle);
            handle = nullptr;
            return false;
        }
        return true;
    }
    // The handle, now the caller's (null for plain bytes).
    HGLOBAL release() {
        if (handle != nullptr)
            platform::GlobalUnlock(handle);
        bytes = nullptr;
        return std::exchange(handle, nullptr);
    }
    ~Block() {
        if (handle != nullptr) {
            platform::GlobalUnlock(handle);
            platform::GlobalFree(handle);
        }
        if (plain != nullptr && bytes != nullptr)
            plain->clear(); // not released: no part of a picture is left
    }
};

void copyTable(const Input& in, const Plan& p, BYTE* table) {
    for (DWORD i = 0; i < p.colorsInFile; ++i) {
        const std::uint64_t at = p.tableAt + std::uint64_t(i) * p.entryBytes;
        in.copy(table + 4 * i, at, 3);
        table[4 * i + 3] = p.entryBytes == 4 ? in.at(at + 3) : 0;
    }
}

// The canonical layout as it was always stored: 1, 4, 8 or 24 bits,
// uncompressed, bottom-up, under an info header. Size of image is kept when
// it is larger than the rows.
bool readStored(const Input& in, const Plan& p, Block& block, Refusal& why) {
    const std::uint64_t rows = rowsBytes(p.h.bitCount, p.width, p.height);
    if (rows == 0 || p.h.sizeImage > DIB_MAX_PIXEL_BYTES) {
        why.reason = "a picture larger than 16 MiB of pixels";
        return false;
    }
    const DWORD pixelBytes = p.h.sizeImage > rows ? p.h.sizeImage : DWORD(rows);
    if (!block.make(DIB_INFO_HEADER_SIZE + 4 * std::size_t(p.colors) + pixelBytes)) {
        why.reason = "not enough memory";
        return false;
    }
    std::memcpy(block.bytes, p.info, DIB_INFO_HEADER_SIZE);
    writeDword(block.bytes, kInfoClrUsed, p.colors);
    writeDword(block.bytes, kInfoSizeImage, pixelBytes);
    BYTE* table = block.bytes + DIB_INFO_HEADER_SIZE;
    copyTable(in, p, table);
    in.copy(table + 4 * std::size_t(p.colors), p.pixelsAt, pixelBytes);
    return true;
}

// Run-length decoding into zeroed bottom-up rows. Every run, delta and
// absolute run is checked against the picture before anything is written.
class RleDecoder {
public:
    RleDecoder(const Input& in, std::uint64_t at, BYTE* rows, std::uint64_t width,
               std::uint64_t height, std::uint64_t stride, bool four)
        : m_in(in), m_at(at), m_rows(rows), m_width(width), m_height(height), m_stride(stride),
          m_four(four) {}

    bool run(Refusal& why) {
        while (true) {
            if (m_at + 2 > m_in.size) {
                why.reason = "run-length data without an end-of-picture mark";
                return false;
            }
            const unsigned count = m_in.data[m_at];
            const unsigned value = m_in.data[m_at + 1];
            m_at += 2;
            if (count != 0) {
                if (!room(count, why))
                    return false;
                for (unsigned i = 0; i < count; ++i)
                    put(m_four ? ((i & 1) == 0 ? value >> 4 : value & 0xF) : value);
                continue;
            }
            switch (value) {
            case 0: // end of line
                m_x = 0;
                ++m_y;
                break;
            case 1: // end of picture
                return true;
            case 2: { // delta
                if (m_at + 2 > m_in.size) {
                    why.reason = "run-length data cut inside a delta";
                    return false;
                }
                const std::uint64_t x = m_x + m_in.data[m_at];
                const std::uint64_t y = m_y + m_in.data[m_at + 1];
                m_at += 2;
                if (x > m_width || y >= m_height) {
                    why.reason = "a run-length delta that leaves the picture";
                    return false;
                }
                m_x = x;
                m_y = y;
                break;
            }
            default: { // absolute run of `value` pixels, padded to 16 bits
                const std::uint64_t bytes = m_four ? (value + 1) / 2 : value;
                if (m_at + bytes > m_in.size) {
                    why.reason = "run-length data cut inside an absolute run";
                    return false;
                }
                if (!room(value, why))
                    return false;
                for (unsigned i = 0; i < value; ++i) {
                    const unsigned b = m_in.data[m_at + (m_four ? i / 2 : i)];
                    put(m_four ? ((i & 1) == 0 ? b >> 4 : b & 0xF) : b);
                }
                m_at += (bytes + 1) / 2 * 2;
                break;
            }
            }
        }
    }

private:
    bool room(std::uint64_t pixels, Refusal& why) const {
        if (m_y >= m_height) {
            why.reason = "run-length data past the last row";
            return false;
        }
        if (m_x + pixels > m_width) {
            why.reason = "a run-length run past the end of its row";
            return false;
        }
        return true;
    }

    void put(unsigned index) {
        BYTE* row = m_rows + m_y * m_stride;
        if (m_four)
            row[m_x / 2] = BYTE(row[m_x / 2] | (index & 0xF) << ((m_x & 1) == 0 ? 4 : 0));
        else
            row[m_x] = BYTE(index);
        ++m_x;
    }

    const Input& m_in;
    std::uint64_t m_at;
    BYTE* m_rows;
    std::uint64_t m_width;
    std::uint64_t m_height;
    std::uint64_t m_stride;
    bool m_four;
    std::uint64_t m_x = 0;
    std::uint64_t m_y = 0;
};

// Any other accepted kind, converted to the canonical layout: run-length
// rows expanded, top-down rows turned bottom-up, 16 and 32 bits made 24
// (alpha ignored), a core header's 3-byte entries made 4-byte ones.
bool readConverted(const Input& in, const Plan& p, Block& block, Refusal& why) {
    const unsigned inBits = p.h.bitCount;
    const unsigned outBits = inBits > 8 ? 24 : inBits;
    const std::uint64_t rows = rowsBytes(outBits, p.width, p.height);
    if (rows == 0) {
        why.reason = "a picture larger than 16 MiB of pixels";
        return false;
    }
    Channel red, green, blue;
    if (inBits > 8 && (!red.set(p.masks[0]) || !green.set(p.masks[1]) || !blue.set(p.masks[2]))) {
        why.reason = "colour masks that are not one run of bits";
        return false;
    }
    const DWORD colors = outBits <= 8 ? p.colors : 0;
    if (!block.make(DIB_INFO_HEADER_SIZE + 4 * std::size_t(colors) + rows)) {
        why.reason = "not enough memory";
        return false;
    }
    BYTE* b = block.bytes;
    writeDword(b, 0, DIB_INFO_HEADER_SIZE);
    writeDword(b, kInfoWidth, DWORD(p.width));
    writeDword(b, kInfoHeight, DWORD(p.height));
    writeWord(b, kInfoPlanes, 1);
    writeWord(b, kInfoBitCount, platform::WORD(outBits));
    std::memcpy(b + 24, p.info + 24, 8); // resolution
    writeDword(b, kInfoSizeImage, DWORD(rows));
    writeDword(b, kInfoClrUsed, colors);
    copyTable(in, p, b + DIB_INFO_HEADER_SIZE);
    BYTE* out = b + DIB_INFO_HEADER_SIZE + 4 * std::size_t(colors);
    const std::uint64_t outStride = rows / p.height;

    if (p.compression == BI_RLE8 || p.compression == BI_RLE4) {
        RleDecoder rle(in, p.pixelsAt, out, p.width, p.height, outStride, p.compression == BI_RLE4);
        if (!rle.run(why))
            return false;
        return true;
    }

    const std::uint64_t inStride = (std::uint64_t(inBits) * p.width + 31) / 32 * 4;
    std::vector<BYTE> line(inStride);
    for (std::uint64_t y = 0; y < p.height; ++y) {
        // Stored row y of the block is file row y (bottom-up) or its mirror.
        const std::uint64_t fileRow = p.topDown ? p.height - 1 - y : y;
        in.copy(line.data(), p.pixelsAt + fileRow * inStride, line.size());
        BYTE* row = out + y * outStride;
        if (inBits <= 8 || inBits == 24) {
            std::memcpy(row, line.data(), std::min<std::uint64_t>(inStride, outStride));
            continue;
        }
        for (std::uint64_t x = 0; x < p.width; ++x) {
            const DWORD pixel =
                inBits == 16 ? readWord(line.data(), 2 * x) : readDword(line.data(), 4 * x);
            row[3 * x] = blue.of(pixel);
            row[3 * x + 1] = green.of(pixel);
            row[3 * x + 2] = red.of(pixel);
        }
    }
    return true;
}

// Whether the file holds every pixel its header describes: uncompressed
// rows up to the last pixel's byte (the padding of the last row may be
// missing). Run-length data is checked as it is decoded.
bool checkPixelsPresent(const Input& in, const Plan& p, Refusal& why) {
    if (p.compression == BI_RLE8 || p.compression == BI_RLE4)
        return true;
    const std::uint64_t rows = rowsBytes(p.h.bitCount, p.width, p.height);
    if (rows == 0)
        return true; // refused for its size later, with that reason
    const std::uint64_t stride = rows / p.height;
    const std::uint64_t lastRow = (std::uint64_t(p.h.bitCount) * p.width + 7) / 8;
    const std::uint64_t end = p.pixelsAt + stride * (p.height - 1) + lastRow;
    if (end > in.size) {
        why.reason = "the file ends inside its pixels (" + std::to_string(in.size) +
                     " bytes, the pixels end at byte " + std::to_string(end) + ")";
        return false;
    }
    return true;
}

// Reads the BMP file of `size` bytes at `data` into `block`; false, with
// `reason` given, when it is refused.
bool decode(const BYTE* data, std::size_t size, Block& block, std::string* reason) {
    Refusal why;
    const Input in{data, data != nullptr ? size : 0};
    Plan p;
    bool read = readHeader(in, p, why) && checkKind(p, why) && planTable(in, p, why) &&
                checkPixelsPresent(in, p, why);
    if (read) {
        const bool stored = !p.core && !p.topDown && p.compression == BI_RGB &&
                            (p.h.bitCount <= 8 || p.h.bitCount == 24);
        read = stored ? readStored(in, p, block, why) : readConverted(in, p, block, why);
    }
    if (!read && reason != nullptr)
        *reason = why.reason;
    return read;
}

} // namespace

HGLOBAL DibReadBytes(const BYTE* data, std::size_t size, std::string* reason) {
    Block block;
    return decode(data, size, block, reason) ? block.release() : nullptr;
}

bool DibReadPacked(const BYTE* data, std::size_t size, std::vector<BYTE>& dib,
                   std::string* reason) {
    dib.clear();
    Block block(&dib);
    if (!decode(data, size, block, reason))
        return false;
    block.release();
    return true;
}

HGLOBAL DibReadFile(std::FILE* file, std::string* reason) {
    if (file == nullptr) {
        if (reason != nullptr)
            *reason = "no file";
        return nullptr;
    }
    // The whole file, as far as any accepted picture can reach.
    std::vector<BYTE> bytes;
    BYTE chunk[65536];
    while (bytes.size() < kMaxFileBytes) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A file that does not begin as a BMP file is not read further.
        if (n < sizeof chunk || readWord(bytes.data(), 0) != kBmpType)
            break;
    }
    if (std::ferror(file) != 0) {
        if (reason != nullptr)
            *reason = "the file cannot be read";
        return nullptr;
    }
    return DibReadBytes(bytes.data(), bytes.size(), reason);
}

HGLOBAL DibReadPath(const char* path, std::string* reason) {
    if (path == nullptr) {
        if (reason != nullptr)
            *reason = "no file named";
        return nullptr;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        if (reason != nullptr)
            *reason = std::string("the file cannot be opened (") + std::strerror(errno) + ")";
        return nullptr;
    }
    HGLOBAL hDib = DibReadFile(file, reason);
    std::fclose(file);
    return hDib;
}

} // namespace dib
