/*
 * Writes compound files through the storage classes and reads them back with a separate reader. A
 * root is created on a path, streams and sub-storages are created from it, written and released,
 * and the root is released last; the file is read only after that. The other tests cover what is
 * refused and how failures are reported: a call returns false or an object that is not open, and
 * Error() holds the text. The fault hook is set by a free function rather than on a storage, so
 * the fixture clears it after each test.
 */
#include "platform/Storage.h"

#include "CfbReader.h"
#include "platform/CodePage.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using testing_cfb::ReadCompound;
using testing_cfb::ReadWholeFile;

// Names a stream after its size, so 4096 gives S4096, the name the test builds again to find it in
// the file read back.
std::u16string platform_name(std::size_t size) {
    return platform::SystemToUtf16("S" + std::to_string(size));
}

std::string platform_utf8(std::u16string_view name) {
    return platform::Utf16ToSystem(name);
}

// The same size and seed give the same bytes, so the expected content is made again when needed
// and not kept. The top byte is used because the low bits of such a generator repeat after a few
// steps.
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
    void TearDown() override { platform::SetStorageFaultHook({}); }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    QTemporaryDir m_dir;
};

bool writeStream(platform::Storage& storage, std::u16string_view name, const std::string& bytes) {
    platform::StorageStream stream = storage.CreateStream(name);
    // Written in uneven pieces, as a copy loop does.
    for (std::size_t at = 0; at < bytes.size(); at += 3000)
        if (!stream.Write(bytes.data() + at, std::min<std::size_t>(3000, bytes.size() - at)))
            return false;
    // With no bytes the loop does not run, so IsOpen is what catches a stream that was never
    // created.
    return stream.IsOpen() && stream.Commit() && stream.Release();
}

TEST_F(StorageTest, StreamsOnBothSidesOfTheCutoffReadBackExactly) {
    const std::size_t sizes[] = {0, 1, 4095, 4096, 4097, 300000};
    const std::string file = path("sizes.cfb");
    // The path already holds other content, so creating the docfile has to replace it.
    ASSERT_TRUE(testing_cfb::WriteWholeFile(file, "an older file of another kind"));
    platform::Storage root = platform::Storage::CreateDocfile(file);
    ASSERT_TRUE(root.IsOpen()) << root.Error();
    for (std::size_t size : sizes)
        ASSERT_TRUE(writeStream(root, platform_name(size), pattern(size, unsigned(size))));
    {
        platform::Storage sub = root.CreateStorage(u"PSERVICE");
        ASSERT_TRUE(sub.IsOpen()) << sub.Error();
        ASSERT_TRUE(writeStream(sub, u"Info", "8,1,0,100,5,5"));
        ASSERT_TRUE(writeStream(sub, u"Bitmap", pattern(5000, 9)));
        ASSERT_TRUE(sub.Release()) << sub.Error();
    }
    ASSERT_TRUE(root.Release()) << root.Error();

    const std::string bytes = ReadWholeFile(file);
    ASSERT_GE(bytes.size(), 512u);
    EXPECT_EQ(bytes.substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    EXPECT_EQ(bytes[0x1A], 3) << "major version";
    EXPECT_EQ(bytes[0x1E], 9) << "sector shift: 512-byte sectors";
    EXPECT_EQ(bytes[0x20], 6) << "mini sector shift: 64-byte mini sectors";
    // The low byte comes first, so 0x10 at 0x39 and 0 at 0x38 make 4096. The casts keep a byte
    // above 127 from turning negative where char is signed.
    EXPECT_EQ(std::uint8_t(bytes[0x39]) << 8 | std::uint8_t(bytes[0x38]), 4096) << "cutoff";

    std::string error;
    const auto elements = ReadCompound(bytes, &error);
    ASSERT_TRUE(error.empty()) << error;
    // Six sized streams, the sub-storage and its two streams make nine; the root is not among the
    // elements.
    EXPECT_EQ(elements.size(), std::size(sizes) + 3);
    for (std::size_t size : sizes) {
        const std::string name = "S" + std::to_string(size);
        ASSERT_EQ(elements.count(name), 1u) << name;
        EXPECT_EQ(elements.at(name).bytes, pattern(size, unsigned(size))) << name;
    }
    EXPECT_TRUE(elements.at("PSERVICE").isStorage);
    EXPECT_EQ(elements.at("PSERVICE/Info").bytes, "8,1,0,100,5,5");
    EXPECT_EQ(elements.at("PSERVICE/Bitmap").bytes, pattern(5000, 9));
}

TEST_F(StorageTest, OneStreamAtATimeAndNamesAreChecked) {
    platform::Storage root = platform::Storage::CreateDocfile(path("rules.cfb"));
    ASSERT_TRUE(root.IsOpen());
    platform::StorageStream open = root.CreateStream(u"Colors");
    ASSERT_TRUE(open.IsOpen());
    EXPECT_FALSE(root.CreateStream(u"Fonts").IsOpen());
    EXPECT_NE(root.Error().find("still open"), std::string::npos);
    EXPECT_FALSE(root.CreateStorage(u"ROOM").IsOpen());
    EXPECT_FALSE(root.Release()) << "the root cannot go before its open stream";
    ASSERT_TRUE(open.Release());

    // The two spellings of Colors clash with the stream made above, as case does not count. The
    // 32-character name is one too long: 31 is accepted below.
    const std::u16string badNames[] = {u"",    u"COLORS", u"colors", std::u16string(32, u'x'),
                                       u"a/b", u"a\\b",   u"a:b",    u"a!b"};
    for (const auto& name : badNames) {
        platform::StorageStream stream = root.CreateStream(name);
        EXPECT_FALSE(stream.IsOpen()) << platform_utf8(name);
        EXPECT_FALSE(stream.Error().empty());
    }
    EXPECT_TRUE(root.CreateStream(std::u16string(31, u'x')).Release());
    EXPECT_TRUE(root.Release()) << root.Error();
    EXPECT_FALSE(root.CreateStream(u"After").IsOpen());
}

TEST_F(StorageTest, AStreamCannotReach4GiB) {
    platform::Storage root = platform::Storage::CreateDocfile(path("cap.cfb"));
    platform::StorageStream stream = root.CreateStream(u"Huge");
    const char bytes[] = "12345";
    // These five bytes matter for the next size: 5 + (kMaxStreamSize - 4) is one more than the
    // limit.
    ASSERT_TRUE(stream.Write(bytes, 5));
    // The size is refused before a byte is taken, so the buffer may be small.
    EXPECT_FALSE(stream.Write(bytes, std::size_t(platform::kMaxStreamSize - 4)));
    EXPECT_NE(stream.Error().find("4 GiB"), std::string::npos) << stream.Error();
    EXPECT_EQ(stream.Size(), 5u);
    // A refused write leaves the stream usable, and this one goes on right after the first five
    // bytes, giving ten in all.
    EXPECT_TRUE(stream.Write(bytes, 5));
    EXPECT_TRUE(stream.Release());
    ASSERT_TRUE(root.Release());
    EXPECT_EQ(ReadCompound(ReadWholeFile(path("cap.cfb")), nullptr).at("Huge").bytes, "1234512345");
}

TEST_F(StorageTest, AFullDiskFailsTheRelease) {
    // Big streams reach the device at once, small ones only when the root is
    // completed; both must be failures.
    for (std::size_t size : {std::size_t(100), std::size_t(200000)}) {
        // This device opens normally but fails every write for lack of space, so creation succeeds
        // and the error comes later.
        platform::Storage root = platform::Storage::CreateDocfile("/dev/full");
        ASSERT_TRUE(root.IsOpen()) << root.Error();
        platform::StorageStream stream = root.CreateStream(u"Data");
        // The results are ignored here because the failing call differs with the size; the root
        // has to report the failure in both cases.
        stream.Write(pattern(size, 1).data(), size);
        stream.Release();
        EXPECT_FALSE(root.Release()) << size;
        EXPECT_EQ(root.Error(), "No space left on device") << size;
    }
}

TEST_F(StorageTest, CreateFailuresAreResults) {
    platform::Storage missing = platform::Storage::CreateDocfile(path("no/such/folder.cfb"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Error(), "No such file or directory");

    // The hook returns an errno value to make an operation fail, or 0 to let it go on. It checks
    // the name too, so ROOM is created and only WARN fails.
    platform::SetStorageFaultHook([](platform::StorageOp op, std::u16string_view name) {
        return op == platform::StorageOp::CreateStorage && name == u"WARN" ? ENOSPC : 0;
    });
    platform::Storage root = platform::Storage::CreateDocfile(path("hook.cfb"));
    EXPECT_TRUE(root.CreateStorage(u"ROOM").Release());
    platform::Storage warn = root.CreateStorage(u"WARN");
    EXPECT_FALSE(warn.IsOpen());
    EXPECT_EQ(warn.Error(), "No space left on device");
    // A sub-storage that failed to be created does not keep the root from being completed.
    EXPECT_TRUE(root.Release());
}

} // namespace
