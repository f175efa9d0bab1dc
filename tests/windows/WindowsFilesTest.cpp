// The Win32 twins of the file services, with Windows' rules, in a folder
// whose name is not ASCII.
#include "WindowsFolder.h"

#include "platform/FileReader.h"
#include "platform/FileStream.h"
#include "platform/Folder.h"
#include "platform/OutputFile.h"
#include "platform/Processors.h"
#include "platform/TempFile.h"
#include "stylefile/core/FileRules.h"

#include <windows.h>

#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <io.h>
#include <string>

namespace {

using wintest::WindowsFolder;

// Runs the platform layer's temporary files, output files, held folders, readers and streams
// against the real file system, mostly inside a WindowsFolder that goes with its test. A typical
// test opens something through the layer, puts raw bytes into its descriptor with WriteAll and
// finishes with a link, a commit or a close. It then looks from outside, through the folder's Read
// and Names. Names is compared as a whole, so a temporary file left behind fails a test just as
// wrong content does. ReadStream gives a second view of an open file, through a C stream on the
// same descriptor.
bool WriteAll(int fd, const std::string& bytes) {
    return ::_write(fd, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
}

// Callers count on two things here: the stream starts at the first byte although fd was just
// written to its end, and fclose leaves fd itself usable.
std::string ReadStream(int fd) {
    std::FILE* stream = platform::OpenDescriptorStream(fd, "rb");
    // No test expects this text, so a stream that can't be opened fails the comparison at the
    // caller instead of crashing in fread.
    if (stream == nullptr)
        return "(no stream)";
    std::string bytes;
    char buffer[256];
    // A file of 300 bytes comes as 256, then 44, then 0. A read error also gives 0 in the end, so
    // it shows as missing bytes.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        bytes.append(buffer, got);
    std::fclose(stream);
    return bytes;
}

TEST(WindowsTempFile, AFileWithoutANameVanishesWhenClosedAndReadsBackMeanwhile) {
    const WindowsFolder folder;
    platform::TempFile file;
    ASSERT_TRUE(file.Create(folder.Path(), "TY")) << file.Error();
    ASSERT_TRUE(WriteAll(file.Descriptor(), "line one\nline two\n"));
    // Bytes as written: no CR LF, no stop at 0x1A.
    ASSERT_TRUE(WriteAll(file.Descriptor(), std::string("\x1A\r\n", 3)));
    EXPECT_EQ(ReadStream(file.Descriptor()), std::string("line one\nline two\n\x1A\r\n"));
    // The refused link is expected to close the file as well, which is why the folder is checked
    // next without a call to Close.
    EXPECT_FALSE(file.LinkAs("never.bin")) << "a file made to vanish never gets a name";
    ASSERT_FALSE(file.IsOpen());
    EXPECT_TRUE(folder.Names().empty());

    // The same object must be usable again. This round lets the file go through Close, which has
    // to leave the folder just as empty.
    ASSERT_TRUE(file.Create(folder.Path(), "TY")) << file.Error();
    file.Close();
    EXPECT_TRUE(folder.Names().empty());
}

TEST(WindowsTempFile, AMissingFolderFailsWithTheSystemsReason) {
    const WindowsFolder folder;
    platform::TempFile file;
    EXPECT_FALSE(file.Create(folder.At("gone"), "TY"));
    // The error is compared with the C library's text, so the Win32 failure has to arrive
    // translated to its errno value.
    EXPECT_EQ(file.Error(), std::strerror(ENOENT));
    // An empty path has to fail too, not stand for the current folder.
    EXPECT_FALSE(file.Create("", "TY"));
}

TEST(WindowsTempFile, ALinkableFileReplacesTheNameInOneStep) {
    const WindowsFolder folder;
    folder.Write("out.bin", "old");
    platform::TempFile file;
    // The last argument asks for a file that can take a name later; without it LinkAs is refused,
    // as the first test shows.
    ASSERT_TRUE(file.Create(folder.Path(), ".TY", 0666, true)) << file.Error();
    ASSERT_TRUE(WriteAll(file.Descriptor(), "new content"));
    EXPECT_EQ(folder.Read("out.bin"), "old") << "the old file stays until the new one is in place";
    ASSERT_TRUE(file.LinkAs("out.bin")) << file.Error();
    file.Close();
    EXPECT_EQ(folder.Read("out.bin"), "new content");
    // One name is left: the temporary one has turned into out.bin and does not stay beside it.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.bin"});
}

TEST(WindowsTempFolder, IsNewAndGoesWithItsContent) {
    std::string path;
    {
        // Both folders exist at the same time, so equal names would mean that one had been handed
        // out twice.
        const platform::TempFolder first, second;
        ASSERT_FALSE(first.Path().empty());
        EXPECT_NE(first.Path(), second.Path());
        path = first.Path();
        // rfind with position 0 can match at the very start alone, so this tests for a prefix.
        EXPECT_EQ(path.rfind(platform::TempPath() + "\\tessaly-", 0), 0u) << path;
        // A subfolder with a file in it makes the removal prove that it goes down the tree;
        // removing an empty folder would show less.
        std::filesystem::create_directory(platform::NativePath(path + "\\sub"));
        // The stream is a temporary and closes at the end of this statement. An open file could
        // keep Windows from removing the folder.
        std::ofstream(platform::NativePath(path + "\\sub\\x.bmp")) << "BM";
    }
    EXPECT_FALSE(std::filesystem::exists(platform::NativePath(path)));
}

TEST(WindowsOutputFile, ReplacesAFileOnlyOnCommit) {
    const WindowsFolder folder;
    // The two escaped bytes are é in UTF-8, so the path also has to survive the conversion to
    // UTF-16.
    const std::string name = "caf\xC3\xA9.style";
    folder.Write(name, "old style");
    {
        platform::OutputFile out;
        ASSERT_TRUE(out.Open(folder.At(name), stylefile::OutputFileRule)) << out.Error();
        // Replace means that the output is kept apart from the old file until Commit, which is
        // what lets Discard leave "old style" untouched.
        EXPECT_EQ(out.GetKind(), platform::OutputFile::Kind::Replace);
        ASSERT_TRUE(WriteAll(out.Descriptor(), "half"));
        out.Discard();
    }
    EXPECT_EQ(folder.Read(name), "old style");
    EXPECT_EQ(folder.Names(), std::set<std::string>{name});

    platform::OutputFile out;
    ASSERT_TRUE(out.Open(folder.At(name), stylefile::OutputFileRule)) << out.Error();
    ASSERT_TRUE(WriteAll(out.Descriptor(), "new style"));
    ASSERT_TRUE(out.Commit()) << out.Error();
    EXPECT_EQ(folder.Read(name), "new style");
    // After a commit the name must stand alone too; a temporary file still there would be a second
    // entry.
    EXPECT_EQ(folder.Names(), std::set<std::string>{name});

    // A free name gets the file; forward slashes are separators too.
    platform::OutputFile fresh;
    // At joins with a backslash and the temporary path has more of them. The loop turns each one,
    // so C:\\a\\fresh.style becomes C:/a/fresh.style.
    std::string slashed = folder.At("fresh.style");
    for (char& c : slashed)
        c = c == '\\' ? '/' : c;
    ASSERT_TRUE(fresh.Open(slashed, stylefile::OutputFileRule)) << fresh.Error();
    ASSERT_TRUE(WriteAll(fresh.Descriptor(), "x"));
    ASSERT_TRUE(fresh.Commit()) << fresh.Error();
    EXPECT_EQ(folder.Read("fresh.style"), "x");
}

TEST(WindowsOutputFile, AReadOnlyFileIsNotReplaced) {
    const WindowsFolder folder;
    folder.Write("kept.style", "old style");
    const std::wstring wide = platform::NativePath(folder.At("kept.style")).wstring();
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    platform::OutputFile out;
    // The refusal comes at Open, before a caller has spent work on output that could not be put in
    // place.
    EXPECT_FALSE(out.Open(folder.At("kept.style"), stylefile::OutputFileRule));
    EXPECT_EQ(out.Error(), std::strerror(EACCES));
    EXPECT_EQ(out.ErrorPath(), folder.At("kept.style"));
    // Made read-only while the output is written: the commit refuses.
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The object that failed to open is opened again, so a failure must not leave it unusable.
    ASSERT_TRUE(out.Open(folder.At("kept.style"), stylefile::OutputFileRule)) << out.Error();
    ASSERT_TRUE(WriteAll(out.Descriptor(), "new style"));
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(out.Error(), std::strerror(EACCES));
    EXPECT_EQ(folder.Read("kept.style"), "old style");
    // The refused commit has to remove its temporary file. The attribute is cleared after this
    // because Windows does not readily delete a read-only file, and the folder's destructor
    // ignores such errors.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"kept.style"});
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsOutputFile, RefusesWhatCannotTakeTheOutput) {
    const WindowsFolder folder;
    std::filesystem::create_directory(platform::NativePath(folder.At("sub")));
    struct Case {
        std::string path;
        // The path that the failure is blamed on, which need not be the one asked for: for
        // gone\\x.style it is the missing folder, with its trailing backslash.
        std::string errorPath;
        std::string error;
    } cases[] = {
        {folder.At("sub"), folder.At("sub"), std::strerror(EISDIR)},
        {folder.At("sub") + "\\", folder.At("sub") + "\\", std::strerror(EISDIR)},
        {folder.At("gone\\x.style"), folder.At("gone\\"), std::strerror(ENOENT)},
        {"", "", std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        // A new object for each case, so an error kept from the case before can't pass for this
        // one's.
        platform::OutputFile out;
        EXPECT_FALSE(out.Open(c.path, stylefile::OutputFileRule)) << c.path;
        EXPECT_EQ(out.ErrorPath(), c.errorPath) << c.path;
        EXPECT_EQ(out.Error(), c.error) << c.path;
    }
    // None of the refusals may leave a file behind or create the missing folder.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"sub"});
}

TEST(WindowsOutputFile, ADeviceIsWrittenInPlace) {
    platform::OutputFile out;
    ASSERT_TRUE(out.Open("NUL", stylefile::OutputFileRule)) << out.Error();
    // A device can't be swapped for a finished file, so the bytes go straight to it.
    EXPECT_EQ(out.GetKind(), platform::OutputFile::Kind::InPlace);
    EXPECT_TRUE(WriteAll(out.Descriptor(), "gone"));
    // Commit still has to report success, although there is no file to move into place.
    EXPECT_TRUE(out.Commit()) << out.Error();
}

// The Windows twins tell the kind and follow the caller's rule: here a
// device is refused and a free name written in place (so it fails: nothing
// stands there to be written).
TEST(WindowsOutputFile, TheCallersRuleDecidesWhatIsDoneWithEachKind) {
    const platform::OutputRule noDevices = [](platform::FileKind kind) {
        if (kind == platform::FileKind::CharacterDevice)
            return platform::OutputDecision{platform::OutputAction::Refuse, "no devices here"};
        // The second member is the reason for a refusal; it stays empty where the kind is
        // accepted.
        return platform::OutputDecision{kind == platform::FileKind::None
                                            ? platform::OutputAction::InPlace
                                            : platform::OutputAction::Replace,
                                        {}};
    };
    const WindowsFolder folder;
    platform::OutputFile out;
    EXPECT_FALSE(out.Open("NUL", noDevices));
    // The words of the rule come back unchanged as the error, with no system text added.
    EXPECT_EQ(out.Error(), "no devices here");
    EXPECT_FALSE(out.Open(folder.At("free.style"), noDevices));
    EXPECT_EQ(out.Error(), std::strerror(ENOENT));
    // Writing in place opens what exists and must not create the file on the way to failing.
    EXPECT_TRUE(folder.Names().empty());
}

TEST(WindowsFolder, MakesFilesInsideAHeldFolderAndReplacesOnlyFiles) {
    // Declared first and so destroyed last: the file and both folder objects are gone before the
    // tree under them is removed.
    const WindowsFolder scratch;
    platform::Folder top;
    // With true the missing folders are made, here two levels in one call.
    ASSERT_TRUE(top.Open(scratch.At("unpacked\\style"), true)) << top.Error();
    platform::Folder effects;
    ASSERT_TRUE(top.OpenFolderAt("effects", effects, true)) << top.Error();
    platform::FolderFile file;
    ASSERT_TRUE(file.Open(effects, "NETGET.bmp", false)) << file.Error();
    ASSERT_TRUE(file.Write("BM", 2));
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(scratch.Read("unpacked\\style\\effects\\NETGET.bmp"), "BM");
    EXPECT_EQ(effects.EntryAt("NETGET.bmp"), platform::Folder::Entry::File);
    EXPECT_EQ(top.EntryAt("effects"), platform::Folder::Entry::Folder);
    EXPECT_EQ(top.EntryAt("missing"), platform::Folder::Entry::None);

    EXPECT_FALSE(file.Open(effects, "NETGET.bmp", false)) << "an existing file without replace";
    ASSERT_TRUE(file.Open(effects, "NETGET.bmp", true)) << file.Error();
    ASSERT_TRUE(file.Write("BM2", 3));
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(scratch.Read("unpacked\\style\\effects\\NETGET.bmp"), "BM2");
    {
        platform::FolderFile unfinished;
        ASSERT_TRUE(unfinished.Open(effects, "half.bmp", false)) << unfinished.Error();
        ASSERT_TRUE(unfinished.Write("B", 1));
    } // destroyed before Close: removed
    EXPECT_EQ(effects.Names(), std::vector<std::string>{"NETGET.bmp"});
    // The replace flag is true, yet it covers files alone. The call gives a descriptor, so a
    // negative result is the failure.
    EXPECT_LT(top.OpenFileAt("effects", true), 0) << "a folder is never replaced";
    EXPECT_EQ(top.Error(), "a folder stands there");
    EXPECT_TRUE(effects.RemoveFileAt("NETGET.bmp"));
    EXPECT_TRUE(effects.RemoveFileAt("NETGET.bmp")) << "a missing file is no failure";
    EXPECT_TRUE(effects.Names().empty());
    EXPECT_TRUE(top.SyncAll());
}

TEST(WindowsFileReader, ReadsAFileUnderAnyNameAndRefusesAFolder) {
    const WindowsFolder folder;
    const std::string name = "\xE6\x9D\xB1\xE4\xBA\xAC.bmp";
    // The length is passed because the bytes hold a NUL, at which a plain literal would end after
    // "BM". CR LF and 0x1A would show a read in text mode.
    folder.Write(name, std::string("BM\0\r\n\x1A tail", 10));
    platform::FileReader reader;
    ASSERT_TRUE(reader.Open(folder.At(name), stylefile::ReadableFileRule)) << reader.Error();
    EXPECT_EQ(reader.Size(), 10u);
    char buffer[32];
    // The buffer is larger than the file: the first read gives a short count, the next one 0 for
    // the end.
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), std::string("BM\0\r\n\x1A tail", 10));
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0);

    EXPECT_FALSE(reader.Open(folder.Path(), stylefile::ReadableFileRule));
    EXPECT_EQ(reader.Error(), std::strerror(EISDIR));
    EXPECT_FALSE(reader.Open(folder.At("missing.bmp"), stylefile::ReadableFileRule));
    EXPECT_EQ(reader.Error(), std::strerror(ENOENT));
    EXPECT_FALSE(reader.Open("NUL", stylefile::ReadableFileRule));
    EXPECT_EQ(reader.Error(), "is a character device, not a file");
    // A rule of the caller's own may read a device: as it comes, nothing.
    const platform::ReadRule devicesToo = [](platform::FileKind) { return std::string(); };
    // An empty string from the rule means accepted; other text is the reason for refusing, as with
    // the character device above.
    ASSERT_TRUE(reader.Open("NUL", devicesToo)) << reader.Error();
    EXPECT_TRUE(reader.IsPipe());
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0);
}

TEST(WindowsFileStream, AReadAtAnOffsetLeavesTheWritersPosition) {
    const WindowsFolder folder;
    platform::TempFile file;
    ASSERT_TRUE(file.Create(folder.Path(), "TY")) << file.Error();
    ASSERT_TRUE(WriteAll(file.Descriptor(), "abcdef"));
    char got[8] = {};
    EXPECT_EQ(platform::ReadAt(file.Descriptor(), 1, got, 3), 3);
    // Offset 1 skips the "a", and three bytes from there are "bcd".
    EXPECT_EQ(std::string(got, 3), "bcd");
    EXPECT_EQ(platform::ReadAt(file.Descriptor(), 6, got, 3), 0) << "at the end";
    ASSERT_TRUE(WriteAll(file.Descriptor(), "X"));
    // Had the first ReadAt left the position at 4, the X would have landed on the "e" and given
    // "abcdXf".
    EXPECT_EQ(ReadStream(file.Descriptor()), "abcdefX");
    // A bad descriptor gives -1, which a caller can tell from the 0 at the end of a file.
    EXPECT_EQ(platform::ReadAt(-1, 0, got, 1), -1);
}

TEST(WindowsFileStream, StreamsOverADescriptorAreSynced) {
    const WindowsFolder folder;
    platform::TempFile file;
    ASSERT_TRUE(file.Create(folder.Path(), "TY")) << file.Error();
    std::FILE* stream = platform::OpenDescriptorStream(file.Descriptor(), "wb");
    ASSERT_NE(stream, nullptr);
    // These three bytes may still sit in the stream's buffer, so the calls below have to flush it
    // before there is something to sync.
    std::fputs("a\nb", stream);
    EXPECT_TRUE(platform::StartWriteback(stream));
    EXPECT_TRUE(platform::SyncStream(stream));
    EXPECT_TRUE(platform::SyncWrittenData(platform::StreamDescriptor(stream)));
    std::fclose(stream);
    // The stream is closed by now, but the temporary file's own descriptor must still be open for
    // this read.
    EXPECT_EQ(ReadStream(file.Descriptor()), "a\nb");
}

// The program's manifest makes UTF-8 the code page: the C library's narrow
// calls, which the code outside the platform layer uses, take UTF-8 paths.
TEST(WindowsCodePage, TheCLibraryTakesUtf8Paths) {
    // 65001 is the number Windows gives the UTF-8 code page.
    EXPECT_EQ(::GetACP(), 65001u);
    const WindowsFolder folder;
    const std::string name = "\xE6\x9D\xB1\xE4\xBA\xAC.txt";
    std::FILE* file = std::fopen(folder.At(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("written", file);
    std::fclose(file);
    // Names lists the folder through wide paths, so a name that fopen took in another code page
    // would come back garbled here.
    EXPECT_EQ(folder.Names(), std::set<std::string>{name});
    EXPECT_EQ(folder.Read(name), "written");
}

TEST(WindowsProcessors, TheCountIsThatOfTheAffinityMask) {
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system));
    // One processor for each bit set: a mask of binary 1101 counts as 3. The mask's type differs
    // in width between 32 and 64 bits, hence the cast.
    EXPECT_EQ(platform::UsableProcessorCount(),
              unsigned(std::popcount(static_cast<unsigned long long>(process))));
    // Keeps the lowest set bit. For binary 1100 the complement plus one ends in 0100, and the AND
    // leaves 0100.
    const DWORD_PTR lowest = process & (~process + 1);
    // Where the system refuses the new mask this part is left out. Otherwise the old mask is put
    // back, or the tests after this one would run on a single processor.
    if (::SetProcessAffinityMask(::GetCurrentProcess(), lowest)) {
        EXPECT_EQ(platform::UsableProcessorCount(), 1u) << "as under start /affinity 1";
        ::SetProcessAffinityMask(::GetCurrentProcess(), process);
    }
}

} // namespace
