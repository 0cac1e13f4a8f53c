#include "player/Transport.h"

namespace player {

Transport::Transport(PluginHost& host, std::vector<PlayerTrack> tracks) : m_Host(host), m_Tracks(std::move(tracks)) {}

const PlayerTrack* Transport::current() const {
  return m_Index >= 0 && m_Index < int(m_Tracks.size()) ? &m_Tracks[std::size_t(m_Index)] : nullptr;
}

void Transport::Announce(bool asPlay) {
  const PlayerTrack* track = current();
  if (!track) return;
  const ITTrackInfo info = ToTrackInfo(*track);
  if (asPlay) m_Host.Play(info);
  else m_Host.ChangeTrack(info);
}

void Transport::PlayTrack(int index) {
  if (m_Tracks.empty()) return;
  const int count = int(m_Tracks.size());
  m_Index = ((index % count) + count) % count;
  m_PositionUs = 0;
  // A player that is already playing announces a track change; one that was stopped, a play.
  const bool wasPlaying = m_Playing;
  m_Playing = true;
  Announce(!wasPlaying);
}

void Transport::PlayPause() {
  if (m_Playing) Pause();
  else Resume();
}

void Transport::Pause() {
  if (!m_Playing) return;
  m_Playing = false;
  m_Host.Stop();
}

void Transport::Resume() {
  if (m_Playing) return;
  if (!current()) {
    PlayTrack(0);
    return;
  }
  m_Playing = true;
  Announce(true);
  m_Host.SetPosition(positionMs());
}

void Transport::Next() {
  if (m_Playing) PlayTrack(m_Index + 1);
  else if (!m_Tracks.empty()) {
    m_Index = (m_Index + 1) % int(m_Tracks.size());
    m_PositionUs = 0;
  }
}

void Transport::Previous() {
  // Early in a track "previous" goes back a track; later it restarts the track.
  if (positionMs() > 3000 && current()) {
    Seek(0);
    return;
  }
  if (m_Playing) PlayTrack(m_Index - 1);
  else if (!m_Tracks.empty()) {
    const int count = int(m_Tracks.size());
    m_Index = ((m_Index - 1) % count + count) % count;
    m_PositionUs = 0;
  }
}

void Transport::Seek(UInt32 positionMs) {
  const PlayerTrack* track = current();
  if (!track) return;
  if (positionMs > track->durationMs) positionMs = track->durationMs;
  m_PositionUs = UInt64(positionMs) * 1000;
  if (m_Playing) m_Host.SetPosition(positionMs);
}

void Transport::Advance(UInt64 microseconds) {
  if (!m_Playing || !current()) return;
  m_PositionUs += microseconds;
  const UInt64 lengthUs = UInt64(current()->durationMs) * 1000;
  if (m_PositionUs >= lengthUs) {
    const UInt64 carry = m_PositionUs - lengthUs;
    PlayTrack(m_Index + 1);
    m_PositionUs = carry;
  }
}

}  // namespace player
