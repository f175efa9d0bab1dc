// A stream written from a file without a name of its own is named after the
// file, whatever separators its Windows path has.
#include "cfb/Storage.h"
#include "stylefile/StreamWriters.h"

// After the program's headers: <windows.h> makes macros of some of their names.
#include "WindowsFolder.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

TEST(WindowsStreamNames, AFileStreamIsNamedAfterTheFileNotItsFolder) {
    const wintest::WindowsFolder folder;
    folder.Write("Metrics.txt", "Border:2");
    folder.Write("Colors.scheme.txt", "Face:1,2,3");
    cfb::Storage storage = cfb::Storage::CreateDocfile();
    for (const std::string& path : {folder.At("Metrics.txt"), folder.Path() + "/Colors.scheme.txt"})
        EXPECT_EQ(stylefile::WriteFileStream(path.c_str(), storage, nullptr), 1) << path;
    ASSERT_TRUE(storage.Release()) << storage.Error();
    const cfb::Tree& tree = storage.Planned()->Elements();
    std::set<std::string> names;
    for (std::size_t i = 1; i < tree.Count(); ++i)
        names.insert(tree.PathOf(i));
    EXPECT_EQ(names, (std::set<std::string>{"Colors.scheme", "Metrics"}));
}

} // namespace
