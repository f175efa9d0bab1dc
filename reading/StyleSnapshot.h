#pragma once
// What comparing and showing a style look at: every element of a style
// file with its size and SHA-256, and the bytes of those a reader looks
// into (the texts, the Info records, the pictures and clips).
//
// Elements are keyed by their path without regard to case, as the format
// compares names, so another writer's element order or letter case is no
// difference.

#include "platform/TempFile.h"
#include "stylefile/InfoRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reading {

enum class SnapshotKind {
    Storage,
    Text,    // Description, Creator: typed texts in Windows-1252
    TextFile, // Colors, Metrics, Fonts, Settings
    Picture, // a BMP: a component picture or an effect's Bitmap
    Info,    // an effect's Info record
    Video,   // an AVI clip
    Other,   // an element no style names
};

struct SnapshotElement {
    std::string path; // as the file spells it: "NETGET/Bitmap"
    std::string key;  // the path in upper case, for matching
    SnapshotKind kind = SnapshotKind::Other;
    std::uint64_t size = 0; // streams only
    std::string sha256;     // streams only
    // The bytes, for every kind but Other, of at most kKeptBytes.
    std::optional<std::string> bytes;
    std::optional<stylefile::InfoRecord> info; // a readable Info record
};

// Largest stream whose bytes a snapshot keeps for a closer look.
inline constexpr std::uint64_t kKeptBytes = 32u << 20;

struct StyleSnapshot {
    std::string label; // the path given
    std::vector<SnapshotElement> elements; // in the reader's fixed order

    const SnapshotElement* Find(const std::string& key) const;
};

// Whether the file at `path` starts as a style file does (a zlib header),
// rather than as a manifest's JSON text.
bool LooksLikeStyle(const std::string& path);

// Reads the style file at `path`. False, with `error` saying why, when it
// cannot be read.
bool LoadSnapshot(const std::string& path, StyleSnapshot& snapshot, std::string& error);

// The upper-case form of an element path, as the format compares names.
std::string ElementKey(const std::string& path);

// A folder of its own in the temporary folder (platform::TempFolder), made
// when asked for and removed with everything in it when this goes (a run
// that is killed leaves it).
class ScratchFolder {
public:
    // False, with `error` saying why, when no folder can be made.
    bool Create(std::string& error);
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const;

private:
    std::optional<platform::TempFolder> m_folder;
};

} // namespace reading
