// Playback's message sequences, recorded and also sent to the plug-in's own host-protocol
// level, so that what the player sends is checked against how the plug-in reads it.
#include "player/library/LibraryScanner.h"
#include "player/playback/Playback.h"
#include "plugin/host/C_VisualPlugin.h"
#include "toolbox/Memory.h"
#include "toolbox/Timing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using player::Playback;

// The base plug-in level, counting how it takes each track.
class ProbePlugin : public C_VisualPlugin {
 public:
  int trackChanges = 0;
  void TrackChanged(ITTrackInfo* track) override {
    ++trackChanges;
    C_VisualPlugin::TrackChanged(track);
  }
  UInt32 CurrentTotal() { return m_Track.TotalTime(); }
  bool IsPlaying() const { return m_Playing != 0; }
};

class Recorder : public player::PlaybackListener {
 public:
  std::vector<std::string> log;
  ProbePlugin plugin;

  void PlayMessage(const ITTrackInfo& track) override {
    log.push_back("vply " + Name(track));
    Send(kVisualPluginPlayMessage, track);
  }
  void ChangeTrackMessage(const ITTrackInfo& track) override {
    log.push_back("ctrk " + Name(track));
    Send(kVisualPluginChangeTrackMessage, track);
  }
  void StopMessage() override {
    log.push_back("vstp");
    VisualPluginMessageInfo info{};
    plugin.Handler(kVisualPluginStopMessage, &info);
  }
  void SetPositionMessage(UInt32 ms) override {
    log.push_back("setp " + std::to_string(ms));
    VisualPluginMessageInfo info{};
    info.u.setPositionMessage.positionTimeInMS = ms;
    plugin.Handler(kVisualPluginSetPositionMessage, &info);
  }
  std::string Take() {
    std::string all;
    for (const std::string& s : log) all += (all.empty() ? "" : " | ") + s;
    log.clear();
    return all;
  }

 private:
  static std::string Name(const ITTrackInfo& t) {
    return std::string(reinterpret_cast<const char*>(t.name + 1), t.name[0]);
  }
  void Send(OSType message, const ITTrackInfo& track) {
    ITTrackInfo copy = track;
    VisualPluginMessageInfo info{};
    info.u.playMessage.trackInfo = &copy;
    plugin.Handler(message, &info);
  }
};

player::Track MakeTrack(const std::string& title, const std::string& album, unsigned number, unsigned ms) {
  player::Track t;
  t.title = title;
  t.artist = "Artist";
  t.album = album;
  t.trackNumber = number;
  t.duration_ms = ms;
  t.path = "/music/" + album + "/" + title + ".flac";
  t.fileName = title + ".flac";
  return t;
}

player::Library SmallLibrary() {
  std::vector<player::Track> tracks = {MakeTrack("A1", "Alpha", 1, 10000), MakeTrack("A2", "Alpha", 2, 12000),
                                       MakeTrack("B1", "Beta", 1, 12000)};
  player::Library lib;
  lib.root = "/music";
  player::GroupAlbums(tracks, &lib);
  return lib;
}

class PlaybackFixture : public ::testing::Test {
 protected:
  void SetUp() override { toolbox::UseVirtualClock(1000000); }
  void Tick(UInt64 us) {
    toolbox::AdvanceVirtualClock(us);
    playback.Advance(us);
  }
  Recorder rec;
  Playback playback{SmallLibrary(), rec};
};

TEST_F(PlaybackFixture, PlayPauseResumeAndSeek) {
  playback.Play();
  EXPECT_EQ(rec.Take(), "vply A1");
  Tick(4000000);
  EXPECT_EQ(playback.position_ms(), 4000u);
  playback.Pause();
  EXPECT_EQ(rec.Take(), "vstp");
  Tick(5000000);  // time passes while paused
  EXPECT_EQ(playback.position_ms(), 4000u);
  playback.Play();
  // A resume is a play of the same track and the position it resumes at.
  EXPECT_EQ(rec.Take(), "vply A1 | setp 4000");
  EXPECT_EQ(rec.plugin.trackChanges, 1);  // the plug-in took it as the same track
  rec.plugin.UpdateTime();
  EXPECT_EQ(rec.plugin.ElapsedTime(), 4000u);
  playback.Seek(7500);
  EXPECT_EQ(rec.Take(), "setp 7500");
  rec.plugin.UpdateTime();
  EXPECT_EQ(rec.plugin.ElapsedTime(), 7500u);
  playback.Pause();
  rec.Take();
  playback.Seek(1000);  // a seek while paused tells nobody until the resume
  EXPECT_EQ(rec.Take(), "");
  playback.Play();
  EXPECT_EQ(rec.Take(), "vply A1 | setp 1000");
}

TEST_F(PlaybackFixture, TracksFollowEachOtherAndWrap) {
  playback.Play();
  rec.Take();
  Tick(10000000 + 250000);  // past the end of A1
  EXPECT_EQ(rec.Take(), "vply A2");
  EXPECT_EQ(playback.position_ms(), 250u);
  playback.Next();
  EXPECT_EQ(rec.Take(), "vply B1");
  playback.Next();  // the last track gives way to the first
  EXPECT_EQ(rec.Take(), "vply A1");
  ASSERT_NE(playback.currentAlbum(), nullptr);
  EXPECT_EQ(playback.currentAlbum()->title, "Alpha");
}

TEST_F(PlaybackFixture, EqualTotalTimeCountsAsTheSameTrack) {
  // A2 and B1 are both 12 s long: the plug-in takes B1 as new data of A2 and its clock runs on.
  ASSERT_TRUE(playback.PlayAlbumTrack(1, 2));
  EXPECT_EQ(rec.Take(), "vply A2");
  Tick(3000000);
  int changes = rec.plugin.trackChanges;
  playback.Pause();
  ASSERT_TRUE(playback.PlayAlbumTrack(2, 1));
  EXPECT_EQ(rec.Take(), "vstp | vply B1");
  EXPECT_EQ(rec.plugin.trackChanges, changes);  // resumed, not changed
  EXPECT_EQ(rec.plugin.CurrentTotal(), 12000u);
}

TEST_F(PlaybackFixture, ChoosingWhilePausedAndPrevious) {
  playback.Play();
  Tick(5000000);
  playback.Pause();
  rec.Take();
  playback.Next();
  EXPECT_EQ(rec.Take(), "ctrk A2");
  EXPECT_FALSE(rec.plugin.IsPlaying());
  playback.Play();
  EXPECT_EQ(rec.Take(), "vply A2 | setp 0");
  Tick(4000000);
  playback.Previous();  // more than 3 s in: back to the start of the track
  EXPECT_EQ(rec.Take(), "setp 0");
  playback.Previous();
  EXPECT_EQ(rec.Take(), "vply A1");
  playback.Previous();  // before the first comes the last
  EXPECT_EQ(rec.Take(), "vply B1");
}

TEST_F(PlaybackFixture, StopRewindsAndTagChangesAreTrackData) {
  playback.Play();
  Tick(2000000);
  player::Track edited = *playback.current();
  edited.title = "A1 (edited)";
  playback.TrackDataChanged(edited);
  EXPECT_EQ(rec.Take(), "vply A1 | ctrk A1 (edited)");
  EXPECT_EQ(rec.plugin.trackChanges, 1);
  playback.Stop();
  EXPECT_EQ(rec.Take(), "vstp");
  EXPECT_EQ(playback.position_ms(), 0u);
}

TEST_F(PlaybackFixture, TheCurrentTrackStartedAgainRestartsThePluginClock) {
  ASSERT_TRUE(playback.PlayAlbumTrack(1, 2));
  Tick(5000000);
  rec.Take();
  ASSERT_TRUE(playback.PlayAlbumTrack(1, 2));  // chosen again while it plays
  EXPECT_EQ(rec.Take(), "vply A2 | setp 0");
  rec.plugin.UpdateTime();
  EXPECT_EQ(rec.plugin.ElapsedTime(), 0u);
  Tick(2000000);
  playback.Pause();
  ASSERT_TRUE(playback.PlayAlbumTrack(1, 2));  // and while it is paused
  EXPECT_EQ(rec.Take(), "vstp | vply A2 | setp 0");
  rec.plugin.UpdateTime();
  EXPECT_EQ(rec.plugin.ElapsedTime(), 0u);
}

TEST(PlaybackOneTrack, TheOnlyTrackRepeatsFromItsStart) {
  toolbox::UseVirtualClock(1000000);
  std::vector<player::Track> tracks = {MakeTrack("Solo", "Alone", 1, 10000)};
  player::Library lib;
  lib.root = "/music";
  player::GroupAlbums(tracks, &lib);
  Recorder rec;
  Playback playback(lib, rec);
  playback.Play();
  auto tick = [&](UInt64 us) {
    toolbox::AdvanceVirtualClock(us);
    playback.Advance(us);
  };
  tick(6000000);
  tick(6000000);  // past its end: it starts again
  EXPECT_EQ(rec.Take(), "vply Solo | vply Solo | setp 0");
  rec.plugin.UpdateTime();
  EXPECT_LT(rec.plugin.ElapsedTime(), 10000u);
  playback.Next();  // the next of the only track is itself
  EXPECT_EQ(rec.Take(), "vply Solo | setp 0");
  EXPECT_EQ(rec.plugin.trackChanges, 1);
}

TEST_F(PlaybackFixture, UnknownChoicesChangeNothing) {
  EXPECT_FALSE(playback.PlayAlbumTrack(0, 1));
  EXPECT_FALSE(playback.PlayAlbumTrack(3, 1));
  EXPECT_FALSE(playback.PlayAlbumTrack(1, 3));
  EXPECT_FALSE(playback.PlayPath("/music/nowhere.flac"));
  EXPECT_EQ(rec.Take(), "");
  EXPECT_EQ(playback.current(), nullptr);
}

TEST(PlaybackGrowing, TracksArrivingWhilePlayingKeepTheCurrentTrackAndAskForTheSongListAgain) {
  toolbox::UseVirtualClock(1000000);
  Recorder rec;
  player::Library lib;
  lib.root = "/music";
  player::GroupAlbums({MakeTrack("B1", "Beta", 1, 12000)}, &lib);
  Playback playback(lib, rec);
  playback.Play();
  EXPECT_EQ(rec.Take(), "vply B1");
  // An album that sorts before the playing one: nothing to tell, the same track plays on.
  playback.AddTracks({MakeTrack("A2", "Alpha", 2, 11000), MakeTrack("A1", "Alpha", 1, 10000)});
  EXPECT_EQ(rec.Take(), "");
  ASSERT_NE(playback.current(), nullptr);
  EXPECT_EQ(playback.current()->title, "B1");
  EXPECT_EQ(playback.albumIndex(), 1);
  EXPECT_EQ(playback.queueSize(), 3u);
  // The playing album grows: the plug-in hears the same track's data again, and a song list
  // it asks for now has both tracks.
  playback.AddTracks({MakeTrack("B2", "Beta", 2, 13000)});
  EXPECT_EQ(rec.Take(), "ctrk B1");
  EXPECT_EQ(rec.plugin.trackChanges, 1) << "taken as new data, not a new track";
  EXPECT_EQ(playback.currentAlbum()->tracks.size(), 2u);
  // The queue runs in album order from the current track.
  playback.Next();
  playback.Next();
  playback.Next();
  EXPECT_EQ(rec.Take(), "vply B2 | vply A1 | vply A2");
  EXPECT_TRUE(playback.PlayPath("Beta/B1.flac"));
}

TEST(PlaybackArtwork, CoverArtHandleAndFormat) {
  Recorder rec;
  Playback playback(player::ScanLibrary(MARLIVO_SOURCE_DIR "/demo"), rec);
  OSType format = 1;
  EXPECT_EQ(playback.CoverArt(&format), nullptr);  // nothing playing
  ASSERT_TRUE(
      playback.PlayPath("The Quiet Tides/Harbour Lights/02 \xC3\x89"
                        "cole du Soir.flac"));
  Handle art = playback.CoverArt(&format);
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(format, FOUR_CHAR_CODE("PNGf"));
  EXPECT_GT(GetHandleSize(art), 100);
  EXPECT_EQ(std::memcmp(*art, "\x89PNG", 4), 0);
  // Each request is a handle of its own: the plug-in disposes of the one it was given.
  OSType again = 0;
  Handle second = playback.CoverArt(&again);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, art);
  EXPECT_EQ(again, format);
  ASSERT_EQ(GetHandleSize(second), GetHandleSize(art));
  EXPECT_EQ(std::memcmp(*second, *art, std::size_t(GetHandleSize(art))), 0);
  DisposeHandle(art);
  EXPECT_EQ(std::memcmp(*second, "\x89PNG", 4), 0);
  DisposeHandle(second);
  bool found = false;
  for (std::size_t a = 0; a < playback.library().albums.size(); ++a)
    if (playback.library().albums[a].title == "Untitled Sketches") {
      ASSERT_TRUE(playback.PlayAlbumTrack(int(a) + 1, 1));
      found = true;
    }
  ASSERT_TRUE(found);
  format = 1;
  EXPECT_EQ(playback.CoverArt(&format), nullptr);
  EXPECT_EQ(format, 0u);
}

}  // namespace
