/*
 * Tests cfb::Storage and cfb::StorageStream through their public calls: a root is created, streams
 * and storages are made under it and released, and releasing the root yields the planned file. One
 * test turns that plan into bytes and parses them with a separate reader; the others cover refused
 * calls, the size limit and injected errors. Failures come back as false or as an object that is
 * not open, with the reason in Error(). The fault hook is state shared between tests, so the
 * fixture clears it.
 */
#include "cfb/Storage.h"

#include "CfbReader.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

// Depends only on size and seed, so calling it again with the same arguments gives the expected
// bytes. The arithmetic wraps at 32 bits, and each character is the top byte of the state.
std::string pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return bytes;
}

class StorageTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, so an injected fault cannot leak into the
    // next test.
    void TearDown() override { cfb::SetStorageFaultHook({}); }
};

bool writeStream(cfb::Storage& storage, std::u16string_view name, const std::string& bytes) {
    cfb::StorageStream stream = storage.CreateStream(name);
    // Written in uneven pieces, as a copy loop does.
    for (std::size_t at = 0; at < bytes.size(); at += 3000)
        if (!stream.Write(bytes.data() + at, std::min<std::size_t>(3000, bytes.size() - at)))
            return false;
    // For empty content the loop makes no Write that could report a failed creation, so IsOpen is
    // what catches it.
    return stream.IsOpen() && stream.Commit() && stream.Release();
}

// Holds the whole file in memory, so it suits small files only. A failed read gives an empty
// string.
std::string wholeFile(const cfb::CompoundFile& file) {
    std::string bytes(std::size_t(file.Size()), '\0');
    cfb::ReadError error;
    return file.ReadAt(0, bytes.data(), bytes.size(), error) ? bytes : std::string();
}

TEST_F(StorageTest, TheReleasedRootIsThePlannedFileOfWhatWasWritten) {
    cfb::Storage root = cfb::Storage::CreateDocfile();
    ASSERT_TRUE(root.IsOpen()) << root.Error();
    EXPECT_EQ(root.Planned(), nullptr);
    // The name ends in the size's last digit: S0, S1 and S7, since 4097 % 10 is 7. The sizes cover
    // an empty stream, a tiny one kept in the format's mini stream, and one above its 4096-byte
    // cutoff.
    for (std::size_t size : {0, 1, 4097})
        ASSERT_TRUE(writeStream(root, u"S" + std::u16string(1, char16_t(u'0' + size % 10)),
                                pattern(size, unsigned(size))));
    {
        cfb::Storage sub = root.CreateStorage(u"PSERVICE");
        ASSERT_TRUE(sub.IsOpen()) << sub.Error();
        ASSERT_TRUE(writeStream(sub, u"Info", "8,1,0,100,5,5"));
        ASSERT_TRUE(sub.Release()) << sub.Error();
        EXPECT_EQ(sub.Planned(), nullptr) << "only the root is the file";
    }
    ASSERT_TRUE(root.Release()) << root.Error();
    ASSERT_NE(root.Planned(), nullptr);

    std::string error;
    const auto elements = testing_cfb::ReadCompound(wholeFile(*root.Planned()), &error);
    ASSERT_TRUE(error.empty()) << error;
    // S0, S1, S7, PSERVICE and PSERVICE/Info: the storage counts as an element, the root does not.
    EXPECT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements.at("S0").bytes, "");
    EXPECT_EQ(elements.at("S1").bytes, pattern(1, 1));
    EXPECT_EQ(elements.at("S7").bytes, pattern(4097, 4097));
    EXPECT_EQ(elements.at("PSERVICE/Info").bytes, "8,1,0,100,5,5");
}

TEST_F(StorageTest, OneStreamAtATimeAndNamesAreChecked) {
    cfb::Storage root = cfb::Storage::CreateDocfile();
    ASSERT_TRUE(root.IsOpen());
    // While this stream is open the root refuses another stream, a storage and its own release.
    // The refused release leaves the root usable, as the calls further down show.
    cfb::StorageStream open = root.CreateStream(u"Colors");
    ASSERT_TRUE(open.IsOpen());
    EXPECT_FALSE(root.CreateStream(u"Fonts").IsOpen());
    EXPECT_NE(root.Error().find("still open"), std::string::npos);
    EXPECT_FALSE(root.CreateStorage(u"ROOM").IsOpen());
    EXPECT_FALSE(root.Release()) << "the root cannot go before its open stream";
    ASSERT_TRUE(open.Release());

    // Refused in turn: an empty name, two that differ from the existing Colors only in case, one
    // of 32 units where 31 is the limit, and four with a forbidden character.
    const std::u16string badNames[] = {u"",    u"COLORS", u"colors", std::u16string(32, u'x'),
                                       u"a/b", u"a\\b",   u"a:b",    u"a!b"};
    for (const auto& name : badNames) {
        cfb::StorageStream stream = root.CreateStream(name);
        EXPECT_FALSE(stream.IsOpen()) << name.size();
        EXPECT_FALSE(stream.Error().empty());
    }
    // Succeeds only because none of the refused names above left a stream open.
    EXPECT_TRUE(root.CreateStream(u"\u00C4rger").Release());
    EXPECT_FALSE(root.CreateStream(u"\u00E4RGER").IsOpen()) << "case is ignored outside ASCII too";
    EXPECT_TRUE(root.CreateStream(std::u16string(31, u'x')).Release());
    EXPECT_TRUE(root.Release()) << root.Error();
    EXPECT_FALSE(root.CreateStream(u"After").IsOpen());
}

// Each read fails, so a test using it passes only if sizes are checked and planned without
// touching the content.
class NoSource : public cfb::StreamSource {
public:
    bool ReadAt(std::uint64_t, void*, std::size_t, std::string&) override { return false; }
};

TEST_F(StorageTest, AStreamCannotReach4GiB) {
    cfb::Storage root = cfb::Storage::CreateDocfile();
    cfb::StorageStream stream = root.CreateStream(u"Huge");
    const char bytes[] = "12345";
    // Five bytes are held, so adding kMaxStreamSize - 4 would make kMaxStreamSize + 1, one too
    // many. The refusal must leave the size at 5.
    ASSERT_TRUE(stream.Write(bytes, 5));
    // The size is refused before a byte is taken, so the buffer may be small.
    EXPECT_FALSE(stream.Write(bytes, std::size_t(cfb::kMaxStreamSize - 4)));
    EXPECT_NE(stream.Error().find("4 GiB"), std::string::npos) << stream.Error();
    EXPECT_EQ(stream.Size(), 5u);
    EXPECT_FALSE(stream.WriteFrom(std::make_shared<NoSource>(), 10)) << "it has content";
    ASSERT_TRUE(stream.Release());

    cfb::StorageStream attached = root.CreateStream(u"File");
    EXPECT_FALSE(attached.WriteFrom(std::make_shared<NoSource>(), cfb::kMaxStreamSize + 1));
    EXPECT_NE(attached.Error().find("4 GiB"), std::string::npos) << attached.Error();
    // The refused attempt one byte above the limit attached nothing, so the same stream still
    // accepts a source of exactly the limit.
    EXPECT_TRUE(attached.WriteFrom(std::make_shared<NoSource>(), cfb::kMaxStreamSize));
    EXPECT_FALSE(attached.Write(bytes, 1)) << "an attached stream takes no writes";
    EXPECT_EQ(attached.Size(), cfb::kMaxStreamSize);
    ASSERT_TRUE(attached.Release());
    ASSERT_TRUE(root.Release());
    EXPECT_GT(root.Planned()->Size(), cfb::kMaxStreamSize) << "planned, never read";
}

TEST_F(StorageTest, InjectedFaultsAreResults) {
    // The hook returns an errno value to make an operation fail, or 0 to let it go on. Here only
    // creating WARN and writing to Info fail.
    cfb::SetStorageFaultHook([](cfb::StorageOp op, std::u16string_view name) {
        return op == cfb::StorageOp::CreateStorage && name == u"WARN" ? ENOSPC
               : op == cfb::StorageOp::Write && name == u"Info"       ? EIO
                                                                      : 0;
    });
    cfb::Storage root = cfb::Storage::CreateDocfile();
    EXPECT_TRUE(root.CreateStorage(u"ROOM").Release());
    cfb::Storage warn = root.CreateStorage(u"WARN");
    EXPECT_FALSE(warn.IsOpen());
    EXPECT_EQ(warn.Error(), "No space left on device");
    EXPECT_FALSE(writeStream(root, u"Info", "x"));
    // The stream whose write failed was destroyed without a Release, yet it does not keep the root
    // from being released.
    EXPECT_TRUE(root.Release());

    // Replaces the first hook, so only the creation of the root fails from here on.
    cfb::SetStorageFaultHook([](cfb::StorageOp op, std::u16string_view) {
        return op == cfb::StorageOp::CreateDocfile ? ENOSPC : 0;
    });
    cfb::Storage none = cfb::Storage::CreateDocfile();
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.Error(), "No space left on device");
}

} // namespace
