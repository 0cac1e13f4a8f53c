// Playback: the current track and the playing clock, and the messages a player sends its
// visual plug-in as playback moves: play for a new or resumed track, stop on pause, change
// track when one track follows another, set position on a seek.
#pragma once

#include <vector>

#include "player/PluginHost.h"
#include "player/TrackList.h"

namespace player {

class Transport {
 public:
  Transport(PluginHost& host, std::vector<PlayerTrack> tracks);

  const std::vector<PlayerTrack>& tracks() const { return m_Tracks; }
  const PlayerTrack* current() const;
  int currentIndex() const { return m_Index; }
  UInt32 positionMs() const { return UInt32(m_PositionUs / 1000); }
  bool playing() const { return m_Playing; }

  // Starts playing track `index` from its start.
  void PlayTrack(int index);
  void PlayPause();
  void Pause();
  void Resume();
  void Next();
  void Previous();
  void Seek(UInt32 positionMs);
  // Moves the clock; a track that ends gives way to the next, the last to the first.
  void Advance(UInt64 microseconds);

 private:
  void Announce(bool asPlay);

  PluginHost& m_Host;
  std::vector<PlayerTrack> m_Tracks;
  int m_Index = -1;
  UInt64 m_PositionUs = 0;
  bool m_Playing = false;
};

}  // namespace player
