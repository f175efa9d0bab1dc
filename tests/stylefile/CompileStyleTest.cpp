/*
 * Compiles style files from components, texts and effect rows, reads them back and compares every
 * element, then checks that a failed or cancelled run leaves the old style file as it was. A style
 * file is a zlib stream around a compound file, so the success tests inflate it and read it with
 * libgsf or olefile, or compare the bytes of two compiles. compileFullStyle() builds the richest
 * input and returns the elements it must give. The failure tests put an old file at the output
 * path, arrange one fault, and compare outcome, reason and path. The effect table, storage fault
 * hook, resource filter, TMPDIR and descriptor 1 belong to the whole process, so loops that change
 * them must set them back between rounds.
 */
#include "CompileFixture.h"
#include "ProcessThreads.h"
#include "platform/testing/TestHooks.h"
#include "res/ResourceIds.h"
#include "stylefile/ParallelDeflate.h"

#include <QJsonArray>
#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace {

using stylefile::CompileOutcome;
using stylefile::CompileStyle;
using stylefile::OutcomeMessage;
using testing_cfb::Element;
using testing_cfb::ReadWholeFile;

// Names of the effects' storages in the compound file, indexed by effect number. The order must
// match the effect table's, since the tests look up row i of the table under kEffectNames[i];
// kEditedRows and the failure cases rely on it too (2 is PROBLEM, 5 is LOGIN, 11 is TRAVEL).
const char* const kEffectNames[effects::EFFECT_COUNT] = {"ROOM",   "NETGET",   "PROBLEM", "QMARK",
                                                         "WARN",   "LOGIN",    "ENDAPP",  "TIP",
                                                         "MENTAL", "PSERVICE", "WIZARD",  "TRAVEL"};

// The "Info" text each effect gives when its row is not edited, in the order of kEffectNames. The
// six numbers are flags, dx, dy, interval, width and height. Only PROBLEM, NETGET and ENDAPP
// differ from the rest, and only in their flags: 2, 1 and 34.
const char* const kDefaultInfo[effects::EFFECT_COUNT] = {
    "8,1,0,100,5,5", "1,1,0,100,5,5", "2,1,0,100,5,5",  "8,1,0,100,5,5",
    "8,1,0,100,5,5", "8,1,0,100,5,5", "34,1,0,100,5,5", "8,1,0,100,5,5",
    "8,1,0,100,5,5", "8,1,0,100,5,5", "8,1,0,100,5,5",  "8,1,0,100,5,5"};

// Expected value for a stream element. The first member of Element is isStorage, so storages are
// written as Element{true, {}} and carry no bytes.
Element stream(std::string bytes) {
    return Element{false, std::move(bytes)};
}

// Edited rows and the records they must give: negative values, and unsigned
// columns above 2147483647, which print as negative numbers.
struct EditedRow {
    // Row of the effect table, and so also the index into kEffectNames and kDefaultInfo.
    int index;
    platform::DWORD flags;
    platform::LONG dx, dy;
    platform::DWORD interval, width, height;
    // What the compile must print for the row, written out by hand and not computed, so that the
    // test does not repeat the conversion it checks.
    const char* info;
};
// The unsigned columns are printed as signed 32-bit numbers. In row 9 the height 4000000000 gives
// 4000000000 - 4294967296 = -294967296; in row 4 the flags 0xFFFFFFFF give -1 and the width
// 0x80000000 gives -2147483648, while the height 2147483647 is the largest value that stays
// positive. In row 1 the flags 0x10022 are 65536 + 34 = 65570.
const EditedRow kEditedRows[] = {
    {1, 0x10022, -1, 2, 100, 5, 5, "65570,-1,2,100,5,5"},
    {3, 8, -1, 2, 100, 5, 5, "8,-1,2,100,5,5"},
    {4, 0xFFFFFFFF, INT32_MIN, 0, 0xFFFFFFFF, 0x80000000u, 2147483647u,
     "-1,-2147483648,0,-1,-2147483648,2147483647"},
    {9, 0, 0, -7, 0, 1, 4000000000u, "0,0,-7,0,1,-294967296"},
};

// Adds the full style and the leftovers check to the fixture. Both rely on the fixture's folders:
// output() is blue.style in outDir(), and tempDir() is where temporary files are looked for.
class CompileStyleTest : public CompileFixture {
protected:
    // A style with every field used, streams on both sides of the 4096-byte
    // mini-stream cutoff, a large one, texts outside ASCII, a file picture
    // for every effect and edited effect rows. Returns what it must hold.
    std::map<std::string, Element> compileFullStyle(std::size_t bigSize = 1024 * 1024 + 3,
                                                    const stylefile::CompileOptions& options = {}) {
        // The same bytes go into the component and into the expected map below, so they are made
        // once. pseudoText() is called again with the same size and seed for the smaller streams,
        // which works only as long as it gives equal bytes for equal arguments.
        const std::string big = pseudoText(bigSize, 7);
        stylefile::StyleFields f;
        // UTF-8 text whose characters all have a place in Windows-1252, the en dash and the euro
        // sign included. The "5" stands in a literal of its own because a hex escape takes as many
        // hex digits as follow: "\xAC5" would be read as one escape, too large for a char.
        f.description = "Blau f\xC3\xBCr \xC3\x84rger \xE2\x80\x93 \xE2\x82\xAC"
                        "5";
        // The Greek capital omega has no place in Windows-1252, so this text cannot be kept whole.
        // It is the one that must be reported in lossyTexts and come back with a question mark.
        f.creator = "Zo\xC3\xAB \xCE\xA9";
        // The cutoff sends streams of fewer than 4096 bytes to the mini stream and the others to
        // ordinary sectors. So 4097 and 4096 bytes use sectors, and the 4095 bytes of items.bmp
        // and the single byte of menu.bmp use the mini stream.
        f.bitmap = component("main.bmp", pseudoText(4097, 1));
        f.toolbars = component("tool.bmp", pseudoText(4096, 2));
        f.largeAvi = component("large.avi", big);
        // A file without bytes still counts as a given component: it must give an empty "SmallAVI"
        // stream. A field left empty gives no stream at all, as the test with empty fields shows.
        f.smallAvi = component("small.avi", "");
        f.itemPics = component("items.bmp", pseudoText(4095, 3));
        f.menuPics = component("menu.bmp", "M");
        f.colors = component("colors.txt", "Face:255,0,0\r\nText:0,0,0\r\n");
        f.metrics = component("metrics.txt", "Border:2\n");
        f.fonts = component("fonts.txt", "Caption:Arial,*9,100\n");
        f.settings = component("settings.txt", "Flat:1");
        useFilePictures();
        // Starts as a copy of the defaults, and the loop replaces the text of each edited row. The
        // rows not edited must therefore still hold their default numbers in the effect table when
        // this function is called.
        std::string info[effects::EFFECT_COUNT];
        std::copy(std::begin(kDefaultInfo), std::end(kDefaultInfo), info);
        // Sets the numbers by plain assignment, so calling the function again in the same test, as
        // the --jobs test does, gives the same table and the same expected map.
        for (const EditedRow& row : kEditedRows) {
            auto& t = effects::EffectTable;
            t.flags[row.index] = row.flags;
            t.dx[row.index] = row.dx;
            t.dy[row.index] = row.dy;
            t.interval[row.index] = row.interval;
            t.width[row.index] = row.width;
            t.height[row.index] = row.height;
            info[row.index] = row.info;
        }

        // EffectTableRows() has to be called after the file pictures and the edits are in the
        // table, as it is what hands them to the compile.
        const auto result = CompileStyle(f, effects::EffectTableRows(), output(), options);
        // EXPECT and not ASSERT: googletest's ASSERT macros return without a value and so do not
        // compile in a function that returns a map. After a failure the caller goes on and
        // compares whatever is at the output path.
        EXPECT_EQ(result.outcome, CompileOutcome::Success)
            << result.failedPath << ": " << result.reason;
        // Holds the list exactly: "Creator" must be in it, and "Description", which has characters
        // outside ASCII but none that get lost, must not.
        EXPECT_EQ(result.lossyTexts, std::vector<std::string>{"Creator"});

        // Keys are paths inside the compound file. The texts are expected as Windows-1252 bytes,
        // so the two bytes C3 BC of the UTF-8 input become the single byte FC, and the three bytes
        // of the euro sign become 80. Component files are expected unchanged, line endings
        // included.
        std::map<std::string, Element> expected = {
            {"Description", stream("Blau f\xFCr \xC4rger \x96 \x80"
                                   "5")},
            {"Creator", stream("Zo\xEB ?")},
            {"Bitmap", stream(pseudoText(4097, 1))},
            {"Toolbars", stream(pseudoText(4096, 2))},
            {"LargeAVI", stream(big)},
            {"SmallAVI", stream("")},
            {"ItemPics", stream(pseudoText(4095, 3))},
            {"MenuPics", stream("M")},
            {"Colors", stream("Face:255,0,0\r\nText:0,0,0\r\n")},
            {"Metrics", stream("Border:2\n")},
            {"Fonts", stream("Caption:Arial,*9,100\n")},
            {"Settings", stream("Flat:1")},
        };
        // Each effect adds three elements: its storage, and the "Bitmap" and "Info" streams inside
        // it. With the twelve streams above and twelve effects that makes 48, a number the reading
        // tests hold the file to.
        for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
            const std::string name = kEffectNames[i];
            expected[name] = Element{true, {}};
            expected[name + "/Bitmap"] = stream(picture(i));
            expected[name + "/Info"] = stream(info[i]);
        }
        return expected;
    }

    // The second check compares the whole folder listing, so it also fails when blue.style itself
    // is missing. A test of a failing run must have put a file there first.
    void expectNoLeftovers() {
        EXPECT_TRUE(listing(tempDir()).empty()) << "a temporary file was left behind";
        EXPECT_EQ(listing(outDir()), std::vector<std::string>{"blue.style"});
    }
};

// Peels the file in two steps: first the zlib stream, which must begin with the bytes 78 9C, be a
// single stream and end in the right checksum, then the compound file inside it.
TEST_F(CompileStyleTest, FullStyleReadsBackExactlyWithLibgsf) {
    const auto expected = compileFullStyle();
    const auto outer = stylefile_test::Inflate(ReadWholeFile(output()));
    EXPECT_TRUE(outer.header789C);
    EXPECT_TRUE(outer.oneStream) << outer.error;
    EXPECT_TRUE(outer.adlerMatches);

    std::string error;
    const auto elements = testing_cfb::ReadCompound(outer.content, &error);
    ASSERT_TRUE(error.empty()) << error;
    // The loop shows that everything expected is there with the right kind and bytes; the size
    // comparison after it shows that there is nothing else. ASSERT on the count keeps at() from
    // throwing on a missing path.
    for (const auto& [path, element] : expected) {
        ASSERT_EQ(elements.count(path), 1u) << path << " is missing";
        EXPECT_EQ(elements.at(path).isStorage, element.isStorage) << path;
        EXPECT_EQ(elements.at(path).bytes, element.bytes) << path;
    }
    EXPECT_EQ(elements.size(), expected.size()) << "unexpected elements";
    expectNoLeftovers();
}

// One path for every thread count: the style file's bytes are the same at
// every --jobs, with or without the progress callbacks.
TEST_F(CompileStyleTest, AStyleIsTheSameAtEveryJobsCount) {
    // 9 << 20 is 9437184 bytes. This run uses the default options, without callbacks, and sets the
    // reference for the runs below.
    compileFullStyle(9 << 20);
    // Has to be read before the loop, because each run in it writes to the same output path.
    const std::string reference = ReadWholeFile(output());
    for (unsigned jobs : {1u, 3u, 8u}) {
        SCOPED_TRACE(jobs);
        stylefile::CompileOptions options;
        options.jobs = jobs;
        // Both callbacks return true, which lets the compile go on; returning false cancels it, as
        // the cancel test below uses.
        options.writing = [](const std::string&, std::uint64_t, std::uint64_t) { return true; };
        options.progress = [](std::uint64_t, std::uint64_t) { return true; };
        compileFullStyle(9 << 20, options);
        // Compared inside EXPECT_TRUE, so that a mismatch does not print two strings of several
        // megabytes.
        EXPECT_TRUE(ReadWholeFile(output()) == reference);
        expectNoLeftovers();
    }
}

// Standard output ("-", pointed at a file for the run) gets the same bytes
// as a file, at every --jobs.
TEST_F(CompileStyleTest, StandardOutputGetsTheSameBytes) {
    stylefile::StyleFields fields;
    fields.largeAvi = component("large.avi", pseudoText(3 << 20, 4));
    fields.colors = component("colors.txt", "Face:1,2,3\n");
    ASSERT_EQ(CompileStyle(fields, effects::EffectTableRows(), output()).outcome,
              CompileOutcome::Success);
    const std::string reference = ReadWholeFile(output());
    for (unsigned jobs : {1u, 8u}) {
        const std::string piped = root() + "/stdout.style";
        // Text still waiting in stdio's buffer would be written to descriptor 1 later, after it
        // points at the file, and would end up among the style's bytes.
        std::fflush(stdout);
        // Keeps the real standard output under another descriptor, from which it is put back after
        // the compile.
        const int saved = ::dup(1);
        // O_TRUNC empties the file that the round before wrote, so each round is compared only
        // with its own bytes.
        const int fd = ::open(piped.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ::dup2(fd, 1);
        ::close(fd);
        stylefile::CompileOptions options;
        // From dup2(fd, 1) until dup2(saved, 1), anything printed to standard output would go into
        // the style file. That is why the result is kept and checked only after the descriptor is
        // back.
        options.jobs = jobs;
        const auto result =
            CompileStyle(fields, effects::EffectTableRows(), stylefile::kStandardOutput, options);
        ::dup2(saved, 1);
        ::close(saved);
        EXPECT_EQ(result.outcome, CompileOutcome::Success) << result.reason;
        EXPECT_TRUE(ReadWholeFile(piped) == reference) << jobs;
    }
}

// A component that is cut or grows while the style is compiled fails the
// run with its path and the reason, whichever thread reads it; the old
// style file stays.
TEST_F(CompileStyleTest, AComponentChangingSizeFailsTheRun) {
    struct Change {
        const char* label;
        // Stream the component is compiled into. It chooses the field that gets the path, and the
        // result must name it as the element that failed.
        const char* element;
        std::size_t size;
        std::function<void(const std::string&)> change;
    };
    // The large file goes from 3145728 bytes to 1048576, or grows by a single byte, the smallest
    // change there is. The small one loses one byte, or grows from 1000 to 5000, which also takes
    // it across the 4096-byte cutoff.
    const Change changes[] = {
        {"large, cut", "LargeAVI", 3 << 20,
         [](const std::string& p) { std::filesystem::resize_file(p, 1 << 20); }},
        {"large, grown", "LargeAVI", 3 << 20,
         [](const std::string& p) { std::filesystem::resize_file(p, (3 << 20) + 1); }},
        {"small, cut", "Colors", 1000,
         [](const std::string& p) { std::filesystem::resize_file(p, 999); }},
        {"small, grown", "Colors", 1000,
         [](const std::string& p) { std::filesystem::resize_file(p, 5000); }},
    };
    for (const Change& c : changes)
        for (unsigned jobs : {1u, 8u}) {
            SCOPED_TRACE(std::string(c.label) + ", jobs " + std::to_string(jobs));
            // Needed in every round: the check that the old file stays compares with this text,
            // and the leftovers check expects blue.style to exist.
            ASSERT_TRUE(testing_cfb::WriteWholeFile(output(), "the style file of the last run"));
            // Written afresh each round, as the round before left the file cut or grown.
            const std::string path = component("changing.bin", pseudoText(c.size, 3));
            stylefile::StyleFields fields;
            fields.description = "changing";
            // Compared as a std::string, because == on two const char* would compare addresses and
            // not letters.
            if (std::string(c.element) == "LargeAVI")
                fields.largeAvi = path;
            else
                fields.colors = path;
            stylefile::CompileOptions options;
            options.jobs = jobs;
            bool changed = false;
            // The file is changed at the first call, whichever element that call is for, and the
            // flag keeps later calls from changing it again. Returning true matters: with false
            // the run would end as cancelled, not for the changed size.
            options.writing = [&](const std::string&, std::uint64_t, std::uint64_t) {
                if (!changed)
                    c.change(path);
                changed = true;
                return true;
            };
            const auto result = CompileStyle(fields, effects::EffectTableRows(), output(), options);
            EXPECT_EQ(result.outcome, CompileOutcome::WriteFailed);
            // The path must be that of the component, not of the output, although the outcome's
            // message speaks of the style file.
            EXPECT_EQ(result.failedPath, path);
            EXPECT_EQ(result.element, c.element);
            EXPECT_NE(result.reason.find("changed size"), std::string::npos) << result.reason;
            EXPECT_EQ(ReadWholeFile(output()), "the style file of the last run");
            expectNoLeftovers();
        }
}

// A pipe has no size until it ends: it is copied into a temporary file
// first, which needs the temporary folder.
TEST_F(CompileStyleTest, APipeComponentIsCopiedThroughATemporaryFile) {
    const std::string fifo = root() + "/colors.fifo";
    const std::string bytes = pseudoText(300000, 6);
    // A run that gives up on the pipe closes it under the writer.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // The order of the rounds matters. The first one succeeds and writes blue.style; the second
    // one fails and has to leave that file in place, which the leftovers check at the end of the
    // round counts on.
    for (const bool haveTemp : {true, false}) {
        SCOPED_TRACE(haveTemp);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Points TMPDIR at a folder that does not exist, so no temporary file can be made. It is
        // set before the writer thread starts and set back after that thread has ended.
        if (!haveTemp)
            setenv("TMPDIR", (root() + "/none").c_str(), 1);
        // Opening a FIFO for writing blocks by default until someone opens it for reading, and a
        // pipe holds far less than 300000 bytes. On the test's own thread the write would wait for
        // a reader that had not started yet.
        std::thread writer([&] { testing_cfb::WriteWholeFile(fifo, bytes); });
        stylefile::StyleFields fields;
        fields.colors = fifo;
        const auto result = CompileStyle(fields, effects::EffectTableRows(), output());
        // Waits for the writer in both rounds. In the failing one it can end only because the
        // compile lets go of the pipe, which makes the write fail; with SIGPIPE ignored that is an
        // error and not the end of the process.
        writer.join();
        setenv("TMPDIR", tempDir().c_str(), 1);
        // mkfifo() fails when the name exists, so the pipe has to go before the next round.
        std::filesystem::remove(fifo);
        if (haveTemp) {
            ASSERT_EQ(result.outcome, CompileOutcome::Success) << result.reason;
            std::string error;
            const auto elements = stylefile_test::ReadStyle(output(), &error);
            ASSERT_TRUE(error.empty()) << error;
            EXPECT_TRUE(elements.at("Colors").bytes == bytes);
        } else {
            EXPECT_EQ(result.outcome, CompileOutcome::WriteFailed);
            EXPECT_EQ(result.failedPath, fifo);
            EXPECT_NE(result.reason.find("temporary"), std::string::npos) << result.reason;
        }
        expectNoLeftovers();
    }
    // Signal handling belongs to the whole process, so the handler found at the start is put back
    // for the tests that follow.
    std::signal(SIGPIPE, previous);
}

// A FIFO is not a file to be replaced: it is opened once, when there is a
// whole compound file to deflate into it.
TEST_F(CompileStyleTest, ALargeStyleGoesWholeIntoAFifo) {
    stylefile::StyleFields fields;
    fields.largeAvi = component("large.avi", pseudoText(9 << 20, 5));
    // Compiled to an ordinary file first, to have the bytes that the pipe must deliver.
    ASSERT_EQ(CompileStyle(fields, effects::EffectTableRows(), output()).outcome,
              CompileOutcome::Success);
    const std::string expected = ReadWholeFile(output());
    const std::string fifo = root() + "/pipe.style";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader has to be there before the compile starts, since opening a FIFO for writing waits
    // for one. Renaming a finished file over the path, as one would to replace a file, would leave
    // this reader with nothing.
    testing_cfb::FifoReader reader(fifo);
    const auto result = CompileStyle(fields, effects::EffectTableRows(), fifo);
    const std::string received = reader.Take();
    EXPECT_EQ(result.outcome, CompileOutcome::Success) << result.reason;
    EXPECT_TRUE(received == expected) << received.size() << " bytes of " << expected.size();
}

// Reads the same style with a second, unrelated reader, which reports in JSON. Streams are
// therefore compared by size and SHA-256 instead of by their bytes.
TEST_F(CompileStyleTest, FullStyleReadsBackExactlyWithOlefile) {
    const auto expected = compileFullStyle();
    std::string error;
    const QJsonObject report = stylefile_test::ReadStyleWithOlefile(output(), &error);
    ASSERT_FALSE(report.isEmpty()) << error;

    const QJsonObject zlib = report["zlib"].toObject();
    EXPECT_EQ(zlib["header"].toString(), "789c");
    EXPECT_TRUE(zlib["complete"].toBool());
    // The default of -1 makes a missing "trailing_bytes" fail; toInt() without it would give 0,
    // the very value that is expected.
    EXPECT_EQ(zlib["trailing_bytes"].toInt(-1), 0);
    EXPECT_TRUE(zlib["adler32_matches"].toBool());

    const QJsonObject cfb = report["cfb"].toObject();
    // Layout of a version 3 compound file: sectors of 512 bytes, mini sectors of 64, and the
    // 4096-byte cutoff that the component sizes in compileFullStyle() are chosen around.
    EXPECT_EQ(cfb["major"].toInt(), 3);
    EXPECT_EQ(cfb["sector_size"].toInt(), 512);
    EXPECT_EQ(cfb["mini_sector_size"].toInt(), 64);
    EXPECT_EQ(cfb["mini_stream_cutoff"].toInt(), 4096);
    const QString zeroClsid = "00000000-0000-0000-0000-000000000000";
    EXPECT_TRUE(cfb["root_clsid"].toString().isEmpty() ||
                cfb["root_clsid"].toString() == zeroClsid);
    EXPECT_TRUE(cfb["property_sets"].toArray().isEmpty());

    // The report lists elements in an array; keyed by path they can be compared with the expected
    // map in the same way as in the libgsf test.
    std::map<std::string, QJsonObject> seen;
    for (const auto& value : report["elements"].toArray())
        seen[value.toObject()["path"].toString().toStdString()] = value.toObject();
    EXPECT_EQ(seen.size(), expected.size());
    for (const auto& [path, element] : expected) {
        ASSERT_EQ(seen.count(path), 1u) << path << " is missing";
        const QJsonObject& got = seen[path];
        const QString clsid = got["clsid"].toString();
        EXPECT_TRUE(clsid.isEmpty() || clsid == zeroClsid) << path;
        EXPECT_EQ(got["kind"].toString(), element.isStorage ? "storage" : "stream") << path;
        // A storage has no content of its own, so size and hash are checked for streams only.
        if (element.isStorage)
            continue;
        EXPECT_EQ(got["size"].toInteger(), qint64(element.bytes.size())) << path;
        EXPECT_EQ(got["sha256"].toString().toStdString(), stylefile_test::Sha256Hex(element.bytes))
            << path;
    }
}

TEST_F(CompileStyleTest, EmptyFieldsGiveTheTextsAndTheDefaultEffectsOnly) {
    // Rows without a picture name write no "Bitmap".
    usePictureless();
    const auto result = CompileStyle({}, effects::EffectTableRows(), output());
    ASSERT_EQ(result.outcome, CompileOutcome::Success) << result.reason;
    EXPECT_TRUE(result.failedPath.empty());
    EXPECT_TRUE(result.lossyTexts.empty());

    // The two texts are written even when empty, while a component without a path leaves no
    // stream. With twelve effects, each giving a storage and an "Info", the file must hold 2 + 24
    // = 26 elements.
    std::map<std::string, Element> expected = {{"Description", stream("")},
                                               {"Creator", stream("")}};
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        expected[kEffectNames[i]] = Element{true, {}};
        expected[std::string(kEffectNames[i]) + "/Info"] = stream(kDefaultInfo[i]);
    }
    std::string error;
    const auto elements = stylefile_test::ReadStyle(output(), &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(elements.size(), expected.size());
    for (const auto& [path, element] : expected) {
        ASSERT_EQ(elements.count(path), 1u) << path;
        EXPECT_EQ(elements.at(path).isStorage, element.isStorage) << path;
        EXPECT_EQ(elements.at(path).bytes, element.bytes) << path;
    }
    expectNoLeftovers();
}

// The compile writes the rows it is given: the process-wide table, set to
// other values, is not read. A row whose picture is left out writes no
// "Bitmap"; a row naming a file writes that file.
TEST_F(CompileStyleTest, TheRowsGivenAreWrittenNotTheTable) {
    // Starts from rows made apart from the table. With every picture left out, only the row that
    // names a file below may write a "Bitmap".
    effects::EffectRows rows = effects::EffectStartRows();
    for (effects::EffectRow& row : rows)
        row.pictureLeftOut = true;
    // The two flags together must print as 65538, that is 65536 + 2. The last member, false, is
    // pictureLeftOut: it has to be cleared for the named file to be written.
    rows[2] = {{effects::EFFECT_FLIP | effects::EFFECT_BITMAP, -4, 3, 250, 30, 20},
               component("own.bmp", picture(2)),
               false};
    // Changes one number of a default row, so "8,1,0,100,5,5" must become "8,9,0,100,5,5" with the
    // other five untouched.
    rows[7].dx = 9;
    // Fills the table with numbers no row is expected to give and with a picture path that does
    // not exist. A compile that read the table would fail on the path or show these numbers in
    // "Info".
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        effects::EffectSetRowNumbers(i, {effects::EFFECT_ZOOM, 1, 1, 1, 1, 1});
        effects::EffectSetFileName(i, "/nowhere/table.bmp");
    }
    const auto result = CompileStyle({}, rows, output());
    ASSERT_EQ(result.outcome, CompileOutcome::Success)
        << result.failedPath << ": " << result.reason;

    std::string error;
    const auto elements = stylefile_test::ReadStyle(output(), &error);
    ASSERT_TRUE(error.empty()) << error;
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const std::string name = kEffectNames[i];
        ASSERT_EQ(elements.count(name + "/Info"), 1u) << name;
        const std::string expected = i == 2   ? "65538,-4,3,250,30,20"
                                     : i == 7 ? "8,9,0,100,5,5"
                                              : kDefaultInfo[i];
        EXPECT_EQ(elements.at(name + "/Info").bytes, expected) << name;
        EXPECT_EQ(elements.count(name + "/Bitmap"), i == 2 ? 1u : 0u) << name;
    }
    EXPECT_EQ(elements.at(std::string(kEffectNames[2]) + "/Bitmap").bytes, picture(2));
}

TEST_F(CompileStyleTest, StandardPicturesAreThePffResources) {
    // Looks for every resource before compiling, so a missing one is reported under its effect's
    // name instead of as a failed compile.
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        ASSERT_NE(platform::FindResource(res::RT_PFF, effects::EffectTable.pffResourceId[i]),
                  nullptr)
            << effects::EffectTable.name[i];
        effects::EffectSetFileName(i, effects::kStandardFileName);
    }
    const auto result = CompileStyle({}, effects::EffectTableRows(), output());
    ASSERT_EQ(result.outcome, CompileOutcome::Success) << result.reason;

    std::string error;
    const auto elements = stylefile_test::ReadStyle(output(), &error);
    ASSERT_TRUE(error.empty()) << error;
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        platform::HRSRC res =
            platform::FindResource(res::RT_PFF, effects::EffectTable.pffResourceId[i]);
        // Built from a pointer and a length because picture bytes contain zeros, at which a string
        // built from the pointer alone would stop.
        const std::string bytes(
            static_cast<const char*>(platform::LockResource(platform::LoadResource(res))),
            platform::SizeofResource(res));
        const std::string path = std::string(kEffectNames[i]) + "/Bitmap";
        ASSERT_EQ(elements.count(path), 1u) << path;
        EXPECT_EQ(elements.at(path).bytes, bytes) << path;
        // Guards the resource itself: "BM" is how a BMP file begins, so equal but wrong bytes on
        // both sides would not pass.
        EXPECT_EQ(bytes.substr(0, 2), "BM") << path;
    }
}

// Each failure: its outcome and message, no temporary file anywhere, and the
// style file that stood at the output path still as it was.
struct FailureCase {
    const char* label;
    // Brings the fault about. It may change the fields, the output path, or process-wide state
    // such as the effect table, the fault hook and the resource filter; the test sets that state
    // back before each case.
    std::function<void(CompileFixture&, stylefile::StyleFields&, std::string& output)> arrange;
    CompileOutcome outcome;
    const char* message;
    // Only a part of the reason, as the full text may hold more, such as a path or a number.
    const char* reasonPart;
    const char* pathPart = ""; // what failedPath must name
};

// Makes a hook that fails one operation on one element name with ENOSPC and answers 0, no fault,
// to everything else. A name used several times, such as "Info", fails at its first use. The
// lambda keeps its own copy of the name because the hook runs long after failAt() has returned.
std::function<int(cfb::StorageOp, std::u16string_view)> failAt(cfb::StorageOp op,
                                                                    std::u16string name) {
    return [op, name](cfb::StorageOp o, std::u16string_view n) {
        return o == op && n == name ? ENOSPC : 0;
    };
}

// The case functions get a plain CompileFixture& and cast it down to this class, which makes the
// two helpers public. The cast is valid because the test that runs the table is itself a
// CompileFailureTest.
class CompileFailureTest : public CompileStyleTest {
public:
    // The fixture's helpers, for the arrange functions of the table.
    using CompileFixture::component;
    using CompileFixture::root;
};

TEST_F(CompileFailureTest, EveryFailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
    using Op = cfb::StorageOp;
    // Message shared by all cases whose outcome is WriteFailed, whatever the cause; the cause
    // itself is told by the reason.
    const char* kWrite = "Couldn't create Style file";
    const FailureCase cases[] = {
        {"missing component",
         [](CompileFixture&, auto& f, auto&) { f.colors = "/nonexistent/colors.txt"; },
         CompileOutcome::WriteFailed, kWrite, "No such file or directory"},
        {"folder as component",
         [](CompileFixture& t, auto& f, auto&) {
             f.fonts = static_cast<CompileFailureTest&>(t).root();
         },
         CompileOutcome::WriteFailed, kWrite, "Is a directory"},
        {"component of 4 GiB",
         [](CompileFixture& t, auto& f, auto&) {
             // The file has to exist before it can be resized. Growing it to 4294967296 bytes
             // writes no data, so on file systems with sparse files it takes hardly any room. The
             // shift is done in uintmax_t because it does not fit in an int.
             f.largeAvi = static_cast<CompileFailureTest&>(t).component("huge.avi", "");
             std::filesystem::resize_file(f.largeAvi, std::uintmax_t(1) << 32);
         },
         CompileOutcome::WriteFailed, kWrite, "4 GiB"},
        {"effect picture name in the wrong case",
         [](CompileFixture&, auto&, auto&) { effects::EffectSetFileName(2, "(standard)"); },
         CompileOutcome::WriteFailed, kWrite, "No such file or directory",
         "effect PROBLEM: (standard)"},
        {"effect picture name with a trailing blank",
         [](CompileFixture&, auto&, auto&) { effects::EffectSetFileName(5, "(Standard) "); },
         CompileOutcome::WriteFailed, kWrite, "No such file or directory", "effect LOGIN"},
        {"effect picture name cleared",
         [](CompileFixture&, auto&, auto&) { effects::EffectSetFileName(11, ""); },
         CompileOutcome::WriteFailed, kWrite, "file name is empty", "effect TRAVEL"},
        {"built-in picture missing",
         [](CompileFixture&, auto&, auto&) {
             // The filter answers true for the resources to hide, here all of type RT_PFF. Effect
             // 0 must also ask for its built-in picture, or nothing would look for the resource.
             platform::SetResourceFilter(
                 [](std::string_view type, platform::UINT) { return type == res::RT_PFF; });
             effects::EffectSetFileName(0, effects::kStandardFileName);
         },
         CompileOutcome::WriteFailed, kWrite, "PFF resource 161", "effect ROOM"},
        {"Description not written",
         [](CompileFixture&, auto&, auto&) {
             cfb::SetStorageFaultHook(failAt(Op::Write, u"Description"));
         },
         CompileOutcome::WriteFailed, kWrite, "No space left on device"},
        {"Info not written",
         [](CompileFixture&, auto&, auto&) {
             cfb::SetStorageFaultHook(failAt(Op::Write, u"Info"));
         },
         CompileOutcome::WriteFailed, kWrite, "No space left on device"},
        {"compound file not completed",
         [](CompileFixture&, auto&, auto&) {
             cfb::SetStorageFaultHook(failAt(Op::Release, u""));
         },
         CompileOutcome::WriteFailed, kWrite, "No space left on device"},
        {"compound file not created",
         [](CompileFixture&, auto&, auto&) {
             cfb::SetStorageFaultHook(failAt(Op::CreateDocfile, u""));
         },
         CompileOutcome::StorageFileFailed, "Couldn't create the storage file\n",
         "No space left on device"},
        {"sub-storage not created",
         [](CompileFixture&, auto&, auto&) {
             // Fails one effect's storage, after the compound file was created, and so has an
             // outcome of its own, different from that of a failed write.
             cfb::SetStorageFaultHook(failAt(Op::CreateStorage, u"LOGIN"));
         },
         CompileOutcome::SubStorageFailed, "Couldn't create a storage\n",
         "No space left on device"},
        {"output folder missing",
         [](CompileFixture&, auto&, std::string& out) {
             // Puts a folder that does not exist before the file name: ".../blue.style" becomes
             // ".../none/blue.style". The compound file can still be built, so the failure comes
             // at the last step and is a ZipFailed.
             out = out.substr(0, out.rfind('/')) + "/none/blue.style";
         },
         CompileOutcome::ZipFailed, "Couldn't zip Style file", "No such file or directory"},
        {"output is a folder",
         [](CompileFixture&, auto&, std::string& out) { out = out.substr(0, out.rfind('/')); },
         CompileOutcome::ZipFailed, "Couldn't zip Style file", "Is a directory"},
    };
    // Each small, and large: then the compound file's header goes stored.
    const std::string large = component("large.avi", pseudoText(9 << 20, 9));
    // Every case runs twice, with and without the 9 MiB component, as the size changes how the
    // output is deflated.
    for (const FailureCase& c : cases)
        for (const bool isLarge : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (isLarge ? ", large" : ", small"));
            // The table, the hook and the filter outlive a case. Without these resets the picture
            // name or fault of one row would still be in force in the next and give it the wrong
            // failure.
            effects::EffectTableRestoreDefaults();
            cfb::SetStorageFaultHook({});
            platform::SetResourceFilter({});
            ASSERT_TRUE(testing_cfb::WriteWholeFile(output(), "the style file of the last run"));
            stylefile::StyleFields fields;
            fields.description = "a failing run";
            fields.bitmap = component("main.bmp", pseudoText(6000, 1));
            if (isLarge)
                fields.largeAvi = large;
            // A copy that a case may point elsewhere. The old file is still looked for at
            // output(), also when the compile was told to write to another path.
            std::string out = output();
            // Comes after the resets and the fields, which it may overrule, and before
            // EffectTableRows() is called, so that its changes to the table reach the compile.
            c.arrange(*this, fields, out);

            const auto result = CompileStyle(fields, effects::EffectTableRows(), out);
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_STREQ(OutcomeMessage(result.outcome), c.message);
            EXPECT_NE(result.reason.find(c.reasonPart), std::string::npos) << result.reason;
            // Every failure has to name what it failed on, also when the case itself asks for no
            // particular name.
            EXPECT_FALSE(result.failedPath.empty());
            EXPECT_NE(result.failedPath.find(c.pathPart), std::string::npos) << result.failedPath;
            EXPECT_EQ(result.failedPath.find("TY"), std::string::npos)
                << "the temporary file has no name to show: " << result.failedPath;
            EXPECT_EQ(ReadWholeFile(output()), "the style file of the last run");
            expectNoLeftovers();
        }
}

// Covers the two callbacks that can stop a run. Cancelling through progress ends as ZipFailed, and
// through writing as WriteFailed, both with the same reason.
TEST_F(CompileFailureTest, ACancelMidwayKeepsTheOldFileAndLeavesNoTemporaryFile) {
    stylefile::StyleFields fields;
    fields.largeAvi = component("large.avi", pseudoText(3 << 20, 7));
    for (unsigned jobs : {1u, 8u}) {
        SCOPED_TRACE(jobs);
        ASSERT_TRUE(testing_cfb::WriteWholeFile(output(), "the style file of the last run"));
        stylefile::CompileOptions options;
        options.jobs = jobs;
        std::uint64_t seenTotal = 0;
        int calls = 0;
        // Lets the run go on until half of the total is done. It also notes the total and the
        // number of calls, from which the checks below tell that it stopped early.
        options.progress = [&](std::uint64_t done, std::uint64_t total) {
            seenTotal = total;
            ++calls;
            return done < total / 2;
        };
        const auto result = CompileStyle(fields, effects::EffectTableRows(), output(), options);
        EXPECT_EQ(result.outcome, CompileOutcome::ZipFailed);
        EXPECT_EQ(result.reason, stylefile::kCancelledReason);
        // The component alone has 3145728 bytes, and the compound file adds its own structures and
        // the other elements, so the total must be larger.
        EXPECT_GT(seenTotal, 3u << 20) << "the total is the compound file's size";
        // The total divided by the block size is the number of whole blocks in the compound file.
        // A run stopped at the halfway mark must have made fewer calls than that.
        EXPECT_LT(calls, int(seenTotal / stylefile::kDeflateBlockSize)) << "it stopped midway";
        EXPECT_EQ(ReadWholeFile(output()), "the style file of the last run");
        expectNoLeftovers();
    }
    // Cancelled from the writing callback: the element it was told of.
    fields.largeAvi = component("large.avi", pseudoText(9 << 20, 7));
    for (unsigned jobs : {1u, 8u}) {
        SCOPED_TRACE(jobs);
        ASSERT_TRUE(testing_cfb::WriteWholeFile(output(), "the style file of the last run"));
        stylefile::CompileOptions options;
        options.jobs = jobs;
        // LargeAVI makes up nearly all that is written here, so the halfway mark falls within it.
        // That is why the result must name this element.
        options.writing = [](const std::string&, std::uint64_t done, std::uint64_t total) {
            return done < total / 2;
        };
        const auto result = CompileStyle(fields, effects::EffectTableRows(), output(), options);
        EXPECT_EQ(result.outcome, CompileOutcome::WriteFailed);
        EXPECT_EQ(result.reason, stylefile::kCancelledReason);
        EXPECT_EQ(result.element, "LargeAVI");
        EXPECT_EQ(ReadWholeFile(output()), "the style file of the last run");
        expectNoLeftovers();
    }
}

TEST_F(CompileStyleTest, SuccessReplacesTheOldFileKeepingItsPermissions) {
    namespace fs = std::filesystem;
    // An old file has to be there, as its permissions are the ones to be kept. The 0640 set below
    // differs from what a new file commonly gets, so permissions that were lost would show.
    ASSERT_TRUE(testing_cfb::WriteWholeFile(output(), "old"));
    fs::permissions(output(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    stylefile::StyleFields fields;
    // The second run replaces a file that the compile itself wrote, which shows that the
    // permissions survive more than one replacement.
    for (const char* text : {"first run", "second run"}) {
        fields.description = text;
        ASSERT_EQ(CompileStyle(fields, effects::EffectTableRows(), output()).outcome,
                  CompileOutcome::Success);
        std::string error;
        const auto elements = stylefile_test::ReadStyle(output(), &error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_EQ(elements.at("Description").bytes, text);
        expectNoLeftovers();
    }
    // Masks off everything but the read, write and execute bits before comparing with 0640.
    EXPECT_EQ(fs::status(output()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

} // namespace
