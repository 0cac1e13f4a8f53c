// The player model: a queue of the library's tracks in album order, a playing clock, and the
// visual plug-in messages a player sends as playback moves.  The clock is either silent, moved
// by the caller (the wall clock, or the headless virtual clock), or the audio clock of the sound
// being played (AudioOutput), which the messages then follow: a track is announced when its
// sound starts, a track that cannot be played is skipped, and the next track follows when the
// sound of this one ends.
//
//   a new track starts (play, next, previous, the end of a track)  -> "vply" with the track
//   the current track starts again (chosen again, the only track    -> "vply" with the track,
//   of the queue repeating)                                             then "setp" 0
//   pause or stop                                                    -> "vstp"
//   resume after a pause                                             -> "vply" with the same
//                                                                       track, then "setp"
//   seek while playing                                               -> "setp"
//   another track chosen while paused, or the current track's tags  -> "ctrk"
//   read again
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "player/library/Track.h"
#include "player/playback/AudioOutput.h"
#include "toolbox/VisualPlugin.h"

#include <random>

namespace player {

// Where playback's messages go: the plug-in host, or a recorder in tests.
class PlaybackListener {
 public:
  virtual ~PlaybackListener() = default;
  virtual void PlayMessage(const ITTrackInfo& track) = 0;
  virtual void ChangeTrackMessage(const ITTrackInfo& track) = 0;
  virtual void StopMessage() = 0;
  virtual void SetPositionMessage(UInt32 position_ms) = 0;
};

class Playback {
 public:
  // After the last track: stop (Off), the first again (All), or the album's first (Album).
  enum class Repeat { Off, All, Album };

  Playback(const Library& library, PlaybackListener& listener);

  // The sound the clock follows, or null for the silent clock (the default).  Set before
  // anything plays; the output must outlive playback or be unset first.
  void SetAudio(AudioOutput* audio);
  bool hasAudio() const { return m_Audio != nullptr; }

  const Library& library() const { return m_Library; }
  // Changes whenever the library does (tracks added, a track's tags read again).
  std::uint64_t libraryVersion() const { return m_LibraryVersion; }
  std::size_t queueSize() const { return m_Queue.size(); }
  // The current track and its album; null before anything was chosen or with no tracks.
  const Track* current() const;
  const Album* currentAlbum() const;
  // Zero-based index of the current album in the library, -1 when none.
  int albumIndex() const;
  UInt32 position_ms() const { return UInt32(m_Position_us / 1000); }
  bool playing() const { return m_Playing; }
  // Playing, and the plug-in has been told: with sound, once the track's first sample is heard.
  bool heard() const { return m_Playing && m_Announce == Announce::None; }

  // Repeat and shuffle change which track comes next; the default, Repeat::All without
  // shuffle, plays the library in album order and then from its start again.
  void SetRepeat(Repeat repeat);
  Repeat repeat() const { return m_Repeat; }
  void SetShuffle(bool on);
  bool shuffle() const { return m_Shuffle; }
  // 0 ... 100; without sound only remembered.
  void SetVolume(int percent);
  int volume() const { return m_Volume; }
  void SetMuted(bool muted);
  bool muted() const { return m_Muted; }

  // Makes the track at `path` current at `position_ms` without playing it and without telling
  // the plug-in (which hears of it when playing starts): where the last run left off.  False
  // when the library has no such track.
  bool Select(const std::string& path, UInt32 position_ms);
  // The queue index of a track (album and track from 0), or -1.
  std::ptrdiff_t QueueIndexOf(std::size_t album, std::size_t track) const;

  // Chooses a track and plays it from its start.
  void PlayQueueIndex(std::size_t index);
  // Album and track as the user counts them: album 1 is the first of the library, track 1
  // the first of the album (in album order).  False when there is no such track.
  bool PlayAlbumTrack(int album, int track);
  // A track by its path, absolute or relative to the library folder.
  bool PlayPath(const std::string& path);

  // Starts playing: resumes a paused track, or starts the first track.
  void Play();
  void Pause();
  void PlayPause();
  // Pauses and goes back to the start of the track.
  void Stop();
  void Next();
  // Back a track, or to the start of this one when more than 3 seconds have played.
  void Previous();
  void Seek(UInt32 position_ms);
  // Moves the clock by the time that has passed; a track that ends gives way to the next (by
  // the repeat and shuffle settings).  With sound, the position is the audio clock's, and the
  // plug-in is told the position again when its own clock, moved by the same time, has drifted
  // from what is heard by more than kDrift_ms.
  void Advance(UInt64 microseconds);
  static constexpr UInt32 kDrift_ms = 400;
  // Tracks in a row that could not be played before playback gives up (at most the queue).
  static constexpr int kMaxFailures = 20;
  // The current track's record was read again (its tags changed).
  void TrackDataChanged(const Track& updated);
  // Tracks the library scan has read join the library in album order; the queue follows,
  // and the current track stays current.  When the current album gains tracks, the plug-in
  // is told the current track's data changed ("ctrk" with it), so that it asks again for the
  // album's song list.
  void AddTracks(std::vector<Track> tracks);
  // The folder relative paths are found in (the scan's, once it has started).
  void SetLibraryRoot(const std::string& root) { m_Library.root = root; }

  // The current track's artwork as a new handle the caller owns, and its format; null when
  // the track has none.
  Handle CoverArt(OSType* format) const;

 private:
  struct Entry {
    std::size_t album, track;
  };
  // What the plug-in is told once the sound of the chosen track starts: a new track ("vply"),
  // the same track from its start again ("vply", "setp 0"), or a resume ("vply", "setp" at
  // the position).
  enum class Announce { None, New, Again, Resume };

  const Track& TrackAt(std::size_t queueIndex) const;
  std::ptrdiff_t FindPath(const std::string& path) const;
  void Choose(std::size_t index);
  void AnnouncePlay();
  void BuildQueue();
  void BuildOrder();
  // The track after (or before) `from` in the playing order; -1 when there is none (the end
  // of the library with Repeat::Off, for a track that ends by itself).
  std::ptrdiff_t After(std::ptrdiff_t from, bool byItself) const;
  std::ptrdiff_t Before(std::ptrdiff_t from) const;
  // The end of the library with nothing after it: playing stops at the start of the track.
  void EndOfLibrary();

  // With sound.
  void OpenAudio(UInt32 start_ms, Announce announce);
  void QueueFollowing();
  void Heard(const AudioOutput::Event& event);
  void Failed(std::ptrdiff_t index, const std::string& why);
  void AdvanceAudio(UInt64 microseconds);
  void DropAudio();

  Library m_Library;
  PlaybackListener& m_Listener;
  std::vector<Entry> m_Queue;
  std::ptrdiff_t m_Index = -1;
  UInt64 m_Position_us = 0;
  bool m_Playing = false;
  Repeat m_Repeat = Repeat::All;
  bool m_Shuffle = false;
  // With shuffle, the playing order (queue indices) and each index's place in it.
  std::vector<std::size_t> m_Order, m_PlaceInOrder;
  std::mt19937 m_Random{std::random_device{}()};
  int m_Volume = 100;
  bool m_Muted = false;

  AudioOutput* m_Audio = nullptr;
  // The file of the current track the output has (0: none), whether its sound has started
  // (or settled after a seek), and what the plug-in is still to be told of it.
  std::uint64_t m_Serial = 0;
  bool m_Settled = false;
  Announce m_Announce = Announce::None;
  // The track queued behind it for a gapless change.
  std::uint64_t m_NextSerial = 0;
  std::ptrdiff_t m_NextIndex = -1;
  std::string m_NextPath;
  // The position the plug-in's own clock shows now, moved by the same time as ours.
  UInt64 m_PluginPosition_us = 0;
  int m_Failures = 0;
  bool m_NoDeviceSaid = false;
  std::uint64_t m_LibraryVersion = 0;
};

}  // namespace player
