// The player: a plug-in host, the tracks and their playback, the visualizer area, and either
// a window or a headless run on the virtual clock.
#pragma once

#include <memory>
#include <string>

#include "player/Options.h"
#include "player/PluginHost.h"
#include "player/Transport.h"
#include "player/Visualizer.h"

namespace player {

class PlayerApp {
 public:
  explicit PlayerApp(Options options);
  ~PlayerApp();

  // Loads the bundle and starts it; false with one line in error() when that fails.
  bool Start();
  const std::string& error() const { return m_Error; }

  // Runs until quit (window) or for the asked-for frames (headless); the exit status.
  int Run();

  // One headless frame: advance the virtual clock by 1/120 s, playback, idle, render, capture.
  void HeadlessFrame();
  int frameNumber() const { return m_Frame; }
  // Saves what the visualizer shows as DIR/frame-NNNNNN.png.
  bool Capture(const std::string& dir, int frame);

  PluginHost& host() { return m_Host; }
  Transport& transport() { return *m_Transport; }
  Visualizer& visualizer() { return m_Visualizer; }
  const Options& options() const { return m_Options; }

  void Quit();

 private:
  int RunHeadless();
  int RunWindow();

  Options m_Options;
  std::string m_Error;
  PluginHost m_Host;
  std::unique_ptr<Transport> m_Transport;
  Visualizer m_Visualizer;
  int m_Frame = 0;
  int m_Captured = 0;
  bool m_QuitAsked = false;
};

}  // namespace player
