// Damaged copies of the demo files (bytes overwritten, files cut short) must scan without
// crashing: each either gives a track with what could be read or is skipped with a message.
#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(DamagedScan, CorruptedAndTruncatedCopiesOfEveryFormat) {
  QTemporaryDir dir;
  std::mt19937 random(20240611u);
  int made = 0;
  for (const auto& entry : fs::recursive_directory_iterator(MARLIVO_SOURCE_DIR "/demo")) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext == ".jpg" || ext == ".png") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int variant = 0; variant < 6; ++variant) {
      std::string damaged = bytes;
      if (variant < 4) {
        // Overwrite a run of bytes somewhere in the first 16 KB, where the tags are.
        std::size_t limit = std::min<std::size_t>(damaged.size(), 16384);
        std::size_t at = random() % limit;
        std::size_t length = 1 + random() % 64;
        for (std::size_t i = at; i < std::min(limit, at + length); ++i) damaged[i] = char(random());
      } else {
        damaged.resize(std::size_t(random() % std::max<std::size_t>(1, damaged.size() / (variant == 4 ? 2 : 50))));
      }
      std::string name = std::to_string(made++) + ext;
      std::ofstream(dir.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary) << damaged;
    }
  }
  ASSERT_GT(made, 100);
  testing::internal::CaptureStderr();
  player::Library lib = player::ScanLibrary(dir.path().toStdString());
  testing::internal::GetCapturedStderr();
  EXPECT_LE(lib.TrackCount(), std::size_t(made));
  for (const player::Album& album : lib.albums)
    for (const player::Track& t : album.tracks) {
      EXPECT_FALSE(t.title.empty()) << t.path;
      player::LoadArtwork(t);  // must not crash either
    }
}

}  // namespace
