// The follower against small fake MPRIS players on a private bus, with the quirks real players
// have and mpv does not show: lengths in milliseconds, names as plain strings, no track number
// or album, metadata cleared on stop, positions that jump without a Seeked signal, values of the
// wrong type, a player that never answers, and players that come and go.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <memory>
#include <string>
#include <vector>

#include "player/mpris/MprisFollower.h"
#include "tests/player/mpris/FakePlayer.h"
#include "tests/player/mpris/PrivateBus.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace player::mpris;
using mpristest::WaitFor;

using mpristest::FakePlayer;
using mpristest::Recorder;
using mpristest::Track;

class FakePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  }
  std::unique_ptr<MprisFollower> Follow(const QString& name = {}) {
    FollowOptions options;
    options.name = name;
    auto follower = std::make_unique<MprisFollower>(recorder, options, bus.Connect("follower"));
    std::string error;
    EXPECT_TRUE(follower->Start(&error)) << error;
    return follower;
  }

  mpristest::PrivateBus bus;
  Recorder recorder;
};

TEST_F(FakePlayerTest, FollowsTracksWithOddTypesAndUnits) {
  FakePlayer fake(bus, "fake");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  // Length in milliseconds, no album and no track number.
  fake.properties["Metadata"] = Track("/track/1", "First", int(245000));
  ASSERT_TRUE(fake.Appear());
  auto follower = Follow();
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply First"); }));
  EXPECT_EQ(recorder.lengths.back(), 245000u);
  EXPECT_EQ(follower->current()->artist, "Fake Artist");
  ASSERT_NE(follower->currentAlbum(), nullptr);
  EXPECT_EQ(follower->currentAlbum()->tracks.size(), 1u);
  fake.Change({{"Metadata", Track("/track/2", "Second", qlonglong(200000000))}});
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply Second"); }));
  EXPECT_EQ(recorder.lengths.back(), 200000u);
  // Transport goes to the followed player.
  follower->Next();
  follower->Seek(5000);
  ASSERT_TRUE(WaitFor([&] { return fake.calls.size() >= 2; }));
  EXPECT_EQ(fake.calls, (QStringList{"Next", "SetPosition"}));
}

TEST_F(FakePlayerTest, MetadataClearedOnStopKeepsTheTrackShown) {
  FakePlayer fake(bus, "fake");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.properties["Metadata"] = Track("/track/1", "Kept", qlonglong(60000000));
  ASSERT_TRUE(fake.Appear());
  auto follower = Follow();
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply Kept"); }));
  fake.Change({{"PlaybackStatus", QStringLiteral("Stopped")}, {"Metadata", QVariantMap()}});
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vstp"); }));
  // Let anything still on its way arrive.
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(recorder.messages.back(), "vstp");
  ASSERT_NE(follower->current(), nullptr);
  EXPECT_EQ(follower->current()->title, "Kept");
}

TEST_F(FakePlayerTest, APositionThatJumpsWithoutSeekedIsFoundByAsking) {
  FakePlayer fake(bus, "fake");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.properties["Metadata"] = Track("/track/1", "Long", qlonglong(600000000));
  ASSERT_TRUE(fake.Appear());
  auto follower = Follow();
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply Long"); }));
  // The player moved to 5 minutes and said nothing.
  fake.properties["Position"] = qlonglong(300000000);
  ASSERT_TRUE(WaitFor([&] {
    for (const std::string& m : recorder.messages)
      if (m.rfind("setp 30", 0) == 0) return true;
    return false;
  }));
  // A Seeked signal of the wrong type is not a seek; one of the right type is.
  recorder.messages.clear();
  fake.SendSeeked(QVariant(QStringLiteral("soon")));
  fake.SendSeeked(QVariant::fromValue(qlonglong(42000000)));
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("setp 42000"); }));
}

TEST_F(FakePlayerTest, SwitchesWhenTheFollowedPlayerQuitsOrAnotherStartsPlaying) {
  FakePlayer a(bus, "a"), b(bus, "b");
  a.properties["PlaybackStatus"] = QStringLiteral("Playing");
  a.properties["Metadata"] = Track("/t/a", "From A", qlonglong(60000000));
  b.properties["PlaybackStatus"] = QStringLiteral("Paused");
  b.properties["Metadata"] = Track("/t/b", "From B", qlonglong(70000000));
  ASSERT_TRUE(a.Appear());
  ASSERT_TRUE(b.Appear());
  auto follower = Follow();
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply From A"); }));
  EXPECT_EQ(follower->followed(), QStringLiteral("org.mpris.MediaPlayer2.a"));
  // A quits: playing stops, and the paused B's track is shown.
  recorder.messages.clear();
  a.Vanish();
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("ctrk From B"); }));
  EXPECT_TRUE(recorder.Has("vstp")) << ::testing::PrintToString(recorder.messages);
  b.Change({{"PlaybackStatus", QStringLiteral("Playing")}});
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply From B"); }));
  // A comes back and starts playing: it played last, so it is followed again.
  a.properties["PlaybackStatus"] = QStringLiteral("Paused");
  ASSERT_TRUE(a.Appear());
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(follower->followed(), QStringLiteral("org.mpris.MediaPlayer2.b"));
  recorder.messages.clear();
  a.Change({{"PlaybackStatus", QStringLiteral("Playing")}});
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply From A"); }));
  EXPECT_EQ(follower->followed(), QStringLiteral("org.mpris.MediaPlayer2.a"));
  // The switch plays A's track, never B's again on the way.
  EXPECT_FALSE(recorder.Has("vply From B")) << ::testing::PrintToString(recorder.messages);
}

TEST_F(FakePlayerTest, ANamedPlayerIsTheOnlyOneFollowed) {
  FakePlayer other(bus, "other"), named(bus, "mpv.instance42");
  other.properties["PlaybackStatus"] = QStringLiteral("Playing");
  other.properties["Metadata"] = Track("/t/o", "Other", qlonglong(60000000));
  named.properties["Metadata"] = Track("/t/n", "Named", qlonglong(70000000));
  ASSERT_TRUE(other.Appear());
  ASSERT_TRUE(named.Appear());
  auto follower = Follow("mpv");
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("ctrk Named"); }));
  WaitFor([] { return false; }, 300);
  EXPECT_FALSE(recorder.Has("vply Other"));
  EXPECT_EQ(follower->followed(), QStringLiteral("org.mpris.MediaPlayer2.mpv.instance42"));
}

TEST_F(FakePlayerTest, GarbageAndSilenceChangeNothingAndHoldNothingUp) {
  FakePlayer silent(bus, "silent"), garbage(bus, "garbage"), good(bus, "good");
  silent.silent = true;
  garbage.properties["PlaybackStatus"] = 7;
  garbage.properties["Metadata"] = QStringLiteral("not a map");
  garbage.properties["Position"] = QStringLiteral("later");
  garbage.properties["Rate"] = std::nan("");
  good.properties["PlaybackStatus"] = QStringLiteral("Playing");
  QVariantMap odd = Track("/t/g", QString(100000, QChar(0x1b)) + "Good", QVariant());  // no length at all
  odd["xesam:trackNumber"] = QStringLiteral("three");
  odd["xesam:url"] = QStringLiteral("file:///dev/zero");
  odd["mpris:artUrl"] = QStringLiteral("file:///dev/zero");
  good.properties["Metadata"] = odd;
  ASSERT_TRUE(silent.Appear());
  ASSERT_TRUE(garbage.Appear());
  ASSERT_TRUE(good.Appear());
  auto follower = Follow();
  // Found while the silent one has not answered (its call waits out its time limit).
  // (The track's media are built off the event loop: the track is there a moment later.)
  ASSERT_TRUE(WaitFor(
      [&] { return follower->followed() == QStringLiteral("org.mpris.MediaPlayer2.good") && follower->current(); },
      2500));
  EXPECT_LE(follower->current()->title.size(), std::size_t(kMaxTagChars));
  EXPECT_EQ(follower->current()->trackNumber, 0u);
  OSType format = 0;
  EXPECT_EQ(follower->CoverArt(&format), nullptr);
  garbage.Change({{"Metadata", QVariantMap{{"xesam:title", QVariant::fromValue(QDBusObjectPath("/x"))}}},
                  {"PlaybackStatus", QStringLiteral("Playing")}});
  ASSERT_TRUE(WaitFor([&] { return follower->followed() == QStringLiteral("org.mpris.MediaPlayer2.garbage"); }));
}

}  // namespace
