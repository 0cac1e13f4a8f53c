// case-viewer on the demo library: one picture of each view per album in the player's album
// order, the table of albums with artwork or a composed front, and one line for a library that
// cannot be read.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "tests/support/TestSupport.h"

namespace {

testsupport::ProcessResult RunViewer(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(testsupport::FreshDir("case_viewer_runtime")));
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(testsupport::BuildDir() + "/case-viewer"), arguments);
  return testsupport::FinishProcess(process, "case-viewer", 180000);
}

using testsupport::Lines;

TEST(CaseViewer, DrawsEveryAlbumOfTheDemoInThePlayersOrder) {
  const std::string out = testsupport::FreshDir("case_viewer_demo");
  const auto result = RunViewer({"--library", QString::fromStdString(testsupport::SourceDir() + "/demo"), "--out",
                                 QString::fromStdString(out), "--size", "400x300"});
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const player::Library library = player::ScanLibrary(testsupport::SourceDir() + "/demo");
  QFile tsv(QString::fromStdString(out + "/albums.tsv"));
  ASSERT_TRUE(tsv.open(QIODevice::ReadOnly));
  const std::vector<std::string> rows = Lines(tsv.readAll().toStdString());
  ASSERT_EQ(rows.size(), library.albums.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const player::Album& album = library.albums[i];
    const bool art = !player::LoadArtwork(album.tracks.front()).Empty();
    char nn[24];
    std::snprintf(nn, sizeof nn, "%02zu", i + 1);
    const std::string artist = album.artist.empty() ? album.tracks.front().albumArtist : album.artist;
    EXPECT_EQ(rows[i], std::string(nn) + "\t" + artist + "\t" + album.title + "\t" + (art ? "artwork" : "composed"));
    for (const char* view : {"front", "back", "spine"}) {
      const QImage picture(QString::fromStdString(out + "/" + nn + "-" + view + ".png"));
      ASSERT_FALSE(picture.isNull()) << nn << " " << view;
      EXPECT_EQ(picture.size(), QSize(400, 300));
    }
  }
  const QImage sheet(QString::fromStdString(out + "/contact-sheet.png"));
  ASSERT_FALSE(sheet.isNull());
  EXPECT_GT(sheet.height(), sheet.width()) << "one row per album";

  // The first album's front shows its artwork in the middle; its spine is a narrow upright strip.
  const QImage front = QImage(QString::fromStdString(out + "/01-front.png")).convertToFormat(QImage::Format_RGB32);
  const player::Artwork artwork = player::LoadArtwork(library.albums.front().tracks.front());
  const QImage picture =
      QImage::fromData(reinterpret_cast<const uchar*>(artwork.bytes.data()), int(artwork.bytes.size()));
  ASSERT_FALSE(picture.isNull());
  const QRgb shown = front.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0);
  const QRgb middle =
      front.copy(180, 120, 60, 60).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0);
  const QRgb drawn =
      picture.copy(picture.width() * 2 / 5, picture.height() * 2 / 5, picture.width() / 5, picture.height() / 5)
          .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          .pixel(0, 0);
  EXPECT_NEAR(qRed(middle), qRed(drawn), 30);
  EXPECT_NEAR(qGreen(middle), qGreen(drawn), 30);
  EXPECT_NEAR(qBlue(middle), qBlue(drawn), 30);
  EXPECT_NE(shown, qRgb(0, 0, 0));
  const QImage spine = QImage(QString::fromStdString(out + "/01-spine.png")).convertToFormat(QImage::Format_RGB32);
  int lit = 0;
  for (int x = 0; x < spine.width(); ++x)
    if (qGray(spine.pixel(x, spine.height() / 2)) > 20) ++lit;
  EXPECT_GT(lit, 4);
  EXPECT_LT(lit, spine.width() / 6) << "the spine, not the front";
}

struct BadCase {
  const char* name;
  QStringList arguments;
  const char* message;
};

class CaseViewerRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(CaseViewerRefuses, WithOneLineAndANonZeroExit) {
  const BadCase& c = GetParam();
  const auto result = RunViewer(c.arguments);
  ASSERT_FALSE(result.crashed) << result.err;
  EXPECT_NE(result.exitCode, 0);
  const std::vector<std::string> lines = Lines(result.err);
  ASSERT_EQ(lines.size(), 1u) << result.err;
  EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseViewerRefuses,
    ::testing::Values(BadCase{"MissingLibrary",
                              {"--library", "/nonexistent/music", "--out", "/tmp/case-viewer-unused"},
                              "no library"},
                      BadCase{"LibraryIsAFile",
                              {"--library", MARLIVO_SOURCE_DIR "/README.md", "--out", "/tmp/case-viewer-unused"},
                              "not a readable folder"},
                      BadCase{"NoLibraryGiven", {"--out", "/tmp/case-viewer-unused"}, "usage"},
                      BadCase{"BadSize", {"--library", "/tmp", "--out", "/tmp/x", "--size", "12"}, "--size"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
