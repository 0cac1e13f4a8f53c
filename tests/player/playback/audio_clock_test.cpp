// Playback on the audio clock, with an output the test drives by hand: a track is announced
// when its sound starts, the plug-in's time follows what is heard, a seek settles before the
// clock is trusted again, the queued track takes over without a gap, files that cannot be played
// are skipped (and a library of nothing but those stops playing), and the plug-in never hears
// of a position past the track's length.
#include "player/library/LibraryScanner.h"
#include "player/playback/AudioOutput.h"
#include "player/playback/Playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using player::AudioOutput;
using player::Playback;
using Kind = AudioOutput::Event::Kind;

class FakeAudio : public AudioOutput {
 public:
  std::vector<std::string> calls;
  std::vector<Event> events;
  std::int64_t heard_ms = 0;
  bool hasPosition = true;
  std::uint64_t serials = 0;
  std::uint64_t opened = 0, queued = 0;

  std::uint64_t Open(const std::string& path, std::uint32_t start_ms, bool paused) override {
    calls.push_back("open " + Name(path) + " " + std::to_string(start_ms) + (paused ? " paused" : ""));
    return opened = ++serials;
  }
  std::uint64_t Queue(const std::string& path) override {
    calls.push_back("queue " + Name(path));
    return queued = ++serials;
  }
  void ClearQueue() override { calls.push_back("clear"); }
  void Pause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void Seek(std::uint32_t ms) override { calls.push_back("seek " + std::to_string(ms)); }
  void Stop() override { calls.push_back("stop"); }
  void SetVolume(int percent, bool muted) override {
    calls.push_back("volume " + std::to_string(percent) + (muted ? " muted" : ""));
  }
  bool Position(std::int64_t* ms) override {
    *ms = heard_ms;
    return hasPosition;
  }
  std::vector<Event> Poll() override {
    std::vector<Event> out;
    out.swap(events);
    return out;
  }
  std::string Take() {
    std::string all;
    for (const std::string& c : calls) all += (all.empty() ? "" : " | ") + c;
    calls.clear();
    return all;
  }

 private:
  static std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }
};

class Messages : public player::PlaybackListener {
 public:
  std::vector<std::string> log;
  void PlayMessage(const ITTrackInfo& t) override { log.push_back("vply " + Name(t)); }
  void ChangeTrackMessage(const ITTrackInfo& t) override { log.push_back("ctrk " + Name(t)); }
  void StopMessage() override { log.push_back("vstp"); }
  void SetPositionMessage(UInt32 ms) override { log.push_back("setp " + std::to_string(ms)); }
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
};

player::Track MakeTrack(const std::string& title, const std::string& album, unsigned number, unsigned ms) {
  player::Track t;
  t.title = title;
  t.artist = "Artist";
  t.album = album;
  t.trackNumber = number;
  t.duration_ms = ms;
  t.path = "/music/" + album + "/" + title + ".flac";
  return t;
}

player::Library Library() {
  player::Library lib;
  lib.root = "/music";
  player::GroupAlbums(
      {MakeTrack("A1", "Alpha", 1, 10000), MakeTrack("A2", "Alpha", 2, 12000), MakeTrack("B1", "Beta", 1, 13000)},
      &lib);
  return lib;
}

class AudioClock : public ::testing::Test {
 protected:
  void SetUp() override {
    playback.SetAudio(&audio);
    audio.Take();
  }
  void TearDown() override { playback.SetAudio(nullptr); }
  // One frame of `ms` after the output said `events`, hearing `heard`.
  void Frame(std::int64_t heard, std::vector<AudioOutput::Event> events = {}, UInt64 ms = 16) {
    audio.heard_ms = heard;
    audio.events = std::move(events);
    playback.Advance(ms * 1000);
  }
  AudioOutput::Event Started() const { return {Kind::Started, audio.opened, {}}; }

  FakeAudio audio;
  Messages messages;
  Playback playback{Library(), messages};
};

TEST_F(AudioClock, ATrackIsAnnouncedWhenItsSoundStartsAndItsTimeFollowsWhatIsHeard) {
  playback.Play();
  EXPECT_EQ(audio.Take(), "open A1.flac 0 | queue A2.flac");
  EXPECT_EQ(messages.Take(), "") << "nothing is heard yet";
  Frame(0);
  EXPECT_EQ(messages.Take(), "");
  Frame(0, {Started()});
  EXPECT_EQ(messages.Take(), "vply A1");
  // The position is the audio clock's, whatever time the frames say passed.
  Frame(2500, {}, 16);
  EXPECT_EQ(playback.position_ms(), 2500u);
  // The plug-in's own clock moved by the frames' time: far from what is heard, it is told.
  EXPECT_EQ(messages.Take(), "setp 2500");
  for (int i = 0; i < 10; ++i) Frame(2500 + 16 * (i + 1));
  EXPECT_EQ(messages.Take(), "") << "a clock that keeps pace is left alone";
}

TEST_F(AudioClock, ASeekSettlesBeforeTheClockIsTrustedAgain) {
  playback.Play();
  Frame(0, {Started()});
  messages.Take();
  audio.Take();
  playback.Seek(8000);
  EXPECT_EQ(audio.Take(), "seek 8000");
  EXPECT_EQ(messages.Take(), "setp 8000");
  // The output still says the old place until the seek is done: no correction from it.
  Frame(16);
  Frame(32);
  EXPECT_EQ(messages.Take(), "");
  EXPECT_EQ(playback.position_ms(), 8000u);
  Frame(8000, {Started()});
  Frame(8016);
  EXPECT_EQ(messages.Take(), "");
  EXPECT_EQ(playback.position_ms(), 8016u);
  // A seek before the sound has started opens the file again at that place.
  playback.Next();
  audio.Take();
  playback.Seek(3000);
  EXPECT_EQ(audio.Take(), "open A2.flac 3000 | queue B1.flac");
  Frame(3000, {Started()});
  EXPECT_EQ(messages.Take(), "vply A2 | setp 3000");
}

TEST_F(AudioClock, TheQueuedTrackTakesOverWithoutAGap) {
  playback.Play();
  Frame(0, {Started()});
  Frame(9990);
  messages.Take();
  audio.Take();
  Frame(5, {{Kind::Advanced, audio.queued, {}}});
  EXPECT_EQ(messages.Take(), "vply A2");
  EXPECT_EQ(playback.current()->title, "A2");
  EXPECT_EQ(audio.Take(), "queue B1.flac") << "and the one after it is queued";
  Frame(21);
  EXPECT_EQ(playback.position_ms(), 21u);
  EXPECT_EQ(messages.Take(), "");
}

TEST_F(AudioClock, APositionPastTheTrackLengthIsNeverTold) {
  playback.Play();
  Frame(0, {Started()});
  messages.Take();
  // The file plays on past the length its tags gave.
  for (std::int64_t heard = 10000; heard < 12000; heard += 500) Frame(heard);
  EXPECT_EQ(playback.position_ms(), 10000u);
  for (const std::string& m : messages.log) EXPECT_EQ(m.rfind("setp", 0), std::string::npos) << m;
}

TEST_F(AudioClock, AFileThatCannotBePlayedIsSkipped) {
  playback.PlayAlbumTrack(1, 2);
  audio.Take();
  testing::internal::CaptureStderr();
  Frame(0, {{Kind::Failed, audio.opened, "unrecognized file format"}});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot play /music/Alpha/A2.flac: unrecognized file format; skipping it"), std::string::npos)
      << err;
  EXPECT_EQ(audio.Take(), "open B1.flac 0 | queue A1.flac");
  Frame(0, {Started()});
  EXPECT_EQ(messages.Take(), "vply B1") << "the plug-in never heard of the file that failed";
  // The queued track failing as it takes over: the one after it plays.
  Frame(13000, {{Kind::Failed, audio.queued, "loading failed"}});
  EXPECT_EQ(audio.Take(), "open A2.flac 0 | queue B1.flac");
}

TEST_F(AudioClock, NothingThatPlaysStopsPlayingWithOneLine) {
  playback.Play();
  Frame(0, {Started()});
  messages.Take();
  playback.Next();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) Frame(0, {{Kind::Failed, audio.opened, "loading failed"}});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("none of the last 3 tracks could be played"), std::string::npos) << err;
  EXPECT_FALSE(playback.playing());
  EXPECT_EQ(messages.Take(), "vstp");
  EXPECT_EQ(audio.Take().substr(0, 4), "open");
}

TEST_F(AudioClock, TheEndOfTheLibraryWithoutRepeatStops) {
  playback.SetRepeat(Playback::Repeat::Off);
  ASSERT_TRUE(playback.PlayAlbumTrack(2, 1));
  EXPECT_EQ(audio.Take(), "open B1.flac 0") << "nothing is queued after the last track";
  Frame(0, {Started()});
  Frame(13000, {{Kind::Ended, audio.opened, {}}});
  EXPECT_EQ(messages.Take(), "vply B1 | vstp");
  EXPECT_FALSE(playback.playing());
}

TEST_F(AudioClock, PauseAndResumeKeepThePlace) {
  playback.Play();
  Frame(0, {Started()});
  Frame(4000);
  messages.Take();
  audio.Take();
  playback.Pause();
  EXPECT_EQ(audio.Take(), "pause");
  Frame(4000, {}, 3000);
  playback.Play();
  EXPECT_EQ(audio.Take(), "resume");
  EXPECT_EQ(messages.Take(), "vstp | vply A1 | setp 4000");
  // Chosen while paused, a track is opened only when it plays.
  playback.Pause();
  playback.Next();
  EXPECT_EQ(audio.Take(), "pause | stop");
  playback.Play();
  EXPECT_EQ(audio.Take(), "open A2.flac 0 | queue B1.flac");
  Frame(0, {Started()});
  EXPECT_EQ(messages.Take(), "vstp | ctrk A2 | vply A2 | setp 0");
}

TEST(PlaybackOrder, RepeatAlbumAndShuffleChooseTheNextTrack) {
  Messages messages;
  Playback playback(Library(), messages);
  playback.SetRepeat(Playback::Repeat::Album);
  ASSERT_TRUE(playback.PlayAlbumTrack(1, 2));
  playback.Next();
  EXPECT_EQ(playback.current()->title, "A1") << "round the album";
  playback.Advance(10000 * 1000);
  EXPECT_EQ(playback.current()->title, "A2");
  playback.SetRepeat(Playback::Repeat::All);
  playback.SetShuffle(true);
  // Shuffled, every track comes once before any comes again.
  std::vector<std::string> seen{playback.current()->title};
  for (int i = 0; i < 2; ++i) {
    playback.Next();
    seen.push_back(playback.current()->title);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"A1", "A2", "B1"}));
}

}  // namespace
