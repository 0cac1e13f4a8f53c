// File references and data forks: sizes from the catalogue, whole and partial reads, and the
// errors a caller sees for missing files and bad fork numbers.
#include "toolbox/Files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <string>

namespace {

class FilesFixture : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static const UInt8* P(const std::string& s) { return reinterpret_cast<const UInt8*>(s.c_str()); }
};

TEST_F(FilesFixture, CatalogueSizeAndWholeRead) {
  std::string bytes("\x1bLua\0\x01\x02 data", 12);
  FSRef ref;
  Boolean isDir = true;
  ASSERT_EQ(FSPathMakeRef(P(Write("a.scpt", bytes)), &ref, &isDir), noErr);
  EXPECT_FALSE(isDir);
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr), noErr);
  EXPECT_EQ(info.dataLogicalSize, bytes.size());

  HFSUniStr255 fork;
  FSGetDataForkName(&fork);
  FSIORefNum n = 0;
  ASSERT_EQ(FSOpenFork(&ref, fork.length, fork.unicode, fsRdPerm, &n), noErr);
  char buffer[32] = {};
  ByteCount actual = 0;
  EXPECT_EQ(FSReadFork(n, fsFromStart, 0, bytes.size(), buffer, &actual), noErr);
  EXPECT_EQ(actual, bytes.size());
  EXPECT_EQ(std::memcmp(buffer, bytes.data(), bytes.size()), 0);
  // Asking for more than is there reads what there is and says so.
  EXPECT_EQ(FSReadFork(n, fsFromStart, 4, 100, buffer, &actual), eofErr);
  EXPECT_EQ(actual, bytes.size() - 4);
  EXPECT_EQ(FSCloseFork(n), noErr);
  EXPECT_EQ(FSCloseFork(n), rfNumErr);
  EXPECT_EQ(FSReadFork(n, fsFromStart, 0, 1, buffer, &actual), rfNumErr);
}

TEST_F(FilesFixture, MissingAndRemovedFiles) {
  FSRef ref;
  EXPECT_EQ(FSPathMakeRef(P(dir.filePath("missing").toStdString()), &ref, nullptr), fnfErr);
  std::string path = Write("gone", "x");
  ASSERT_EQ(FSPathMakeRef(P(path), &ref, nullptr), noErr);
  std::remove(path.c_str());
  FSCatalogInfo info{};
  EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr), fnfErr);
  FSIORefNum n = 0;
  EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &n), fnfErr);
}

TEST_F(FilesFixture, FoldersHaveNoDataFork) {
  FSRef ref;
  Boolean isDir = false;
  ASSERT_EQ(FSPathMakeRef(P(dir.path().toStdString()), &ref, &isDir), noErr);
  EXPECT_TRUE(isDir);
  FSIORefNum n = 0;
  EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &n), permErr);
  const UniChar rsrc[] = {'r', 's', 'r', 'c'};
  ASSERT_EQ(FSPathMakeRef(P(Write("f", "x")), &ref, nullptr), noErr);
  EXPECT_EQ(FSOpenFork(&ref, 4, rsrc, fsRdPerm, &n), errFSBadForkName);
}

}  // namespace
