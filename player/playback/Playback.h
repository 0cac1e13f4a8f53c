// The player model: a queue of the library's tracks in album order, a playing clock moved by
// the caller (wall clock or the headless virtual clock), and the visual plug-in messages a
// player sends as playback moves.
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
#include "toolbox/VisualPlugin.h"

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
  Playback(const Library& library, PlaybackListener& listener);

  const Library& library() const { return m_Library; }
  std::size_t queueSize() const { return m_Queue.size(); }
  // The current track and its album; null before anything was chosen or with no tracks.
  const Track* current() const;
  const Album* currentAlbum() const;
  // Zero-based index of the current album in the library, -1 when none.
  int albumIndex() const;
  UInt32 position_ms() const { return UInt32(m_Position_us / 1000); }
  bool playing() const { return m_Playing; }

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
  // Moves the clock; a track that ends gives way to the next, the last to the first.
  void Advance(UInt64 microseconds);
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
  void Choose(std::size_t index);
  void AnnouncePlay();
  void BuildQueue();

  Library m_Library;
  PlaybackListener& m_Listener;
  std::vector<Entry> m_Queue;
  std::ptrdiff_t m_Index = -1;
  UInt64 m_Position_us = 0;
  bool m_Playing = false;
};

}  // namespace player
