#include "stylefile/StreamWriters.h"

#include "CompileFixture.h"
#include "platform/CodePage.h"

#include <cerrno>

namespace {

using stylefile::AnsiToWide;
using stylefile::kCopyBufferSize;
using stylefile::StreamError;
using stylefile::WriteFileStream;
using stylefile::WriteMemoryStream;
using stylefile::WriteTextStream;

class StreamWritersTest : public CompileFixture {
protected:
    std::string compound() const { return root() + "/writers.cfb"; }
    std::map<std::string, testing_cfb::Element> readBack() const {
        std::string error;
        auto elements = testing_cfb::ReadCompound(testing_cfb::ReadWholeFile(compound()), &error);
        EXPECT_TRUE(error.empty()) << error;
        return elements;
    }
};

TEST_F(StreamWritersTest, WritersStoreExactBytesAndNameStreamsAfterTheFile) {
    platform::Storage storage = platform::Storage::CreateDocfile(compound());
    const std::string copied = pseudoText(2 * kCopyBufferSize + 20000, 3); // several copy blocks
    const std::string named = component("Colors.scheme.txt", copied);
    const std::string unnamed = component("Metrics.txt", "Border:2");
    const char binary[] = {'B', 'M', '\0', '\x7F', '\xFF'};

    EXPECT_EQ(WriteTextStream(storage, "", u"Empty"), 1);
    EXPECT_EQ(WriteTextStream(storage, "8,-1,2,100,5,5", u"Info"), 1);
    EXPECT_EQ(WriteMemoryStream(storage, binary, sizeof binary, u"Binary"), 1);
    EXPECT_EQ(WriteFileStream(named.c_str(), storage, u"Colors"), 1);
    EXPECT_EQ(WriteFileStream(unnamed.c_str(), storage, nullptr), 1);
    EXPECT_EQ(WriteFileStream(named.c_str(), storage, nullptr), 1); // only the last dot goes
    ASSERT_TRUE(storage.Release());

    const auto elements = readBack();
    EXPECT_EQ(elements.size(), 6u);
    EXPECT_EQ(elements.at("Empty").bytes, "");
    EXPECT_EQ(elements.at("Info").bytes, "8,-1,2,100,5,5");
    EXPECT_EQ(elements.at("Binary").bytes, std::string(binary, sizeof binary));
    EXPECT_EQ(elements.at("Colors").bytes, copied);
    EXPECT_EQ(elements.at("Metrics").bytes, "Border:2");
    EXPECT_EQ(elements.at("Colors.scheme").bytes, copied);
}

TEST_F(StreamWritersTest, AFailedWriteMidCopyFailsTheCopy) {
    int writes = 0;
    platform::SetStorageFaultHook([&writes](platform::StorageOp op, std::u16string_view) {
        return op == platform::StorageOp::Write && ++writes == 2 ? EIO : 0;
    });
    platform::Storage storage = platform::Storage::CreateDocfile(compound());
    const std::string path = component("big.bin", pseudoText(kCopyBufferSize + 20000, 4));
    StreamError error;
    EXPECT_EQ(WriteFileStream(path.c_str(), storage, u"Big", &error), 0);
    EXPECT_EQ(error.path, "") << "the storage failed, not the file";
    EXPECT_EQ(error.reason, "Input/output error");
    EXPECT_EQ(writes, 2) << "the copy stops at the failed write";

    error = {};
    EXPECT_EQ(WriteFileStream((root() + "/none").c_str(), storage, u"None", &error), 0);
    EXPECT_EQ(error.path, root() + "/none");
    EXPECT_EQ(error.reason, "No such file or directory");
}

TEST(AnsiToWide, ConvertsIntoOneBufferAndCutsLongTextsSafely) {
    const char16_t* first = AnsiToWide("PSERVICE");
    EXPECT_EQ(std::u16string(first), u"PSERVICE");
    EXPECT_EQ(AnsiToWide("R\xC3\xA9sum\xC3\xA9"), first) << "one process-wide buffer";
    EXPECT_EQ(std::u16string(first), u"R\u00E9sum\u00E9");

    const std::string longText = std::string(1022, 'a') + "\xF0\x9F\x98\x80" + "tail";
    const std::u16string cut = AnsiToWide(longText.c_str());
    EXPECT_EQ(cut, std::u16string(1022, u'a')) << "a pair that does not fit is left out whole";
    EXPECT_EQ(std::u16string(AnsiToWide(std::string(5000, 'b').c_str())).size(),
              stylefile::kWideBufferSize - 1);
}

} // namespace
