/*
 * Lays out a compound file from a finished tree and produces any byte range of it on demand.
 * plan() runs once, in the constructor, and appends pieces in file order: header, large streams,
 * mini stream, mini FAT, directory, FAT, DIFAT. The header, mini FAT and directory are kept as
 * bytes in m_tables, stream pieces refer to tree elements, and FAT and DIFAT entries are computed
 * from m_chains and the recorded sector positions. ReadAt finds the piece holding an offset and
 * walks on from there. Pieces and chains must stay gapless and ascending, since both are looked up
 * by binary search.
 */
#include "cfb/Writer.h"

#include "cfb/Format.h"

#include <algorithm>
#include <cstring>

namespace cfb {

namespace {

// Marks "no child" and "no sibling" in the plan; directory() turns it into kNoStream.
constexpr std::size_t kNone = std::size_t(-1);
constexpr std::uint32_t kIdsPerDifatSector = kIdsPerSector - 1; // the last one chains

// Stores the low byte first whatever the host's byte order, as the format requires: 0xFFFE becomes
// FE FF.
void put16(std::string& out, std::size_t at, std::uint16_t value) {
    out[at] = char(value & 0xFF);
    out[at + 1] = char(value >> 8);
}

void put32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

void put64(std::string& out, std::size_t at, std::uint64_t value) {
    put32(out, at, std::uint32_t(value));
    put32(out, at + 4, std::uint32_t(value >> 32));
}

void put32(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// Rounds up: 0 bytes need no sector, 512 need one and 513 need two.
std::uint32_t sectorsFor(std::uint64_t bytes) {
    return std::uint32_t((bytes + kSectorSize - 1) / kSectorSize);
}

// Maps one UTF-16 unit to one unit, so a key is as long as its name. Units outside the ranges
// below come back unchanged. Changing a mapping changes both which names collide in a storage and
// the order of siblings in the directory.
char16_t upperUnit(char16_t c) {
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c;
    if (c < 0x100) {
        if (c == 0xB5)
            return 0x39C;
        if (c == 0xFF)
            return 0x178;
        // 0xF7 is the division sign, and the upper case of 0xDF is not a single unit here, so both
        // stay as they are.
        return c >= 0xE0 && c != 0xF7 && c != 0xDF ? char16_t(c - 0x20) : c;
    }
    if (c < 0x180) {
        if (c == 0x131)
            return u'I';
        if (c == 0x17F)
            return u'S';
        // In these blocks capitals and small letters alternate, but which of them is odd changes
        // between ranges: 0x101 goes to 0x100, while 0x13A goes to 0x139.
        const bool oddIsLower = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool evenIsLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if ((oddIsLower && (c & 1)) || (evenIsLower && !(c & 1)))
            return char16_t(c - 1);
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return char16_t(c - 0x20);
    // The final sigma shares its capital with the ordinary one: 0x3C3 - 0x20 is 0x3A3 too.
    if (c == 0x3C2)
        return 0x3A3;
    if (c == 0x3AC)
        return 0x386;
    if (c >= 0x3AD && c <= 0x3AF)
        return char16_t(c - 0x25);
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x3CD || c == 0x3CE)
        return char16_t(c - 0x3F);
    if (c >= 0x430 && c <= 0x44F)
        return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return char16_t(c - 0x50);
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && (c & 1))
        return char16_t(c - 1);
    if (c >= 0xFF41 && c <= 0xFF5A)
        return char16_t(c - 0x20);
    return c;
}

} // namespace

// ---- Tree

Tree::Tree() {
    // The root takes index 0, which lets 0 stand for "no element" elsewhere and ends the walk in
    // PathOf.
    Element root;
    root.isStorage = true;
    root.name = u"Root Entry";
    m_elements.push_back(std::move(root));
}

std::size_t Tree::Add(std::size_t parent, Element element) {
    element.parent = parent;
    element.children.clear();
    m_elements.push_back(std::move(element));
    const std::size_t index = m_elements.size() - 1;
    // Indexes are used instead of pointers because push_back may move the elements; the parent is
    // looked up only after it.
    m_elements[parent].children.push_back(index);
    return index;
}

std::string Tree::PathOf(std::size_t index) const {
    std::string path;
    // Climbs from the element to the root and puts each name in front, giving for example "a/b".
    // The root's own name is left out, and units outside ASCII become '?'.
    for (; index != 0; index = m_elements[index].parent) {
        std::string name;
        for (char16_t c : m_elements[index].name)
            name += c < 0x80 ? char(c) : '?';
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

std::u16string NameKey(std::u16string_view name) {
    std::u16string key(name);
    for (char16_t& c : key)
        c = upperUnit(c);
    return key;
}

// Length decides first, so "Z" comes before "AA"; only names of equal length are compared by their
// keys. Compound file readers search siblings by this order.
bool NameBefore(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    return NameKey(a) < NameKey(b);
}

// ---- CompoundFile

CompoundFile::CompoundFile(Tree tree) : m_tree(std::move(tree)) {
    plan();
}

// Appends at the current end of the file, so calls must come in file order. The bytes should fill
// whole sectors, or the pieces after them would no longer start where their sector numbers say.
void CompoundFile::addTable(const std::string& bytes) {
    Piece piece;
    piece.start = m_size;
    piece.length = bytes.size();
    piece.kind = Kind::Table;
    piece.origin = m_tables.size();
    m_tables += bytes;
    m_pieces.push_back(piece);
    m_size += bytes.size();
}

void CompoundFile::addTableSectors(Kind kind, std::uint32_t sectors) {
    Piece piece;
    piece.start = m_size;
    piece.length = std::uint64_t(sectors) * kSectorSize;
    piece.kind = kind;
    m_pieces.push_back(piece);
    m_size += piece.length;
}

// `length` is the room taken in the file and `dataLength` the part holding content; readPiece
// gives zeros for the difference. A large stream of 5000 bytes takes 10 sectors, 5120 bytes, of
// which the last 120 are zeros.
void CompoundFile::addStream(std::size_t element, std::uint64_t streamOffset,
                             std::uint64_t length, std::uint64_t dataLength) {
    Piece piece;
    piece.start = m_size;
    piece.length = length;
    piece.kind = Kind::Stream;
    piece.element = element;
    piece.origin = streamOffset;
    piece.dataEnd = dataLength;
    m_pieces.push_back(piece);
    m_size += length;
}

void CompoundFile::plan() {
    const std::size_t count = m_tree.Count();
    m_start.assign(count, kEndOfChain);
    m_firstChild.assign(count, kNone);
    m_nextSibling.assign(count, kNone);

    // Siblings in name order, chained through their right entries.
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::size_t> sorted = m_tree[i].children;
        std::stable_sort(sorted.begin(), sorted.end(), [this](std::size_t a, std::size_t b) {
            return NameBefore(m_tree[a].name, m_tree[b].name);
        });
        if (!sorted.empty())
            m_firstChild[i] = sorted.front();
        for (std::size_t k = 0; k + 1 < sorted.size(); ++k)
            m_nextSibling[sorted[k]] = sorted[k + 1];
    }

    // The header; its tables are known only at the end, so its bytes are
    // made last and its place kept now.
    addTable(std::string(kHeaderSize, '\0'));

    // The large streams, from sector 0 in creation order.
    std::uint32_t sector = 0;
    // The header fills the first 512 bytes, so sector n starts at (n + 1) * 512 and the first
    // large stream lands on sector 0.
    for (std::size_t i = 1; i < count; ++i) {
        const Element& e = m_tree[i];
        if (e.isStorage || e.size < kMiniStreamCutoff)
            continue;
        const std::uint32_t sectors = sectorsFor(e.size);
        m_start[i] = sector;
        m_chains.push_back({sector, sectors});
        addStream(i, 0, std::uint64_t(sectors) * kSectorSize, e.size);
        sector += sectors;
    }

    // The mini stream.
    std::uint32_t miniSectors = 0;
    std::vector<Chain> miniChains;
    for (std::size_t i = 1; i < count; ++i) {
        const Element& e = m_tree[i];
        // An empty stream gets no piece and no chain; its start stays kEndOfChain from the assign
        // above.
        if (e.isStorage || e.size >= kMiniStreamCutoff || e.size == 0)
            continue;
        // A stream of 100 bytes takes two mini sectors, 128 bytes. The start stored next counts
        // mini sectors within the mini stream, not sectors of the file.
        const std::uint32_t n = std::uint32_t((e.size + kMiniSectorSize - 1) / kMiniSectorSize);
        m_start[i] = miniSectors;
        miniChains.push_back({miniSectors, n});
        addStream(i, 0, std::uint64_t(n) * kMiniSectorSize, e.size);
        miniSectors += n;
    }
    m_miniSize = miniSectors * std::uint32_t(kMiniSectorSize);
    const std::uint32_t miniStreamSectors = sectorsFor(m_miniSize);
    if (miniStreamSectors > 0) {
        // Zeros to the end of the mini stream's last sector.
        m_pieces.back().length += std::uint64_t(miniStreamSectors) * kSectorSize - m_miniSize;
        m_size = m_pieces.back().start + m_pieces.back().length;
        m_miniStart = sector;
        m_chains.push_back({sector, miniStreamSectors});
        sector += miniStreamSectors;
    }
    // The root's directory entry locates the mini stream, so this and m_miniSize must be set
    // before directory() is called.
    m_start[0] = m_miniSize > 0 ? m_miniStart : kEndOfChain;

    // The mini FAT.
    m_miniFatSectors = sectorsFor(std::uint64_t(miniSectors) * 4);
    m_miniFatStart = m_miniFatSectors > 0 ? sector : kEndOfChain;
    if (m_miniFatSectors > 0) {
        // The 0xFF fill leaves entries past the last mini sector marked free. Mini chains run
        // without gaps from 0, so `at` stays four times the mini sector's number; a chain at 2
        // with 3 mini sectors stores 3, 4 and the end mark.
        std::string table(std::size_t(m_miniFatSectors) * kSectorSize, char(0xFF));
        std::size_t at = 0;
        for (const Chain& chain : miniChains)
            for (std::uint32_t k = 0; k < chain.count; ++k, at += 4)
                put32(table, at, k + 1 < chain.count ? chain.first + k + 1 : kEndOfChain);
        addTable(table);
        m_chains.push_back({sector, m_miniFatSectors});
        sector += m_miniFatSectors;
    }

    // The directory.
    m_directoryStart = sector;
    const std::string entries = directory();
    addTable(entries);
    const std::uint32_t directorySectors = sectorsFor(entries.size());
    m_chains.push_back({sector, directorySectors});
    sector += directorySectors;

    // The FAT covers every sector, its own and the DIFAT's among them; more
    // FAT sectors may need more DIFAT sectors, so both grow to a fixed point.
    m_fatStart = sector;
    std::uint32_t fat = 0, difat = 0;
    // With 127 sectors so far, one FAT sector is enough, as it covers 128 including itself. With
    // 128, the first pass gives 1, the next finds 129 sectors and gives 2, and 130 still fit in 2.
    // Both needs only grow with their inputs, so the loop settles.
    for (;;) {
        const std::uint32_t needFat =
            std::uint32_t((std::uint64_t(sector) + fat + difat) * 4 + kSectorSize - 1) /
            std::uint32_t(kSectorSize);
        if (needFat != fat) {
            fat = needFat;
            continue;
        }
        // The header lists the first 109 FAT sectors and each DIFAT sector 127 more: 109 need
        // none, 110 to 236 need one, 237 need two.
        const std::uint32_t needDifat =
            fat > kHeaderDifatEntries
                ? 1 + (fat - std::uint32_t(kHeaderDifatEntries) - 1) / kIdsPerDifatSector
                : 0;
        if (needDifat == difat)
            break;
        difat = needDifat;
    }
    m_fatSectors = fat;
    m_difatSectors = difat;
    addTableSectors(Kind::Fat, fat);
    if (difat > 0)
        addTableSectors(Kind::Difat, difat);

    // The header reads the positions and counts settled above. It was the first table added, so
    // its place is the start of m_tables.
    const std::string head = header();
    std::memcpy(m_tables.data(), head.data(), head.size());
}

std::string CompoundFile::directory() const {
    const std::size_t count = m_tree.Count();
    const std::size_t perSector = kDirEntriesPerSector;
    std::string out(((count + perSector - 1) / perSector) * kSectorSize, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const Element& e = m_tree[i];
        // An element's index in the tree is also its directory entry number, so sibling and child
        // links can be written as indexes unchanged.
        const std::size_t at = i * kDirEntrySize;
        const std::u16string name =
            i == 0 ? std::u16string(u"Root Entry") : e.name.substr(0, kMaxNameChars);
        for (std::size_t k = 0; k < name.size(); ++k)
            put16(out, at + entry::kName + 2 * k, std::uint16_t(name[k]));
        // The length is in bytes and counts the terminating zero, which the zero fill supplies:
        // "Root Entry" gives 22.
        put16(out, at + entry::kNameBytes, std::uint16_t((name.size() + 1) * 2));
        const EntryType type = i == 0         ? EntryType::Root
                               : e.isStorage ? EntryType::Storage
                                             : EntryType::Stream;
        out[at + entry::kType] = char(type);
        out[at + entry::kColour] = char(Colour::Black);
        put32(out, at + entry::kLeft, kNoStream);
        put32(out, at + entry::kRight,
              m_nextSibling[i] == kNone ? kNoStream : std::uint32_t(m_nextSibling[i]));
        put32(out, at + entry::kChild,
              m_firstChild[i] == kNone ? kNoStream : std::uint32_t(m_firstChild[i]));
        if (e.isStorage || i == 0)
            std::memcpy(out.data() + at + entry::kClassId, e.classId.data(), e.classId.size());
        put64(out, at + entry::kCreated, e.created);
        put64(out, at + entry::kModified, e.modified);
        put32(out, at + entry::kStartSector, m_start[i]);
        // For the root this is the mini stream's length. Only 32 bits are written, which is enough
        // for streams below 4 GiB.
        const std::uint32_t size =
            i == 0 ? m_miniSize : e.isStorage ? 0 : std::uint32_t(e.size);
        put32(out, at + entry::kSize, size);
    }
    return out;
}

std::string CompoundFile::header() const {
    // The 0xFF fill marks unused DIFAT slots as free. The zeroing below must come before the
    // fields are written, since several of them lie in the range it clears.
    std::string out(kHeaderSize, char(0xFF));
    std::memcpy(out.data(), kSignature, sizeof kSignature);
    std::memset(out.data() + header::kClassId, 0, header::kFirstDirectorySector - header::kClassId);
    put16(out, header::kMinorVersion, kMinorVersion);
    put16(out, header::kMajorVersion, kMajorVersion);
    put16(out, header::kByteOrder, kByteOrderMark);
    put16(out, header::kSectorShift, kSectorShift);
    put16(out, header::kMiniSectorShift, kMiniSectorShift);
    put32(out, header::kFatSectors, m_fatSectors);
    put32(out, header::kFirstDirectorySector, m_directoryStart);
    put32(out, header::kTransactionSignature, 0);
    put32(out, header::kMiniStreamCutoff, kMiniStreamCutoff);
    put32(out, header::kFirstMiniFatSector, m_miniFatStart);
    put32(out, header::kMiniFatSectors, m_miniFatSectors);
    put32(out, header::kFirstDifatSector, m_difatSectors > 0 ? m_fatStart + m_fatSectors
                                                             : kEndOfChain);
    put32(out, header::kDifatSectors, m_difatSectors);
    const std::uint32_t inHeader = std::min<std::uint32_t>(m_fatSectors, kHeaderDifatEntries);
    for (std::uint32_t k = 0; k < inHeader; ++k)
        put32(out, header::kDifat + 4 * k, m_fatStart + k);
    return out;
}

// Computes an entry instead of storing the table. Chains occupy consecutive sectors, so for a
// chain at 10 with 3 sectors the entries are 11, 12 and the end mark.
std::uint32_t CompoundFile::fatEntry(std::uint32_t sector) const {
    if (sector >= m_fatStart) {
        const std::uint32_t k = sector - m_fatStart;
        if (k < m_fatSectors)
            return kFatSector;
        return k < m_fatSectors + m_difatSectors ? kDifatSector : kFreeSector;
    }
    // The chain holding `sector`: the last one starting at or before it.
    const auto next = std::upper_bound(m_chains.begin(), m_chains.end(), sector,
                                       [](std::uint32_t s, const Chain& c) { return s < c.first; });
    // There is a chain before `next` for any sector below m_fatStart: the first chain starts at
    // sector 0, and the directory always adds one.
    const Chain& chain = *(next - 1);
    return sector + 1 < chain.first + chain.count ? sector + 1 : kEndOfChain;
}

// Entry `index` of the DIFAT sectors, taken as one array of 128 per sector.
std::uint32_t CompoundFile::difatEntry(std::uint64_t index) const {
    const std::uint64_t sector = index / kIdsPerSector;
    const std::uint64_t slot = index % kIdsPerSector;
    if (slot == kIdsPerDifatSector)
        return sector + 1 < m_difatSectors ? std::uint32_t(m_fatStart + m_fatSectors + sector + 1)
                                           : kEndOfChain;
    // Slot 127 of each sector holds the link to the next, so it is not counted here: index 128,
    // the first slot of the second sector, names FAT sector 109 + 127 = 236.
    const std::uint64_t fatIndex = kHeaderDifatEntries + sector * kIdsPerDifatSector + slot;
    return fatIndex < m_fatSectors ? std::uint32_t(m_fatStart + fatIndex) : kFreeSector;
}

bool CompoundFile::readPiece(const Piece& piece, std::uint64_t from, unsigned char* out,
                             std::size_t size, ReadError& error) const {
    switch (piece.kind) {
    case Kind::Table:
        std::memcpy(out, m_tables.data() + piece.origin + from, size);
        return true;
    case Kind::Stream: {
        // `data` is how much of the range is content; it is 0 when the range starts in the
        // padding, and then the source is not asked at all.
        const std::size_t data =
            from >= piece.dataEnd ? 0 : std::size_t(std::min<std::uint64_t>(size, piece.dataEnd - from));
        std::memset(out + data, 0, size - data);
        if (data == 0)
            return true;
        const Element& e = m_tree[piece.element];
        if (!e.source) {
            std::memcpy(out, e.bytes.data() + piece.origin + from, data);
            return true;
        }
        if (e.source->ReadAt(piece.origin + from, out, data, error.reason))
            return true;
        error.element = piece.element;
        return false;
    }
    case Kind::Fat:
    case Kind::Difat: {
        // Whole entries around the range, then the bytes asked for.
        unsigned char entry[4];
        for (std::size_t done = 0; done < size;) {
            const std::uint64_t at = from + done;
            const std::uint64_t index = at / 4;
            const std::uint32_t value = piece.kind == Kind::Fat
                                            ? fatEntry(std::uint32_t(index))
                                            : difatEntry(index);
            put32(entry, value);
            const std::size_t skip = std::size_t(at % 4);
            // The range may start or end inside an entry: 4 bytes from offset 6 take the last two
            // bytes of entry 1, then the first two of entry 2.
            const std::size_t n = std::min<std::size_t>(4 - skip, size - done);
            std::memcpy(out + done, entry + skip, n);
            done += n;
        }
        return true;
    }
    }
    return false;
}

bool CompoundFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                          ReadError& error) const {
    // Comparing with m_size - offset avoids the overflow that offset + size could have. A read of
    // 0 bytes at the very end succeeds.
    if (offset > m_size || size > m_size - offset) {
        error.element = 0;
        error.reason = "beyond the end of the compound file";
        return false;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    // Picks the last piece that starts at or before the offset; the header piece starts at 0, so
    // there always is one.
    std::size_t index = std::size_t(
        std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                         [](std::uint64_t at, const Piece& p) { return at < p.start; }) -
        m_pieces.begin() - 1);
    for (; size > 0; ++index) {
        const Piece& piece = m_pieces[index];
        const std::uint64_t from = offset - piece.start;
        const std::size_t n = std::size_t(std::min<std::uint64_t>(size, piece.length - from));
        if (!readPiece(piece, from, out, n, error))
            return false;
        out += n;
        offset += n;
        size -= n;
    }
    return true;
}

// Gives 0 for the header, the tables and offsets past the end. The zeros that pad a stream count
// as part of it.
std::size_t CompoundFile::StreamAt(std::uint64_t offset) const {
    if (offset >= m_size)
        return 0;
    auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                                  [](std::uint64_t at, const Piece& p) { return at < p.start; });
    --piece;
    return piece->kind == Kind::Stream ? piece->element : 0;
}

} // namespace cfb
