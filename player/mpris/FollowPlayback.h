// The plug-in messages for a followed player, the same ones the player's own playback sends:
// "vply" when a track starts or playing resumes (with "setp" for where it is), "vstp" on pause
// or stop, "setp" on a seek, "ctrk" for a track chosen while paused or new data of the same track.
#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

#include "player/mpris/FollowedMedia.h"
#include "player/playback/Playback.h"

namespace player::mpris {

// Where another player is in its track, from what it last said: a position at a moment and a
// rate, moved on while it plays.  Times are milliseconds of a monotonic clock.
class RemoteClock {
 public:
  void Set(qint64 position_us, qint64 now_ms);
  void SetPlaying(bool playing, qint64 now_ms);
  void SetRate(double rate, qint64 now_ms);
  qint64 Position_us(qint64 now_ms) const;
  bool playing() const { return m_Playing; }

 private:
  qint64 m_Anchor_us = 0;
  qint64 m_AnchorTime_ms = 0;
  double m_Rate = 1.0;
  bool m_Playing = false;
};

class FollowPlayback {
 public:
  // `now_ms` reads the monotonic clock the positions given here belong to.
  FollowPlayback(PlaybackListener& listener, std::function<qint64()> now_ms);

  // The followed player's current track: a new one, or (sameTrack) new data for the one shown.
  // position_ms is where the player is in it, and `playing` whether it plays.
  void SetTrack(FollowedMedia media, bool sameTrack, UInt32 position_ms, bool playing);
  // The followed player plays, or pauses or stops.
  void SetPlaying(bool playing, UInt32 position_ms);
  // The position, as the player signalled a seek or answered when asked.  A signalled seek
  // moves the plug-in's clock; an answer moves it only when the clock is more than
  // kDriftTolerance_ms away from it (players that never signal a seek, rates other than 1).
  void Seeked(UInt32 position_ms);
  void PositionRead(UInt32 position_ms);
  // The followed player went away: playing stops, the last track stays shown.
  void Lost();

  static constexpr qint64 kDriftTolerance_ms = 1500;

  const Track* current() const { return m_Media ? &m_Media->track : nullptr; }
  const Album* currentAlbum() const { return m_Media ? &m_Media->album : nullptr; }
  const Artwork* artwork() const { return m_Media ? &m_Media->artwork : nullptr; }
  bool playing() const { return m_Playing; }
  // Where the plug-in's clock is now (what it was last told, moved on since).
  UInt32 shownPosition_ms() const;

 private:
  void SetSameTrack(FollowedMedia media, unsigned given, UInt32 position_ms);
  void SendPosition(UInt32 position_ms);
  void Announce(bool play);

  PlaybackListener& m_Listener;
  std::function<qint64()> m_Now;
  std::optional<FollowedMedia> m_Media;
  unsigned m_GivenDuration_ms = 0;  // the current track's length before any change made here
  bool m_Playing = false;
  bool m_Announced = false;
  qint64 m_SentPosition_ms = 0;
  qint64 m_SentAt_ms = 0;
};

}  // namespace player::mpris
