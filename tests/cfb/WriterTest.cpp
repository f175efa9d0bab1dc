/*
 * Compares the compound files that cfb::CompoundFile lays out with those libgsf writes from the
 * same cfb::Tree, byte for byte, and has libgsf read one of them back. The add helpers put
 * elements into a tree and return an index, which serves as the parent of later elements;
 * styleTree and writerCases combine them into whole trees. Large streams come from a formula of
 * offset and seed, so a test can work out the expected bytes again. A CompoundFile asks its stream
 * sources for bytes only when a range is read, which the failure test relies on. The last test
 * checks the order of names on its own.
 */
#include "cfb/Writer.h"

#include "CfbReader.h"
#include "GsfWriter.h"
#include "cfb/Format.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The bytes of a stream of `size` from a formula, so that a large stream is
// never held in memory.
class PatternSource : public cfb::StreamSource {
public:
    explicit PatternSource(unsigned seed) : m_seed(seed) {}
    // A byte depends on nothing but its offset and the seed, so a stream can be read in pieces of
    // any size and order and still agree. The shifted offset adds a change from one 512-byte
    // sector to the next, which helps to show swapped sectors.
    static unsigned char At(std::uint64_t offset, unsigned seed) {
        std::uint64_t x = (offset + seed) * 0x9E3779B97F4A7C15ull;
        return static_cast<unsigned char>((x >> 29) ^ (offset >> 9));
    }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::string&) override {
        auto* out = static_cast<unsigned char*>(buffer);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = At(offset + i, m_seed);
        return true;
    }

private:
    unsigned m_seed;
};

std::size_t addStream(cfb::Tree& tree, std::size_t parent, std::u16string name, std::uint64_t size,
                      unsigned seed = 1) {
    cfb::Element e;
    e.name = std::move(name);
    e.size = size;
    e.source = std::make_shared<PatternSource>(seed);
    return tree.Add(parent, std::move(e));
}

std::size_t addText(cfb::Tree& tree, std::size_t parent, std::u16string name, std::string text) {
    cfb::Element e;
    e.name = std::move(name);
    // The size must be taken before the next line moves the text away, as a moved-from string has
    // no dependable length.
    e.size = text.size();
    e.bytes = std::move(text);
    return tree.Add(parent, std::move(e));
}

std::size_t addStorage(cfb::Tree& tree, std::size_t parent, std::u16string name) {
    cfb::Element e;
    e.name = std::move(name);
    e.isStorage = true;
    return tree.Add(parent, std::move(e));
}

// styleTree loops to a literal 12 and LibgsfReadsTheElementsBack expects 12 storages, so a name
// added or removed here has to be matched in both.
const char16_t* const kEffects[] = {u"ROOM",   u"NETGET", u"PROBLEM",  u"QMARK",
                                    u"WARN",   u"LOGIN",  u"ENDAPP",   u"TIP",
                                    u"MENTAL", u"PSERVICE", u"WIZARD", u"TRAVEL"};

// A style's tree as the compile builds it: the texts, the component streams
// present, then per effect its storage with "Bitmap" and "Info".
cfb::Tree styleTree(const std::vector<std::pair<std::u16string, std::uint64_t>>& components,
                    std::uint64_t pictureSize, bool edited) {
    cfb::Tree tree;
    addText(tree, 0, u"Description", "Blau f\xFCr \xC4rger \x96 \x80");
    addText(tree, 0, u"Creator", "Zo\xEB ?");
    // The seed is raised before each use, so the first component gets 11 and the pictures go on
    // from the last component's seed. LibgsfReadsTheElementsBack counts on that 11.
    unsigned seed = 10;
    for (const auto& [name, size] : components)
        addStream(tree, 0, name, size, ++seed);
    for (int i = 0; i < 12; ++i) {
        const std::size_t storage = addStorage(tree, 0, kEffects[i]);
        // A size of 0 leaves the pictures out altogether rather than adding empty streams.
        // Otherwise each is 37 bytes longer than the one before: from 3000 they run to 3407, all
        // below the 4096 bytes at which a stream leaves the mini stream.
        if (pictureSize > 0)
            addStream(tree, storage, u"Bitmap", pictureSize + std::uint64_t(i) * 37, ++seed);
        // With `edited` the numbers differ from effect to effect, and so do the text lengths: i =
        // 2 gives "-2000006,-1,2,2,5,5".
        addText(tree, storage, u"Info",
                edited ? std::to_string(-i * 1000003) + ",-1,2," + std::to_string(i) + ",5,5"
                       : "8,1,0,100,5,5");
    }
    return tree;
}

// The tree is built by a function, so it exists only while its own case runs; the label names the
// case in a failure message.
struct WriterCase {
    const char* label;
    std::function<cfb::Tree()> build;
};

std::vector<WriterCase> writerCases() {
    constexpr std::uint64_t kSector = 512;
    return {
        {"the root alone", [] { return cfb::Tree(); }},
        {"empty fields: the texts and the default effects",
         [] {
             cfb::Tree tree;
             addText(tree, 0, u"Description", "");
             addText(tree, 0, u"Creator", "");
             for (const char16_t* name : kEffects)
                 addText(tree, addStorage(tree, 0, name), u"Info", "8,1,0,100,5,5");
             return tree;
         }},
        {"streams of 0, 1, 4095, 4096 and 4097 bytes",
         [] {
             cfb::Tree tree;
             // 4096 is the format's limit: shorter streams go to the mini stream, the others to
             // sectors of their own. The names are made from the size so that they differ: 0 gives
             // "Sa0", 4095 gives "Sn5" and 4096 gives "So6".
             for (std::uint64_t size : {0u, 1u, 4095u, 4096u, 4097u})
                 addStream(tree, 0, u"S" + std::u16string(1, char16_t(u'a' + size % 26)) +
                                        char16_t(u'0' + size % 10),
                           size, unsigned(size));
             return tree;
         }},
        {"one stream of 4096 bytes", [] {
             cfb::Tree tree;
             addStream(tree, 0, u"Bitmap", 4096);
             return tree;
         }},
        {"one stream of 4095 bytes", [] {
             // One byte below the limit, the stream takes 64 mini sectors of 64 bytes, which fill
             // exactly eight sectors of the mini stream.
             cfb::Tree tree;
             addStream(tree, 0, u"Bitmap", 4095);
             return tree;
         }},
        {"one stream of 64 MiB", [] {
             cfb::Tree tree;
             addText(tree, 0, u"Description", "large");
             addStream(tree, 0, u"LargeAVI", 64ull << 20);
             return tree;
         }},
        {"the mini stream crossing sectors",
         [] {
             // Eight mini sectors fit in a sector. The first two streams, of 100 and 250 bytes,
             // take 2 and 4 of them, so the third, of 400 bytes and 7 mini sectors, already runs
             // over a sector's end.
             cfb::Tree tree;
             for (int i = 0; i < 9; ++i)
                 addStream(tree, 0, u"M" + std::u16string(1, char16_t(u'0' + i)),
                           std::uint64_t(100 + 150 * i), unsigned(i));
             return tree;
         }},
        {"109 FAT sectors, the most the header holds",
         [kSector] {
             // A FAT sector has 128 entries. 13842 data sectors, one directory sector and the 109
             // FAT sectors themselves make 13952, which is 109 * 128, so the FAT is full to its
             // last entry.
             cfb::Tree tree;
             addStream(tree, 0, u"LargeAVI", 13842 * kSector);
             return tree;
         }},
        {"110 FAT sectors: one DIFAT sector",
         [kSector] {
             // One data sector more than the case above no longer fits 109 FAT sectors, and the
             // 110th has to be listed outside the header.
             cfb::Tree tree;
             addStream(tree, 0, u"LargeAVI", 13843 * kSector);
             return tree;
         }},
        {"257 FAT sectors: two chained DIFAT sectors, beside small streams",
         [] {
             // The header lists 109 FAT sectors and a DIFAT sector 127 more, so a FAT above 236
             // sectors needs a second DIFAT sector. The 32768 data sectors here take 256 FAT
             // sectors for themselves alone.
             cfb::Tree tree;
             addText(tree, 0, u"Creator", "me");
             addStream(tree, 0, u"LargeAVI", 16ull << 20);
             addStream(tree, 0, u"Colors", 700);
             return tree;
         }},
        {"names and texts outside ASCII",
         [] {
             cfb::Tree tree;
             addText(tree, 0, u"Description", "\xC4\xD6\xDC \x80 \x96\xFF");
             for (const char16_t* name :
                  {u"Gr\u00F6\u00DFe", u"\u00E9t\u00E9", u"\u03A9\u03BC\u03AD\u03B3\u03B1",
                   u"\u042F\u0440\u043B\u044B\u043A", u"\u00FF", u"z", u"\u0101b", u"Zeta"})
                 addText(tree, addStorage(tree, 0, name), u"Info", "1,2,3,4,5,6");
             return tree;
         }},
        {"a style with every field and every effect changed",
         [] {
             return styleTree({{u"Bitmap", 4097},
                               {u"Toolbars", 4096},
                               {u"LargeAVI", 1 << 20},
                               {u"SmallAVI", 0},
                               {u"ItemPics", 4095},
                               {u"MenuPics", 1},
                               {u"Colors", 27},
                               {u"Metrics", 9},
                               {u"Fonts", 21},
                               {u"Settings", 6}},
                              3000, true);
         }},
        {"class ids and modification times",
         [] {
             cfb::Tree tree;
             // Sixteen different bytes, so that swapped bytes within the class id would show.
             tree[0].classId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
             const std::size_t s = addStorage(tree, 0, u"ROOM");
             tree[s].classId[0] = 0xAB;
             tree[s].modified = 132000000000000010ull;
             const std::size_t t = addText(tree, s, u"Info", "8,1,0,100,5,5");
             // A stream gets a time as well as a storage, so the comparison also covers what is
             // written for a stream's time.
             tree[t].modified = 131000000000000000ull;
             return tree;
         }},
    };
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. The process id keeps test processes that run side by
        // side out of each other's directory, which TearDown removes whole.
        m_dir = std::filesystem::path(tmp != nullptr && *tmp ? tmp : "/tmp") /
                ("cfb-writer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string path(const char* name) const { return (m_dir / name).string(); }
    std::filesystem::path m_dir;
};

// Our file and libgsf's, compared in pieces of uneven size so that reads
// cross every kind of boundary.
TEST_F(WriterTest, TheFileIsLibgsfsByteForByte) {
    for (const WriterCase& c : writerCases()) {
        SCOPED_TRACE(c.label);
        const cfb::Tree tree = c.build();
        const std::string reference = path("gsf.cfb");
        std::string error;
        ASSERT_TRUE(testing_cfb::WriteWithGsf(tree, reference, &error)) << error;
        const cfb::CompoundFile file(tree);
        // With the sizes known to be equal, the loop below can take its end from our file alone
        // and still reach the end of the reference.
        ASSERT_EQ(file.Size(), std::filesystem::file_size(reference));

        std::FILE* in = std::fopen(reference.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::vector<char> expected(1 << 20), got(1 << 20);
        std::uint64_t at = 0;
        std::size_t piece = 333;
        bool same = true;
        while (same && at < file.Size()) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(piece, file.Size() - at));
            ASSERT_EQ(std::fread(expected.data(), 1, n, in), n);
            cfb::ReadError readError;
            ASSERT_TRUE(file.ReadAt(at, got.data(), n, readError)) << readError.reason;
            for (std::size_t i = 0; i < n && same; ++i)
                if (expected[i] != got[i]) {
                    // This does not leave the test: the loop stops at the first difference, the
                    // file is closed and the next case still runs.
                    ADD_FAILURE() << "first difference at byte " << at + i;
                    same = false;
                }
            at += n;
            // The remainder plus one lies between 1 and 1 << 20, so a piece is never empty and
            // never larger than the buffers. The sizes start 333, 2332, 16325, 114276.
            piece = piece * 7 % (1 << 20) + 1;
        }
        std::fclose(in);
    }
}

// A reader we did not write takes the file, and finds every element.
TEST_F(WriterTest, LibgsfReadsTheElementsBack) {
    const cfb::Tree tree = styleTree({{u"Bitmap", 5000}, {u"Colors", 40}}, 200, false);
    const cfb::CompoundFile file(tree);
    std::string bytes(std::size_t(file.Size()), '\0');
    cfb::ReadError error;
    ASSERT_TRUE(file.ReadAt(0, bytes.data(), bytes.size(), error));
    std::string readError;
    const auto elements = testing_cfb::ReadCompound(bytes, &readError);
    ASSERT_TRUE(readError.empty()) << readError;
    // Two texts, two components, and for each of the 12 effects its storage, "Bitmap" and "Info":
    // 40 elements, with the root not counted.
    EXPECT_EQ(elements.size(), 2u + 2u + 12u * 3u);
    std::string expected(5000, '\0');
    PatternSource(11).ReadAt(0, expected.data(), expected.size(), readError);
    EXPECT_EQ(elements.at("Bitmap").bytes, expected);
    EXPECT_EQ(elements.at("TRAVEL/Info").bytes, "8,1,0,100,5,5");
    EXPECT_TRUE(elements.at("WIZARD").isStorage);
}

class FailingSource : public cfb::StreamSource {
public:
    bool ReadAt(std::uint64_t, void*, std::size_t, std::string& error) override {
        error = "the file shrank";
        return false;
    }
};

TEST_F(WriterTest, ASourceFailureNamesTheStreamAndEachOffsetItsStream) {
    cfb::Tree tree;
    addText(tree, 0, u"Description", "text");
    const std::size_t large = addStream(tree, 0, u"LargeAVI", 100000);
    cfb::Element failing;
    failing.name = u"Colors";
    failing.size = 10;
    failing.source = std::make_shared<FailingSource>();
    const std::size_t colors = tree.Add(0, std::move(failing));
    const cfb::CompoundFile file(tree);

    EXPECT_EQ(file.StreamAt(0), 0u) << "the header";
    EXPECT_EQ(file.StreamAt(cfb::kHeaderSize), large);
    // The stream's last byte; what follows it up to the sector's end is padding.
    EXPECT_EQ(file.StreamAt(cfb::kHeaderSize + 100000 - 1), large);
    // The mini stream follows the large stream's 196 sectors: "Description"
    // in its first mini sector, "Colors" in the next.
    const std::uint64_t mini = cfb::kHeaderSize + 196 * cfb::kSectorSize;
    EXPECT_EQ(file.StreamAt(mini), 1u);
    // Byte 63 of the second mini sector lies beyond the ten bytes of "Colors", so padding counts
    // as part of the stream before it.
    EXPECT_EQ(file.StreamAt(mini + cfb::kMiniSectorSize + 63), colors);
    // Index 0 is the root, and it also stands for bytes that belong to no stream, such as the
    // header and the tables.
    EXPECT_EQ(file.StreamAt(file.Size() - 1), 0u) << "the tables";

    std::vector<char> buffer(std::size_t(file.Size()));
    cfb::ReadError error;
    // The header comes first, so these 100000 bytes end inside the large stream and "Colors" is
    // not asked for. The whole file, read next, does reach it.
    EXPECT_TRUE(file.ReadAt(0, buffer.data(), 100000, error)) << "the failing stream is not read";
    EXPECT_FALSE(file.ReadAt(0, buffer.data(), buffer.size(), error));
    EXPECT_EQ(error.element, colors);
    EXPECT_EQ(error.reason, "the file shrank");
    EXPECT_EQ(file.Elements().PathOf(error.element), "Colors");
    // Only ten bytes are left there, and a read of 11 fails as a whole instead of giving a short
    // result.
    EXPECT_FALSE(file.ReadAt(file.Size() - 10, buffer.data(), 11, error)) << "past the end";
}

TEST(NameOrderTest, ShorterNamesFirstThenByUpperCaseUnits) {
    EXPECT_TRUE(cfb::NameBefore(u"TIP", u"ROOM"));
    // By raw units "abc" would come after "ABD", as small letters have higher values; in upper
    // case it is ABC against ABD. Names that differ only in case, as below, come neither before
    // nor after each other.
    EXPECT_TRUE(cfb::NameBefore(u"abc", u"ABD"));
    EXPECT_FALSE(cfb::NameBefore(u"ABC", u"abc"));
    EXPECT_FALSE(cfb::NameBefore(u"abc", u"ABC"));
    EXPECT_EQ(cfb::NameKey(u"Gr\u00F6\u00DFe \u00FF \u03C9 \u044F"),
              u"GR\u00D6\u00DFE \u0178 \u03A9 \u042F");
}

} // namespace
