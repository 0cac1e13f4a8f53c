// The follower against small fake MPRIS players on a private bus, on the virtual clock, with
// the quirks real players have and mpv does not show: lengths in milliseconds, names as plain
// strings, no track number or album, metadata cleared on stop, positions that jump without a
// Seeked signal, values of the wrong type, a player that does not answer, and players that come
// and go.  Time moves only when a test moves it; between steps a test waits until every player
// has been heard and every call answered, never for a while.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusObjectPath>

#include <memory>
#include <string>
#include <vector>

#include "player/mpris/MprisFollower.h"
#include "tests/player/mpris/FakePlayer.h"
#include "tests/player/mpris/PrivateBus.h"
#include "tests/support/TestSupport.h"
#include "toolbox/Timing.h"

namespace {

using namespace player::mpris;
using mpristest::FakePlayer;
using mpristest::Track;
using mpristest::WaitFor;
using Messages = std::vector<std::string>;

class FakePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    toolbox::UseVirtualClock(kStart_us);
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  }
  std::unique_ptr<MprisFollower> Follow(const QString& name = {}) {
    FollowOptions options;
    options.name = name;
    QDBusConnection connection = bus.Connect("follower");
    m_Follower = connection.baseService();
    auto follower = std::make_unique<MprisFollower>(recorder, options, connection);
    std::string error;
    EXPECT_TRUE(follower->Start(&error)) << error;
    return follower;
  }
  void Settle(const MprisFollower& follower, std::initializer_list<FakePlayer*> players) {
    ASSERT_TRUE(mpristest::Settle(follower, m_Follower, players)) << follower.callsOut() << " calls unanswered";
  }
  static void Advance_ms(int ms) { toolbox::AdvanceVirtualClock(UInt64(ms) * 1000); }

  static constexpr UInt64 kStart_us = 5000000;
  mpristest::PrivateBus bus;
  mpristest::Recorder recorder;
  QString m_Follower;  // the follower's unique name on the bus
};

TEST_F(FakePlayerTest, FollowsTracksWithOddTypesAndUnits) {
  FakePlayer fake(bus, "fake");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  // Length in milliseconds, no album and no track number.
  fake.properties["Metadata"] = Track("/track/1", "First", int(245000));
  ASSERT_TRUE(fake.Appear());
  auto follower = Follow();
  Settle(*follower, {&fake});
  EXPECT_EQ(recorder.Take(), (Messages{"vply First"}));
  EXPECT_EQ(recorder.lengths.back(), 245000u);
  EXPECT_EQ(follower->current()->artist, "Fake Artist");
  ASSERT_NE(follower->currentAlbum(), nullptr);
  EXPECT_EQ(follower->currentAlbum()->tracks.size(), 1u);
  // A new track in microseconds, which start from its beginning.
  fake.Change({{"Metadata", Track("/track/2", "Second", qlonglong(200000000))}});
  Settle(*follower, {&fake});
  EXPECT_EQ(recorder.Take(), (Messages{"vply Second"}));
  EXPECT_EQ(recorder.lengths.back(), 200000u);
  // Transport goes to the followed player.
  follower->Next();
  follower->Seek(5000);
  Settle(*follower, {&fake});
  EXPECT_EQ(fake.calls.filter(QStringLiteral("Position")), QStringList{"SetPosition"});
  EXPECT_TRUE(fake.calls.contains("Next"));
  EXPECT_LT(fake.calls.indexOf("Next"), fake.calls.indexOf("SetPosition"));
}

TEST_F(FakePlayerTest, MetadataClearedOnStopKeepsTheTrackShown) {
  FakePlayer fake(bus, "fake");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.properties["Metadata"] = Track("/track/1", "Kept", qlonglong(60000000));
  ASSERT_TRUE(fake.Appear());
  auto follower = Follow();
  Settle(*follower, {&fake});
  EXPECT_EQ(recorder.Take(), (Messages{"vply Kept"}));
  fake.Change({{"PlaybackStatus", QStringLiteral("Stopped")}, {"Metadata", QVariantMap()}});
  Settle(*follower, {&fake});
  EXPECT_EQ(recorder.Take(), (Messages{"vstp"}));
  ASSERT_NE(follower->current(), nullptr);
  EXPECT_EQ(follower->current()->title, "Kept");
}

TEST_F(FakePlayerTest, PositionsAreAskedForEverySecondAndTakenOnlyWhenTheyDrift) {
  FakePlayer fake(bus, "fake");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.properties["Metadata"] = Track("/track/1", "Long", qlonglong(600000000));
  ASSERT_TRUE(fake.Appear());
  auto follower = Follow();
  Settle(*follower, {&fake});
  EXPECT_EQ(recorder.Take(), (Messages{"vply Long"}));
  const int asked = int(fake.calls.count("Get"));
  // A second later the player is where the plug-in's clock is: asked, and nothing to correct.
  fake.properties["Position"] = qlonglong(1000000);
  Advance_ms(MprisFollower::kPollInterval_ms);
  Settle(*follower, {&fake});
  EXPECT_EQ(fake.calls.count("Get"), asked + 1);
  EXPECT_TRUE(recorder.Take().empty());
  EXPECT_EQ(follower->playback().shownPosition_ms(), 1000u);
  // Within the tolerance it is still left alone.
  fake.properties["Position"] = qlonglong(3000000);
  Advance_ms(MprisFollower::kPollInterval_ms);
  Settle(*follower, {&fake});
  EXPECT_TRUE(recorder.Take().empty());
  // The player moved to 5 minutes and said nothing: the next question finds it.
  fake.properties["Position"] = qlonglong(300000000);
  Advance_ms(MprisFollower::kPollInterval_ms);
  Settle(*follower, {&fake});
  EXPECT_EQ(recorder.Take(), (Messages{"setp 300000"}));
  // Half a second on, the plug-in's clock has moved with the virtual clock.
  Advance_ms(500);
  EXPECT_EQ(follower->playback().shownPosition_ms(), 300500u);
  // A Seeked signal of the wrong type is not a seek; one of the right type is.
  fake.SendSeeked(QVariant(QStringLiteral("soon")));
  fake.SendSeeked(QVariant::fromValue(qlonglong(42000000)));
  Settle(*follower, {&fake});
  EXPECT_EQ(recorder.Take(), (Messages{"setp 42000"}));
  // Paused, it is not asked.
  fake.Change({{"PlaybackStatus", QStringLiteral("Paused")}, {"Position", qlonglong(42000000)}});
  Settle(*follower, {&fake});
  EXPECT_EQ(recorder.Take(), (Messages{"vstp"}));
  const int pausedAsked = int(fake.calls.count("Get"));
  Advance_ms(5 * MprisFollower::kPollInterval_ms);
  Settle(*follower, {&fake});
  EXPECT_EQ(fake.calls.count("Get"), pausedAsked);
}

TEST_F(FakePlayerTest, SwitchesWhenTheFollowedPlayerQuitsOrAnotherStartsPlaying) {
  FakePlayer a(bus, "a"), b(bus, "b");
  a.properties["PlaybackStatus"] = QStringLiteral("Playing");
  a.properties["Metadata"] = Track("/t/a", "From A", qlonglong(60000000));
  b.properties["PlaybackStatus"] = QStringLiteral("Paused");
  b.properties["Metadata"] = Track("/t/b", "From B", qlonglong(70000000));
  ASSERT_TRUE(a.Appear());
  auto follower = Follow();
  Settle(*follower, {&a});
  EXPECT_EQ(recorder.Take(), (Messages{"vply From A"}));
  // A paused newcomer does not take over.
  ASSERT_TRUE(b.Appear());
  Settle(*follower, {&a, &b});
  EXPECT_TRUE(recorder.Take().empty());
  EXPECT_EQ(follower->followed(), a.busName());
  // A quits: playing stops, and the paused B's track is shown.
  a.Vanish();
  Settle(*follower, {&a, &b});
  EXPECT_EQ(recorder.Take(), (Messages{"vstp", "ctrk From B"}));
  Advance_ms(2000);
  b.Change({{"PlaybackStatus", QStringLiteral("Playing")}});
  Settle(*follower, {&a, &b});
  EXPECT_EQ(recorder.Take(), (Messages{"vply From B", "setp 0"}));  // resumed where it was
  // A comes back paused: B, which played last, stays followed.
  a.properties["PlaybackStatus"] = QStringLiteral("Paused");
  ASSERT_TRUE(a.Appear());
  Settle(*follower, {&a, &b});
  EXPECT_EQ(follower->followed(), b.busName());
  EXPECT_TRUE(recorder.Take().empty());
  // B plays on for two seconds (its position is asked for meanwhile, and agrees), then A
  // starts playing: it played last, so it is followed again.
  b.properties["Position"] = qlonglong(2000000);
  Advance_ms(2000);
  Settle(*follower, {&a, &b});
  EXPECT_TRUE(recorder.Take().empty());
  a.Change({{"PlaybackStatus", QStringLiteral("Playing")}});
  Settle(*follower, {&a, &b});
  EXPECT_EQ(follower->followed(), a.busName());
  EXPECT_EQ(recorder.Take(), (Messages{"vstp", "vply From A"}));
}

TEST_F(FakePlayerTest, ANamedPlayerIsTheOnlyOneFollowed) {
  FakePlayer other(bus, "other"), named(bus, "mpv.instance42");
  other.properties["PlaybackStatus"] = QStringLiteral("Playing");
  other.properties["Metadata"] = Track("/t/o", "Other", qlonglong(60000000));
  named.properties["Metadata"] = Track("/t/n", "Named", qlonglong(70000000));
  ASSERT_TRUE(other.Appear());
  ASSERT_TRUE(named.Appear());
  auto follower = Follow("mpv");
  Settle(*follower, {&other, &named});
  EXPECT_EQ(recorder.Take(), (Messages{"ctrk Named"}));
  EXPECT_EQ(follower->followed(), named.busName());
  // The other player is never even asked.
  EXPECT_TRUE(other.calls.isEmpty()) << other.calls.join(' ').toStdString();
}

TEST_F(FakePlayerTest, GarbageAndSilenceChangeNothingAndHoldNothingUp) {
  FakePlayer silent(bus, "silent"), garbage(bus, "garbage"), good(bus, "good");
  silent.holdAnswers = true;
  silent.properties["PlaybackStatus"] = QStringLiteral("Playing");
  silent.properties["Metadata"] = Track("/t/s", "Late", qlonglong(60000000));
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
  // Found while the silent one has been asked and not answered.
  // (The track's media are built off the event loop: the track is there a moment later.)
  ASSERT_TRUE(WaitFor([&] { return follower->followed() == good.busName() && follower->current(); }));
  EXPECT_EQ(silent.calls, QStringList{"GetAll"});
  EXPECT_LE(follower->current()->title.size(), std::size_t(kMaxTagChars));
  EXPECT_EQ(follower->current()->trackNumber, 0u);
  OSType format = 0;
  EXPECT_EQ(follower->CoverArt(&format), nullptr);
  // The garbage player starts playing for real: it played last, so it is followed.
  Advance_ms(1000);
  garbage.Change({{"Metadata", QVariantMap{{"xesam:title", QVariant::fromValue(QDBusObjectPath("/x"))}}},
                  {"PlaybackStatus", QStringLiteral("Playing")}});
  ASSERT_TRUE(WaitFor([&] { return follower->followed() == garbage.busName(); }));
  EXPECT_EQ(silent.calls, QStringList{"GetAll"});
}

}  // namespace
