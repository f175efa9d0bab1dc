/*
 * Follows the tables of a compound file from its header outwards and answers the first fault found
 * as a sentence, or an empty string. Run takes the sector size from the header and derives the
 * sector count, which bounds the later steps. The allocation table is loaded next, because walk
 * needs it to follow the chains of the directory, the mini allocation table and the larger
 * streams. The directory tree comes last, since checking its streams needs both tables. Each step
 * hands its reason back through its return value, so a caller stops at the first text that is not
 * empty.
 */
#include "CompoundCheck.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace platform::detail {

namespace {

// Numbers above this are marks such as end of chain or free, not places in the file.
constexpr std::uint32_t kMaxRegSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// The same value as kFreeSector, but used for a directory link that leads nowhere.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 128;
// These numbers fill the header to its end: 76 + 4 * 109 = 512.
constexpr std::size_t kHeaderDifatEntries = 109;

std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t le32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Borrows the descriptor and does not close it; pread leaves the file position where it was.
class Checker {
public:
    Checker(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

    std::string Run(std::size_t maxEntries) {
        unsigned char header[512];
        if (!readAt(0, header, sizeof header))
            return "the header is cut short";
        // On disk the mark is the bytes FE FF, which le16 reads as 0xFFFE.
        if (le16(header + 28) != 0xFFFE)
            return "the header's byte order mark is wrong";
        const unsigned shift = le16(header + 30);
        if (shift != 9 && shift != 12)
            return "the sector size 2^" + std::to_string(shift) + " is not 512 or 4096";
        if (le16(header + 32) != 6)
            return "the mini sector size is not 64";
        m_sector = std::size_t(1) << shift;
        // The header takes up one whole sector, and the rest is rounded up: 1300 bytes with
        // 512-byte sectors give (788 + 511) / 512 = 2. A last sector that is cut short therefore
        // has a number, but readSector fails on it.
        m_sectorCount = m_size <= m_sector ? 0 : (m_size - m_sector + m_sector - 1) / m_sector;
        if (std::string problem = readFat(header); !problem.empty())
            return problem;
        std::vector<unsigned char> directory;
        if (std::string problem = readChain(le32(header + 48), "the directory", directory);
            !problem.empty())
            return problem;
        // The directory fills whole sectors, so the root and one sector's worth of slots are
        // allowed on top. With a limit of 10 and 512-byte sectors, 10 + 1 + 4 = 15 slots pass and
        // 16 do not.
        if (directory.size() / kEntrySize > maxEntries + 1 + m_sector / kEntrySize)
            return "the directory has more elements than the limit allows";
        if (std::string problem = readMiniFat(le32(header + 60), le32(header + 64));
            !problem.empty())
            return problem;
        return checkTree(directory, le32(header + 56));
    }

private:
    bool readAt(std::uint64_t offset, void* buffer, std::size_t length) {
        // Compared by subtraction, because offset + length could wrap around.
        if (offset > m_size || length > m_size - offset)
            return false;
        auto* at = static_cast<unsigned char*>(buffer);
        // pread may deliver less than was asked for, so the rest is fetched in further calls; an
        // end of file before that is a failure.
        while (length > 0) {
            const ssize_t got = ::pread(m_fd, at, length, off_t(offset));
            if (got <= 0)
                return false;
            at += got;
            offset += std::uint64_t(got);
            length -= std::size_t(got);
        }
        return true;
    }
    bool readSector(std::uint32_t sector, std::vector<unsigned char>& out) {
        out.resize(m_sector);
        // Sector 0 follows the header's sector, hence the + 1: sector 3 of 512 bytes starts at
        // 2048.
        return sector < m_sectorCount &&
               readAt((std::uint64_t(sector) + 1) * m_sector, out.data(), m_sector);
    }

    std::string readFat(const unsigned char* header) {
        const std::uint32_t fatSectors = le32(header + 44);
        // Bounds the list built below by the size of the file, whatever the header claims.
        if (fatSectors > m_sectorCount)
            return "the header counts more allocation-table sectors than the file has";
        std::vector<std::uint32_t> fatList;
        for (std::size_t i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i)
            fatList.push_back(le32(header + 76 + 4 * i));
        std::uint32_t difat = le32(header + 68);
        std::vector<unsigned char> sector;
        std::size_t steps = 0;
        // Numbers that do not fit in the header come from a chain of index sectors. One of 512
        // bytes holds 127 numbers and, in its last four bytes, the number of the next index
        // sector.
        while (fatList.size() < fatSectors) {
            if (difat > kMaxRegSector || !readSector(difat, sector))
                return "the allocation table's index leaves the file";
            // More steps than the file has sectors means that one was visited twice.
            if (++steps > m_sectorCount)
                return "the allocation table's index loops";
            const std::size_t perSector = m_sector / 4 - 1;
            for (std::size_t i = 0; i < perSector && fatList.size() < fatSectors; ++i)
                fatList.push_back(le32(sector.data() + 4 * i));
            difat = le32(sector.data() + m_sector - 4);
        }
        m_fat.clear();
        m_fat.reserve(fatList.size() * (m_sector / 4));
        // The order of the list matters: entry i of m_fat must describe sector i, so the table's
        // sectors are joined in the order listed.
        for (std::uint32_t at : fatList) {
            if (!readSector(at, sector))
                return "a sector of the allocation table lies outside the file";
            for (std::size_t i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(le32(sector.data() + 4 * i));
        }
        return {};
    }

    // Follows the chain from `start`; every sector once, inside the file.
    std::string walk(std::uint32_t start, const std::string& what, std::uint64_t& length,
                     std::vector<unsigned char>* data) {
        // Marking visited sectors also guarantees that the walk ends, as no sector can be passed
        // twice.
        std::vector<bool> seen(m_sectorCount, false);
        std::vector<unsigned char> sector;
        length = 0;
        for (std::uint32_t at = start; at != kEndOfChain;) {
            // The table may be shorter than the file, so its own size is tested too before
            // m_fat[at] is read.
            if (at > kMaxRegSector || at >= m_sectorCount || at >= m_fat.size())
                return what + " has a sector outside the file";
            if (seen[at])
                return what + "'s sector chain loops";
            seen[at] = true;
            // Without `data` only the table is followed and the length added up, so a large
            // stream's contents are not read.
            if (data != nullptr) {
                if (!readSector(at, sector))
                    return what + " has a sector outside the file";
                data->insert(data->end(), sector.begin(), sector.end());
            }
            length += m_sector;
            at = m_fat[at];
            // The test at the top of the loop would refuse this mark as well, but with a less
            // exact message.
            if (at == kFreeSector)
                return what + "'s sector chain runs into a free sector";
        }
        return {};
    }
    std::string readChain(std::uint32_t start, const std::string& what,
                          std::vector<unsigned char>& data) {
        std::uint64_t length = 0;
        return walk(start, what, length, &data);
    }

    std::string readMiniFat(std::uint32_t start, std::uint32_t sectors) {
        m_miniFat.clear();
        // The table stays empty then, so walkMini refuses any stream that is not empty.
        if (sectors == 0 || start == kEndOfChain)
            return {};
        if (sectors > m_sectorCount)
            return "the header counts more mini allocation-table sectors than the file has";
        std::vector<unsigned char> data;
        if (std::string problem = readChain(start, "the mini allocation table", data);
            !problem.empty())
            return problem;
        for (std::size_t at = 0; at + 4 <= data.size(); at += 4)
            m_miniFat.push_back(le32(data.data() + at));
        return {};
    }

    // A small stream's chain in the mini stream, whose container holds
    // `miniSectors` sectors of 64 bytes.
    std::string walkMini(std::uint32_t start, std::uint64_t size, std::uint64_t miniSectors,
                         const std::string& what) {
        // A mini sector must lie in the container and have an entry in the table, so the smaller
        // of the two counts is the limit.
        std::vector<bool> seen(std::size_t(std::min<std::uint64_t>(miniSectors, m_miniFat.size())),
                               false);
        std::uint64_t length = 0;
        // Ends once the length is covered, without asking for an end mark: 100 bytes take two mini
        // sectors (64, then 128), and the second one's successor is not looked at.
        for (std::uint32_t at = start; length < size;) {
            if (at >= seen.size())
                return what + " has a mini sector outside the mini stream";
            if (seen[at])
                return what + "'s mini sector chain loops";
            seen[at] = true;
            length += 64;
            at = m_miniFat[at];
        }
        return {};
    }

    // Visits the tree with a list of its own instead of recursion, so a long line of siblings
    // cannot exhaust the call stack.
    std::string checkTree(const std::vector<unsigned char>& dir, std::uint32_t cutoff) {
        const std::size_t count = dir.size() / kEntrySize;
        if (count == 0 || dir[66] != 5)
            return "the directory has no root entry";
        // The root's stream is the container of the mini stream.
        std::uint64_t container = 0;
        if (le32(dir.data() + 116) != kEndOfChain && le32(dir.data() + 120) != 0) {
            if (std::string problem =
                    walk(le32(dir.data() + 116), "the mini stream", container, nullptr);
                !problem.empty())
                return problem;
            // walk counts whole sectors; the root's stated length cuts that down. For 1000 bytes
            // in two 512-byte sectors, 1000 / 64 leaves 15 mini sectors.
            container = std::min<std::uint64_t>(container, le32(dir.data() + 120));
        }
        const std::uint64_t miniSectors = container / 64;
        std::vector<bool> seen(count, false);
        std::vector<std::uint32_t> todo{0};
        seen[0] = true;
        while (!todo.empty()) {
            const std::uint32_t entry = todo.back();
            todo.pop_back();
            const unsigned char* e = dir.data() + std::size_t(entry) * kEntrySize;
            const std::string name = "directory entry " + std::to_string(entry);
            // The length is in bytes and includes the closing zero: 4 is one character, 64 is 31.
            const unsigned nameBytes = le16(e + 64);
            if (entry != 0 && (nameBytes < 4 || nameBytes > 64 || nameBytes % 2 != 0))
                return name + ": its name is not 1 to 31 characters";
            const unsigned type = e[66];
            if (entry != 0 && type != 1 && type != 2)
                return name + ": not a stream or a storage (type " + std::to_string(type) + ")";
            if (type == 2) {
                const std::uint64_t size = le32(e + 120);
                if (size > m_size)
                    return name + ": its length is more than the whole file";
                // The cutoff decides which table holds the stream's chain. With a cutoff above
                // zero, an empty stream takes neither branch and its start sector is ignored.
                if (size > 0 && size < cutoff) {
                    if (std::string problem = walkMini(le32(e + 116), size, miniSectors, name);
                        !problem.empty())
                        return problem;
                } else if (size >= cutoff) {
                    std::uint64_t chain = 0;
                    if (std::string problem = walk(le32(e + 116), name, chain, nullptr);
                        !problem.empty())
                        return problem;
                    // Spare room is accepted, a shortage is not: 5000 bytes need ten 512-byte
                    // sectors, as nine hold 4608.
                    if (chain < size)
                        return name + ": its length is more than its sectors hold";
                }
            }
            // The two siblings and the child; a stream's child field is not followed.
            const std::uint32_t links[3] = {le32(e + 68), le32(e + 72),
                                            type == 2 ? kNoStream : le32(e + 76)};
            for (std::size_t i = 0; i < 3; ++i) {
                const std::uint32_t link = links[i];
                if (link == kNoStream)
                    continue;
                if (entry == 0 && i < 2)
                    return "the root entry has siblings";
                if (link >= count)
                    return name + " points outside the directory";
                if (seen[link])
                    return name + " points at an entry reached before: the tree has a cycle";
                // Marked when queued rather than when visited, so two links to one entry are
                // caught even while it waits.
                seen[link] = true;
                todo.push_back(link);
            }
        }
        return {};
    }

    int m_fd;
    std::uint64_t m_size;
    std::size_t m_sector = 512;
    // Sectors after the header; valid numbers are below this.
    std::uint64_t m_sectorCount = 0;
    // For each sector, the next one in its chain or a mark.
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
};

} // namespace

// `maxEntries` does not count the root.
std::string CheckCompoundFile(int descriptor, std::uint64_t fileSize, std::size_t maxEntries) {
    return Checker(descriptor, fileSize).Run(maxEntries);
}

} // namespace platform::detail
