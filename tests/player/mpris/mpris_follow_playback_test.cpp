// The plug-in messages for a followed player: the same vocabulary as the player's own playback
// (vply, vstp, setp, ctrk), tracks of equal length kept apart, positions corrected only when
// they drift, and a player that goes away stopping playback but not the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/mpris/FollowPlayback.h"
#include "tests/player/mpris/FakePlayer.h"

namespace {

using namespace player::mpris;

FollowedMedia Media(const std::string& title, unsigned duration_ms) {
  FollowedMedia m;
  m.track.title = title;
  m.track.duration_ms = duration_ms;
  m.album.tracks.push_back(m.track);
  return m;
}

using Messages = std::vector<std::string>;

class FollowPlaybackTest : public ::testing::Test {
 protected:
  qint64 now = 1000;
  mpristest::Recorder recorder;
  FollowPlayback playback{recorder, [this] { return now; }};
};

TEST_F(FollowPlaybackTest, PlayPauseResumeAndTracksAsOurOwnPlaybackSendsThem) {
  playback.SetPlaying(true, 0);  // playing, but no track yet: nothing to say
  EXPECT_TRUE(recorder.Take().empty());
  playback.SetTrack(Media("One", 5000), false, 0, true);
  EXPECT_EQ(recorder.Take(), (Messages{"vply One"}));
  now += 2000;
  playback.SetPlaying(false, 2000);
  EXPECT_EQ(recorder.Take(), (Messages{"vstp"}));
  playback.SetPlaying(true, 2000);
  EXPECT_EQ(recorder.Take(), (Messages{"vply One", "setp 2000"}));
  playback.SetTrack(Media("Two", 6000), false, 0, true);
  EXPECT_EQ(recorder.Take(), (Messages{"vply Two"}));
  playback.SetPlaying(false, 100);
  playback.SetTrack(Media("Three", 7000), false, 0, false);  // chosen while paused
  EXPECT_EQ(recorder.Take(), (Messages{"vstp", "ctrk Three"}));
}

TEST_F(FollowPlaybackTest, ANewTrackSaysItselfWhetherItPlays) {
  playback.SetTrack(Media("One", 5000), false, 0, true);  // followed while it plays
  EXPECT_EQ(recorder.Take(), (Messages{"vply One"}));
  playback.SetTrack(Media("Two", 6000), false, 0, false);  // moved on, and paused there
  EXPECT_EQ(recorder.Take(), (Messages{"vstp", "ctrk Two"}));
  playback.SetTrack(Media("Three", 7000), false, 0, true);
  EXPECT_EQ(recorder.Take(), (Messages{"vply Three"}));
}

TEST_F(FollowPlaybackTest, JoiningMidTrackTellsWhereItIs) {
  playback.SetPlaying(true, 0);
  playback.SetTrack(Media("One", 50000), false, 12000, true);
  EXPECT_EQ(recorder.Take(), (Messages{"vply One", "setp 12000"}));
}

TEST_F(FollowPlaybackTest, DifferentTracksOfEqualOrUnknownLengthStayApart) {
  playback.SetPlaying(true, 0);
  playback.SetTrack(Media("A", 0), false, 0, true);
  playback.SetTrack(Media("B", 0), false, 0, true);
  playback.SetTrack(Media("C", 0), false, 0, true);
  EXPECT_EQ(recorder.lengths, (std::vector<unsigned>{0, 1, 0}));
  EXPECT_EQ(playback.currentAlbum()->tracks[0].duration_ms, 0u);
  // New data of the same track keeps the length the plug-in knows it by.
  playback.SetTrack(Media("B", 9000), false, 0, true);
  FollowedMedia retitled = Media("B (remastered)", 9000);
  playback.SetTrack(retitled, true, 0, true);
  EXPECT_EQ(recorder.lengths.back(), 9000u);
  playback.SetTrack(Media("D", 9000), false, 0, true);
  EXPECT_EQ(recorder.lengths.back(), 9001u);
  playback.SetTrack(Media("D", 9000), true, 0, true);
  EXPECT_EQ(recorder.lengths.back(), 9001u);
}

TEST_F(FollowPlaybackTest, NewDataForTheSameTrackIsAChangeTrack) {
  playback.SetPlaying(true, 0);
  playback.SetTrack(Media("One", 0), false, 0, true);
  recorder.Take();
  now += 3000;
  // The length arrives late: to the plug-in a new track, whose clock is then put right.
  playback.SetTrack(Media("One", 5000), true, 3000, true);
  EXPECT_EQ(recorder.Take(), (Messages{"ctrk One", "setp 3000"}));
  playback.SetTrack(Media("One", 5000), true, 3000, true);
  EXPECT_EQ(recorder.Take(), (Messages{"ctrk One"}));
}

TEST_F(FollowPlaybackTest, SeeksMoveTheClockAndReadPositionsOnlyWhenTheyDrift) {
  playback.SetPlaying(true, 0);
  playback.SetTrack(Media("One", 300000), false, 0, true);
  recorder.Take();
  now += 10000;
  playback.PositionRead(10400);  // close to where the plug-in's clock is
  EXPECT_TRUE(recorder.Take().empty());
  playback.PositionRead(60000);  // a seek nobody signalled
  EXPECT_EQ(recorder.Take(), (Messages{"setp 60000"}));
  now += 1000;
  EXPECT_EQ(playback.shownPosition_ms(), 61000u);
  playback.Seeked(5000);
  EXPECT_EQ(recorder.Take(), (Messages{"setp 5000"}));
  // A seek while paused is told on resuming.
  playback.SetPlaying(false, 5000);
  playback.Seeked(90000);
  playback.SetPlaying(true, 90000);
  EXPECT_EQ(recorder.Take(), (Messages{"vstp", "vply One", "setp 90000"}));
}

TEST_F(FollowPlaybackTest, APlayerThatGoesAwayStopsOnce) {
  playback.SetPlaying(true, 0);
  playback.SetTrack(Media("One", 5000), false, 0, true);
  recorder.Take();
  playback.Lost();
  playback.Lost();
  EXPECT_EQ(recorder.Take(), (Messages{"vstp"}));
  ASSERT_NE(playback.current(), nullptr);
  EXPECT_EQ(playback.current()->title, "One");
}

TEST(RemoteClockTest, MovesAtItsRateOnlyWhilePlaying) {
  RemoteClock clock;
  clock.Set(1000000, 0);
  EXPECT_EQ(clock.Position_us(5000), 1000000);
  clock.SetPlaying(true, 0);
  EXPECT_EQ(clock.Position_us(2000), 3000000);
  clock.SetRate(2.0, 2000);
  EXPECT_EQ(clock.Position_us(3000), 5000000);
  clock.SetPlaying(false, 3000);
  EXPECT_EQ(clock.Position_us(9000), 5000000);
  clock.Set(-5, 9000);
  EXPECT_EQ(clock.Position_us(9000), 0);
}

}  // namespace
