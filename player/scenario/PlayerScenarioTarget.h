// Scenario steps carried out on the real player: playback through the session, frames and
// captures through the app's frame driver, mouse and keys as the plug-in's event messages.
#pragma once

#include <functional>
#include <string>

#include "player/host/PluginHost.h"
#include "player/host/Visualizer.h"
#include "player/playback/PlayerSession.h"
#include "player/scenario/Scenario.h"

class QMenuBar;
struct OpaqueMenuRef;

namespace player {

class PlayerScenarioTarget : public ScenarioTarget {
 public:
  PlayerScenarioTarget(PlayerSession& session, PluginHost& host, Visualizer& visualizer);

  // Set by the app: one frame, and saving the visualizer area to a path.
  std::function<void()> frame;
  std::function<bool(const std::string& path)> capture;
  // Set by the app: whether the run must end (a frame limit, or the player quit).
  std::function<bool()> finished;
  // Set by the window: the visualizer area's new size (headless resizes the port itself).
  std::function<void(int width, int height)> windowResize;
  // Set by the window: mouse and wheel events delivered to its visualizer view as well.
  std::function<void(Mouse what, int x, int y, int clickCount)> windowMouse;
  std::function<void(int x, int y, int steps)> windowWheel;
  // Set by the window: a key as the window's own keyboard event, for the plug-in's handlers.
  std::function<void(const std::string& name, unsigned modifiers)> windowKey;
  // Set by the window: the menu bar that "menu" lines choose from.
  std::function<QMenuBar*()> menuBar;
  // Relative capture names go here (empty: the current folder).
  std::string captureDir;

  // Set by the app: how a step waits for the library scan to end (a window draws its frames
  // meanwhile); without it the step waits for the scan without frames.
  std::function<void()> waitForLibrary;

  // Steps that choose a track wait for the library scan to end first: the first track, the
  // album numbers and the track after this one are only settled then, and a run that names
  // them then plays the same tracks every time.
  void Play() override {
    LibraryNeeded();
    m_Session.playback().Play();
  }
  bool PlayAlbumTrack(int album, int track) override {
    LibraryNeeded();
    return m_Session.playback().PlayAlbumTrack(album, track);
  }
  bool PlayPath(const std::string& path) override {
    LibraryNeeded();
    return m_Session.playback().PlayPath(path);
  }
  void Pause() override { m_Session.playback().Pause(); }
  void Stop() override { m_Session.playback().Stop(); }
  void Next() override {
    LibraryNeeded();
    m_Session.playback().Next();
  }
  void Previous() override {
    LibraryNeeded();
    m_Session.playback().Previous();
  }
  void Seek(unsigned position_ms) override { m_Session.playback().Seek(position_ms); }
  void Frame() override;
  bool Capture(const std::string& file) override;
  void MouseEvent(Mouse what, int x, int y, int clickCount) override;
  void Wheel(int x, int y, int steps) override;
  void Key(const std::string& name, unsigned modifiers) override;
  void Resize(int width, int height) override;
  void FullScreen(bool on) override { m_Session.FullScreen(on); }
  void ShowVisualizer(bool on) override { m_Session.ShowVisualizer(on); }
  void SmallWindow(bool on) override { m_Session.SmallWindow(on); }
  void View(int view) override { m_Session.ChooseView(view); }
  void Search(const std::string& text) override { m_Session.Search(text); }
  void Volume(int percent) override;
  bool Heard() override { return m_Session.playback().heard(); }
  bool PluginMenu(const std::vector<std::string>& path, std::string* why) override;
  bool Control(const std::string& signature, int id, int value, std::string* why) override;
  bool Finished() const override { return finished && finished(); }
  bool ChooseMenu(const std::string& path) override;
  // The answer to a pop-up menu opened while a step runs: when the next step is a "menu" line
  // whose title is the pop-up's, that item (the line is taken; an item of a submenu is chosen
  // at once and the answer is 0); otherwise 0, nothing chosen, and the next line runs as usual.
  UInt16 PopUpChoice(OpaqueMenuRef* menu);

  // The event message of a named key ("space", "escape", "a", ...): the character code.  The
  // key code byte stays 0, as the window sends it: the plug-in compares the whole low 16 bits
  // with the arrow characters.
  static UInt32 KeyMessage(const std::string& name);

 private:
  void LibraryNeeded();

  PlayerSession& m_Session;
  PluginHost& m_Host;
  Visualizer& m_Visualizer;
  UInt32 m_Ticks = 0;
};

}  // namespace player
