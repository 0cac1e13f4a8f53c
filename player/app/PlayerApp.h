// The player: a plug-in host, the music library and its playback, the visualizer area, and
// either a window or a headless run on the virtual clock, optionally driven by a scenario.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/app/Options.h"
#include "player/host/PluginHost.h"
#include "player/host/Visualizer.h"
#include "player/library/Track.h"
#include "player/playback/PlayerSession.h"
#include "player/scenario/Scenario.h"
#include "toolbox/MacWindows.h"

namespace player {

class MpvAudio;
class PlayerScenarioTarget;
class PlayerState;
class PreferencesWindow;
namespace mpris {
class FollowMode;
class MprisServer;
}  // namespace mpris

class PlayerApp {
 public:
  explicit PlayerApp(Options options);
  ~PlayerApp();

  // Starts the library scan (beside everything else), reads the scenario, loads the bundle and
  // starts it; false with one line in error() when the bundle cannot be used.  A bad library
  // or scenario is reported on standard error and the player goes on.
  bool Start();
  // A headless frame takes the tracks of this many more files of the scan.
  static constexpr std::size_t kHeadlessScanFilesPerFrame = 100;
  const std::string& error() const { return m_Error; }

  // Runs until quit (window) or for the asked-for frames or scenario (headless); the exit status.
  int Run();

  // One headless frame: advance the virtual clock by 1/120 s, deferred actions, playback,
  // idle, render.
  void HeadlessFrame();
  int frameNumber() const { return m_Frame; }
  // Saves what the visualizer shows as DIR/frame-NNNNNN.png, or at a path.
  bool Capture(const std::string& dir, int frame);
  bool CaptureTo(const std::string& path);

  PluginHost& host() { return m_Host; }
  Visualizer& visualizer() { return m_Visualizer; }
  PlayerSession& session() { return *m_Session; }
  Playback& playback() { return m_Session->playback(); }
  const Options& options() const { return m_Options; }
  bool hasScenario() const { return !m_Options.scenario.empty(); }
  const std::vector<ScenarioStep>& scenario() const { return m_Scenario; }
  // The scenario target over this player (the window adds its own hooks to it).
  PlayerScenarioTarget& scenarioTarget() { return *m_Target; }
  // Follow mode (--follow): another player's music instead of a library; null otherwise.
  mpris::FollowMode* follow() { return m_Follow.get(); }
  // The sound of a windowed run (null headless, with --no-audio, following another player, or
  // when libmpv cannot start: the silent clock then).
  MpvAudio* audio() { return m_Audio.get(); }
  // A headless run that follows another player keeps its frames to the wall clock, since that
  // player plays in real time.  A followed player that keeps the run's own time (a test's)
  // needs no such wait.
  bool followInRealTime = true;

  void Quit();
  bool quitAsked() const { return m_QuitAsked; }
  // Ends the plug-in's run, once: the visualizer is hidden and the plug-in told the host quits
  // (it saves its settings, its windows as they are, and hides them).  No frame follows.
  void EndPluginRun();
  bool pluginRunEnded() const { return m_PluginRunEnded; }

  // The preferences window ("pref"): opened, or closed when it is open.  While it is open the
  // host window is not the active window, and the plug-in is told so (headless runs have no
  // window system to tell it).
  void Preferences();
  bool preferencesOpen() const { return m_PreferencesOpen; }
  const std::string& libraryFolder() const { return m_LibraryFolder; }
  const std::string& bundlePath() const { return m_BundlePath; }
  // The host's toolbox window (the main window's, or the headless one), while it exists.
  WindowRef hostWindow = nullptr;
  // Set by the window: the track list or the album grid as shown, when one of them is the view
  // (a null picture otherwise); captures take it in place of the visualizer's area.
  std::function<QImage()> viewPicture;

 private:
  int RunHeadless();
  int RunWindow();
  // A window's sound: libmpv on the desktop's sound server, or on the null output when there is
  // none (said once); the silent clock when libmpv cannot start.
  void StartAudio();
  void PreferencesClosed();
  void TellHostWindowActive(bool active);

  Options m_Options;
  std::string m_Error;
  PluginHost m_Host;
  Visualizer m_Visualizer;
  Library m_Library;
  std::unique_ptr<MpvAudio> m_Audio;
  std::unique_ptr<PlayerSession> m_Session;
  std::unique_ptr<PlayerScenarioTarget> m_Target;
  // Both go before the session does.
  std::unique_ptr<mpris::FollowMode> m_Follow;
  std::unique_ptr<mpris::MprisServer> m_Server;
  QElapsedTimer m_WallClock;
  std::vector<ScenarioStep> m_Scenario;
  int m_Frame = 0;
  int m_Captured = 0;
  bool m_QuitAsked = false;
  bool m_PluginRunEnded = false;
  std::unique_ptr<PreferencesWindow> m_PreferencesWindow;
  bool m_PreferencesOpen = false;
  std::string m_LibraryFolder;
  std::string m_BundlePath;
};

}  // namespace player
