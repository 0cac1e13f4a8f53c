// What the player is doing, apart from its window: the library, playback and the messages it
// sends, the artwork it hands the plug-in, the view state (visualizer on or off, full screen,
// the small window form, the view button) and the scripting interface over all of it.
//
// Changes asked for by scripts arrive while the plug-in is in the middle of one of its own
// messages, so they are queued and carried out at the start of the next frame: the plug-in
// never gets a message from inside another one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "player/PluginHost.h"
#include "player/Visualizer.h"
#include "player/playback/HostListener.h"
#include "player/playback/Playback.h"
#include "player/scripting/ScriptingInterface.h"

namespace player {

class PlayerSession : public ScriptablePlayer {
 public:
  PlayerSession(PluginHost& host, Visualizer& visualizer, const Library& library);
  ~PlayerSession() override;
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;

  Playback& playback() { return m_Playback; }
  const Playback& playback() const { return m_Playback; }

  // The window, when there is one, does these itself; headless the session acts on the
  // visualizer directly.
  std::function<void(bool on)> windowFullScreen;
  std::function<void(bool on)> windowSmallForm;
  std::function<void(int view)> windowSelectView;

  void FullScreen(bool on);
  void SmallWindow(bool on);
  void ShowVisualizer(bool on);
  void SelectView(int view);  // 1, 2 or 3
  void EscapeKey();
  void SafeView();

  bool smallWindow() const { return m_SmallWindow; }
  int view() const { return m_View; }

  // Carries out what scripts asked for since the last frame.
  void RunDeferred();
  std::size_t deferredCount() const { return m_Deferred.size(); }

  // ScriptablePlayer.
  const Track* ScriptCurrentTrack() const override { return m_Playback.current(); }
  const Album* ScriptCurrentAlbum() const override { return m_Playback.currentAlbum(); }
  bool ScriptFullScreenTarget() const override { return m_Visualizer.fullScreen(); }
  void ScriptSetVisualizer(bool on) override;
  void ScriptSetFullScreen(bool on) override;
  void ScriptSetSmallWindow(bool on) override;
  void ScriptNextTrack() override;
  void ScriptEscapeKey() override;
  void ScriptSafeView() override;

 private:
  void Defer(std::function<void()> action) { m_Deferred.push_back(std::move(action)); }

  PluginHost& m_Host;
  Visualizer& m_Visualizer;
  HostListener m_Listener;
  Playback m_Playback;
  std::vector<std::function<void()>> m_Deferred;
  bool m_SmallWindow = false;
  int m_View = 1;
};

}  // namespace player
