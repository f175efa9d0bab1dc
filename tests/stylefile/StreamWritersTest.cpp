/*
 * Writes streams into a compound-file storage from text, memory and files, then checks what was
 * stored by parsing the planned bytes with a separate reader. Each storage test creates its own
 * docfile, and the root has to be released before its plan is read back. The failure test checks
 * how an error tells a storage fault from a file fault. The last test covers text conversion,
 * whose result lives in one buffer shared by its callers.
 */
#include "stylefile/StreamWriters.h"

#include "CompileFixture.h"
#include "platform/CodePage.h"

#include <cerrno>

namespace {

using stylefile::AnsiToWide;
using stylefile::StreamError;
using stylefile::WriteFileStream;
using stylefile::WriteMemoryStream;
using stylefile::WriteTextStream;

class StreamWritersTest : public CompileFixture {
protected:
    // The planned file of the released root `storage`, read back with libgsf.
    std::map<std::string, testing_cfb::Element> readBack(const cfb::Storage& storage) const {
        // The plan gives its size first, so one read at offset 0 fetches the whole file.
        std::string bytes(std::size_t(storage.Planned()->Size()), '\0');
        cfb::ReadError readError;
        EXPECT_TRUE(storage.Planned()->ReadAt(0, bytes.data(), bytes.size(), readError))
            << readError.reason;
        std::string error;
        auto elements = testing_cfb::ReadCompound(bytes, &error);
        EXPECT_TRUE(error.empty()) << error;
        return elements;
    }
};

TEST_F(StreamWritersTest, WritersStoreExactBytesAndNameStreamsAfterTheFile) {
    cfb::Storage storage = cfb::Storage::CreateDocfile();
    // 2117152 bytes is no multiple of 64 or of a larger power of two, so a copy in such blocks
    // ends on a partial one.
    const std::string copied = pseudoText(2 * 1024 * 1024 + 20000, 3);
    const std::string named = component("Colors.scheme.txt", copied);
    const std::string unnamed = component("Metrics.txt", "Border:2");
    // A NUL in the middle and no terminator: only the explicit length of five describes these
    // bytes, since a C string would end after "BM".
    const char binary[] = {'B', 'M', '\0', '\x7F', '\xFF'};

    EXPECT_EQ(WriteTextStream(storage, "", u"Empty"), 1);
    EXPECT_EQ(WriteTextStream(storage, "8,-1,2,100,5,5", u"Info"), 1);
    EXPECT_EQ(WriteMemoryStream(storage, binary, sizeof binary, u"Binary"), 1);
    EXPECT_EQ(WriteFileStream(named.c_str(), storage, u"Colors"), 1);
    EXPECT_EQ(WriteFileStream(unnamed.c_str(), storage, nullptr), 1);
    EXPECT_EQ(WriteFileStream(named.c_str(), storage, nullptr), 1); // only the last dot goes
    ASSERT_TRUE(storage.Release());

    const auto elements = readBack(storage);
    EXPECT_EQ(elements.size(), 6u);
    EXPECT_EQ(elements.at("Empty").bytes, "");
    EXPECT_EQ(elements.at("Info").bytes, "8,-1,2,100,5,5");
    EXPECT_EQ(elements.at("Binary").bytes, std::string(binary, sizeof binary));
    EXPECT_EQ(elements.at("Colors").bytes, copied);
    EXPECT_EQ(elements.at("Metrics").bytes, "Border:2");
    EXPECT_EQ(elements.at("Colors.scheme").bytes, copied);
}

TEST_F(StreamWritersTest, FailuresNameTheFileOrTheStorage) {
    // Zero lets an operation through. The later names None and Folder do not match, so those cases
    // fail because of their paths alone.
    cfb::SetStorageFaultHook([](cfb::StorageOp op, std::u16string_view name) {
        return op == cfb::StorageOp::Write && name == u"Big" ? EIO : 0;
    });
    cfb::Storage storage = cfb::Storage::CreateDocfile();
    const std::string path = component("big.bin", pseudoText(20000, 4));
    StreamError error;
    EXPECT_EQ(WriteFileStream(path.c_str(), storage, u"Big", &error), 0);
    EXPECT_EQ(error.path, "") << "the storage failed, not the file";
    EXPECT_EQ(error.reason, "Input/output error");

    // Cleared before the next call, so text left by the last failure cannot satisfy the checks.
    error = {};
    EXPECT_EQ(WriteFileStream((root() + "/none").c_str(), storage, u"None", &error), 0);
    EXPECT_TRUE(error.fileFailed);
    EXPECT_EQ(error.path, root() + "/none");
    EXPECT_EQ(error.reason, "No such file or directory");
    error = {};
    EXPECT_EQ(WriteFileStream(root().c_str(), storage, u"Folder", &error), 0);
    EXPECT_EQ(error.reason, "Is a directory");
}

TEST(AnsiToWide, ConvertsIntoOneBufferAndCutsLongTextsSafely) {
    const char16_t* first = AnsiToWide("PSERVICE");
    EXPECT_EQ(std::u16string(first), u"PSERVICE");
    // The same pointer comes back, so this call overwrites the text `first` showed. A caller that
    // needs a result for longer copies it, as the u16string above does.
    EXPECT_EQ(AnsiToWide("R\xC3\xA9sum\xC3\xA9"), first) << "one process-wide buffer";
    EXPECT_EQ(std::u16string(first), u"R\u00E9sum\u00E9");

    // The emoji needs two UTF-16 units after the 1022 letters. Neither half may be stored, and
    // "tail" must not move up into the room left.
    const std::string longText = std::string(1022, 'a') + "\xF0\x9F\x98\x80" + "tail";
    const std::u16string cut = AnsiToWide(longText.c_str());
    EXPECT_EQ(cut, std::u16string(1022, u'a')) << "a pair that does not fit is left out whole";
    EXPECT_EQ(std::u16string(AnsiToWide(std::string(5000, 'b').c_str())).size(),
              stylefile::kWideBufferSize - 1);
}

} // namespace
