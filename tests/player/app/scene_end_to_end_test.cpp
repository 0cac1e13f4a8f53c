// The real player with the real bundle, headless on the demo library: after the logo's intro
// the first album's case arrives, and the captured frames show that album's embedded artwork
// on the case's front while the case turns.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "tests/support/FrameMatch.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kCaptures = 130;

using testsupport::FrontMatch;
using testsupport::Palette;

struct Mean {
  double r = 0, g = 0, b = 0;
};
Mean MeanOf(const QImage& image) {
  Mean m;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      m.r += qRed(p);
      m.g += qGreen(p);
      m.b += qBlue(p);
    }
  const double n = double(image.width()) * image.height();
  m.r /= n;
  m.g /= n;
  m.b /= n;
  return m;
}

TEST(SceneEndToEnd, TheFirstAlbumsArtworkShowsOnTheFrontOfTheTurningCase) {
  const player::Library library = player::ScanLibrary(testsupport::SourceDir() + "/demo");
  ASSERT_FALSE(library.albums.empty());
  const player::Album& first = library.albums.front();
  ASSERT_EQ(first.title, "Night Trains");
  const player::Artwork art = player::LoadArtwork(first.tracks.front());
  ASSERT_FALSE(art.Empty()) << "the first demo album has its artwork embedded";
  const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(art.bytes.data()), int(art.bytes.size()))
                             .convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());

  // The logo's intro and the first exchange, then captures over more than a whole turn.
  const std::string dir = testsupport::FreshDir("scene_end_to_end");
  const std::string scenario = dir + "/turn.txt";
  {
    QFile file(QString::fromStdString(scenario));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    std::string steps = "play album 1 track 1\nwait 4\ncapture logo.png\nwait 200\n";
    for (int i = 0; i < kCaptures; ++i) steps += "wait 3\ncapture turn-" + std::to_string(i) + ".png\n";
    steps += "quit\n";
    file.write(steps.c_str());
  }
  const auto result =
      testsupport::RunPlayer({"--headless", "--size", QString("%1x%2").arg(kWidth).arg(kHeight), "--capture",
                              QString::fromStdString(dir), "--scenario", QString::fromStdString(scenario)});
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const std::vector<QRgb> palette = Palette(picture);
  QRect box;
  const QImage logo(QString::fromStdString(dir + "/logo.png"));
  ASSERT_FALSE(logo.isNull());
  EXPECT_GT(FrontMatch(logo, picture, palette, &box), 40) << "the album has not arrived during the intro";

  double best = 255;
  QRect bestBox;
  QImage bestFrame;
  for (int i = 0; i < kCaptures; ++i) {
    const QImage frame = QImage(QString::fromStdString(dir + "/turn-" + std::to_string(i) + ".png"))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(frame.isNull()) << i;
    const double match = FrontMatch(frame, picture, palette, &box);
    if (match < best) {
      best = match;
      bestBox = box;
      bestFrame = frame;
    }
  }
  if (!bestFrame.isNull()) bestFrame.save(QString::fromStdString(dir + "/best-front.png"));
  ASSERT_LT(best, 20) << "no frame shows the artwork upright on the case's front";
  // The front is a square insert of a good part of the area's height.
  EXPECT_NEAR(double(bestBox.width()) / bestBox.height(), 1.0, 0.15);
  EXPECT_GT(bestBox.height(), kHeight / 3);
  // And its colours are the artwork's.
  const Mean shown = MeanOf(bestFrame.copy(bestBox)), drawn = MeanOf(picture);
  EXPECT_NEAR(shown.r, drawn.r, 15);
  EXPECT_NEAR(shown.g, drawn.g, 15);
  EXPECT_NEAR(shown.b, drawn.b, 15);
}

// A bundle that lost the window files of its off-screen windows cannot compose covers: the
// plug-in says so and stays dark, and the player plays on to the end of its run.
TEST(SceneEndToEnd, ABundleWithoutItsOffscreenWindowFilesStaysDarkAndThePlayerGoesOn) {
  const std::string dir = testsupport::FreshDir("scene_damaged_bundle");
  const QString bundle = QString::fromStdString(dir + "/Marlivo.bundle");
  ASSERT_EQ(
      QProcess::execute("cp", {"-R", QString::fromStdString(testsupport::BuildDir() + "/Marlivo.bundle"), bundle}), 0);
  for (const char* file : {"Canvas.ui", "Text.ui"})
    ASSERT_TRUE(QFile::remove(bundle + "/Contents/Resources/" + file)) << file;

  const auto result =
      testsupport::RunPlayer({"--headless", "--plugin", bundle, "--size", "320x240", "--frames", "900", "--capture",
                              QString::fromStdString(dir + "/frames"), "--capture-every", "300"});
  ASSERT_FALSE(result.crashed) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("the bundle has no window file \"Canvas\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("the bundle is damaged"), std::string::npos) << result.err;
  const QImage last(QString::fromStdString(dir + "/frames/frame-000900.png"));
  ASSERT_FALSE(last.isNull());
  EXPECT_EQ(MeanOf(last.convertToFormat(QImage::Format_RGB32)).r, 0.0);
}

}  // namespace
