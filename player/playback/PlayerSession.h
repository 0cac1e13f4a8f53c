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

#include "player/host/PluginHost.h"
#include "player/host/Visualizer.h"
#include "player/library/LibraryScan.h"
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

  // The library scan beside the frames (the app starts it): what it has read joins the library
  // at the start of each frame, in TakeScanned.  With filesPerFrame 0 that is whatever the scan
  // has read so far (a window); otherwise the tracks of the next filesPerFrame files, waiting
  // for the scan when it is behind, so that a headless run sees the same library at the same
  // frame every time.  The end of the scan is told on standard output (and an empty library
  // on standard error).
  void StartScan(const std::string& folder, std::size_t filesPerFrame);
  void TakeScanned();
  // Waits for the scan to end and takes the rest: from then on the library is complete (the
  // first track and the album numbers are settled).
  void FinishScan();
  // Started and not yet all taken.
  bool scanning() const { return m_Scan && !m_ScanTaken; }
  // The scan's progress; null before it starts.
  const LibraryScan* scan() const { return m_Scan.get(); }
  // Plays the first track as soon as the library has one.
  void PlayWhenTracksArrive();

  // ScriptablePlayer.  The current track comes with its lyrics, read from its file when the
  // scan left them there.
  const Track* ScriptCurrentTrack() const override;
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
  std::unique_ptr<LibraryScan> m_Scan;
  std::string m_ScanFolder;
  std::size_t m_ScanFilesPerFrame = 0;
  std::size_t m_ScanFilesTaken = 0;
  bool m_ScanTaken = false;
  bool m_PlayWhenTracksArrive = false;
  mutable Track m_ScriptTrack;  // the current track with its lyrics, for scripts
  bool m_SmallWindow = false;
  int m_View = 1;
};

}  // namespace player
