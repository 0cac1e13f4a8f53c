// Real peers on a private bus: the player follows mpv (with its MPRIS plug-in, no audio output),
// and playerctl pauses, skips, seeks and reads our own player, which lets the bus change nothing
// but playback.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <string>

#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "tests/player/mpris/PrivateBus.h"
#include "tests/support/TestSupport.h"

namespace {

using mpristest::PrivateBus;
using mpristest::WaitFor;

// gtest builds a new fixture for every test, so each test has a bus of its own and no names left
// over from another. The watcher connection only asks which names are taken.
class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    // A skip here leaves SetUp at once and gtest does not run the test body; a failed ASSERT below
    // does the same.
    for (const char* tool : {"mpv", "playerctl"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " is not installed (scripts/debian-packages.txt)";
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    watcher = bus.Connect("watcher");
  }
  bool Registered(const QString& name) { return watcher.interface()->isServiceRegistered(name).value(); }

  PrivateBus bus;
  // QDBusConnection has no default constructor, so the member is a placeholder until SetUp assigns
  // the real connection. Registered must not be called before that.
  QDBusConnection watcher{QString()};
};

// A smoke test with a real player: mpv takes its bus name, and the player follows its track,
// paused and then played.  How following goes from track to track and album to album is
// told by the fake players (mpris_follow_end_to_end_test.cpp, mpris_fake_player_test.cpp).
TEST_F(PeerTest, FollowsTheTrackMpvPlays) {
  const std::string track = testsupport::SourceDir() + "/demo/The Quiet Tides/Harbour Lights/04 The Last Ferry.flac";
  const std::string home = testsupport::FreshPlayerHome();
  QProcess mpv;
  // Both processes get their environment from the same bus, so they meet there and not on the
  // desktop's session bus.
  mpv.setProcessEnvironment(bus.Environment(home));
  // The user's own settings are kept out, and mpv starts paused so that the track can be seen
  // standing still before Play is sent.
  mpv.start("mpv", {"--no-config", "--ao=null", "--vo=null", "--no-video", "--really-quiet", "--pause",
                    "--script=/usr/lib/mpv-mpris/mpris.so", QString::fromStdString(track)});
  ASSERT_TRUE(mpv.waitForStarted(5000));
  // Waiting for the name makes sure that mpv is there to be followed before the player starts.
  ASSERT_TRUE(WaitFor([&] { return Registered("org.mpris.MediaPlayer2.mpv"); }, 30000))
      << "mpv did not take its bus name";

  // The player runs until it is told to quit; what it tells the plug-in is read as it goes.
  QProcess player;
  player.setProcessEnvironment(bus.Environment(home));
  std::string out, err;
  QObject::connect(&player, &QProcess::readyReadStandardOutput,
                   [&] { out += player.readAllStandardOutput().toStdString(); });
  QObject::connect(&player, &QProcess::readyReadStandardError,
                   [&] { err += player.readAllStandardError().toStdString(); });
  // The frame count is far too high to be reached, so the run ends through terminate() below.
  player.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"),
               {"--follow", "mpv", "--headless", "--size", "160x100", "--frames", "100000000", "--trace"});
  ASSERT_TRUE(player.waitForStarted(5000));
  // The wait also ends when the player exits, so a crash shows at once and not after 60 s; the
  // second search then tells a found line from an exit. The text is kept from the start, so a line
  // that came before the call counts too.
  auto told = [&](const std::string& line) {
    return WaitFor([&] { return err.find(line) != std::string::npos || player.state() == QProcess::NotRunning; },
                   60000) &&
           err.find(line) != std::string::npos;
  };
  // Paused, its track is a track change; played, it plays.
  EXPECT_TRUE(told("ctrk \"The Last Ferry\"")) << err;
  QDBusConnection peer = bus.Connect("peer");
  // Play goes to mpv, not to our player, so the "vply" line can only come from following.
  QDBusMessage play = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.mpv", "/org/mpris/MediaPlayer2",
                                                     "org.mpris.MediaPlayer2.Player", "Play");
  EXPECT_EQ(peer.call(play, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(told("vply \"The Last Ferry\"")) << err;

  player.terminate();
  const bool finished = WaitFor([&] { return player.state() == QProcess::NotRunning; }, 60000);
  // mpv is stopped before the ASSERT on the player, which would otherwise return with mpv still
  // running.
  mpv.terminate();
  mpv.waitForFinished(5000);
  ASSERT_TRUE(finished) << "the player did not quit";
  // terminate() sends SIGTERM. A player that did not handle it would be ended by the signal and
  // reported as CrashExit.
  EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player.exitCode(), 0) << err;
  EXPECT_NE(out.find("following org.mpris.MediaPlayer2.mpv"), std::string::npos) << out;
}

TEST_F(PeerTest, PlayerctlControlsOurPlayerAndTheBusChangesNothingElse) {
  // The expected titles come from scanning the demo folder here, not from fixed text. The checks
  // below rely on the player starting with the first track of the first album, and the two size
  // checks guard the indexing.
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
  // Every call runs a new playerctl process aimed at our player by name; trimming removes the line
  // break after its answer.
  auto ctl = [&](const QStringList& args) {
    return QString::fromStdString(mpristest::Run("playerctl", QStringList{"-p", "marlivo"} + args, environment))
        .trimmed();
  };
  // A command may return before its effect can be read, so the question is repeated for up to 10
  // s. A miss is recorded with the last answer and the test goes on.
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
  // One reading is enough, as the wait above has already seen this track's metadata arrive.
  EXPECT_EQ(ctl({"metadata", "xesam:album"}), QString::fromStdString(library.albums[0].title));
  // The artwork is a picture file a desktop can show.
  const QString art = ctl({"metadata", "mpris:artUrl"});
  ASSERT_TRUE(art.startsWith("file://")) << art.toStdString();
  QFile picture(QUrl(art).toLocalFile());
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << art.toStdString();
  // Zero means that the bytes are of no known picture format, so the file's content is checked and
  // not just its name.
  EXPECT_NE(player::PictureFormat(picture.readAll().toStdString()), OSType(0));

  ctl({"pause"});
  becomes({"status"}, "Paused");
  // Skipping while paused must change the track; play is then sent explicitly before the status is
  // expected to be Playing.
  ctl({"next"});
  becomes({"metadata", "xesam:title"}, secondTitle);
  ctl({"play"});
  becomes({"status"}, "Playing");
  ctl({"position", "10"});
  // Playback runs on after the seek, so the position is compared with "at least 10" and not with
  // equality. An answer that is no number converts to 0 and does not pass.
  EXPECT_TRUE(WaitFor([&] { return ctl({"position"}).toDouble() >= 10.0; }, 10000)) << ctl({"position"}).toStdString();

  // Nothing but playback: no address to open, no volume or rate to set, no quitting.
  QDBusConnection peer = bus.Connect("peer");
  QDBusMessage open = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.marlivo", "/org/mpris/MediaPlayer2",
                                                     "org.mpris.MediaPlayer2.Player", "OpenUri");
  open << QStringLiteral("file:///etc/passwd");
  EXPECT_EQ(peer.call(open, QDBus::Block, 5000).type(), QDBusMessage::ErrorMessage);
  QDBusMessage set = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.marlivo", "/org/mpris/MediaPlayer2",
                                                    "org.freedesktop.DBus.Properties", "Set");
  // Set takes a variant as its third argument. Without the QDBusVariant the value would travel as
  // a bare double, and the error could come from the wrong signature, not from the refused rate.
  set << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Rate")
      << QVariant::fromValue(QDBusVariant(4.0));
  EXPECT_EQ(peer.call(set, QDBus::Block, 5000).type(), QDBusMessage::ErrorMessage);
  QDBusMessage quit = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.marlivo", "/org/mpris/MediaPlayer2",
                                                     "org.mpris.MediaPlayer2", "Quit");
  // The reply is not checked, because what counts is the state afterwards: the same track is
  // shown, so OpenUri replaced nothing either, and the process still runs.
  peer.call(quit, QDBus::Block, 5000);
  EXPECT_EQ(ctl({"metadata", "xesam:title"}), secondTitle);
  EXPECT_EQ(player.state(), QProcess::Running);

  // The player that ignored Quit from the bus must still end cleanly, with exit code 0, when its
  // own process is told to stop.
  player.terminate();
  ASSERT_TRUE(player.waitForFinished(30000));
  EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
}

}  // namespace
