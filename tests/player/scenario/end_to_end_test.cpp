// The real player with the real bundle, headless, on the demo library: a scenario that plays
// two albums writes its frames, sends the plug-in the messages a player sends, and runs the
// same way twice; --frames ends a long step; a killed run leaves only whole captures.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> TraceLines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    if (line.rfind("trace: ", 0) == 0) lines.push_back(line.substr(7));
    at = end + 1;
  }
  return lines;
}

testsupport::ProcessResult RunTwoAlbums(const std::string& dir) {
  return testsupport::RunPlayer({"--headless", "--size", "320x240", "--trace", "--capture", QString::fromStdString(dir),
                                 "--scenario",
                                 QString::fromStdString(testsupport::DataDir() + "/scenarios/two_albums.txt")});
}

TEST(EndToEnd, ScenarioPlaysTwoAlbumsAndWritesFrames) {
  const std::string dir = testsupport::FreshDir("two_albums");
  const auto result = RunTwoAlbums(dir);
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The scenario's quit step ends it before its last wait.
  EXPECT_NE(result.out.find("scenario ran 376 frames"), std::string::npos) << result.out;

  // The plug-in asks for the display's own size for full screen when it starts.
  testsupport::EnsureApplication();
  const QSize display = QGuiApplication::primaryScreen()->size();
  const std::string fullScreen =
      "show " + std::to_string(display.width()) + "x" + std::to_string(display.height()) + " full screen";
  const std::vector<std::string> expected = {
      "host call rvis", "init", "host call sfop", "show 320x240", "vply \"Departure Board\" 41000 ms",
      // While the logo waits for its intro to end, the coming album's artwork is asked for (and
      // decoded beside the frames), again for each track that comes meanwhile.
      "host call gart", "artwork JPEG", "setp 40900", "vply \"Sleeper Car\" 44000 ms", "host call gart",
      "artwork JPEG",                                                              // the first track ran out
      "vstp", "vply \"Sleeper Car\" 44000 ms", "setp 100",                         // pause and resume
      "vevt what 3 message 30", "vevt what 1 message 0", "vevt what 2 message 0",  // key up, click
      "vply \"Sketch in Ochre\" 35000 ms",
      // The album's case is built once the logo's intro is over; that album has no artwork.
      "host call gart", "artwork none", "host call gart", "artwork none", "hide", "voff", "von ",
      "show 320x240",                              // visualizer off and on
      "hide", fullScreen, "hide", "show 320x240",  // full screen and back
      "hide"};
  EXPECT_EQ(TraceLines(result.err), expected) << result.err;

  for (const char* name : {"album1-start.png", "album1-track2.png", "album4.png", "fullscreen.png"}) {
    QImage frame(QString::fromStdString(dir + "/" + name));
    ASSERT_FALSE(frame.isNull()) << name;
    EXPECT_EQ(frame.width(), std::string(name) == "fullscreen.png" ? display.width() : 320) << name;
    // Something is drawn in the middle of the area: the logo case, then the album's.
    const QRgb middle = frame.pixel(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(std::max({qRed(middle), qGreen(middle), qBlue(middle)}), 128) << name;
  }
  EXPECT_EQ(QImage(QString::fromStdString(dir + "/fullscreen.png")).height(), display.height());
}

TEST(EndToEnd, HeadlessScenariosAreRepeatable) {
  const std::string a = testsupport::FreshDir("repeat_a"), b = testsupport::FreshDir("repeat_b");
  ASSERT_EQ(RunTwoAlbums(a).exitCode, 0);
  ASSERT_EQ(RunTwoAlbums(b).exitCode, 0);
  for (const char* name : {"album1-start.png", "album4.png"})
    EXPECT_EQ(QImage(QString::fromStdString(a + "/" + name)), QImage(QString::fromStdString(b + "/" + name))) << name;
}

TEST(EndToEnd, BadScenarioLinesAndAMissingLibraryAreReportedAndTheRunGoesOn) {
  const std::string dir = testsupport::FreshDir("bad_scenario");
  const std::string scenario = dir + "/bad.txt";
  {
    QFile file(QString::fromStdString(scenario));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The capture's folder would be inside the scenario file itself, so it cannot be made.
    file.write(
        ("play album 1 track 1\nwiggle 3\nplay album 99 track 1\nwait 5\ncapture " + scenario + "/x.png\n").c_str());
  }
  const auto result =
      testsupport::RunPlayer({"--headless", "--size", "128x96", "--scenario", QString::fromStdString(scenario),
                              "--library", QString::fromStdString(dir + "/no-music")});
  ASSERT_FALSE(result.crashed) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("bad.txt:2: unknown step \"wiggle\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("no music found"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("bad.txt:1: there is no track 1 of album 1"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("bad.txt:3: there is no track 1 of album 99"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("bad.txt:5: cannot write the capture"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("scenario ran 5 frames"), std::string::npos) << result.out;
}

TEST(EndToEnd, WindowRunsAScenarioThroughItsSmallFormAndFullScreen) {
  const std::string dir = testsupport::FreshDir("window_scenario");
  const std::string scenario = dir + "/window.txt";
  {
    QFile file(QString::fromStdString(scenario));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "play album 3 track 1\nwait 5\nsmall-window on\nwait 3\nsmall-window off\nwait 3\n"
        "fullscreen on\nwait 3\nkey escape\nwait 3\ncapture window.png\nquit\n");
  }
  // On the silent clock, where a track is announced the moment it is chosen: the order of the
  // window's own messages is what is checked here (tests/player/app/audio_end_to_end_test.cpp
  // has the window with sound).
  const auto result =
      testsupport::RunPlayer({"--size", "400x300", "--trace", "--no-audio", "--capture", QString::fromStdString(dir),
                              "--scenario", QString::fromStdString(scenario)},
                             60000);
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = TraceLines(result.err);
  auto find = [&](const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(text, 0) == 0) return i;
    return lines.size();
  };
  const std::size_t play = find("vply \"Paper Satellites\"", 0);
  ASSERT_LT(play, lines.size()) << result.err;
  // The small form hides the area and the full window shows it again; then full screen and back.
  const std::size_t hidden = find("hide", play);
  const std::size_t shown = find("show", hidden);
  const std::size_t full = find("show", shown + 1);
  ASSERT_LT(full, lines.size()) << result.err;
  EXPECT_NE(lines[full].find("full screen"), std::string::npos) << result.err;
  EXPECT_LT(find("vevt what 3 message 27", full), lines.size()) << result.err;
  EXPECT_LT(find("show", find("hide", full)), lines.size()) << "back in the window\n" << result.err;
  EXPECT_FALSE(QImage(QString::fromStdString(dir + "/window.png")).isNull());
}

TEST(EndToEnd, FramesEndsTheRunInsideALongDrag) {
  const std::string dir = testsupport::FreshDir("long_drag");
  const std::string scenario = dir + "/drag.txt";
  {
    QFile file(QString::fromStdString(scenario));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("drag 10 10 300 200 100000\nwait 5\n");
  }
  const auto result = testsupport::RunPlayer(
      {"--headless", "--size", "320x240", "--frames", "10", "--scenario", QString::fromStdString(scenario)});
  ASSERT_FALSE(result.crashed) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("scenario ran 10 frames"), std::string::npos) << result.out;
}

// A run killed while it writes a frame every frame: whatever is there under a frame's name is a
// whole picture, never an empty or cut-short file.
TEST(EndToEnd, AKilledRunLeavesOnlyWholeCaptures) {
  const std::string dir = testsupport::FreshDir("killed_capture");
  const std::string frames = dir + "/frames";
  const std::string scenario = dir + "/long.txt";
  {
    QFile file(QString::fromStdString(scenario));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("play album 1 track 1\nwait 1000000\n");
  }
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const std::string home = testsupport::FreshPlayerHome();
  environment.insert("HOME", QString::fromStdString(home));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
  environment.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
  process.setProcessEnvironment(environment);
  // Large frames, so that writing one takes most of a frame's time and the kill is likely to
  // fall inside a write.
  process.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"),
                {"--headless", "--size", "1280x720", "--capture", QString::fromStdString(frames), "--capture-every",
                 "1", "--scenario", QString::fromStdString(scenario)});
  ASSERT_TRUE(process.waitForStarted(10000));
  QDir folder(QString::fromStdString(frames));
  QElapsedTimer waited;
  waited.start();
  while (folder.entryList({"frame-*.png"}, QDir::Files).size() < 8 && waited.elapsed() < 60000 &&
         process.state() == QProcess::Running)
    QThread::msleep(5);
  ::kill(pid_t(process.processId()), SIGKILL);
  process.waitForFinished(30000);
  const QStringList names = folder.entryList({"frame-*.png"}, QDir::Files);
  ASSERT_GE(names.size(), 8) << process.readAllStandardError().toStdString();
  for (const QString& name : names) {
    const QImage image(folder.filePath(name));
    EXPECT_EQ(image.size(), QSize(1280, 720)) << name.toStdString();
  }
}

}  // namespace
