// Follow mode inside the player: the followed player's track reaches the plug-in as our own
// playback's would, the plug-in's artwork request and the bundle scripts are answered from
// that track, and transport (scenario steps, script requests) goes to the followed player.
#pragma once

#include <memory>
#include <string>

#include "player/host/PluginHost.h"
#include "player/mpris/MprisFollower.h"
#include "player/playback/HostListener.h"
#include "player/playback/PlayerSession.h"
#include "player/scenario/PlayerScenarioTarget.h"
#include "player/scripting/ScriptingInterface.h"

namespace player::mpris {

class FollowMode : public ScriptablePlayer {
 public:
  FollowMode(PluginHost& host, PlayerSession& session, FollowOptions options);
  ~FollowMode() override;
  FollowMode(const FollowMode&) = delete;
  FollowMode& operator=(const FollowMode&) = delete;

  // Starts watching the session bus; false with a line in `error` when there is none.
  bool Start(std::string* error) { return m_Follower.Start(error); }
  MprisFollower& follower() { return m_Follower; }

  // ScriptablePlayer: the track questions are the followed player's, the view requests the
  // session's.
  const Track* ScriptCurrentTrack() const override { return m_Follower.current(); }
  const Album* ScriptCurrentAlbum() const override { return m_Follower.currentAlbum(); }
  bool ScriptFullScreenTarget() const override { return m_Session.ScriptFullScreenTarget(); }
  void ScriptSetVisualizer(bool on) override { m_Session.ScriptSetVisualizer(on); }
  void ScriptSetFullScreen(bool on) override { m_Session.ScriptSetFullScreen(on); }
  void ScriptSetSmallWindow(bool on) override { m_Session.ScriptSetSmallWindow(on); }
  // The answer comes back as the followed player's signals, never inside the plug-in's message.
  void ScriptNextTrack() override { m_Follower.Next(); }
  void ScriptEscapeKey() override { m_Session.ScriptEscapeKey(); }
  void ScriptSafeView() override { m_Session.ScriptSafeView(); }

 private:
  PluginHost& m_Host;
  PlayerSession& m_Session;
  HostListener m_Listener;
  MprisFollower m_Follower;
};

// Scenario steps in follow mode: transport goes to the followed player; there is no library
// to choose tracks from.
class FollowScenarioTarget : public PlayerScenarioTarget {
 public:
  FollowScenarioTarget(PlayerSession& session, PluginHost& host, Visualizer& visualizer)
      : PlayerScenarioTarget(session, host, visualizer) {}
  // Set once follow mode runs.
  MprisFollower* follower = nullptr;

  void Play() override {
    if (follower) follower->Play();
  }
  bool PlayAlbumTrack(int, int) override { return false; }
  bool PlayPath(const std::string&) override { return false; }
  void Pause() override {
    if (follower) follower->Pause();
  }
  void Stop() override {
    if (follower) follower->Stop();
  }
  void Next() override {
    if (follower) follower->Next();
  }
  void Previous() override {
    if (follower) follower->Previous();
  }
  void Seek(unsigned position_ms) override {
    if (follower) follower->Seek(position_ms);
  }
};

}  // namespace player::mpris
