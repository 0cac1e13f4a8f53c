// The player in a window with sound, on libmpv's null output (the audio clock without a sound
// device), driven by scenarios: the audio clock is the plug-in's time, a seek moves it, the next
// track follows when the sound of one ends (a file cut short ends early, a file that will not
// decode is skipped unannounced), the views follow the scenario's view and search lines, and
// where the user was comes back at the next start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TraceLines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(at, end - at);
    if (line.rfind("trace: ", 0) == 0) lines.push_back(line.substr(7));
    at = end + 1;
  }
  return lines;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Two demo albums: Études pour Cordes, whose first track keeps its tags and length but whose
// audio is random bytes (it opens and decodes to nothing), and Paper Satellites, whose first
// track is cut to a tenth (its tags still say 33 s; about 3 s can be heard).
std::string BadLibrary(const std::string& dir) {
  const fs::path root = fs::path(dir) / "library";
  for (const char* album : {"Kestrel Quartet/\xC3\x89tudes pour Cordes", "Mira Holm/Paper Satellites"}) {
    fs::create_directories(root / album);
    for (const auto& entry : fs::directory_iterator(fs::path(testsupport::SourceDir()) / "demo" / album))
      fs::copy_file(entry.path(), root / album / entry.path().filename());
  }
  const fs::path etude = root / "Kestrel Quartet/\xC3\x89tudes pour Cordes/01 Etude 1.flac";
  std::string flac = ReadAll(etude);
  std::size_t at = 4;  // the metadata blocks after "fLaC", up to the last one
  while (at + 4 <= flac.size()) {
    const bool last = (unsigned char)flac[at] & 0x80;
    at += 4 + ((std::size_t((unsigned char)flac[at + 1]) << 16) | (std::size_t((unsigned char)flac[at + 2]) << 8) |
               std::size_t((unsigned char)flac[at + 3]));
    if (last) break;
  }
  flac.resize(std::min(at, flac.size()));
  std::mt19937 random(22u);
  for (int i = 0; i < 200000; ++i) flac.push_back(char(random()));
  WriteAll(etude, flac);
  const fs::path satellites = root / "Mira Holm/Paper Satellites/01 Paper Satellites.mp3";
  const std::string mp3 = ReadAll(satellites);
  WriteAll(satellites, mp3.substr(0, mp3.size() / 10));
  return root.string();
}

// The player in a window (the tests run under an X server) with sound on the null output.
testsupport::ProcessResult RunWindowed(const std::string& dir, const std::string& steps, QStringList extra = {},
                                       const std::string& home = "", const QString& audioOptions = QString()) {
  const std::string scenario = dir + "/scenario.txt";
  WriteAll(scenario, steps + "quit\n");
  const QString folder = QString::fromStdString(home.empty() ? testsupport::FreshPlayerHome() : home);
  QDir().mkpath(folder + "/.config");
  QDir().mkpath(folder + "/.local/share");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", folder);
  environment.insert("XDG_CONFIG_HOME", folder + "/.config");
  environment.insert("XDG_DATA_HOME", folder + "/.local/share");
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  if (!audioOptions.isEmpty()) environment.insert("MARLIVO_AUDIO_OPTIONS", audioOptions);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"),
                QStringList{"--audio-output", "null", "--trace", "--scenario", QString::fromStdString(scenario),
                            "--capture", QString::fromStdString(dir)} +
                    extra);
  return testsupport::FinishProcess(process, "marlivo-player", 180000);
}

// Index of the first line from `from` on that starts with `text`; lines.size() when none.
std::size_t Find(const std::vector<std::string>& lines, const std::string& text, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(text, 0) == 0) return i;
  return lines.size();
}

TEST(AudioEndToEnd, TheSoundsClockDrivesThePluginThroughASkipASeekAndTwoEnds) {
  const std::string dir = testsupport::FreshDir("audio_clock");
  const std::string library = BadLibrary(dir);
  // Album 1 track 1 will not decode; track 2 is 46 s long: a seek to 44 s leaves 2 s of it,
  // then the cut-short track plays its 3 s, and the next one starts.  Ten seconds of frames in
  // all: on the silent clock neither of those last two tracks would have ended.
  const auto result = RunWindowed(dir, "play album 1 track 1\nwait heard 1200\nwait 120\nseek 44\nwait 480\nwait 480\n",
                                  {"--size", "320x200", "--library", QString::fromStdString(library)});
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("01 Etude 1.flac: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("; skipping it"), std::string::npos) << result.err;
  const std::vector<std::string> lines = TraceLines(result.err);
  EXPECT_EQ(Find(lines, "vply \"\xC3\x89tude No. 1"), lines.size()) << "the plug-in never hears of it\n" << result.err;
  const std::size_t etude = Find(lines, "vply \"\xC3\x89tude No. 2 in A minor: Lento\" 46000 ms");
  const std::size_t seek = Find(lines, "setp 44000", etude);
  const std::size_t cut = Find(lines, "vply \"Paper Satellites\" 33071 ms", seek);
  const std::size_t next = Find(lines, "vply \"Orbit of a Teacup\"", cut);
  ASSERT_LT(etude, lines.size()) << result.err;
  EXPECT_LT(seek, lines.size()) << result.err;
  EXPECT_LT(cut, lines.size()) << result.err;
  EXPECT_LT(next, lines.size()) << "the cut-short track ends with its sound\n" << result.err;
  // No position the plug-in hears lies past the length of the track it plays.
  long length = 0;
  for (const std::string& line : lines) {
    if (line.rfind("vply ", 0) == 0) length = std::stol(line.substr(line.rfind("\" ") + 2));
    if (line.rfind("setp ", 0) == 0) {
      EXPECT_LE(std::stol(line.substr(5)), length) << line;
    }
  }
}

TEST(AudioEndToEnd, ThePluginsTimeKeepsToTheSoundNotToTheFrames) {
  const std::string dir = testsupport::FreshDir("audio_pace");
  // The null output told to play twice as fast as the wall clock: the plug-in's own clock, moved
  // by the frames, falls behind what is heard, and is told the audio clock's position again and
  // again, though the scenario never seeks.
  const auto result = RunWindowed(dir, "play album 3 track 1\nwait heard 1200\nwait 240\n", {"--size", "320x200"}, "",
                                  QStringLiteral("ao-null-speed=2"));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = TraceLines(result.err);
  const std::size_t play = Find(lines, "vply \"Paper Satellites\"");
  ASSERT_LT(play, lines.size()) << result.err;
  std::vector<long> told;
  for (std::size_t i = play; i < lines.size(); ++i)
    if (lines[i].rfind("setp ", 0) == 0) told.push_back(std::stol(lines[i].substr(5)));
  ASSERT_GE(told.size(), 2u) << result.err;
  for (std::size_t i = 1; i < told.size(); ++i) {
    EXPECT_GT(told[i], told[i - 1]) << result.err;
  }
}

// Pixels of a picture that are not near white: the ink of text, covers, stripes.
int Inked(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) + qGreen(p) + qBlue(p) < 600) ++n;
    }
  return n;
}

TEST(AudioEndToEnd, ScenarioLinesChooseTheViewsAndTheSearchFiltersTheList) {
  const std::string dir = testsupport::FreshDir("views");
  const auto result =
      RunWindowed(dir,
                  "play album 3 track 1\nwait heard 1200\nwait 60\nview list\nwait 5\ncapture list.png\n"
                  "search \"sketch\"\nwait 5\ncapture search.png\nsearch \"\"\nview album\n"
                  "wait 60\ncapture album.png\nview visualizer\nwait 120\ncapture visualizer.png\n"
                  "volume 30\nwait 5\n",
                  {"--size", "640x360"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = TraceLines(result.err);
  // The list hides the visualizer's area from the plug-in, its own view shows it again.
  const std::size_t play = Find(lines, "vply \"Paper Satellites\"");
  const std::size_t hidden = Find(lines, "hide", play);
  ASSERT_LT(hidden, lines.size()) << result.err;
  EXPECT_LT(Find(lines, "show 640x360", hidden), lines.size()) << result.err;
  const QImage list(QString::fromStdString(dir + "/list.png")), search(QString::fromStdString(dir + "/search.png"));
  const QImage album(QString::fromStdString(dir + "/album.png")),
      visualizer(QString::fromStdString(dir + "/visualizer.png"));
  ASSERT_FALSE(list.isNull());
  ASSERT_FALSE(search.isNull());
  ASSERT_FALSE(album.isNull());
  ASSERT_FALSE(visualizer.isNull());
  EXPECT_EQ(list.size(), QSize(640, 360));
  // Twenty tracks, then the three sketches: far less text.
  EXPECT_GT(Inked(list), 3 * Inked(search));
  EXPECT_GT(Inked(search), 0);
  // Covers fill the grid; the visualizer draws the case on black.
  EXPECT_GT(Inked(album), 640 * 360 / 10);
  EXPECT_NE(album, list);
  EXPECT_GT(Inked(visualizer), 640 * 360 / 2);
}

TEST(AudioEndToEnd, WhereTheUserWasComesBackAtTheNextStart) {
  const std::string home = testsupport::FreshPlayerHome();
  const std::string first = testsupport::FreshDir("remember/first");
  // Album 2 track 2 (46 s long), 10 s in, at 40 % volume, shown in the album grid.
  auto result =
      RunWindowed(first, "play album 2 track 2\nwait heard 1200\nseek 10\nvolume 40\nview album\nwait 60\n", {}, home);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QString file = QString::fromStdString(home + "/.config/marlivo-player/player.conf");
  {
    QSettings kept(file, QSettings::IniFormat);
    EXPECT_EQ(kept.value("volume").toInt(), 40);
    EXPECT_EQ(kept.value("view").toString(), "album");
    EXPECT_TRUE(kept.value("track/path").toString().endsWith("02 Etude 2.flac"))
        << kept.value("track/path").toString().toStdString();
    EXPECT_GE(kept.value("track/position_ms").toInt(), 10000);
    EXPECT_FALSE(kept.value("window/geometry").toByteArray().isEmpty());
  }
  // The plug-in's preferences are a file of their own, untouched by the player's.
  EXPECT_NE(file.toStdString(), testsupport::PlayerSettingsFile(home));
  const std::string second = testsupport::FreshDir("remember/second");
  result = RunWindowed(second, "wait 10\ncapture grid.png\nplay\nwait heard 1200\nwait 5\n", {}, home);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = TraceLines(result.err);
  // Nothing plays before "play", which resumes the remembered track where it was.
  const std::size_t play = Find(lines, "vply");
  ASSERT_LT(play, lines.size()) << result.err;
  EXPECT_EQ(lines[play].rfind("vply \"\xC3\x89tude No. 2 in A minor: Lento\"", 0), 0u) << result.err;
  ASSERT_LT(play + 1, lines.size());
  ASSERT_EQ(lines[play + 1].rfind("setp ", 0), 0u) << result.err;
  const long position = std::stol(lines[play + 1].substr(5));
  EXPECT_GE(position, 10000) << result.err;
  EXPECT_LT(position, 20000) << result.err;
  // The view was the album grid: no visualizer was shown, and the capture is of covers.
  EXPECT_EQ(Find(lines, "show"), lines.size()) << result.err;
  QSettings kept(file, QSettings::IniFormat);
  EXPECT_EQ(kept.value("volume").toInt(), 40);
  EXPECT_FALSE(QImage(QString::fromStdString(second + "/grid.png")).isNull());
}

}  // namespace
