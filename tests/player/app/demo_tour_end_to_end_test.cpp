// The real player with the real bundle on the README's demo tour, headless as scripts/run plays
// it (scripts/demo-tour.txt at 960 x 540): in the last second of every album, the frames
// captured there show the case turning, after the first album's track change as after every
// album change.  And the same in the player's window, with the track changing when the case is
// half round from its front.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

constexpr int kWidth = 960, kHeight = 540;
// Captures in the last second of an album (120 frames), counted back from its last frame: its
// first frame, its middle and its last, 60 frames apart (a twelfth of a turn at the default
// speed).
constexpr int kCaptureOffsets[] = {119, 59, 0};

std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// One album's part of the tour: its number and the frame on which its last second ends.
struct AlbumEnd {
  int album = 0;
  int frame = 0;
};

// The tour as it is, with captures at the end of every album's part: each `wait` that runs past
// a capture frame is cut there.  `ends` gets where each album's part ends.
std::string WithCaptures(const std::string& tour, std::vector<AlbumEnd>* ends) {
  // First pass: where the albums change.
  {
    std::istringstream lines(tour);
    std::string line;
    int frame = 0, album = 0;
    while (std::getline(lines, line)) {
      int n = 0, track = 0, frames = 0;
      if (std::sscanf(line.c_str(), "play album %d track %d", &n, &track) == 2) {
        if (album != 0 && n != album) ends->push_back({album, frame});
        album = n;
      } else if (std::sscanf(line.c_str(), "wait %d", &frames) == 1) {
        frame += frames;
      }
    }
    if (album != 0) ends->push_back({album, frame});
  }
  struct Capture {
    int frame;
    std::string name;
  };
  std::vector<Capture> captures;
  for (const AlbumEnd& end : *ends)
    for (int offset : kCaptureOffsets)
      captures.push_back(
          {end.frame - offset, "album" + std::to_string(end.album) + "-" + std::to_string(offset) + ".png"});
  std::sort(captures.begin(), captures.end(), [](const Capture& a, const Capture& b) { return a.frame < b.frame; });

  std::istringstream lines(tour);
  std::string line, out;
  int frame = 0;
  std::size_t next = 0;
  while (std::getline(lines, line)) {
    int frames = 0;
    if (std::sscanf(line.c_str(), "wait %d", &frames) != 1) {
      out += line + "\n";
      continue;
    }
    const int until = frame + frames;
    while (next < captures.size() && captures[next].frame <= until) {
      if (captures[next].frame > frame) out += "wait " + std::to_string(captures[next].frame - frame) + "\n";
      frame = std::max(frame, captures[next].frame);
      out += "capture " + captures[next].name + "\n";
      ++next;
    }
    if (until > frame) out += "wait " + std::to_string(until - frame) + "\n";
    frame = until;
  }
  return out;
}

// Pixels that differ clearly between two frames.
int Changed(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60) ++n;
    }
  return n;
}

TEST(DemoTourEndToEnd, TheCaseTurnsInTheLastSecondOfEveryAlbum) {
  const std::string tour = ReadFile(testsupport::SourceDir() + "/scripts/demo-tour.txt");
  ASSERT_FALSE(tour.empty()) << "scripts/demo-tour.txt";
  std::vector<AlbumEnd> ends;
  const std::string scenario = WithCaptures(tour, &ends);
  ASSERT_GE(ends.size(), 2u) << "the tour plays several albums";

  const std::string dir = testsupport::FreshDir("demo_tour");
  const std::string path = dir + "/tour.txt";
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(scenario.c_str());
  }
  // As scripts/run runs it headless, with only the captures above written.
  const auto result =
      testsupport::RunPlayer({"--library", QString::fromStdString(testsupport::SourceDir() + "/demo"), "--headless",
                              "--scenario", QString::fromStdString(path), "--frames", "5000", "--capture",
                              QString::fromStdString(dir), "--size", QString("%1x%2").arg(kWidth).arg(kHeight)});
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;

  for (const AlbumEnd& end : ends) {
    SCOPED_TRACE("album " + std::to_string(end.album) + ", ending at frame " + std::to_string(end.frame));
    std::vector<QImage> frames;
    for (int offset : kCaptureOffsets) {
      const std::string name = dir + "/album" + std::to_string(end.album) + "-" + std::to_string(offset) + ".png";
      frames.push_back(QImage(QString::fromStdString(name)).convertToFormat(QImage::Format_RGB32));
      ASSERT_FALSE(frames.back().isNull()) << name;
      ASSERT_EQ(frames.back().size(), QSize(kWidth, kHeight));
    }
    // Half a second of the case's turn changes a good part of its picture; text that stays, or
    // a play time that moves on, changes far less.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      const int changed = Changed(frames[i], frames[i + 1]);
      std::printf("album %d, %d frames before its end: %d pixels changed in the next 60 frames\n", end.album,
                  kCaptureOffsets[i], changed);
      EXPECT_GT(changed, kWidth * kHeight / 50)
          << "the case stood still " << kCaptureOffsets[i] << " frames before the end";
    }
  }
}

TEST(DemoTourEndToEnd, InAWindowTheCaseTurnsOnAfterATrackChangeAndTheNextAlbumArrivesSpinning) {
  const std::string dir = testsupport::FreshDir("demo_window");
  const std::string path = dir + "/window.txt";
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // After the intro and the first exchange the case turns from near its front; 700 frames in
    // it is half round, far from the front, when the second track starts.
    file.write(
        "play album 1 track 1\nwait 700\nplay album 1 track 2\nwait 300\ncapture track-a.png\n"
        "wait 60\ncapture track-b.png\nplay album 2 track 1\nwait 400\ncapture album-a.png\n"
        "wait 60\ncapture album-b.png\nquit\n");
  }
  const auto result = testsupport::RunPlayer(
      {"--size", "640x360", "--capture", QString::fromStdString(dir), "--scenario", QString::fromStdString(path)});
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* name : {"track", "album"}) {
    const QImage a = QImage(QString::fromStdString(dir + "/" + name + "-a.png")).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromStdString(dir + "/" + name + "-b.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(a.isNull()) << name;
    ASSERT_EQ(a.size(), b.size()) << name;
    EXPECT_GT(Changed(a, b), a.width() * a.height() / 50) << "after the " << name << " change the case stood still";
  }
}

}  // namespace
