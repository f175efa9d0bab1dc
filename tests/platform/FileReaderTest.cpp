#include "CfbReader.h"
#include "platform/FileReader.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FileReader, ReadsAFileToItsEndInBlocks) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("data.bin").toStdString();
    std::string data;
    for (int i = 0; i < 10000; ++i)
        data.push_back(char(i * 7));
    ASSERT_TRUE(testing_cfb::WriteWholeFile(path, data));

    platform::FileReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.Size(), data.size());
    std::string got;
    char block[4096];
    long long n;
    while ((n = reader.Read(block, sizeof block)) > 0)
        got.append(block, std::size_t(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, data);
}

TEST(FileReader, RefusesMissingFilesAndFolders) {
    QTemporaryDir dir;
    platform::FileReader reader;
    EXPECT_FALSE(reader.Open(dir.filePath("missing").toStdString()));
    EXPECT_EQ(reader.Error(), "No such file or directory");
    EXPECT_FALSE(reader.Open(dir.path().toStdString()));
    EXPECT_EQ(reader.Error(), "Is a directory");
    EXPECT_FALSE(reader.IsOpen());
}

TEST(FileReader, AFileCutWhileReadIsAnError) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("shrinks.bin").toStdString();
    ASSERT_TRUE(testing_cfb::WriteWholeFile(path, std::string(9000, 'x')));
    platform::FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    char block[8000];
    EXPECT_EQ(reader.Read(block, sizeof block), 8000);
    std::filesystem::resize_file(path, 8000);
    EXPECT_EQ(reader.Read(block, sizeof block), -1);
    EXPECT_NE(reader.Error().find("cut short"), std::string::npos);
}

} // namespace
