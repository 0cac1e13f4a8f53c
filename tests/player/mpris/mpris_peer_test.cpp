// Real peers on a private bus: the player follows mpv (with its MPRIS plug-in, no audio output)
// playing the end of one demo album's track and then the next album, and shows each album's
// artwork on the case; and playerctl pauses, skips, seeks and reads our own player, which lets
// the bus change nothing but playback.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "tests/player/mpris/PrivateBus.h"
#include "tests/support/FrameMatch.h"
#include "tests/support/TestSupport.h"

namespace {

using mpristest::PrivateBus;
using mpristest::WaitFor;

// How well a frame shows the picture on the case's front (255 when there is no front).
double FrontMatch(const QImage& frame, const QImage& picture) {
  return testsupport::FrontMatch(frame, picture, testsupport::Palette(picture));
}

QImage Picture(const std::string& trackPath) {
  const player::Artwork art = player::ReadEmbeddedArtwork(trackPath);
  if (!art.Empty())
    return QImage::fromData(reinterpret_cast<const uchar*>(art.bytes.data()), int(art.bytes.size()))
        .convertToFormat(QImage::Format_RGB32);
  return QImage(QString::fromStdString(player::FolderArtworkPath(trackPath))).convertToFormat(QImage::Format_RGB32);
}

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    for (const char* tool : {"mpv", "playerctl"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " is not installed (scripts/debian-packages.txt)";
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    watcher = bus.Connect("watcher");
  }
  bool Registered(const QString& name) { return watcher.interface()->isServiceRegistered(name).value(); }

  PrivateBus bus;
  QDBusConnection watcher{QString()};
};

TEST_F(PeerTest, FollowsMpvFromOneAlbumToTheNext) {
  const std::string demo = testsupport::SourceDir() + "/demo";
  const std::string first = demo + "/The Quiet Tides/Harbour Lights/04 The Last Ferry.flac";
  const std::string second = demo + "/Mira Holm/Paper Satellites/02 Orbit of a Teacup.mp3";
  player::Track last;
  ASSERT_TRUE(player::ReadTrack(first, &last));
  ASSERT_GT(last.duration_ms, 5000u);
  const QImage firstArt = Picture(first), secondArt = Picture(second);
  ASSERT_FALSE(firstArt.isNull());
  ASSERT_FALSE(secondArt.isNull());

  // mpv waits, paused, 2 s before the end of the first file; the scenario's "play" goes to mpv
  // over the bus, and mpv moves on to the other album by itself.
  const std::string home = testsupport::FreshPlayerHome();
  QProcess mpv;
  mpv.setProcessEnvironment(bus.Environment(home));
  mpv.start("mpv", {"--no-config", "--ao=null", "--vo=null", "--no-video", "--really-quiet", "--pause",
                    "--script=/usr/lib/mpv-mpris/mpris.so", "--{",
                    QString("--start=%1").arg(double(last.duration_ms - 2000) / 1000.0), QString::fromStdString(first),
                    "--}", QString::fromStdString(second)});
  ASSERT_TRUE(mpv.waitForStarted(5000));
  ASSERT_TRUE(WaitFor([&] { return Registered("org.mpris.MediaPlayer2.mpv"); })) << "mpv did not take its bus name";

  constexpr int kSecondCaptures = 30;
  // Frames keep pace with the wall clock in follow mode, so each wait gives mpv at least as long.
  const std::string dir = testsupport::FreshDir("mpris-follow-mpv");
  QFile scenario(QString::fromStdString(dir + "/follow.txt"));
  ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
  QByteArray steps = "wait 600\n";
  for (int i = 0; i < 12; ++i) steps += "wait 40\ncapture first-" + QByteArray::number(i) + ".png\n";
  steps += "play\nwait 900\n";
  // The case turns slowly: captures over a good part of a turn find its front.
  for (int i = 0; i < kSecondCaptures; ++i) steps += "wait 50\ncapture second-" + QByteArray::number(i) + ".png\n";
  scenario.write(steps);
  scenario.close();
  QProcess player;
  player.setProcessEnvironment(bus.Environment(home));
  player.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"),
               {"--follow", "mpv", "--headless", "--size", "640x400", "--capture", QString::fromStdString(dir),
                "--scenario", scenario.fileName(), "--trace"});
  ASSERT_TRUE(player.waitForStarted(5000));
  // A loaded machine draws slowly; the wait is bounded only by the test's own time limit.
  const bool finished = player.waitForFinished(280000);
  mpv.terminate();
  mpv.waitForFinished(5000);
  ASSERT_TRUE(finished) << "the player did not finish";
  const std::string out = player.readAllStandardOutput().toStdString();
  const std::string err = player.readAllStandardError().toStdString();
  ASSERT_EQ(player.exitStatus(), QProcess::NormalExit) << err;
  EXPECT_NE(out.find("following org.mpris.MediaPlayer2.mpv"), std::string::npos) << out;
  // Paused, the first track is a track change; played, it resumes; then mpv moves on.
  const std::size_t shown = err.find("ctrk \"The Last Ferry\""), played = err.find("vply \"The Last Ferry\""),
                    next = err.find("vply \"Orbit of a Teacup\"");
  ASSERT_NE(shown, std::string::npos) << err;
  ASSERT_NE(played, std::string::npos) << err;
  ASSERT_NE(next, std::string::npos) << err;
  EXPECT_LT(shown, played);
  EXPECT_LT(played, next);

  auto best = [&](const char* prefix, const QImage& art) {
    double match = 255;
    for (int i = 0; i < (prefix[0] == 'f' ? 12 : kSecondCaptures); ++i) {
      const QString name = QString::fromStdString(dir) + "/" + prefix + QString::number(i) + ".png";
      const QImage frame = QImage(name).convertToFormat(QImage::Format_RGB32);
      EXPECT_FALSE(frame.isNull()) << name.toStdString();
      if (!frame.isNull()) match = std::min(match, FrontMatch(frame, art));
    }
    return match;
  };
  // Each album's frames show its own artwork better than the other album's.  The second cover,
  // a busy picture, matches less closely in perspective, hence the smaller margin.
  const double firstOnFirst = best("first-", firstArt), secondOnFirst = best("first-", secondArt);
  const double secondOnSecond = best("second-", secondArt), firstOnSecond = best("second-", firstArt);
  const std::string matches =
      "first album's frames: " + std::to_string(firstOnFirst) + " / " + std::to_string(secondOnFirst) +
      ", second album's frames: " + std::to_string(secondOnSecond) + " / " + std::to_string(firstOnSecond);
  EXPECT_LT(firstOnFirst, 25) << matches;
  EXPECT_LT(secondOnSecond, 40) << matches;
  EXPECT_LT(firstOnFirst + 15, secondOnFirst) << matches;
  EXPECT_LT(secondOnSecond + 5, firstOnSecond) << matches;
  std::printf("artwork matches (lower is better): %s\n", matches.c_str());
}

TEST_F(PeerTest, PlayerctlControlsOurPlayerAndTheBusChangesNothingElse) {
  const player::Library library = player::ScanLibrary(testsupport::SourceDir() + "/demo");
  ASSERT_GE(library.albums.size(), 1u);
  ASSERT_GE(library.albums[0].tracks.size(), 2u);
  const std::string home = testsupport::FreshPlayerHome();
  const QProcessEnvironment environment = bus.Environment(home);
  QProcess player;
  player.setProcessEnvironment(environment);
  player.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"), {"--size", "320x240"});
  ASSERT_TRUE(player.waitForStarted(5000));
  ASSERT_TRUE(WaitFor([&] { return Registered("org.mpris.MediaPlayer2.marlivo"); }, 30000))
      << player.readAllStandardError().toStdString();
  auto ctl = [&](const QStringList& args) {
    return QString::fromStdString(mpristest::Run("playerctl", QStringList{"-p", "marlivo"} + args, environment))
        .trimmed();
  };
  auto becomes = [&](const QStringList& args, const QString& wanted) {
    QString last;
    const bool ok = WaitFor([&] { return (last = ctl(args)) == wanted; }, 10000);
    EXPECT_TRUE(ok) << args.join(' ').toStdString() << ": \"" << last.toStdString() << "\", not \""
                    << wanted.toStdString() << "\"";
    return ok;
  };
  const QString firstTitle = QString::fromStdString(library.albums[0].tracks[0].title);
  const QString secondTitle = QString::fromStdString(library.albums[0].tracks[1].title);
  becomes({"status"}, "Playing");
  becomes({"metadata", "xesam:title"}, firstTitle);
  EXPECT_EQ(ctl({"metadata", "xesam:album"}), QString::fromStdString(library.albums[0].title));
  // The artwork is a picture file a desktop can show.
  const QString art = ctl({"metadata", "mpris:artUrl"});
  ASSERT_TRUE(art.startsWith("file://")) << art.toStdString();
  QFile picture(QUrl(art).toLocalFile());
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << art.toStdString();
  EXPECT_NE(player::PictureFormat(picture.readAll().toStdString()), OSType(0));

  ctl({"pause"});
  becomes({"status"}, "Paused");
  ctl({"next"});
  becomes({"metadata", "xesam:title"}, secondTitle);
  ctl({"play"});
  becomes({"status"}, "Playing");
  ctl({"position", "10"});
  EXPECT_TRUE(WaitFor([&] { return ctl({"position"}).toDouble() >= 10.0; }, 10000)) << ctl({"position"}).toStdString();

  // Nothing but playback: no address to open, no volume or rate to set, no quitting.
  QDBusConnection peer = bus.Connect("peer");
  QDBusMessage open = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.marlivo", "/org/mpris/MediaPlayer2",
                                                     "org.mpris.MediaPlayer2.Player", "OpenUri");
  open << QStringLiteral("file:///etc/passwd");
  EXPECT_EQ(peer.call(open, QDBus::Block, 5000).type(), QDBusMessage::ErrorMessage);
  QDBusMessage set = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.marlivo", "/org/mpris/MediaPlayer2",
                                                    "org.freedesktop.DBus.Properties", "Set");
  set << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Rate")
      << QVariant::fromValue(QDBusVariant(4.0));
  EXPECT_EQ(peer.call(set, QDBus::Block, 5000).type(), QDBusMessage::ErrorMessage);
  QDBusMessage quit = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.marlivo", "/org/mpris/MediaPlayer2",
                                                     "org.mpris.MediaPlayer2", "Quit");
  peer.call(quit, QDBus::Block, 5000);
  EXPECT_EQ(ctl({"metadata", "xesam:title"}), secondTitle);
  EXPECT_EQ(player.state(), QProcess::Running);

  player.terminate();
  ASSERT_TRUE(player.waitForFinished(30000));
  EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
}

}  // namespace
