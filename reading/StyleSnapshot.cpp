/*
 * Turns a style file into a flat list of elements, each with an upper-case key and a kind, and for
 * streams also a size, a SHA-256 and perhaps the bytes. LoadSnapshot opens the reader and hands it
 * to ReadSnapshot, which settles the kind of an element first, because the kind decides whether
 * its bytes are kept. ScratchFolder stands apart: Create must have succeeded before File is
 * called, since File dereferences the optional folder.
 */
#include "StyleSnapshot.h"

#include "Sha256.h"
#include "platform/FilePath.h"
#include "platform/TempFile.h"
#include "stylefile/StyleReader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace reading {

namespace {

using stylefile::StyleReader;

// The kind of the listed element at `path` in `reader`.
SnapshotKind KindOf(const StyleReader& reader, const stylefile::ListedElement& listed) {
    if (listed.element->isStorage)
        return SnapshotKind::Storage;
    // Matching is by element pointer, not by name, so it relies on the reader's lookups giving the
    // same objects as its listing.
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        if (reader.Component(row) != listed.element)
            continue;
        switch (row.kind) {
        case stylefile::ComponentKind::Text:
            return SnapshotKind::Text;
        case stylefile::ComponentKind::TextFile:
            return SnapshotKind::TextFile;
        case stylefile::ComponentKind::Picture:
            return SnapshotKind::Picture;
        case stylefile::ComponentKind::Video:
            return SnapshotKind::Video;
        }
    }
    for (const stylefile::EffectInFile& effect : reader.Effects()) {
        if (effect.info == listed.element)
            return SnapshotKind::Info;
        if (effect.bitmap == listed.element)
            return SnapshotKind::Picture;
    }
    return SnapshotKind::Other;
}

// Elements are appended as they are read, so after a failure the snapshot still holds those before
// the failing one.
bool ReadSnapshot(StyleReader& reader, StyleSnapshot& snapshot, std::string& error) {
    for (const stylefile::ListedElement& listed : reader.Elements()) {
        SnapshotElement element;
        element.path = listed.path;
        element.key = ElementKey(listed.path);
        element.kind = KindOf(reader, listed);
        if (element.kind != SnapshotKind::Storage) {
            element.size = listed.element->size;
            // Decided before reading, so a stream above the limit is hashed piece by piece without
            // piling up in memory. One of exactly 32 MiB is still kept.
            const bool keep = element.kind != SnapshotKind::Other && element.size <= kKeptBytes;
            std::string bytes;
            Sha256 hash;
            const bool read = reader.Read(*listed.element, [&](const void* data, std::size_t size) {
                hash.Update(data, size);
                if (keep)
                    bytes.append(static_cast<const char*>(data), size);
                return true;
            });
            if (!read) {
                error = reader.Error();
                return false;
            }
            element.sha256 = hash.HexDigest();
            // Parsing comes before the move below, which takes the contents of `bytes`.
            if (element.kind == SnapshotKind::Info)
                element.info = stylefile::ParseInfoRecord(bytes);
            if (keep)
                element.bytes = std::move(bytes);
        }
        snapshot.elements.push_back(std::move(element));
    }
    return true;
}

} // namespace

bool ScratchFolder::Create(std::string& error) {
    m_folder.emplace();
    // An empty path is how the folder reports that it was not made.
    if (!m_folder->Path().empty())
        return true;
    error = platform::TempPath() + ": " + std::strerror(errno);
    m_folder.reset();
    return false;
}

std::string ScratchFolder::File(const std::string& name) const {
    return platform::PathInFolder(m_folder->Path(), name);
}

std::string ElementKey(const std::string& path) {
    std::string key = path;
    // The cast matters: toupper is undefined for negative char values, which letters outside ASCII
    // can have.
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// The comparison is exact, so `key` must already be in the form ElementKey gives. The pointer goes
// into `elements` and dies when that vector reallocates.
const SnapshotElement* StyleSnapshot::Find(const std::string& key) const {
    for (const SnapshotElement& element : elements) {
        if (element.key == key)
            return &element;
    }
    return nullptr;
}

bool LooksLikeStyle(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char head[2] = {0, 0};
    if (!file.read(reinterpret_cast<char*>(head), 2))
        return false;
    // The low four bits name the deflate method, and the two bytes read as a big-endian number
    // must divide by 31. 78 9C passes: 30876 is 31 * 996. A leading "{" (7B) fails on its low
    // bits.
    return (head[0] & 0x0F) == 8 && (head[0] * 256 + head[1]) % 31 == 0;
}

bool LoadSnapshot(const std::string& path, StyleSnapshot& snapshot, std::string& error) {
    snapshot.label = path;
    StyleReader reader;
    if (!reader.Open(path)) {
        error = reader.Error();
        return false;
    }
    return ReadSnapshot(reader, snapshot, error);
}

} // namespace reading
