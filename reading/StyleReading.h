#pragma once
// Reading style files for the reading commands (list, extract, unpack and
// verify) and for the program's "Open...": each returns what it found or
// did as a result (elements, texts, the effects' Info records, problems,
// the files written, warnings and the failure), and prints nothing. The
// batch compiler prints these results; the program shows them.

#include "stylefile/InfoRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reading {

// Why a reading command stopped: one message naming the file or folder and
// the reason, and the lines that detail it (the problems that keep a style
// from being unpacked faithfully, the entries in the unpack's way).
struct ReadFailure {
    std::string message;
    std::vector<std::string> details;
};

// What `list` shows of a style file.
struct StyleListing {
    struct Element {
        std::string path; // "NETGET/Bitmap"
        bool isStorage = false;
        std::uint64_t size = 0; // of a stream
    };
    struct Effect {
        std::string name;        // "NETGET"
        std::size_t element = 0; // its storage in `elements` (their size: not listed)
        std::optional<stylefile::InfoRecord> info; // empty when unreadable
        bool builtInPicture = false;
    };
    std::uint64_t inflatedSize = 0;
    unsigned majorVersion = 0; // of the compound file
    // Description and Created by, cut at stylefile::kTextReadLimit bytes;
    // the sizes are the streams' (more than the texts hold when cut).
    std::string description, creator;
    std::uint64_t descriptionSize = 0, creatorSize = 0;
    std::vector<Element> elements; // in the reader's order
    std::vector<Effect> effects;
    std::vector<std::string> problems; // each names the element and the reason
    std::optional<ReadFailure> failure;
};

// The element tree with sizes, the texts, and per effect its Info values
// and whether its picture is the built-in one.
StyleListing ListStyle(const std::string& path);

// The bytes of the stream `element` ("NETGET/Bitmap"; case does not matter)
// into `output` ("-": standard output), replaced only when complete.
// Empty when written.
std::optional<ReadFailure> ExtractElement(const std::string& path, const std::string& element,
                                          const std::string& output);

// What an unpack wrote, what it warns about, and why it stopped.
struct UnpackResult {
    std::string manifestPath;          // FOLDER/style.json, once written
    std::vector<std::string> written;  // every file written, in order
    std::vector<std::string> warnings; // in the order they arose
    std::optional<ReadFailure> failure;
};

// Every component into FOLDER/<stream name><extension>, each effect's
// picture that is not the built-in one into FOLDER/effects/<NAME>.bmp, and
// FOLDER/style.json, the manifest that compiles to the same style file.
// Elements that belong to no style go under FOLDER/other/ with safe names,
// listed in FOLDER/other/NAMES.txt (control characters escaped as \xNN).
// A folder that is not empty is refused unless `force`; so is a style
// that a manifest cannot give back, and anything in the way of a file.
UnpackResult UnpackStyle(const std::string& path, const std::string& folder, bool force);

// What `verify` finds of one file.
struct VerifiedStyle {
    std::string path;
    std::string openError; // why the file could not be read at all ("" when read)
    std::vector<std::string> problems;

    bool Good() const { return openError.empty() && problems.empty(); }
};

// Checks each file: trailing bytes, the compound file's version, sectors
// and byte order, and every problem the reader finds.
std::vector<VerifiedStyle> VerifyStyles(const std::vector<std::string>& paths);

} // namespace reading
