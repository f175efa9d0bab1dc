/*
 * Parses a compound file through a caller's read function, checks its structure, and then reads
 * single streams out of it. Open runs File::parse, which loads the allocation table, directory,
 * mini stream and mini allocation table in that order, since each step leans on tables filled by
 * the one before. Along the way Claims records which sector belongs to which owner, so overlaps
 * and loops turn up while the chains are walked. The directory's sibling trees become nested
 * StorageElements, whose entry numbers lead ReadStream back to the tables kept in File. Parsing
 * steps report by string: empty means success, anything else is the problem.
 */
#include "cfb/Reader.h"

#include "cfb/Format.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cfb {

namespace {

std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 as a
// plain int would run into the sign bit.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint64_t le64(const unsigned char* p) {
    return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}

// Picks one to four bytes by the size of `c`: U+00DF gives 0xC0 | 3 and 0x80 | 0x1F, that is C3
// 9F. Surrogates are not filtered here; nameText replaces them first.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// `count` UTF-16LE units up to the first zero, as UTF-8; a surrogate
// without its partner becomes U+FFFD.
std::string nameText(const unsigned char* units, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = le16(units + 2 * i);
        if (c == 0)
            break;
        // A high half in the last unit fails the `i + 1 < count` test, falls to the branch below
        // and becomes U+FFFD, so no unit past `count` is read.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
            const std::uint32_t low = le16(units + 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                // `i` stays where it is, so the unit after the lone half is decoded on its own in
                // the next round.
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Copies the fields without judging them; parse does that afterwards. `bytes` must hold the full
// 512-byte header.
CompoundHeader parseHeader(const unsigned char* bytes) {
    CompoundHeader header;
    header.signature = std::memcmp(bytes + header::kSignature, kSignature, sizeof kSignature) == 0;
    header.minorVersion = le16(bytes + header::kMinorVersion);
    header.majorVersion = le16(bytes + header::kMajorVersion);
    header.byteOrder = le16(bytes + header::kByteOrder);
    header.sectorShift = le16(bytes + header::kSectorShift);
    header.miniSectorShift = le16(bytes + header::kMiniSectorShift);
    header.miniStreamCutoff = le32(bytes + header::kMiniStreamCutoff);
    return header;
}

// Who owns which sector (or mini sector): one bit per sector, and for each
// owner how to find its sectors again, so that a sector claimed twice can
// be told with both owners' names.
class Claims {
public:
    // `unitWord` is kept as a pointer and has to outlive this object; the callers here pass
    // literals.
    Claims(std::uint64_t units, const char* unitWord) : m_used(units, false), m_unit(unitWord) {}

    std::uint64_t Units() const { return m_used.size(); }

    // A new owner whose sectors are a chain in `table` from `start`.
    void AddChain(std::string name, const std::vector<std::uint32_t>* table, std::uint32_t start) {
        // The table is held by pointer and is walked again when a clash is explained, so it must
        // stay in place and its claimed entries must not change.
        m_owners.push_back({std::move(name), table, start, 0, {}});
    }
    // A new owner whose sectors are listed one by one.
    void AddList(std::string name) { m_owners.push_back({std::move(name), nullptr, 0, 0, {}}); }
    // The reference points into `m_owners` and dies when another owner is added. walk and walkMini
    // hold it across calls to Claim, which adds none.
    const std::string& Current() const { return m_owners.back().name; }

    // Claims `unit` for the newest owner. Empty when it was free; otherwise
    // the problem (`selfClash` when the newest owner had it already).
    std::string Claim(std::uint32_t unit, const std::string& selfClash) {
        // There is no range check here: callers compare `unit` with the number of units first.
        if (m_used[unit])
            return clash(unit, selfClash);
        m_used[unit] = true;
        Owner& owner = m_owners.back();
        // A chain owner only counts its steps, as its table can give the sectors again; a list
        // owner has no table to follow and must store each number.
        if (owner.table == nullptr)
            owner.list.push_back(unit);
        else
            ++owner.steps;
        return {};
    }

private:
    struct Owner {
        std::string name;
        const std::vector<std::uint32_t>* table; // null: the sectors are in `list`
        std::uint32_t start;
        std::uint64_t steps; // sectors of the chain claimed so far
        std::vector<std::uint32_t> list;
    };

    bool owns(const Owner& owner, std::uint32_t unit) const {
        if (owner.table == nullptr)
            return std::find(owner.list.begin(), owner.list.end(), unit) != owner.list.end();
        // Every sector walked here was claimed once, so the walk ends.
        std::uint32_t at = owner.start;
        // With start 5, links 5 to 6 to 7 and three steps, this visits 5, 6 and 7. The sector that
        // clashed is not yet counted in `steps`, so a looping chain is not followed round again.
        for (std::uint64_t i = 0; i < owner.steps; ++i) {
            if (at == unit)
                return true;
            at = (*owner.table)[at];
        }
        return false;
    }

    std::string clash(std::uint32_t unit, const std::string& selfClash) const {
        // The newest owner is left out of the search: if no earlier owner has the unit, the newest
        // one must have claimed it already, and `selfClash` says so. The slow search runs only
        // after a clash; an ordinary claim costs one bit test.
        for (std::size_t i = 0; i + 1 < m_owners.size(); ++i) {
            if (owns(m_owners[i], unit))
                return std::string(m_unit) + " " + std::to_string(unit) + " is used by both " +
                       m_owners[i].name + " and " + m_owners.back().name;
        }
        return selfClash;
    }

    std::vector<bool> m_used;
    std::vector<Owner> m_owners;
    const char* m_unit;
};

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

} // namespace

// The parsed tables of one file, with the steps that fill and check them. Entries keep their
// on-disk order, so a link or a StorageElement's entry number indexes `entries` directly.
struct Reader::File {
    struct Entry {
        std::string name;
        // The raw length from the file, kept because `name` is cut to 31 units and checkTree has
        // to judge the length as it was written.
        unsigned nameBytes = 0;
        std::uint8_t type = 0;
        std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
        std::uint32_t start = kEndOfChain;
        std::uint64_t size = 0;
    };

    Source source;
    std::uint64_t size = 0;
    std::size_t sectorSize = kSectorSize;
    // Counts a last sector that the end of the file cuts short. readSector refuses such a sector,
    // while ReadStream can still take the bytes that are there.
    std::uint64_t sectorCount = 0;
    // Can be shorter than `sectorCount` when the header lists too few table sectors, so lookups
    // test against both sizes.
    std::vector<std::uint32_t> fat;
    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint32_t> miniStream; // the sectors that hold the mini stream, in order
    std::uint64_t miniSectors = 0;         // mini sectors the mini stream holds
    std::vector<Entry> entries;
    bool open = false;

    bool readAt(std::uint64_t offset, void* buffer, std::size_t length) const {
        // Testing `offset` first keeps `size - offset` from wrapping, and comparing `length` with
        // the rest avoids an overflowing `offset + length`.
        return offset <= size && length <= size - offset && source(offset, buffer, length);
    }
    std::uint64_t sectorOffset(std::uint32_t sector) const {
        // The header takes up one whole sector, so with 4096-byte sectors sector 0 starts at byte
        // 4096. Widening before the addition keeps the sum in 64 bits.
        return (std::uint64_t(sector) + 1) * sectorSize;
    }
    bool readSector(std::uint32_t sector, std::vector<unsigned char>& out) const {
        out.resize(sectorSize);
        return sector < sectorCount && readAt(sectorOffset(sector), out.data(), sectorSize);
    }
    // The mini sectors a stream may use: inside the mini stream and the mini FAT.
    std::uint64_t miniLimit() const { return std::min<std::uint64_t>(miniSectors, miniFat.size()); }

    // Follows the chain that `claims`' newest owner starts at `start` to its
    // end, claiming every sector; the sectors in order into `sectors` when
    // given.
    std::string walk(Claims& claims, std::uint32_t start, std::vector<std::uint32_t>* sectors) {
        const std::string& what = claims.Current();
        // A start of kEndOfChain is an empty chain: nothing is claimed and the walk succeeds.
        for (std::uint32_t at = start; at != kEndOfChain;) {
            if (at > kMaxRegularSector || at >= sectorCount || at >= fat.size())
                return what + " has a sector outside the file";
            // Claiming before following the link is what ends a looping chain: each round marks a
            // sector that was free, or stops here.
            if (std::string problem = claims.Claim(at, what + "'s sector chain loops");
                !problem.empty())
                return problem;
            if (sectors != nullptr)
                sectors->push_back(at);
            at = fat[at];
            // A free marker gets its own message. The markers for table sectors are caught by the
            // range test in the next round.
            if (at == kFreeSector)
                return what + "'s sector chain runs into a free sector";
        }
        return {};
    }

    // The first `count` mini sectors of the chain from `start`.
    std::string walkMini(Claims& claims, std::uint32_t start, std::uint64_t count) {
        const std::string& what = claims.Current();
        std::uint32_t at = start;
        // Stops after `count` links without asking for an end marker, so a chain may run on past
        // the stream's length. `claims` must have been made with miniLimit() units, which keeps
        // the lookup in `miniFat` within its size.
        for (std::uint64_t i = 0; i < count; ++i) {
            if (at >= claims.Units())
                return what + " has a mini sector outside the mini stream";
            if (std::string problem = claims.Claim(at, what + "'s mini sector chain loops");
                !problem.empty())
                return problem;
            at = miniFat[at];
        }
        return {};
    }

    // Works in three passes: gather the numbers of the table's sectors, claim them all, then read
    // those that cover the file. It must run first, because walk follows links through `fat`.
    std::string readFat(const unsigned char* header, Claims& claims) {
        const std::uint32_t fatSectors = le32(header + header::kFatSectors);
        // Bounds `fatList` by the file's real size before anything is gathered on the word of the
        // header.
        if (fatSectors > sectorCount)
            return "the header counts more allocation-table sectors than the file has";
        std::vector<std::uint32_t> fatList;
        // With 512-byte sectors these 109 slots cover 109 * 128 = 13952 sectors, a little under 7
        // MiB. Up to that size the index chain below is not needed, and its start is not looked
        // at.
        for (std::size_t i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i)
            fatList.push_back(le32(header + header::kDifat + 4 * i));
        // Index sectors are linked through their own last entry, not through the allocation table,
        // so they are claimed as a list.
        claims.AddList("the allocation table's index");
        std::uint32_t difat = le32(header + header::kFirstDifatSector);
        std::vector<unsigned char> sector;
        const std::size_t perSector = sectorSize / 4 - 1; // the last names the next sector
        while (fatList.size() < fatSectors) {
            if (difat > kMaxRegularSector || difat >= sectorCount || !readSector(difat, sector))
                return "the allocation table's index leaves the file";
            if (std::string problem = claims.Claim(difat, "the allocation table's index loops");
                !problem.empty())
                return problem;
            for (std::size_t i = 0; i < perSector && fatList.size() < fatSectors; ++i)
                fatList.push_back(le32(sector.data() + 4 * i));
            difat = le32(sector.data() + sectorSize - 4);
        }
        // A fresh owner, so that a sector used both as index and as table is reported with both
        // names.
        claims.AddList("the allocation table");
        for (std::uint32_t at : fatList) {
            if (at >= sectorCount)
                return "a sector of the allocation table lies outside the file";
            if (std::string problem = claims.Claim(at, "the allocation table lists sector " +
                                                           std::to_string(at) + " twice");
                !problem.empty())
                return problem;
        }
        // Entries past the file's last sector name nothing: only the
        // sectors that cover the file are read.
        const std::uint64_t needed = (sectorCount + sectorSize / 4 - 1) / (sectorSize / 4);
        // 1000 sectors at 128 numbers each give (1000 + 127) / 128 = 8 table sectors. Listed
        // sectors beyond that are claimed above but not read.
        fat.clear();
        fat.reserve(std::size_t(std::min<std::uint64_t>(needed, fatList.size()) * sectorSize / 4));
        for (std::size_t i = 0; i < fatList.size() && i < needed; ++i) {
            if (!readSector(fatList[i], sector))
                return "a sector of the allocation table lies outside the file";
            for (std::size_t j = 0; j < sectorSize / 4; ++j)
                fat.push_back(le32(sector.data() + 4 * j));
        }
        return {};
    }

    std::string readDirectory(const unsigned char* header, Claims& claims, std::size_t maxElements,
                              std::uint16_t majorVersion) {
        const std::uint32_t start = le32(header + header::kFirstDirectorySector);
        claims.AddChain("the directory", &fat, start);
        std::vector<std::uint32_t> sectors;
        if (std::string problem = walk(claims, start, &sectors); !problem.empty())
            return problem;
        const std::size_t perSector = sectorSize / kDirEntrySize;
        // A rough limit tested before any entry is read; the root and one sector of unused slots
        // are allowed on top. With a limit of 10 and four entries a sector, three sectors pass (12
        // is within 15) and four do not (16). parse compares the exact count later.
        if (sectors.size() * perSector > maxElements + 1 + perSector)
            return "the directory has more elements than the limit allows";
        std::vector<unsigned char> sector;
        for (std::uint32_t at : sectors) {
            if (!readSector(at, sector))
                return "the directory has a sector outside the file";
            for (std::size_t i = 0; i < perSector; ++i) {
                const unsigned char* e = sector.data() + i * kDirEntrySize;
                Entry entry;
                // The length counts the terminating zero, where nameText stops. Capping it at 31
                // units keeps a wrong length from reading beyond the 64-byte name field.
                entry.nameBytes = le16(e + entry::kNameBytes);
                entry.name = nameText(e + entry::kName,
                                      std::min<std::size_t>(entry.nameBytes / 2, kMaxNameChars));
                entry.type = e[entry::kType];
                entry.left = le32(e + entry::kLeft);
                entry.right = le32(e + entry::kRight);
                entry.child = le32(e + entry::kChild);
                entry.start = le32(e + entry::kStartSector);
                // Version 3 files use the low half of the length only.
                entry.size = majorVersion >= 4 ? le64(e + entry::kSize) : le32(e + entry::kSize);
                // Unused entries are kept too, since dropping one would shift the numbers that
                // sibling and child links refer to.
                entries.push_back(std::move(entry));
            }
        }
        if (entries.empty() || entries[0].type != std::uint8_t(EntryType::Root))
            return "the directory has no root entry";
        return {};
    }

    // Without a mini stream `miniSectors` stays 0, which makes miniLimit() 0 and lets any
    // non-empty small stream fail in walkMini.
    std::string readMiniStream(Claims& claims) {
        const Entry& root = entries[0];
        if (root.start == kEndOfChain || root.size == 0)
            return {};
        claims.AddChain("the mini stream", &fat, root.start);
        if (std::string problem = walk(claims, root.start, &miniStream); !problem.empty())
            return problem;
        // The smaller of the chain's room and the root's length counts: three 512-byte sectors
        // with a root length of 1000 give 1000 / 64 = 15 whole mini sectors.
        const std::uint64_t container =
            std::min<std::uint64_t>(std::uint64_t(miniStream.size()) * sectorSize, root.size);
        miniSectors = container / kMiniSectorSize;
        return {};
    }

    std::string readMiniFat(const unsigned char* header, Claims& claims) {
        const std::uint32_t start = le32(header + header::kFirstMiniFatSector);
        const std::uint32_t count = le32(header + header::kMiniFatSectors);
        if (count == 0 || start == kEndOfChain)
            return {};
        if (count > sectorCount)
            return "the header counts more mini allocation-table sectors than the file has";
        // The whole chain is claimed, even the part that is not read below, so an overlap there is
        // still noticed. The chain's own end decides its length; `count` serves only the tests
        // above.
        claims.AddChain("the mini allocation table", &fat, start);
        std::vector<std::uint32_t> sectors;
        if (std::string problem = walk(claims, start, &sectors); !problem.empty())
            return problem;
        // Only the part that covers the mini stream is ever looked up.
        const std::size_t perSector = sectorSize / 4;
        // Depends on `miniSectors`, so readMiniStream has to come first. 15 mini sectors need one
        // table sector, and 129 need two.
        const std::uint64_t needed = (miniSectors + perSector - 1) / perSector;
        std::vector<unsigned char> sector;
        for (std::size_t i = 0; i < sectors.size() && i < needed; ++i) {
            if (!readSector(sectors[i], sector))
                return "the mini allocation table has a sector outside the file";
            for (std::size_t j = 0; j < perSector; ++j)
                miniFat.push_back(le32(sector.data() + 4 * j));
        }
        return {};
    }

    // Every entry reached once from the root, names and types as they must be.
    std::string checkTree() const {
        // Walks the links with a stack of its own, so a long run of siblings cannot exhaust the
        // call stack. Entries that no link reaches are not examined.
        const std::size_t count = entries.size();
        std::vector<bool> seen(count, false);
        std::vector<std::uint32_t> todo{0};
        seen[0] = true;
        while (!todo.empty()) {
            const std::uint32_t index = todo.back();
            todo.pop_back();
            const Entry& e = entries[index];
            const std::string name = "directory entry " + std::to_string(index);
            // Two bytes a unit and the terminating zero included, a name takes 4 to 64 bytes. The
            // root's name is exempt.
            if (index != 0 &&
                (e.nameBytes < 4 || e.nameBytes > 2 * (kMaxNameChars + 1) || e.nameBytes % 2 != 0))
                return name + ": its name is not 1 to 31 characters";
            const bool stream = e.type == std::uint8_t(EntryType::Stream);
            if (index != 0 && !stream && e.type != std::uint8_t(EntryType::Storage))
                return name + ": not a stream or a storage (type " + std::to_string(e.type) + ")";
            // A stream's child field is ignored, whatever it holds.
            const std::uint32_t links[3] = {e.left, e.right, stream ? kNoStream : e.child};
            for (std::size_t i = 0; i < 3; ++i) {
                const std::uint32_t link = links[i];
                if (link == kNoStream)
                    continue;
                if (index == 0 && i < 2)
                    return "the root entry has siblings";
                if (link >= count)
                    return name + " points outside the directory";
                // The mark is set when an entry is pushed, not when it is popped, so two links to
                // one waiting entry are caught as well. A link back to the root is caught because
                // entry 0 is marked at the start.
                if (seen[link])
                    return name + " points at an entry reached before: the tree has a cycle";
                seen[link] = true;
                todo.push_back(link);
            }
        }
        return {};
    }

    // The elements of the storage `parent`: its sibling tree in order.
    // The tree was checked, so every entry comes once.
    void collect(std::uint32_t storage, StorageElement& parent, std::size_t& elements) {
        // Goes down the left links, takes the entry, then turns to its right link. The stack
        // replaces recursion among siblings; only a nested storage calls collect again. checkTree
        // must have passed, because neither links nor repeats are tested here.
        std::vector<std::uint32_t> stack;
        std::uint32_t at = entries[storage].child;
        while (at != kNoStream || !stack.empty()) {
            while (at != kNoStream) {
                stack.push_back(at);
                at = entries[at].left;
            }
            at = stack.back();
            stack.pop_back();
            const Entry& e = entries[at];
            // One counter runs through all levels; the root itself is not counted.
            ++elements;
            StorageElement element;
            element.name = e.name;
            element.entry = at;
            element.isStorage = e.type == std::uint8_t(EntryType::Storage);
            element.size = element.isStorage ? 0 : e.size;
            parent.children.push_back(std::move(element));
            // The reference to the new child stays valid during the call, because the call adds
            // only to that child's own children and not to `parent.children`.
            if (parent.children.back().isStorage)
                collect(at, parent.children.back(), elements);
            at = e.right;
        }
    }

    // Every stream's chain, each sector and mini sector used by one element.
    std::string checkStreams(const StorageElement& storage, const std::string& prefix,
                             Claims& claims, Claims& miniClaims) {
        for (const StorageElement& element : storage.children) {
            const std::string path = prefix + element.name;
            if (element.isStorage) {
                if (std::string problem = checkStreams(element, path + "/", claims, miniClaims);
                    !problem.empty())
                    return problem;
                continue;
            }
            const Entry& e = entries[element.entry];
            const std::string name = quoted(path);
            // Tested before the chain is followed, so an absurd length is refused without claiming
            // sectors for it.
            if (e.size > size)
                return name + ": its length is more than the whole file";
            // The length alone decides the table: 4096 bytes use ordinary sectors, 4095 use mini
            // sectors. ReadStream has to make the same choice.
            if (e.size >= kMiniStreamCutoff) {
                claims.AddChain(name, &fat, e.start);
                std::vector<std::uint32_t> sectors;
                if (std::string problem = walk(claims, e.start, &sectors); !problem.empty())
                    return problem;
                // 5000 bytes need ten 512-byte sectors; nine hold 4608 and are refused. A chain
                // longer than needed passes.
                if (std::uint64_t(sectors.size()) * sectorSize < e.size)
                    return name + ": its length is more than its sectors hold";
            } else if (e.size > 0) {
                miniClaims.AddChain(name, &miniFat, e.start);
                // 200 bytes give (200 + 63) / 64 = 4 mini sectors. An empty stream enters neither
                // branch, so its start sector is not looked at.
                const std::uint64_t needed = (e.size + kMiniSectorSize - 1) / kMiniSectorSize;
                if (std::string problem = walkMini(miniClaims, e.start, needed); !problem.empty())
                    return problem;
            }
        }
        return {};
    }

    std::string parse(CompoundHeader& headerOut, StorageElement& root, std::size_t maxElements) {
        unsigned char header[kHeaderSize];
        if (size < kHeaderSize || !readAt(0, header, sizeof header))
            return "the compound file's header is cut short";
        // Filled in before the tests, so the caller can see the header's fields even when one of
        // them is refused.
        headerOut = parseHeader(header);
        if (!headerOut.signature)
            return "not a compound file (its signature is missing)";
        if (headerOut.byteOrder != kByteOrderMark)
            return "the header's byte order mark is wrong";
        const unsigned shift = headerOut.sectorShift;
        // The shift alone sets the sector size; the major version only decides how many bytes of
        // an entry's length are read.
        if (shift != 9 && shift != 12)
            return "the sector size 2^" + std::to_string(shift) + " is not 512 or 4096";
        if (headerOut.miniSectorShift != kMiniSectorShift)
            return "the mini sector size is not 64";
        // checkStreams and ReadStream compare with the constant, not with the header's value, so
        // another cutoff would send streams to the wrong table.
        if (headerOut.miniStreamCutoff != kMiniStreamCutoff)
            return "the mini stream cutoff is " + std::to_string(headerOut.miniStreamCutoff) +
                   " bytes, not 4096";
        sectorSize = std::size_t(1) << shift;
        // Rounds up after taking off the header's sector: 1300 bytes with 512-byte sectors give
        // (788 + 511) / 512 = 2, the second one cut short.
        sectorCount = size <= sectorSize ? 0 : (size - sectorSize + sectorSize - 1) / sectorSize;
        // Sector numbers are 32 bits: a longer file has sectors nothing can name.
        sectorCount = std::min<std::uint64_t>(sectorCount, std::uint64_t(kMaxRegularSector) + 1);

        // One object serves all steps that use ordinary sectors, so a stream that shares a sector
        // with the directory or a table is found too.
        Claims claims(sectorCount, "sector");
        if (std::string problem = readFat(header, claims); !problem.empty())
            return problem;
        if (std::string problem =
                readDirectory(header, claims, maxElements, headerOut.majorVersion);
            !problem.empty())
            return problem;
        if (std::string problem = readMiniStream(claims); !problem.empty())
            return problem;
        if (std::string problem = readMiniFat(header, claims); !problem.empty())
            return problem;
        if (std::string problem = checkTree(); !problem.empty())
            return problem;
        root = StorageElement();
        root.name = entries[0].name;
        root.isStorage = true;
        std::size_t elements = 0;
        collect(0, root, elements);
        if (elements > maxElements)
            return "more elements than the limit allows";
        // Made only now because miniLimit() needs both the mini stream and its table. Mini sectors
        // are numbered separately and need claims of their own.
        Claims miniClaims(miniLimit(), "mini sector");
        return checkStreams(root, "", claims, miniClaims);
    }
};

// These are defined here because destroying the owned File needs its complete type.
Reader::Reader() = default;
Reader::~Reader() = default;
Reader::Reader(Reader&& other) noexcept = default;
Reader& Reader::operator=(Reader&& other) noexcept = default;

// `m_file` is null before the first Open, after a failed one and once the reader has been moved
// from.
bool Reader::IsOpen() const {
    return m_file != nullptr && m_file->open;
}

// Drops whatever was open before. `source` is kept for ReadStream, so anything it refers to must
// live as long as the file stays open. After a failure the reader is closed, but the error and the
// header fields read so far remain.
bool Reader::Open(Source source, std::uint64_t fileSize, std::size_t maxElements) {
    m_file = std::make_unique<File>();
    m_file->source = std::move(source);
    m_file->size = fileSize;
    m_header = CompoundHeader();
    m_root = StorageElement();
    m_error = m_file->parse(m_header, m_root, maxElements);
    if (!m_error.empty()) {
        m_root = StorageElement();
        m_file.reset();
        return false;
    }
    // Only the tables the reading of streams needs stay.
    for (File::Entry& entry : m_file->entries)
        entry.name = std::string();
    m_file->open = true;
    return true;
}

// Follows the stream's chain, gathers neighbouring pieces into runs, reads the runs into one
// buffer and hands that to `sink` whenever the next piece would not fit. `element` should come
// from this reader's current tree: only its entry number is used to find the data. An empty stream
// succeeds without a call to `sink`.
bool Reader::ReadStream(const StorageElement& element, const Sink& sink, std::size_t blockSize) {
    if (!IsOpen() || element.isStorage || element.entry >= m_file->entries.size() ||
        m_file->entries[element.entry].type != std::uint8_t(EntryType::Stream)) {
        m_error = "not a stream of an open compound file";
        return false;
    }
    const File& file = *m_file;
    const File::Entry& entry = file.entries[element.entry];
    const auto cannot = [&] {
        m_error = "stream \"" + element.name + "\" cannot be read to its end";
        return false;
    };
    const bool mini = entry.size < kMiniStreamCutoff;
    // At least one sector long, so any piece fits once the buffer is empty. Blocks can therefore
    // be larger than a very small `blockSize`.
    std::vector<unsigned char> buffer(std::max<std::size_t>(blockSize, file.sectorSize));
    std::size_t filled = 0;
    // Pieces that lie one after another in the file are read at once.
    std::uint64_t runOffset = 0;
    // Bytes located but not yet read; they will land right after the `filled` bytes already in the
    // buffer.
    std::size_t runLength = 0;
    const auto readRun = [&] {
        if (runLength > 0 && !file.readAt(runOffset, buffer.data() + filled, runLength))
            return false;
        filled += runLength;
        runLength = 0;
        return true;
    };
    std::uint64_t left = entry.size;
    std::uint32_t at = entry.start;
    while (left > 0) {
        std::uint64_t offset = 0;
        std::size_t length = 0;
        if (mini) {
            if (at >= file.miniLimit())
                return cannot();
            // Mini sector 10 lies at byte 640 of the mini stream: 128 bytes into its second
            // 512-byte sector. Sector sizes are multiples of 64, so a mini sector does not
            // straddle two of them.
            const std::uint64_t position = std::uint64_t(at) * kMiniSectorSize;
            const std::uint64_t container = position / file.sectorSize;
            if (container >= file.miniStream.size())
                return cannot();
            offset = file.sectorOffset(file.miniStream[std::size_t(container)]) +
                     position % file.sectorSize;
            length = std::size_t(std::min<std::uint64_t>(kMiniSectorSize, left));
            at = file.miniFat[at];
        } else {
            if (at >= file.sectorCount || at >= file.fat.size())
                return cannot();
            offset = file.sectorOffset(at);
            // Only the bytes still wanted are asked for, so a stream may end in a last sector that
            // the file cuts short.
            length = std::size_t(std::min<std::uint64_t>(file.sectorSize, left));
            at = file.fat[at];
        }
        // The pending run counts as well, since it will need room in the buffer. It must be read
        // before the block goes to `sink`, and `filled` is reset only after that.
        if (filled + runLength + length > buffer.size()) {
            if (!readRun())
                return cannot();
            // A sink that returns false has seen enough; stopping early counts as success, not as
            // an error.
            if (!sink(buffer.data(), filled))
                return true;
            filled = 0;
        }
        // Sectors 7, 8 and 9 in a row become a single read of 1536 bytes at a sector size of 512.
        if (runLength > 0 && runOffset + runLength == offset) {
            runLength += length;
        } else {
            // The old run has to be read before its offset and length are overwritten, or its
            // bytes would be missing from the block.
            if (!readRun())
                return cannot();
            runOffset = offset;
            runLength = length;
        }
        left -= length;
    }
    // The loop leaves the last run unread, because runs are read only when a later piece forces
    // it.
    if (!readRun())
        return cannot();
    // The result is ignored: nothing is left to stop.
    if (filled > 0)
        sink(buffer.data(), filled);
    return true;
}

} // namespace cfb
