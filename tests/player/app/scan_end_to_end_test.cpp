// The real player with the real bundle, headless, on a library that hides hostile files among
// its music: a sparse 4 GB file, a text file and an empty file named ".mp3".  The run is not
// held up by them (TagLib would search the 4 GB for most of an hour), names each once, and
// plays the album beside them.
#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ScanEndToEnd, HostileFilesDoNotHoldUpTheRunAndAreNamedOnceEach) {
  const std::string library = testsupport::FreshDir("scan_hostile_library");
  const std::string album = library + "/Mira Holm/Paper Satellites";
  fs::create_directories(album);
  for (const auto& entry : fs::directory_iterator(testsupport::SourceDir() + "/demo/Mira Holm/Paper Satellites"))
    fs::copy_file(entry.path(), album + "/" + entry.path().filename().string());
  fs::create_directories(library + "/Junk");
  {
    QFile text(QString::fromStdString(library + "/Junk/notes.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Not music: a text file that only has the name of one.\n");
    QFile empty(QString::fromStdString(library + "/Junk/empty.mp3"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  }
  const std::string huge = library + "/Junk/huge.mp3";
  const int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const bool sparse = ftruncate(fd, off_t(4) << 30) == 0;
  close(fd);
  if (!sparse) GTEST_SKIP() << "this file system holds no 4 GB sparse file";

  const auto result = testsupport::RunPlayer(
      {"--headless", "--frames", "3", "--size", "160x120", "--trace", "--library", QString::fromStdString(library)});
  fs::remove(huge);
  ASSERT_FALSE(result.crashed) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Count(result.err, "huge.mp3: not an audio file (no MPEG audio frames at its start); skipped"), 1u)
      << result.err;
  EXPECT_EQ(Count(result.err, "notes.mp3"), 1u) << result.err;
  EXPECT_NE(result.err.find("notes.mp3: not an audio file"), std::string::npos) << result.err;
  EXPECT_EQ(Count(result.err, "empty.mp3: empty file; skipped"), 1u) << result.err;
  EXPECT_NE(result.err.find("trace: vply \"Paper Satellites\""), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("3 tracks in 1 albums"), std::string::npos) << result.out;
}

}  // namespace
