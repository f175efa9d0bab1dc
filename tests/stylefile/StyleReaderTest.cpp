// The style reader: a compiled style read back, a compound file that another
// writer made (libgsf directly: other order, other case, class ids), and
// hostile files, each refused with a message naming what is wrong.
#include "stylefile/StyleReader.h"

#include "CompileFixture.h"
#include "platform/CodePage.h"
#include "stylefile/InfoRecord.h"

#include <zlib.h>

namespace {

using stylefile::ReaderLimits;
using stylefile::StyleReader;

// uncompress does not grow its output, so the buffer is a fixed 64 MiB. A larger result fails the
// expectation instead of being cut silently.
std::string inflateAll(const std::string& deflated) {
    std::string out(64 << 20, '\0');
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(deflated.data()), uLong(deflated.size())),
              Z_OK);
    out.resize(size);
    return out;
}

// The opposite of inflateAll: it packs an edited compound file again, so that the reader gets past
// the zlib layer and meets the edit.
std::string deflateAll(const std::string& bytes) {
    std::string out(compressBound(uLong(bytes.size())), '\0');
    uLongf size = uLongf(out.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 6),
              Z_OK);
    out.resize(size);
    return out;
}

// Little-endian, lowest byte first: 0x201 is stored as 01 02 00 00. The four bytes must already
// exist, as the string is not extended.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}
// Reads what put32 writes, shifting in the highest byte first.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

// Offsets of a version-3 compound file.
constexpr std::size_t kFirstDirSector = 0x30;
// The header's list of allocation-table sectors starts here, four bytes for each.
constexpr std::size_t kDifat = 0x4C;
// The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
std::size_t sectorOffset(std::uint32_t sector) {
    return (std::size_t(sector) + 1) * 512;
}
// Entry 5 lies 640 bytes after the directory's start, thus in its second sector. The chain is not
// followed, so this holds only while the directory's sectors are adjacent. It also reads the start
// from the header on each call, so a case that changes that field moves the later answers.
std::size_t dirEntry(const std::string& cfb, std::uint32_t entry) {
    return sectorOffset(get32(cfb, kFirstDirSector)) + entry * 128u;
}

// Where the allocation table holds the successor of `sector` (the table's
// sectors all named in the header).
std::size_t fatEntry(const std::string& cfb, std::uint32_t sector) {
    // Each table sector covers 128 sectors. For sector 130, the header's second slot names the
    // table sector, and the successor is at byte 8 in it.
    return sectorOffset(get32(cfb, kDifat + 4 * (sector / 128))) + 4 * (sector % 128);
}
// Returns `sector` itself when the chain has one link. 0xFFFFFFFE marks the end, so the chain has
// to be intact: on one that loops, this would not return.
std::uint32_t lastOfChain(const std::string& cfb, std::uint32_t sector) {
    while (get32(cfb, fatEntry(cfb, sector)) != 0xFFFFFFFE)
        sector = get32(cfb, fatEntry(cfb, sector));
    return sector;
}

// The directory entry of the first stream of `size` bytes.
std::size_t streamEntry(const std::string& cfb, std::uint32_t size) {
    // Entry 0 is the root, so the search starts at 1. Type 2 at byte 66 means a stream, and its
    // size is at byte 120. The cases find streams by size alone, so a text added to the compiled
    // style must not take a size that is already used.
    for (std::uint32_t e = 1; e < 64; ++e) {
        if (cfb[dirEntry(cfb, e) + 66] == 2 && get32(cfb, dirEntry(cfb, e) + 120) == size)
            return dirEntry(cfb, e);
    }
    ADD_FAILURE() << "no stream of " << size << " bytes";
    // The root's entry keeps the offset valid, so the test runs on after the recorded failure.
    return dirEntry(cfb, 0);
}

// Supplies the two ends of these tests: compileStyle returns the bytes of a freshly compiled
// style, and write stores altered bytes under a name and returns the path to open. The compiled
// file also stays at output().
class StyleReaderTest : public CompileFixture {
protected:
    // The sample-like style: two texts, one component, one user picture.
    // With `metrics`, a second stream of the regular size (6000 bytes).
    std::string compileStyle(bool metrics = false) {
        // The effect table is shared by the whole process, so it is reset first. Otherwise names
        // and offsets set by an earlier test would end up in this style.
        effects::EffectTableRestoreDefaults();
        for (int i = 0; i < effects::EFFECT_COUNT; ++i)
            effects::EffectSetFileName(i, effects::kStandardFileName);
        // Only effect 1, NETGET, gets a picture of its own. Its 15 bytes are how streamEntry finds
        // it later.
        effects::EffectSetFileName(1, component("netget.bmp", "BM user picture").c_str());
        // A negative value, to show that the sign survives in the Info text: "8,-7,0,100,5,5".
        effects::EffectTable.dx[3] = -7;
        stylefile::StyleFields fields;
        // The euro sign takes three bytes here but one in the file, so the stored stream has 6
        // bytes.
        fields.description = "Blau \xE2\x82\xAC"; // "Blau €"
        fields.creator = "me";
        // Above the 4096-byte cutoff, so Colors has regular sectors of its own, while the
        // description and creator share the mini stream.
        fields.colors = component("colors.txt", pseudoText(5000, 1));
        if (metrics)
            fields.metrics = component("metrics.txt", pseudoText(6000, 2));
        EXPECT_EQ(stylefile::CompileStyle(fields, effects::EffectTableRows(), output()).outcome,
                  stylefile::CompileOutcome::Success);
        return testing_cfb::ReadWholeFile(output());
    }
    std::string write(const std::string& name, const std::string& bytes) {
        return component(name, bytes);
    }
};

TEST_F(StyleReaderTest, ReadsBackWhatTheCompilerWrote) {
    compileStyle();
    StyleReader reader;
    ASSERT_TRUE(reader.Open(output())) << reader.Error();
    EXPECT_TRUE(reader.Problems().empty());
    EXPECT_EQ(reader.TrailingBytes(), 0u);
    EXPECT_EQ(reader.Header().majorVersion, 3);
    std::string text;
    ASSERT_TRUE(reader.ReadText(stylefile::kStyleComponents[0], text));
    EXPECT_EQ(text, "Blau \xE2\x82\xAC");
    // Names match in any case: the element is stored as "Colors".
    const cfb::StorageElement* colors = reader.Find("COLORS");
    ASSERT_NE(colors, nullptr);
    std::string bytes;
    ASSERT_TRUE(reader.ReadAll(*colors, 1 << 20, bytes));
    EXPECT_EQ(bytes, pseudoText(5000, 1));
    // Find takes a path from the root, so a bare "Bitmap" matches nothing, although
    // "netget/bitmap" does below.
    EXPECT_EQ(reader.Find("Bitmap"), nullptr);
    ASSERT_EQ(reader.Effects().size(), std::size_t(effects::EFFECT_COUNT));
    // Effect 1 was given its own picture, while effect 0 kept the standard file name.
    EXPECT_FALSE(reader.Effects()[1].standardBitmap);
    EXPECT_TRUE(reader.Effects()[0].standardBitmap);
    ASSERT_TRUE(reader.Effects()[3].record.has_value());
    EXPECT_EQ(stylefile::FormatInfoRecord(*reader.Effects()[3].record), "8,-7,0,100,5,5");
    ASSERT_NE(reader.Find("netget/bitmap"), nullptr);
    ASSERT_TRUE(reader.ReadAll(*reader.Find("netget/bitmap"), 100, bytes));
    EXPECT_EQ(bytes, "BM user picture");
    // Listed in the table's order, each effect followed by its elements.
    ASSERT_GE(reader.Elements().size(), 4u);
    EXPECT_EQ(reader.Elements()[0].path, "Description");
    // Creator holds position 1 between these two, and the first effect follows the last text.
    EXPECT_EQ(reader.Elements()[2].path, "Colors");
    EXPECT_EQ(reader.Elements()[3].path, "ROOM");
}

TEST_F(StyleReaderTest, ReadsACompoundFileOfAnotherWriter) {
    const std::string path = write("foreign.style", stylefile_test::ForeignStyleFile());
    StyleReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    // front() is evaluated only when the expectation fails, so it is not called on an empty list.
    EXPECT_TRUE(reader.Problems().empty()) << reader.Problems().front();
    std::string creator;
    ASSERT_TRUE(reader.ReadText(stylefile::kStyleComponents[1], creator));
    EXPECT_EQ(creator, "\xC3\xA9t\xC3\xA9"); // "été", decoded from Windows-1252
    // The extra stream is listed as unknown, yet it does not count as a problem.
    ASSERT_EQ(reader.Unknown().size(), 1u);
    EXPECT_EQ(reader.Unknown()[0]->name, "Extra");
    for (const stylefile::EffectInFile& effect : reader.Effects()) {
        ASSERT_TRUE(effect.record.has_value()) << effect.index;
        // The foreign file stores each effect's index as its dx, and stores the effects in
        // reverse. Matching them by position instead of by name would fail here.
        EXPECT_EQ(effect.record->dx, effect.index);
        EXPECT_FALSE(effect.standardBitmap);
    }
    const cfb::StorageElement* settings = reader.Find("Settings");
    ASSERT_NE(settings, nullptr);
    // The stream is stored as "settings" and is one byte over the mini stream cutoff, so this also
    // covers a regular-sector stream from the other writer.
    EXPECT_EQ(settings->size, 4097u);
}

// Changes one thing in a compiled style's compound file and packs it again.
struct Damage {
    const char* what;
    // Gets its own copy of the inflated compound file and edits it in place.
    std::function<void(std::string& cfb)> change;
    const char* message; // a part of the error or of a problem
};

TEST_F(StyleReaderTest, HostileCompoundFilesAreRefusedWithTheirReason) {
    const std::string good = inflateAll(compileStyle());
    const Damage cases[] = {
        {"directory chain that loops",
         [](std::string& cfb) {
             const std::uint32_t dir = get32(cfb, kFirstDirSector);
             const std::uint32_t fat = get32(cfb, kDifat);
             // The directory's first sector becomes its own successor. The table sector comes from
             // the header's first slot, which covers sectors 0 to 127.
             put32(cfb, sectorOffset(fat) + 4 * dir, dir);
         },
         "the directory's sector chain loops"},
        {"directory start outside the file",
         [](std::string& cfb) { put32(cfb, kFirstDirSector, 0x00FFFFF0); },
         "the directory has a sector outside the file"},
        {"FAT sector outside the file", [](std::string& cfb) { put32(cfb, kDifat, 0x00FFFFF0); },
         "a sector of the allocation table lies outside the file"},
        {"root that is its own child",
         [](std::string& cfb) { put32(cfb, dirEntry(cfb, 0) + 76, 0); },
         "directory entry 0 points at an entry reached before: the tree has a cycle"},
        {"sibling that is itself",
         [](std::string& cfb) {
             // Byte 76 of the root's entry holds the index of its child, the top of the tree. In
             // that child's entry, bytes 68 and 72 hold the left and right siblings.
             const std::uint32_t child = get32(cfb, dirEntry(cfb, 0) + 76);
             put32(cfb, dirEntry(cfb, child) + 68, child);
         },
         "the tree has a cycle"},
        {"sibling outside the directory",
         [](std::string& cfb) {
             const std::uint32_t child = get32(cfb, dirEntry(cfb, 0) + 76);
             // An index far past the last entry of so small a directory.
             put32(cfb, dirEntry(cfb, child) + 72, 100000);
         },
         "points outside the directory"},
        {"name too long",
         [](std::string& cfb) {
             const std::uint32_t child = get32(cfb, dirEntry(cfb, 0) + 76);
             // The field counts bytes with the terminator: 31 characters take 64, so 66 claims 32
             // characters, one too many.
             cfb[dirEntry(cfb, child) + 64] = char(66);
         },
         "its name is not 1 to 31 characters"},
        {"version 3 with 4096-byte sectors", [](std::string& cfb) { cfb[30] = char(13); },
         "is not 512 or 4096"},
        {"stream longer than its chain",
         [](std::string& cfb) { put32(cfb, streamEntry(cfb, 5000) + 120, 6000); },
         "its length is more than its sectors hold"},
        {"stream longer than the file",
         [](std::string& cfb) { put32(cfb, streamEntry(cfb, 5000) + 120, 0xFFFFFFFF); },
         "its length is more than the whole file"},
        {"small stream outside the mini stream",
         [](std::string& cfb) { put32(cfb, streamEntry(cfb, 2) + 116, 0x7FFF); },
         "has a mini sector outside the mini stream"},
        {"small stream whose chain loops",
         [](std::string& cfb) {
             // The creator ("me", one mini sector) points back at itself.
             const std::uint32_t sector = get32(cfb, streamEntry(cfb, 2) + 116);
             const std::uint32_t miniFat = get32(cfb, 0x3C);
             // The mini allocation table uses 4 bytes for each mini sector, so this slot is the
             // sector's own successor.
             put32(cfb, sectorOffset(miniFat) + 4 * sector, sector);
             // 200 bytes need four mini sectors of 64, so the reader has to follow the looping
             // link. With the old size of 2 it would need just the first. The size is changed last
             // because streamEntry finds the stream by it.
             put32(cfb, streamEntry(cfb, 2) + 120, 200);
         },
         "mini sector chain loops"},
        {"mini stream cutoff other than 4096", [](std::string& cfb) { put32(cfb, 0x38, 0); },
         "the mini stream cutoff is 0 bytes, not 4096"},
        {"wrong signature", [](std::string& cfb) { cfb[0] = 'X'; }, "signature"},
        {"header cut short", [](std::string& cfb) { cfb.resize(40); }, "header"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the intact bytes, so damage does not add up.
        std::string cfb = good;
        c.change(cfb);
        const std::string path = write("damaged.style", deflateAll(cfb));
        StyleReader reader;
        // Some damage makes Open fail, and some leaves the file open with a problem listed. Both
        // texts are joined, and either way of reporting passes.
        const bool opened = reader.Open(path);
        std::string said = reader.Error();
        for (const std::string& problem : reader.Problems())
            said += "\n" + problem;
        EXPECT_FALSE(opened && reader.Problems().empty()) << "accepted";
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        if (!opened) {
            // rfind with position 0 matches only at the start, so this checks that the message
            // begins with the path.
            EXPECT_EQ(said.rfind(path, 0), 0u) << "the message names the file: " << said;
        }
    }
}

// A sector that two chains use would let a small file give the same bytes
// over and over (a style of a few kilobytes unpacking to gigabytes): each is
// refused, naming both owners.
TEST_F(StyleReaderTest, SectorsSharedBetweenChainsAreRefusedNamingBothOwners) {
    // With metrics, the style has two streams in regular sectors, Colors and Metrics, which most
    // cases below make collide.
    const std::string good = inflateAll(compileStyle(true));
    // Byte 116 of a directory entry holds the stream's first sector. The other three are header
    // fields: the number of allocation-table sectors, the first index sector and the start of the
    // mini allocation table.
    constexpr std::size_t kStart = 116, kFatSectors = 0x2C, kFirstDifat = 0x44, kMiniFat = 0x3C;
    // Room for a DIFAT: more than 236 sectors, the first of the padding at `spare`.
    const auto pad = [](std::string& cfb) {
        // Size / 512 counts the header too, so one less is the number of the first sector added. A
        // file with ten sectors has 5632 bytes: 11 - 1 = 10, and the old sectors are 0 to 9.
        const auto spare = std::uint32_t(cfb.size() / 512 - 1);
        cfb.append(300 * 512, '\0');
        return spare;
    };
    const struct {
        const char* what;
        std::function<void(std::string& cfb)> change;
        // Both owners' names are separate parts because their order in the message is not fixed
        // here.
        std::vector<const char*> said; // parts of the error, all of them
    } cases[] = {
        {"two streams start at the same sector",
         [](std::string& cfb) {
             // Metrics now begins at Colors' first sector, so the two chains are the same from the
             // start.
             put32(cfb, streamEntry(cfb, 6000) + kStart,
                   get32(cfb, streamEntry(cfb, 5000) + kStart));
         },
         {" is used by both ", "\"Colors\"", "\"Metrics\""}},
        {"a stream's tail runs into another stream",
         [](std::string& cfb) {
             const std::uint32_t colors = get32(cfb, streamEntry(cfb, 5000) + kStart);
             // Colors still claims 5000 bytes, which its own ten sectors hold. The overlap lies
             // past the stream's end, so checking only the sectors the size needs would miss it.
             put32(cfb, fatEntry(cfb, lastOfChain(cfb, colors)),
                   get32(cfb, streamEntry(cfb, 6000) + kStart));
         },
         {" is used by both ", "\"Colors\"", "\"Metrics\""}},
        {"a stream inside the mini stream",
         [](std::string& cfb) {
             // In the root's entry, the start field names the first sector of the mini stream.
             put32(cfb, streamEntry(cfb, 5000) + kStart, get32(cfb, dirEntry(cfb, 0) + kStart));
         },
         {"is used by both the mini stream and \"Colors\""}},
        {"a stream over the directory",
         [](std::string& cfb) {
             put32(cfb, streamEntry(cfb, 6000) + kStart, get32(cfb, kFirstDirSector));
         },
         {"is used by both the directory and \"Metrics\""}},
        {"the directory's chain runs into a stream",
         [](std::string& cfb) {
             // The directory would go on into Colors' text. The expected message is about the
             // shared sector, not about the senseless entries that text would give.
             put32(cfb, fatEntry(cfb, lastOfChain(cfb, get32(cfb, kFirstDirSector))),
                   get32(cfb, streamEntry(cfb, 5000) + kStart));
         },
         {"is used by both the directory and \"Colors\""}},
        {"an allocation-table sector claimed by a stream",
         [](std::string& cfb) { put32(cfb, streamEntry(cfb, 5000) + kStart, get32(cfb, kDifat)); },
         {"sector ", " is used by both the allocation table and \"Colors\""}},
        {"the mini allocation table claimed by a stream",
         [](std::string& cfb) {
             put32(cfb, streamEntry(cfb, 6000) + kStart, get32(cfb, kMiniFat));
         },
         {"is used by both the mini allocation table and \"Metrics\""}},
        {"two small streams share a mini sector",
         [](std::string& cfb) {
             // The streams of 2 and 6 bytes are the creator and the description, each in one mini
             // sector.
             put32(cfb, streamEntry(cfb, 2) + kStart, get32(cfb, streamEntry(cfb, 6) + kStart));
         },
         {"mini sector ", " is used by both ", "\"Description\"", "\"Creator\""}},
        {"a small stream's chain runs into another's",
         [](std::string& cfb) {
             // NETGET's picture (15 bytes, one mini sector) grows into Description's.
             const std::uint32_t user = get32(cfb, streamEntry(cfb, 15) + kStart);
             put32(cfb, sectorOffset(get32(cfb, kMiniFat)) + 4 * user,
                   get32(cfb, streamEntry(cfb, 6) + kStart));
             // 100 bytes need two mini sectors, so the new link is followed into Description's.
             // This comes last because the lines above find the entry by its old size, 15.
             put32(cfb, streamEntry(cfb, 15) + 120, 100);
         },
         {"mini sector ", " is used by both ", "\"Description\"", "\"NETGET/Bitmap\""}},
        {"the allocation table lists one sector twice",
         [](std::string& cfb) {
             // The second header slot repeats the first, and the count of 2 makes that slot part
             // of the table.
             put32(cfb, kDifat + 4, get32(cfb, kDifat));
             put32(cfb, kFatSectors, 2);
         },
         {"the allocation table lists sector ", " twice"}},
        {"the allocation table's index loops",
         [pad](std::string& cfb) {
             const std::uint32_t spare = pad(cfb);
             // The header names 109 table sectors and one index sector 127 more, 236 together, so
             // 300 needs another index sector. The padding makes the file large enough for a table
             // of that size.
             put32(cfb, kFatSectors, 300); // a second index sector is needed
             put32(cfb, kFirstDifat, spare);
             // The last 4 bytes of an index sector name the next one, and here that is the sector
             // itself.
             put32(cfb, sectorOffset(spare) + 508, spare);
         },
         {"the allocation table's index loops"}},
        {"an index sector that is also an allocation-table sector",
         [pad](std::string& cfb) {
             const std::uint32_t spare = pad(cfb);
             // One more than the 109 that the header can name, so the index sector comes into use
             // for a single entry.
             put32(cfb, kFatSectors, 110);
             put32(cfb, kFirstDifat, spare);
             // The header's second slot claims the index sector as a table sector too, which gives
             // it two owners.
             put32(cfb, kDifat + 4, spare);
             // The index names the sector after itself, so the clash comes from the header slot
             // and not from this entry.
             put32(cfb, sectorOffset(spare), spare + 1);
         },
         {"is used by both the allocation table's index and the allocation table"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cfb = good;
        c.change(cfb);
        const std::string path = write("shared.style", deflateAll(cfb));
        StyleReader reader;
        // Unlike the damage cases above, shared sectors have to make Open itself fail. A listed
        // problem is not enough.
        EXPECT_FALSE(reader.Open(path)) << "accepted";
        EXPECT_EQ(reader.Error().rfind(path, 0), 0u) << reader.Error();
        for (const char* part : c.said)
            EXPECT_NE(reader.Error().find(part), std::string::npos) << reader.Error();
    }
    // The untouched file reads, so the table's refusals come from the damage.
    StyleReader reader;
    ASSERT_TRUE(reader.Open(write("shared.style", deflateAll(good)))) << reader.Error();
    EXPECT_TRUE(reader.Problems().empty());
}

TEST_F(StyleReaderTest, BrokenZlibStreamsAndLimitsAreRefused) {
    const std::string style = compileStyle();
    std::string corrupt = style;
    // Changes four bits in the middle of the compressed data, far from the zlib header and the
    // trailer.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    std::string badTrailer = style;
    // The last byte belongs to the Adler-32 trailer, so all the data inflates and only the final
    // comparison fails.
    badTrailer.back() = char(badTrailer.back() ^ 1);
    // Zeros compress to a tiny file. Its case allows 1 MiB of inflated bytes, an eighth of what
    // this holds.
    const std::string bomb = deflateAll(std::string(8 << 20, '\0')); // 8 MiB of zeros
    const struct {
        const char* what;
        std::string bytes;
        // The first value bounds the inflated bytes, the second the number of elements, and {}
        // keeps the defaults. The last case sends the intact style with a limit of 20, so only
        // that limit can refuse it.
        ReaderLimits limits;
        const char* message;
    } cases[] = {
        {"truncated", style.substr(0, style.size() / 2), {}, "cut short"},
        {"empty", "", {}, "cut short"},
        {"corrupt", corrupt, {}, "corrupt"},
        {"bad checksum", badTrailer, {}, "corrupt"},
        {"not zlib", "BM not a style", {}, "corrupt"},
        {"zlib bomb", bomb, {1 << 20, stylefile::kMaxElements}, "zlib bomb"},
        {"not a compound file", deflateAll(std::string(600, 'x')), {}, "signature"},
        {"too many elements",
         style,
         {stylefile::kMaxInflatedSize, 20},
         "more elements than the limit allows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("broken.style", c.bytes);
        StyleReader reader;
        EXPECT_FALSE(reader.Open(path, c.limits));
        EXPECT_NE(reader.Error().find(c.message), std::string::npos) << reader.Error();
    }
    StyleReader reader;
    // Bytes after the end of the zlib stream do not stop the file from opening. They are counted,
    // here the four of "junk".
    ASSERT_TRUE(reader.Open(write("trailing.style", style + "junk"))) << reader.Error();
    EXPECT_EQ(reader.TrailingBytes(), 4u);
}

// Elements in the wrong place, written with our own storage layer.
TEST_F(StyleReaderTest, MisplacedAndMalformedElementsAreProblemsNamingThem) {
    std::string compound;
    {
        cfb::Storage file = cfb::Storage::CreateDocfile();
        // ASSERT inside the lambda leaves only the lambda, so the test goes on after a failed
        // write. It also needs the void return type.
        auto text = [](cfb::Storage& s, const char16_t* name, const std::string& bytes) {
            cfb::StorageStream stream = s.CreateStream(name);
            ASSERT_TRUE(stream.Write(bytes.data(), bytes.size()));
            ASSERT_TRUE(stream.Release());
        };
        text(file, u"Description", "d");
        cfb::Storage colors = file.CreateStorage(u"Colors"); // a storage for a stream
        ASSERT_TRUE(colors.Release());
        text(file, u"ROOM", "a stream for a storage");
        // Starts at 1 because ROOM, effect 0, was already written as a stream.
        for (int i = 1; i < effects::EFFECT_COUNT; ++i) {
            cfb::Storage effect =
                file.CreateStorage(platform::SystemToUtf16(effects::EffectTable.name[i]));
            // Effects 1 to 4 get one defect each: five values, a space after a comma, a picture
            // that does not start with "BM", and no picture. The others are well formed.
            if (i == 1)
                text(effect, u"Info", "8,1,0,100,5"); // five values
            else if (i == 2)
                text(effect, u"Info", "8, 1,0,100,5,5");
            else
                text(effect, u"Info", "8,1,0,100,5,5");
            if (i == 3)
                text(effect, u"Bitmap", "GIF89a");
            else if (i != 4)
                text(effect, u"Bitmap", "BM");
            // Each effect is released before the next is made and before the file, whose plan is
            // read only after its own release.
            ASSERT_TRUE(effect.Release());
        }
        ASSERT_TRUE(file.Release());
        compound.resize(std::size_t(file.Planned()->Size()));
        cfb::ReadError error;
        ASSERT_TRUE(file.Planned()->ReadAt(0, compound.data(), compound.size(), error));
    }
    const std::string path = write("odd.style", deflateAll(compound));
    StyleReader reader;
    // Elements that are misplaced or malformed do not make Open fail. They are collected as
    // problems, so one pass can report them all.
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    std::string all;
    for (const std::string& problem : reader.Problems())
        all += problem + "\n";
    for (const char* expected : {"Creator: missing", "Colors: a storage where a stream belongs",
                                 "ROOM: a stream where an effect's storage belongs",
                                 "NETGET/Info: not six integers", "PROBLEM/Info: not six integers",
                                 "QMARK/Bitmap: not a BMP file", "WARN/Bitmap: missing"}) {
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in:\n" << all;
    }
    // Exactly the seven above: the other texts this file lacks, such as Settings and Metrics, are
    // not reported.
    EXPECT_EQ(reader.Problems().size(), 7u) << all;
    // Of them, what a manifest cannot carry back; a missing text and a
    // picture that is no BMP are copied as they stand.
    std::string lost;
    for (const std::string& problem : reader.NotWrittenBack())
        lost += problem + "\n";
    // The whole text is compared, so the order and the quoted Info values are checked as well.
    EXPECT_EQ(lost, "Colors: a storage where a stream belongs\n"
                    "ROOM: a stream where an effect's storage belongs\n"
                    "NETGET/Info: not six integers joined by commas (\"8,1,0,100,5\")\n"
                    "PROBLEM/Info: not six integers joined by commas (\"8, 1,0,100,5,5\")\n"
                    "WARN/Bitmap: missing\n");
}

// A text is read at most to the limit asked for, with the stream's whole
// size beside it; in pieces it is read whole, each piece converted alone.
TEST_F(StyleReaderTest, TextsAreReadInBoundedPieces) {
    effects::EffectTableRestoreDefaults();
    stylefile::StyleFields fields;
    for (int i = 0; i < 100000; ++i)
        fields.description += i % 7 == 0 ? "\xE2\x82\xAC" : "x"; // "€" is one byte stored
    ASSERT_EQ(stylefile::CompileStyle(fields, effects::EffectTableRows(), output()).outcome,
              stylefile::CompileOutcome::Success);
    StyleReader reader;
    ASSERT_TRUE(reader.Open(output())) << reader.Error();
    const stylefile::StyleComponent& row = stylefile::kStyleComponents[0];
    std::string cut;
    std::uint64_t size = 0;
    // The limit counts stored bytes, while `size` still gets the full length of the stream.
    ASSERT_TRUE(reader.ReadText(row, cut, 1000, &size));
    EXPECT_EQ(size, 100000u);
    // Of the indexes 0 to 999, 143 are multiples of 7. Each euro sign adds two bytes in UTF-8, so
    // 1000 stored bytes become 1286.
    EXPECT_EQ(cut, fields.description.substr(0, 1000 + 2 * 143)); // 143 euro signs of 3 bytes
    std::string whole;
    int pieces = 0;
    // The stored text uses one byte for each character, so a border between pieces cannot split a
    // euro sign.
    ASSERT_TRUE(reader.ReadTextPieces(row, [&](std::string_view piece) {
        whole += piece;
        ++pieces;
        return true;
    }));
    EXPECT_EQ(whole, fields.description);
    // More than one piece shows that the text was not handed over in a single block.
    EXPECT_GT(pieces, 1);
    // Creator was left empty. The read still succeeds, and it has to replace the text and size
    // left in both variables by the first call.
    ASSERT_TRUE(reader.ReadText(stylefile::kStyleComponents[1], cut, 10, &size));
    EXPECT_EQ(cut, "");
    EXPECT_EQ(size, 0u);
}

} // namespace
