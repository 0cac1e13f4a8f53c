#include "player/mpris/FollowPlayback.h"

#include <algorithm>
#include <cmath>

#include "player/library/TrackInfo.h"

namespace player::mpris {

void RemoteClock::Set(qint64 position_us, qint64 now_ms) {
  m_Anchor_us = std::max<qint64>(0, position_us);
  m_AnchorTime_ms = now_ms;
}

void RemoteClock::SetPlaying(bool playing, qint64 now_ms) {
  if (playing == m_Playing) return;
  Set(Position_us(now_ms), now_ms);
  m_Playing = playing;
}

void RemoteClock::SetRate(double rate, qint64 now_ms) {
  Set(Position_us(now_ms), now_ms);
  m_Rate = rate;
}

qint64 RemoteClock::Position_us(qint64 now_ms) const {
  if (!m_Playing) return m_Anchor_us;
  const double moved_us = double(std::max<qint64>(0, now_ms - m_AnchorTime_ms)) * 1000.0 * m_Rate;
  return m_Anchor_us + qint64(std::min(moved_us, 1.0e15));
}

FollowPlayback::FollowPlayback(PlaybackListener& listener, std::function<qint64()> now_ms)
    : m_Listener(listener), m_Now(std::move(now_ms)) {}

UInt32 FollowPlayback::shownPosition_ms() const {
  qint64 p = m_SentPosition_ms;
  if (m_Playing) p += std::max<qint64>(0, m_Now() - m_SentAt_ms);
  return UInt32(std::clamp<qint64>(p, 0, 0xFFFFFFFFll));
}

void FollowPlayback::SendPosition(UInt32 position_ms) {
  m_SentPosition_ms = position_ms;
  m_SentAt_ms = m_Now();
  m_Listener.SetPositionMessage(position_ms);
}

void FollowPlayback::Announce(bool play) {
  ITTrackInfo info;
  FillTrackInfo(m_Media->track, &info);
  m_Announced = true;
  if (play) {
    m_Listener.PlayMessage(info);
    // "vply" of a new track starts the plug-in's clock from 0.
    m_SentPosition_ms = 0;
    m_SentAt_ms = m_Now();
  } else {
    m_Listener.ChangeTrackMessage(info);
  }
}

namespace {

// The song list's entry of the track, so its time matches the track record.
void SetAlbumEntryDuration(FollowedMedia* media, unsigned duration_ms) {
  for (Track& t : media->album.tracks)
    if (t.path == media->track.path && t.title == media->track.title) t.duration_ms = duration_ms;
  media->track.duration_ms = duration_ms;
}

}  // namespace

void FollowPlayback::SetTrack(FollowedMedia media, bool sameTrack, UInt32 position_ms, bool playing) {
  const unsigned given = media.track.duration_ms;
  if (sameTrack && m_Media) {
    SetSameTrack(std::move(media), given, position_ms);
    SetPlaying(playing, position_ms);
    return;
  }
  // A new track says itself whether it plays ("vply") or not ("ctrk", after a "vstp" when the
  // one before played), as our own playback says it.
  if (m_Playing && !playing && m_Media) m_Listener.StopMessage();
  m_Playing = playing;
  // The plug-in tells tracks apart by their length alone: a different track of the same
  // length (or two of unknown length) would look like the same one, so it is a millisecond
  // longer.
  if (m_Media && media.track.duration_ms == m_Media->track.duration_ms)
    SetAlbumEntryDuration(&media, media.track.duration_ms + 1);
  m_GivenDuration_ms = given;
  m_Media = std::move(media);
  Announce(m_Playing);
  if (m_Playing && position_ms >= 1000) SendPosition(position_ms);
  if (!m_Playing) m_SentPosition_ms = position_ms;
}

void FollowPlayback::SetSameTrack(FollowedMedia media, unsigned given, UInt32 position_ms) {
  // The length this record gave the track stays while the player's length stays.
  if (given == m_GivenDuration_ms) SetAlbumEntryDuration(&media, m_Media->track.duration_ms);
  const bool newSignature = media.track.duration_ms != m_Media->track.duration_ms;
  m_GivenDuration_ms = given;
  m_Media = std::move(media);
  if (!m_Announced) {
    Announce(m_Playing);
    if (m_Playing && position_ms >= 1000) SendPosition(position_ms);
    return;
  }
  Announce(false);
  // A new length makes it a new track to the plug-in, whose clock then starts from 0.
  if (newSignature) {
    m_SentPosition_ms = 0;
    m_SentAt_ms = m_Now();
    if (m_Playing)
      SendPosition(position_ms);
    else
      m_SentPosition_ms = position_ms;
  }
}

void FollowPlayback::SetPlaying(bool playing, UInt32 position_ms) {
  if (playing == m_Playing) return;
  if (!playing) m_SentPosition_ms = shownPosition_ms();
  m_Playing = playing;
  if (!m_Media) return;
  if (playing) {
    // Resuming is "vply" of the same track and where it is.
    Announce(true);
    SendPosition(position_ms);
  } else {
    m_Listener.StopMessage();
  }
}

void FollowPlayback::Seeked(UInt32 position_ms) {
  if (!m_Media) return;
  if (m_Playing)
    SendPosition(position_ms);
  else
    m_SentPosition_ms = position_ms;
}

void FollowPlayback::PositionRead(UInt32 position_ms) {
  if (!m_Media || !m_Playing) return;
  if (std::llabs(qint64(position_ms) - qint64(shownPosition_ms())) > kDriftTolerance_ms) SendPosition(position_ms);
}

void FollowPlayback::Lost() {
  if (!m_Playing) return;
  m_SentPosition_ms = shownPosition_ms();
  m_Playing = false;
  if (m_Media) m_Listener.StopMessage();
}

}  // namespace player::mpris
