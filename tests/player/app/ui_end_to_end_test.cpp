// The real player with the real bundle, headless on the demo library, driven by scenarios: the
// logo's intro and the first album arriving with its text, a drag and double-clicks on the case,
// the wheel on long lyrics, a new track of the same album, full screen and back, damaged
// settings, and the settings saved when the run is interrupted or terminated.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>

#include <signal.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

constexpr int kWidth = 640, kHeight = 400;

// The settings of a first launch, as the plug-in writes them, changed where a test needs it.
std::map<std::string, int> FirstLaunch() {
  return {{"Version", 220},      {"SpinSpeed", 500},    {"ToolbarShow", 0},
          {"AboutShow", 0},      {"OptionsShow", 0},    {"MonitorShow", 0},
          {"Egged", 0},          {"CDSize", 300},       {"Advanced", 0},
          {"EscapeKey", 0},      {"MarlivoMenu", 1},    {"Shading", 1},
          {"FullScreenRes", 1},  {"LayoutLines", 0},    {"BlankCover", 0},
          {"AntiAlias", 1},      {"BlackWhiteText", 1}, {"HardwareMipMap", 1},
          {"MaxTextureSize", 1}, {"AssertPolicy", 1},   {"ComposerClassicalOnly", 0},
          {"Stability", 1},      {"BeforeMarlivo", 2},  {"AfterMarlivo", 1},
          {"ShowH", 0},          {"Song", 1},           {"Artist", 1},
          {"Album", 1},          {"Time", 0},           {"Layout", 1},
          {"ScreenFont", 6},     {"SpineStyle", 5},     {"SpineFont", 9},
          {"BlurBack", 2},       {"ReverseBack", 1},    {"BackStyle", 2},
          {"SongList", 1},       {"Format", 1},         {"BackFont", 1},
          {"Composer", 0},       {"Year", 0},           {"Lyrics", 1},
          {"ScreenCaps", 0},     {"SpineCaps", 1},      {"BackCaps", 0}};
}

// Writes the player's settings file in a home folder, as a run of the player leaves it.
void StoreSettings(const std::string& home, const std::map<std::string, int>& keys) {
  const QString path = QString::fromStdString(testsupport::PlayerSettingsFile(home));
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n <dict>\n";
  for (const auto& [key, value] : keys)
    xml += "  <key>Marlivo:" + key + "</key>\n  <integer>" + std::to_string(value) + "</integer>\n";
  xml += " </dict>\n</plist>\n";
  file.write(xml.c_str());
}

struct PlayerRun {
  testsupport::ProcessResult result;
  std::string dir;
  QImage Frame(const std::string& name) const {
    return QImage(QString::fromStdString(dir + "/" + name + ".png")).convertToFormat(QImage::Format_RGB32);
  }
};

// Runs a scenario headless at kWidth x kHeight in `home` (fresh when empty).
PlayerRun RunScenario(const std::string& name, const std::string& steps, const std::string& home = "") {
  PlayerRun run;
  run.dir = testsupport::FreshDir("ui_end_to_end/" + name);
  const std::string scenario = run.dir + "/scenario.txt";
  QFile file(QString::fromStdString(scenario));
  if (file.open(QIODevice::WriteOnly)) file.write((steps + "quit\n").c_str());
  file.close();
  run.result = testsupport::RunPlayer(
      {"--headless", "--size", QString("%1x%2").arg(kWidth).arg(kHeight), "--capture", QString::fromStdString(run.dir),
       "--scenario", QString::fromStdString(scenario), "--trace"},
      180000, home);
  return run;
}

// The mean difference per channel (0 ... 255) of two pictures inside a rectangle.
double Difference(const QImage& a, const QImage& b, QRect r = QRect()) {
  if (r.isNull()) r = a.rect();
  double sum = 0;
  long n = 0;
  for (int y = r.top(); y <= r.bottom(); y += 2)
    for (int x = r.left(); x <= r.right(); x += 2) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      n += 3;
    }
  return n ? sum / double(n) : 0;
}

// Pixels near white in a rectangle: text.
int Bright(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) ++n;
    }
  return n;
}

// Pixels that are not background in a rectangle.
int Lit(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) + qGreen(p) + qBlue(p) > 60) ++n;
    }
  return n;
}

// How many rows the text beside the case (the right half) moved from `a` to `b`, negative
// upward: the shift that best lays the rows' bright-pixel counts of one over the other's.
int VerticalShift(const QImage& a, const QImage& b) {
  auto profile = [](const QImage& image) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
      rows.push_back(Bright(image, QRect(image.width() / 2, y, image.width() / 2, 1)));
    return rows;
  };
  const std::vector<int> pa = profile(a), pb = profile(b);
  const int h = int(pa.size());
  int best = 0;
  double bestCost = 1e300;
  for (int shift = -h / 2; shift <= h / 2; ++shift) {
    double cost = 0;
    int n = 0;
    for (int y = 0; y < h; ++y) {
      const int z = y + shift;
      if (z < 0 || z >= h) continue;
      cost += std::abs(pa[std::size_t(y)] - pb[std::size_t(z)]);
      ++n;
    }
    if (n > h / 3 && cost / n < bestCost) {
      bestCost = cost / n;
      best = shift;
    }
  }
  return best;
}

void ExpectRan(const PlayerRun& run) {
  ASSERT_FALSE(run.result.crashed) << run.result.err;
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
}

// The text side of layout 1: the right third of the area; the case keeps to the left.
const QRect kTextSide(kWidth * 2 / 3, 0, kWidth / 3, kHeight);
const QRect kCaseSide(0, 0, kWidth / 2, kHeight);

TEST(UIEndToEnd, TheLogoTurnsBeforeTheFirstAlbumArrivesWithItsText) {
  const std::string home = testsupport::FreshPlayerHome();
  StoreSettings(home, FirstLaunch());
  const PlayerRun run = RunScenario("intro",
                                    "play album 1 track 1\nwait 10\ncapture logo.png\nwait 80\ncapture logo-back.png\n"
                                    "wait 600\ncapture album.png\n",
                                    home);
  ExpectRan(run);
  const QImage logo = run.Frame("logo"), back = run.Frame("logo-back"), album = run.Frame("album");
  ASSERT_FALSE(logo.isNull());
  // The logo has no text beside it; the album has its song, artist and album.
  EXPECT_LT(Bright(logo, kTextSide), 20);
  EXPECT_GT(Bright(album, kTextSide), 200) << "the track's text beside the case";
  EXPECT_GT(Lit(logo, kCaseSide), 2000) << "the logo case is drawn (growing from nothing)";
  EXPECT_GT(Difference(logo, back, kCaseSide), 8) << "the logo case turned";
  EXPECT_GT(Difference(logo, album, kCaseSide), 8) << "the album's case took its place";
  // The player sent the track before the intro was over; the plug-in asked for its artwork once
  // the logo had turned.
  EXPECT_NE(run.result.err.find("trace: host call gart"), std::string::npos) << run.result.err;
}

TEST(UIEndToEnd, DoubleClicksTurnTheCaseToItsBackAndBackAndADragTurnsItWithInertia) {
  const std::string home = testsupport::FreshPlayerHome();
  auto settings = FirstLaunch();
  settings["Layout"] = 7;  // no text: the case in the middle
  StoreSettings(home, settings);
  const int cx = kWidth / 2, cy = kHeight / 2;
  const std::string at = std::to_string(cx) + " " + std::to_string(cy);
  const PlayerRun run = RunScenario("mouse",
                                    "play album 1 track 1\nwait 400\n"
                                    "double-click " +
                                        at +
                                        "\nwait 200\ncapture back.png\n"
                                        "double-click " +
                                        at +
                                        "\nwait 200\ncapture front.png\nwait 20\ncapture front-later.png\n"
                                        "drag " +
                                        at + " " + std::to_string(cx + 150) + " " + std::to_string(cy) +
                                        " 10\n"
                                        "capture dragged.png\nwait 20\ncapture spun.png\n",
                                    home);
  ExpectRan(run);
  const QImage back = run.Frame("back"), front = run.Frame("front"), later = run.Frame("front-later");
  const QImage dragged = run.Frame("dragged"), spun = run.Frame("spun");
  ASSERT_FALSE(back.isNull());
  EXPECT_GT(Difference(back, front), 6) << "the back is not the front";
  EXPECT_LT(Difference(front, later), 1) << "at its front the case rests";
  EXPECT_GT(Difference(front, dragged), 6) << "the drag turned the case";
  EXPECT_GT(Difference(dragged, spun), 3) << "released, it goes on turning";
}

TEST(UIEndToEnd, TheWheelScrollsLongLyricsAndBack) {
  const std::string home = testsupport::FreshPlayerHome();
  StoreSettings(home, FirstLaunch());
  // The third album's first track, "Paper Satellites", has lyrics longer than the area.
  const PlayerRun run = RunScenario("wheel",
                                    "play album 3 track 1\nwait 800\ncapture top.png\n"
                                    "wheel 500 200 -40\nwait 240\ncapture scrolled.png\n"
                                    "wheel 500 200 40\nwait 400\ncapture again.png\n",
                                    home);
  ExpectRan(run);
  const QImage top = run.Frame("top"), scrolled = run.Frame("scrolled"), again = run.Frame("again");
  ASSERT_FALSE(top.isNull());
  EXPECT_GT(Bright(top, kTextSide), 200) << "lyrics beside the case";
  // How far the text's lines moved: scrolled on, up by some lines; scrolled back, not at all.
  const int scrolledBy = VerticalShift(top, scrolled), backBy = VerticalShift(top, again);
  EXPECT_LT(scrolledBy, -40) << "the lyrics moved up";
  EXPECT_NEAR(backBy, 0, 6) << "and came back";
}

TEST(UIEndToEnd, ANewTrackOfTheSameAlbumChangesTheTextWithoutAnExchange) {
  const std::string home = testsupport::FreshPlayerHome();
  StoreSettings(home, FirstLaunch());
  // The track changes when the case has turned half round from its front: the text is gone
  // before the case has settled at the front, and the case must turn on all the same.
  const PlayerRun run = RunScenario("same_album",
                                    "play album 1 track 1\nwait 700\ncapture first.png\nnext\n"
                                    "wait 10\ncapture changing-10.png\nwait 10\ncapture changing-20.png\n"
                                    "wait 10\ncapture changing-30.png\nwait 300\ncapture second.png\n"
                                    "wait 60\ncapture second-later.png\n",
                                    home);
  ExpectRan(run);
  const QImage first = run.Frame("first"), second = run.Frame("second");
  ASSERT_FALSE(first.isNull());
  EXPECT_GT(Bright(second, kTextSide), 200);
  EXPECT_GT(Difference(first, second, kTextSide), 1.5) << "another song's name";
  // The case stays where it is while the text changes: an exchange would have swung it away
  // into the distance by now.
  for (const char* name : {"changing-10", "changing-20", "changing-30"})
    EXPECT_GT(Lit(run.Frame(name), kCaseSide), Lit(first, kCaseSide) / 4) << name;
  EXPECT_NE(run.result.err.find("vply \"Sleeper Car\""), std::string::npos) << run.result.err;
  EXPECT_GT(Difference(second, run.Frame("second-later"), kCaseSide), 3) << "the case turns on after the track change";
}

TEST(UIEndToEnd, LeavingFullScreenBringsTheCaseBackToItsActualSize) {
  const std::string home = testsupport::FreshPlayerHome();
  auto settings = FirstLaunch();
  settings["Layout"] = 7;
  settings["CDSize"] = 200;  // smaller than the actual size
  StoreSettings(home, settings);
  const std::string at = std::to_string(kWidth / 2) + " " + std::to_string(kHeight / 2);
  const PlayerRun run =
      RunScenario("full_screen",
                  "play album 1 track 1\nwait 400\ncapture windowed.png\n"
                  "fullscreen on\nwait 60\ncapture full.png\nfullscreen off\nwait 200\ncapture back.png\n",
                  home);
  ExpectRan(run);
  const QImage windowed = run.Frame("windowed"), full = run.Frame("full"), back = run.Frame("back");
  ASSERT_FALSE(full.isNull());
  EXPECT_GT(full.width(), kWidth);
  // The case is larger after full screen than before: the actual size, not the stored 200.
  const int before = Lit(windowed, windowed.rect()), after = Lit(back, back.rect());
  EXPECT_GT(after, before * 3 / 2) << before << " lit pixels before, " << after << " after";
}

// Reads one of the plug-in's integers from the player's settings file in a home folder.
int SavedSetting(const std::string& home, const std::string& key) {
  QFile file(QString::fromStdString(testsupport::PlayerSettingsFile(home)));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = file.readAll();
  const qsizetype at = text.indexOf(QByteArray("<key>Marlivo:") + key.c_str() + "</key>");
  if (at < 0) return -1;
  const qsizetype open = text.indexOf("<integer>", at), close = text.indexOf("</integer>", at);
  if (open < 0 || close < open) return -1;
  return text.mid(open + 9, close - open - 9).toInt();
}

TEST(UIEndToEnd, ACaseResizedWithTheControlKeyKeepsItsSizeAfterARestart) {
  const std::string home = testsupport::FreshPlayerHome();
  auto settings = FirstLaunch();
  settings["Layout"] = 7;  // no text: nothing limits the case's size
  settings["CDSize"] = 200;
  StoreSettings(home, settings);
  const std::string settle =
      "play album 1 track 1\nwait 400\ndouble-click 320 200\nwait 200\n"
      "double-click 320 200\nwait 200\n";
  // A move to the right with the control key held: one size unit a pixel.
  std::string steps = settle + "capture small.png\nmouse move 100 300\n";
  for (int x = 120; x <= 240; x += 20) steps += "mouse move " + std::to_string(x) + " 300 control\nwait 1\n";
  steps += "mouse move 240 300\nwait 200\ncapture resized.png\n";
  const PlayerRun first = RunScenario("restart_first", steps, home);
  ExpectRan(first);
  EXPECT_NEAR(SavedSetting(home, "CDSize"), 340, 2) << first.result.err;
  const PlayerRun second = RunScenario("restart_second", settle + "capture restarted.png\n", home);
  ExpectRan(second);
  const QImage small = first.Frame("small"), resized = first.Frame("resized"), restarted = second.Frame("restarted");
  ASSERT_FALSE(restarted.isNull());
  EXPECT_GT(Lit(resized, resized.rect()), Lit(small, small.rect()) * 3 / 2) << "the move made the case larger";
  EXPECT_LT(Difference(resized, restarted), 2) << "and after the restart it is as large again";
  EXPECT_NEAR(SavedSetting(home, "CDSize"), 340, 2);
}

TEST(UIEndToEnd, DamagedSettingsStillShowTheAlbum) {
  const std::string home = testsupport::FreshPlayerHome();
  auto settings = FirstLaunch();
  settings["Layout"] = 99;
  settings["ScreenFont"] = 500;
  settings["CDSize"] = -40;
  StoreSettings(home, settings);
  const PlayerRun run = RunScenario("damaged", "play album 1 track 1\nwait 400\ncapture album.png\n", home);
  ExpectRan(run);
  EXPECT_NE(run.result.err.find("screen layout 99"), std::string::npos) << run.result.err;
  EXPECT_NE(run.result.err.find("case size -40"), std::string::npos) << run.result.err;
  const QImage album = run.Frame("album");
  EXPECT_GT(Lit(album, album.rect()), kWidth * kHeight / 8) << "the case is there";
}

// A run stopped by a signal: the player quits the normal way and the plug-in saves.
void ExpectSavedOnSignal(int signal, const char* name) {
  const std::string home = testsupport::FreshPlayerHome();
  QDir().mkpath(QString::fromStdString(home + "/.config"));
  QDir().mkpath(QString::fromStdString(home + "/.local/share"));
  const std::string dir = testsupport::FreshDir(std::string("ui_end_to_end/signal_") + name);
  const std::string scenario = dir + "/scenario.txt";
  QFile file(QString::fromStdString(scenario));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("play album 1 track 1\nwait 1000000\n");
  file.close();
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", QString::fromStdString(home));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
  environment.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"),
                {"--headless", "--size", "320x240", "--trace", "--scenario", QString::fromStdString(scenario)});
  ASSERT_TRUE(process.waitForStarted(10000));
  // Once the view is shown the plug-in is set up (its first port does it) and has settings to save.
  process.setReadChannel(QProcess::StandardError);
  QByteArray err;
  while (!err.contains("trace: vply") && process.waitForReadyRead(30000)) err += process.readAllStandardError();
  ASSERT_TRUE(err.contains("trace: vply")) << err.toStdString();
  ::kill(pid_t(process.processId()), signal);
  ASSERT_TRUE(process.waitForFinished(60000)) << name;
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
  EXPECT_EQ(process.exitCode(), 0) << name << process.readAllStandardError().toStdString();
  QFile settings(QString::fromStdString(testsupport::PlayerSettingsFile(home)));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << name << ": no settings were saved";
  const QByteArray text = settings.readAll();
  const qsizetype key = text.indexOf("<key>Marlivo:Version</key>");
  ASSERT_GE(key, 0) << text.toStdString();
  EXPECT_EQ(text.indexOf("<integer>220</integer>", key), text.indexOf("<integer>", key)) << text.toStdString();
}

TEST(UIEndToEnd, AnInterruptedTerminatedOrHungUpRunSavesTheSettings) {
  ExpectSavedOnSignal(SIGINT, "SIGINT");
  ExpectSavedOnSignal(SIGTERM, "SIGTERM");
  ExpectSavedOnSignal(SIGHUP, "SIGHUP");
}

TEST(UIEndToEnd, ThePluginOptionIsNotReadByQt) {
  const auto result = testsupport::RunPlayer({"--headless", "--frames", "2", "--size", "128x96", "--plugin",
                                              QString::fromStdString(testsupport::BuildDir() + "/Marlivo.bundle")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("No such plugin"), std::string::npos) << result.err;
}

}  // namespace
