#pragma once
// Reads a style file back: inflates its zlib stream into a temporary file
// held by descriptor (never into memory), opens the compound file there and
// answers what it holds. Memory stays bounded by the largest element a
// caller asks for at once (and by a block of 64 KiB when copying), not by
// the size of the file: the compound file is read where it lies.
//
// The file is untrusted input. Limits (ReaderLimits, defaults below):
// - the inflated compound file is at most 4 GiB (kMaxInflatedSize); a
//   stream that inflates further is refused as a zlib bomb, and nothing
//   beyond the limit is ever written to disk;
// - a stream holds less than 4 GiB, as version 3 of the format stores it;
// - the tree has at most 4096 elements (kMaxElements);
// - an element's name has 1 to 31 characters.
// A truncated or corrupt zlib stream, a compound file that cfb::Reader
// refuses (chains that loop or leave the file, a sector that two chains
// share, directory entries reached twice), and the limits above make Open
// fail with the reason. Problems inside a
// well-formed compound file (an Info record that is not six integers, a
// stream where an effect's storage belongs, a missing element) are listed
// by Problems(), each naming the element and the reason.
//
// Element names are compared as the format compares them: without regard
// to case.

#include "cfb/Reader.h"
#include "platform/TempFile.h"
#include "stylefile/InfoRecord.h"
#include "stylefile/StyleLayout.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stylefile {

inline constexpr std::uint64_t kMaxInflatedSize = 0x100000000ull; // 4 GiB
inline constexpr std::size_t kMaxElements = 4096;
inline constexpr std::size_t kMaxElementName = 31;
// The most of a text (Description, Creator) read into memory at once; a
// longer one is listed cut, with its size.
inline constexpr std::size_t kTextReadLimit = 1024 * 1024;

struct ReaderLimits {
    std::uint64_t maxInflatedSize = kMaxInflatedSize;
    std::size_t maxElements = kMaxElements;
};

// One effect's storage as the file holds it.
struct EffectInFile {
    int index = 0;                                     // the effects::EffectTable row
    const cfb::StorageElement* storage = nullptr; // null when absent or not a storage
    const cfb::StorageElement* info = nullptr;
    const cfb::StorageElement* bitmap = nullptr;
    std::optional<InfoRecord> record; // the parsed Info record
    bool standardBitmap = false;      // the Bitmap is byte for byte the built-in picture
};

// One line of the listing: an element's path ("NETGET/Bitmap") and kind.
struct ListedElement {
    std::string path;
    const cfb::StorageElement* element = nullptr;
};

class StyleReader {
public:
    // Opens the style file at `path`. False, with Error() naming the file
    // and the reason, when it cannot be read, is not one good zlib stream of
    // a compound file, or goes beyond `limits`.
    bool Open(const std::string& path, const ReaderLimits& limits = {});

    const std::string& Error() const { return m_error; }
    const cfb::CompoundHeader& Header() const { return m_reader.Header(); }
    // Bytes after the end of the zlib stream (a good style file has none).
    std::uint64_t TrailingBytes() const { return m_trailingBytes; }
    std::uint64_t InflatedSize() const { return m_inflatedSize; }

    // Every element in a fixed order: the table's streams, then the twelve
    // effects each followed by its Bitmap and Info (and anything else it
    // holds), then anything else the file holds, in the reader's order.
    const std::vector<ListedElement>& Elements() const { return m_listed; }

    // The root's element for the table's row, null when absent.
    const cfb::StorageElement* Component(const StyleComponent& row) const;
    // The twelve effects in table order.
    const std::vector<EffectInFile>& Effects() const { return m_effects; }
    // Root elements that belong to no row and no effect, and the paths of
    // elements inside an effect other than its Info and Bitmap. The client
    // never looks at them, so they are no problem.
    const std::vector<const cfb::StorageElement*>& Unknown() const { return m_unknown; }
    const std::vector<std::string>& UnknownInEffects() const { return m_unknownInEffects; }

    // The element at `path` ("Colors", "netget/bitmap"), null when none.
    const cfb::StorageElement* Find(std::string_view path) const;

    // Every problem that keeps the file from being what the client needs,
    // one line each ("ROOM/Info: ..."). Empty for a good style file.
    const std::vector<std::string>& Problems() const { return m_problems; }
    // Of Problems(), those a manifest cannot carry back, so that compiling
    // an unpacked copy cannot give the file again (a missing effect, a
    // storage where a stream belongs, an Info record that is not six
    // integers). The others (a picture that is no BMP, a missing text, odd
    // names) leave the bytes to be copied as they are.
    const std::vector<std::string>& NotWrittenBack() const { return m_notWrittenBack; }

    // Reads a stream in blocks into `sink` (false from it stops early).
    bool Read(const cfb::StorageElement& stream,
              const std::function<bool(const void*, std::size_t)>& sink);
    // A whole stream of at most `limit` bytes; false when longer.
    bool ReadAll(const cfb::StorageElement& stream, std::size_t limit, std::string& bytes);
    // A text row's stream as UTF-8 (decoded from Windows-1252); "" when
    // absent. At most `limit` bytes of the stream are read (a character is
    // one byte there), so a text of any size costs at most that much memory;
    // `size` (when given) gets the stream's whole size, which is more than
    // the text holds when it was cut.
    bool ReadText(const StyleComponent& row, std::string& text, std::size_t limit = kTextReadLimit,
                  std::uint64_t* size = nullptr);
    // The whole text, as UTF-8 in pieces of a block or so, for a text of any
    // size (unpack writes it on to its file as it comes).
    bool ReadTextPieces(const StyleComponent& row,
                        const std::function<bool(std::string_view)>& sink);

private:
    bool fail(std::string reason);
    void notWrittenBack(std::string problem);
    bool inflateFile(const std::string& path, const ReaderLimits& limits);
    void classify();
    void checkNames(const cfb::StorageElement& storage, const std::string& prefix);
    void readEffect(EffectInFile& effect);
    bool isStandardPicture(const cfb::StorageElement& bitmap, int index);

    std::string m_path;
    std::string m_error;
    platform::TempFile m_inflated;
    cfb::Reader m_reader;
    std::uint64_t m_trailingBytes = 0;
    std::uint64_t m_inflatedSize = 0;
    std::vector<const cfb::StorageElement*> m_components; // by table row
    std::vector<EffectInFile> m_effects;
    std::vector<const cfb::StorageElement*> m_unknown;
    std::vector<std::string> m_unknownInEffects;
    std::vector<ListedElement> m_listed;
    std::vector<std::string> m_problems;
    std::vector<std::string> m_notWrittenBack;
};

} // namespace stylefile
