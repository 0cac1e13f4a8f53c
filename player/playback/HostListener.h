// Playback's messages sent to the loaded visual plug-in.
#pragma once

#include "player/host/PluginHost.h"
#include "player/playback/Playback.h"

namespace player {

class HostListener : public PlaybackListener {
 public:
  explicit HostListener(PluginHost& host) : m_Host(host) {}
  void PlayMessage(const ITTrackInfo& track) override { m_Host.Play(track); }
  void ChangeTrackMessage(const ITTrackInfo& track) override { m_Host.ChangeTrack(track); }
  void StopMessage() override { m_Host.Stop(); }
  void SetPositionMessage(UInt32 position_ms) override { m_Host.SetPosition(position_ms); }

 private:
  PluginHost& m_Host;
};

}  // namespace player
