// The player following another one from one album to the next, in process with the real bundle
// on the virtual clock: a fake MPRIS player on a private session bus holds the end of one demo
// album's track, paused; the player's "play" goes to it over the bus, and it moves on to the
// other album by itself.  The plug-in hears the followed player as it hears our own playback,
// and each album's artwork shows on the case.  Frames run only when the test runs them, and
// between steps the test waits until the player has heard everything, never for a while.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QImage>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <string>

#include "player/app/PlayerApp.h"
#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "player/mpris/FollowMode.h"
#include "tests/player/mpris/FakePlayer.h"
#include "tests/player/mpris/PrivateBus.h"
#include "tests/support/ConfigFolder.h"
#include "tests/support/FrameMatch.h"
#include "tests/support/TestSupport.h"

namespace {

using mpristest::FakePlayer;

QImage Picture(const std::string& trackPath) {
  const player::Artwork art = player::ReadEmbeddedArtwork(trackPath);
  if (!art.Empty())
    return QImage::fromData(reinterpret_cast<const uchar*>(art.bytes.data()), int(art.bytes.size()))
        .convertToFormat(QImage::Format_RGB32);
  return QImage(QString::fromStdString(player::FolderArtworkPath(trackPath))).convertToFormat(QImage::Format_RGB32);
}

// How well a frame shows the picture on the case's front (255 when there is no front).
double FrontMatch(const QImage& frame, const QImage& picture) {
  return testsupport::FrontMatch(frame, picture, testsupport::Palette(picture));
}

QVariantMap Metadata(const QString& id, const std::string& path, const player::Track& track) {
  QVariantMap m = mpristest::Track(id, QString::fromStdString(track.title), qlonglong(track.duration_ms) * 1000);
  m["xesam:url"] = QUrl::fromLocalFile(QString::fromStdString(path)).toString();
  return m;
}

class FollowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    // The player follows on the session bus: this process's is the private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
  }
  void TearDown() override {
    if (!app) return;
    app->visualizer().Hide();
    app->host().PrepareToQuit();
    app.reset();
  }
  void Start() {
    player::Options options;
    options.plugin = testsupport::BuildDir() + "/Marlivo.bundle";
    options.headless = true;
    options.follow = true;
    options.followName = "fake";
    options.trace = true;
    options.width = kWidth;
    options.height = kHeight;
    app = std::make_unique<player::PlayerApp>(options);
    app->followInRealTime = false;
    ASSERT_TRUE(app->Start()) << app->error();
    ASSERT_NE(app->follow(), nullptr);
    app->visualizer().SetAreaSize(kWidth, kHeight);
    app->visualizer().Show();
  }
  player::mpris::MprisFollower& follower() { return app->follow()->follower(); }
  void Settle(FakePlayer& fake) {
    ASSERT_TRUE(mpristest::Settle(follower(), QDBusConnection::sessionBus().baseService(), {&fake}));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->HeadlessFrame();
  }
  struct Matches {
    double own = 255, other = 255;
  };
  // The best matches of an album's picture and the other album's over `captures` frames, one
  // every `every` frames.
  Matches Watch(const QImage& own, const QImage& other, int captures, int every) {
    Matches best;
    for (int i = 0; i < captures; ++i) {
      Frames(every);
      const QImage frame = app->visualizer().Picture().convertToFormat(QImage::Format_RGB32);
      best.own = std::min(best.own, FrontMatch(frame, own));
      best.other = std::min(best.other, FrontMatch(frame, other));
    }
    return best;
  }

  static constexpr int kWidth = 320, kHeight = 200;
  // Captures over a whole turn of the case (some 750 frames) find its front.
  static constexpr int kCaptures = 32, kEvery = 25;
  testsupport::ScopedConfigFolder config{"mpris_follow_end_to_end"};
  mpristest::PrivateBus bus;
  std::unique_ptr<player::PlayerApp> app;
};

TEST_F(FollowEndToEnd, FromOneAlbumToTheNextWithEachAlbumsArtwork) {
  const std::string demo = testsupport::SourceDir() + "/demo";
  const std::string first = demo + "/The Quiet Tides/Harbour Lights/04 The Last Ferry.flac";
  const std::string second = demo + "/Mira Holm/Paper Satellites/02 Orbit of a Teacup.mp3";
  player::Track firstTrack, secondTrack;
  ASSERT_TRUE(player::ReadTrack(first, &firstTrack));
  ASSERT_TRUE(player::ReadTrack(second, &secondTrack));
  const QImage firstArt = Picture(first), secondArt = Picture(second);
  ASSERT_FALSE(firstArt.isNull());
  ASSERT_FALSE(secondArt.isNull());

  // Paused 2 s before the end of the first track; "play" plays it, and at its end the player
  // moves on to the other album's track.
  FakePlayer fake(bus, "fake");
  fake.properties["PlaybackStatus"] = QStringLiteral("Paused");
  fake.properties["Metadata"] = Metadata("/track/1", first, firstTrack);
  fake.properties["Position"] = qlonglong(firstTrack.duration_ms - 2000) * 1000;
  fake.onPlayerCall = [&](const QDBusMessage& call) {
    if (call.member() == QLatin1String("Play")) fake.Change({{"PlaybackStatus", QStringLiteral("Playing")}});
  };
  ASSERT_TRUE(fake.Appear());

  testing::internal::CaptureStderr();
  Start();
  Settle(fake);
  ASSERT_NE(follower().current(), nullptr);
  EXPECT_EQ(follower().current()->title, firstTrack.title);
  EXPECT_EQ(follower().current()->album, firstTrack.album);
  const Matches onFirst = Watch(firstArt, secondArt, kCaptures, kEvery);

  // The player's "play", as a scenario's step gives it.
  app->scenarioTarget().Play();
  Settle(fake);
  EXPECT_EQ(fake.calls.count("Play"), 1);
  EXPECT_TRUE(follower().playback().playing());
  Frames(2 * 120);
  // The track ends: the followed player moves on to the next album without being asked.
  fake.Change({{"Metadata", Metadata("/track/2", second, secondTrack)}, {"Position", qlonglong(0)}});
  Settle(fake);
  ASSERT_NE(follower().current(), nullptr);
  EXPECT_EQ(follower().current()->title, secondTrack.title);
  // The exchange: the first album's case leaves and the second's arrives.
  Frames(120);
  const Matches onSecond = Watch(secondArt, firstArt, kCaptures, kEvery);
  const std::string err = testing::internal::GetCapturedStderr();

  // Paused, the first track is a track change; played, it resumes; then the next one plays.
  const std::size_t shown = err.find("ctrk \"" + firstTrack.title + "\""),
                    played = err.find("vply \"" + firstTrack.title + "\""),
                    next = err.find("vply \"" + secondTrack.title + "\"");
  ASSERT_NE(shown, std::string::npos) << err;
  ASSERT_NE(played, std::string::npos) << err;
  ASSERT_NE(next, std::string::npos) << err;
  EXPECT_LT(shown, played);
  EXPECT_LT(played, next);

  // Each album's frames show its own artwork, and better than the other album's.
  const std::string matches =
      "first album's frames: " + std::to_string(onFirst.own) + " / " + std::to_string(onFirst.other) +
      ", second album's frames: " + std::to_string(onSecond.own) + " / " + std::to_string(onSecond.other);
  EXPECT_LT(onFirst.own, 25) << matches;
  EXPECT_LT(onSecond.own, 40) << matches;
  EXPECT_LT(onFirst.own + 15, onFirst.other) << matches;
  EXPECT_LT(onSecond.own + 5, onSecond.other) << matches;
  std::printf("artwork matches (lower is better): %s\n", matches.c_str());
}

}  // namespace
