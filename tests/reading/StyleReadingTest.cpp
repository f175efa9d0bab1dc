// The reading commands' results as the program uses them without the batch
// compiler's printing: an unpack names every file it wrote and keeps a
// refusal's message apart from its details; the listing ties each effect to
// its storage; verify tells a file it cannot read from one with problems.
// (What the commands print is pinned by tests/tools/ReadCommandsTest.cpp.)
#include "reading/StyleReading.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test a new folder with a style that the command-line tool has just compiled from the
// sample sources, so the reading functions work on a real compiled file. An assertion that fails
// in SetUp keeps the test body from running.
class StyleReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "style-reading-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the pattern has to be writable and
        // m_dir can be taken from it only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_style = (m_dir / "sample.style").string();
        // The single quotes keep a path with spaces in one piece when the shell splits the
        // command.
        const std::string command = std::string("'") + TESSALY_BINARY_DIR +
                                    "/tools/tessaly-style' compile '" + TESSALY_SOURCE_DIR +
                                    "/examples/sample/sample.json' -o '" + m_style + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A file that cannot be opened reads as an empty string.
    static std::string Bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_dir;
    std::string m_style;
};

TEST_F(StyleReadingTest, TheListingTiesEachEffectToItsStorage) {
    const reading::StyleListing listing = reading::ListStyle(m_style);
    // The failure is empty on success. The message after << is evaluated only when the assertion
    // fails, so the failure is not dereferenced while it is empty.
    ASSERT_FALSE(listing.failure) << listing.failure->message;
    EXPECT_EQ(listing.description, "Harbour: a calm sea-blue style with brass accents");
    EXPECT_EQ(listing.descriptionSize, listing.description.size());
    EXPECT_EQ(listing.majorVersion, 3u);
    EXPECT_TRUE(listing.problems.empty());
    ASSERT_EQ(listing.effects.size(), 12u);
    for (const reading::StyleListing::Effect& effect : listing.effects) {
        // The element is an index into the listing's elements, so its range is asserted before it
        // is used below.
        ASSERT_LT(effect.element, listing.elements.size()) << effect.name;
        EXPECT_EQ(listing.elements[effect.element].path, effect.name);
        EXPECT_TRUE(listing.elements[effect.element].isStorage) << effect.name;
        ASSERT_TRUE(effect.info) << effect.name;
        // NETGET is the one effect among the sample's twelve that brings its own picture.
        EXPECT_EQ(effect.builtInPicture, effect.name != "NETGET") << effect.name;
    }
    EXPECT_FALSE(reading::ListStyle((m_dir / "none.style").string()).failure->message.empty());
}

TEST_F(StyleReadingTest, AnUnpackNamesWhatItWroteAndARefusalItsDetails) {
    const fs::path folder = m_dir / "unpacked";
    // The last argument is the force flag. The folder does not exist yet, so the unpack has to
    // make it.
    const reading::UnpackResult result = reading::UnpackStyle(m_style, folder.string(), false);
    ASSERT_FALSE(result.failure) << result.failure->message;
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(result.manifestPath, (folder / "style.json").string());
    std::set<std::string> onDisk;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            onDisk.insert(entry.path().string());
    }
    // Compared as sets, because the order of the written names is not fixed except for the
    // manifest, which comes last. A set hides duplicates, so the sizes are compared as well.
    EXPECT_EQ(std::set<std::string>(result.written.begin(), result.written.end()), onDisk);
    EXPECT_EQ(result.written.size(), onDisk.size()) << "a file named twice";
    EXPECT_EQ(result.written.back(), result.manifestPath);

    // A full folder: one message, nothing written.
    const reading::UnpackResult full = reading::UnpackStyle(m_style, folder.string(), false);
    ASSERT_TRUE(full.failure);
    EXPECT_EQ(full.failure->message,
              folder.string() + ": the folder is not empty (use --force to unpack into it)");
    EXPECT_TRUE(full.failure->details.empty());
    EXPECT_TRUE(full.written.empty());

    // With --force, what stands in the way is each a detail; nothing is written.
    const std::string before = Bytes(folder / "Colors.txt");
    fs::remove(folder / "Bitmap.bmp");
    // The link points to a file that does not exist. Writing through it would create "elsewhere"
    // outside the folder, which is checked for below. The picture is removed first because a link
    // cannot be made over an existing name.
    fs::create_symlink(m_dir / "elsewhere", folder / "Bitmap.bmp");
    fs::remove(folder / "style.json");
    fs::create_directory(folder / "style.json");
    const reading::UnpackResult inTheWay = reading::UnpackStyle(m_style, folder.string(), true);
    ASSERT_TRUE(inTheWay.failure);
    EXPECT_EQ(inTheWay.failure->message, folder.string() + ": nothing was unpacked; in the way:");
    ASSERT_EQ(inTheWay.failure->details.size(), 2u);
    // Only the path at the start is fixed; rfind with position 0 can match nowhere else.
    EXPECT_EQ(inTheWay.failure->details[0].rfind((folder / "Bitmap.bmp").string() + ": ", 0), 0u)
        << inTheWay.failure->details[0];
    EXPECT_EQ(inTheWay.failure->details[1],
              (folder / "style.json").string() + ": a folder stands where a file goes");
    EXPECT_TRUE(inTheWay.written.empty());
    EXPECT_FALSE(fs::exists(m_dir / "elsewhere"));
    // Colors.txt is an ordinary file that force would allow to be overwritten. That it keeps its
    // bytes shows that a refusal leaves even the unobstructed files alone.
    EXPECT_EQ(Bytes(folder / "Colors.txt"), before);
}

TEST_F(StyleReadingTest, VerifyTellsAnUnreadableFileFromOneWithProblems) {
    const fs::path trailing = m_dir / "trailing.style";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is verified.
    std::ofstream(trailing, std::ios::binary) << Bytes(m_style) << "xyz";
    const fs::path missing = m_dir / "missing.style";
    // The results come in the order of the paths, one for each, and a bad file does not stop the
    // ones after it.
    const std::vector<reading::VerifiedStyle> verified =
        reading::VerifyStyles({m_style, trailing.string(), missing.string()});
    ASSERT_EQ(verified.size(), 3u);
    EXPECT_TRUE(verified[0].Good());
    // The file opens, so the three added bytes are reported as a problem and not as an open error.
    EXPECT_TRUE(verified[1].openError.empty());
    EXPECT_EQ(verified[1].problems,
              std::vector<std::string>{"3 bytes after the end of the zlib stream"});
    EXPECT_FALSE(verified[2].openError.empty());
    EXPECT_FALSE(verified[2].Good());
}

TEST_F(StyleReadingTest, ExtractCopiesAStreamAndRefusesAStorage) {
    const fs::path output = m_dir / "colors.txt";
    // The result is a failure or nothing, so false means that the stream was copied.
    EXPECT_FALSE(reading::ExtractElement(m_style, "colors", output.string()));
    EXPECT_EQ(Bytes(output), Bytes(fs::path(TESSALY_SOURCE_DIR) / "examples/sample/colors.txt"));
    const auto storage = reading::ExtractElement(m_style, "NETGET", output.string());
    ASSERT_TRUE(storage);
    EXPECT_NE(storage->message.find("is a storage"), std::string::npos) << storage->message;
    // The refused call was given the same output path, and the file from the first call must still
    // be there unchanged.
    EXPECT_EQ(Bytes(output), Bytes(fs::path(TESSALY_SOURCE_DIR) / "examples/sample/colors.txt"));
}

} // namespace
