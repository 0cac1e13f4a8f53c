// What the player is doing, apart from its window: the library, playback and the messages it
// sends, the artwork it hands the plug-in, the view state (visualizer on or off, full screen,
// the small window form, the view: the track list, the album grid or the visualizer, and the
// search text that filters the first two) and the scripting interface over all of it.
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
  std::function<void(const std::string& text)> windowSearch;

  // The views behind the three view buttons.
  enum View { kTrackList = 1, kAlbumGrid = 2, kVisualizerView = 3 };

  void FullScreen(bool on);
  void SmallWindow(bool on);
  // On: the visualizer is enabled and its view shown.  Off: disabled (the plug-in hears
  // "voff"), and the view goes back to the list or the grid, whichever was used last.
  void ShowVisualizer(bool on);
  // Shows a view: the visualizer's area is shown to the plug-in only in view 3 (and full
  // screen); the track list and the album grid hide it, as the small form does.
  void SelectView(int view);  // 1, 2 or 3
  // What a view button does: view 3 also turns the visualizer on.
  void ChooseView(int view);
  void EscapeKey();
  // Out of full screen and the small form, the first view (the track list).
  void SafeView();

  bool smallWindow() const { return m_SmallWindow; }
  int view() const { return m_View; }
  // Whether the visualizer's area is where the plug-in may be shown now: its view, or full
  // screen, not the small form.
  bool visualizerAreaShown() const;

  // The search text of the track list and the album grid (typed, or a scenario's "search").
  void Search(const std::string& text);
  const std::string& searchText() const { return m_SearchText; }
  // "trace: ..." lines for the player's own changes (view, search, volume).
  void SetTrace(bool on) { m_Trace = on; }
  bool trace() const { return m_Trace; }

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
  // Makes the track at `path` current at `position_ms` once the scan has read it (playing it
  // when `play`), where the last run left off; when the scan ends without it, one line says so
  // and, when `play`, the first track plays.
  void ResumeWhenTrackArrives(const std::string& path, UInt32 position_ms, bool play);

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
  struct Resume {
    std::string path;
    UInt32 position_ms = 0;
    bool play = false;
  };
  std::unique_ptr<Resume> m_Resume;
  void TryResume(bool scanDone);
  mutable Track m_ScriptTrack;  // the current track with its lyrics, for scripts
  bool m_SmallWindow = false;
  int m_View = kVisualizerView;
  int m_LastBrowserView = kTrackList;
  std::string m_SearchText;
  bool m_Trace = false;
};

}  // namespace player
