// Scenarios: a text file of timed steps that drive the player for tests and demonstrations.
// One step per line; '#' starts a comment; coordinates are pixels of the visualizer area with
// the origin at its top left.  The steps (docs/player.md has the full list):
//
//   play                         resume, or start the first track
//   play album A track T         the T-th track of the A-th album (both from 1)
//   play path "RELATIVE/PATH"    a track by its path in the library (or absolute)
//   pause | stop | next | previous
//   seek SECONDS                 in the current track (decimals allowed)
//   wait FRAMES                  run that many frames (1/120 s each)
//   capture FILE.png             the visualizer area, into the capture folder
//   mouse down|move|up X Y [shift] [option] [command] [control]
//   click X Y | double-click X Y | secondary-click X Y
//   drag X1 Y1 X2 Y2 [FRAMES]    press, move over FRAMES frames (default 10), release
//   wheel X Y STEPS              positive away from the user
//   key NAME [shift] [option] [command] [control]
//                                space, escape, return, enter, tab, left, right, up, down,
//                                backspace, delete, or one printable character
//   resize WIDTH HEIGHT          the visualizer area
//   fullscreen on|off
//   visualizer show|hide
//   small-window on|off
//   view list|album|visualizer   the view behind the three view buttons
//   search TEXT                  the track list's search ("" clears it)
//   volume PERCENT               0 ... 100
//   plugin-menu ITEM[>SUBITEM]   an item of the plug-in's menu, each level by number or text
//   control SIGNATURE ID VALUE   a control of the plug-in's open windows, operated to VALUE
//   menu "TITLE>ITEM[>ITEM...]"  choose an item of an open pop-up menu titled TITLE, or of the
//                                menu bar's menu TITLE (items by their text)
//   quit
#pragma once

#include <string>
#include <vector>

namespace player {

struct ScenarioStep {
  // clang-format off
  enum class Kind {
    Play, PlayAlbumTrack, PlayPath, Pause, Stop, Next, Previous, Seek, Wait, Capture,
    MouseDown, MouseMove, MouseUp, Click, DoubleClick, SecondaryClick, Drag, Wheel, Key,
    Resize, FullScreen, Visualizer, SmallWindow, PluginMenu, Control, Quit, Menu, WaitHeard,
    View, Search, Volume,
  };
  // clang-format on
  Kind kind = Kind::Wait;
  int line = 0;                           // line in the file, for messages
  int a = 0, b = 0, c = 0, d = 0, e = 0;  // album/track, frames, x/y, x2/y2, drag frames, size, view, volume
  double seconds = 0;                     // seek
  bool on = false;                        // fullscreen, visualizer, small-window
  std::string text;                       // path, capture file, key name, menu path, control signature
  unsigned modifiers = 0;                 // key: ScenarioModifier bits
};

enum ScenarioModifier : unsigned {
  kScenarioShift = 1,
  kScenarioOption = 2,
  kScenarioCommand = 4,
  kScenarioControl = 8
};

// Parses a scenario.  Lines that are not a step are skipped, each with one line in `errors`
// naming the file and line; the other steps are kept.
std::vector<ScenarioStep> ParseScenario(const std::string& text, const std::string& fileName,
                                        std::vector<std::string>* errors);

// What a scenario drives: the player, or a recorder in tests.
class ScenarioTarget {
 public:
  virtual ~ScenarioTarget() = default;
  virtual void Play() = 0;
  virtual bool PlayAlbumTrack(int album, int track) = 0;
  virtual bool PlayPath(const std::string& path) = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  virtual void Seek(unsigned position_ms) = 0;
  virtual void Frame() = 0;
  virtual bool Capture(const std::string& file) = 0;
  enum class Mouse { Down, Move, Up, SecondaryDown, SecondaryUp };
  virtual void MouseEvent(Mouse what, int x, int y, int clickCount) = 0;
  virtual void Wheel(int x, int y, int steps) = 0;
  virtual void Key(const std::string& name, unsigned modifiers) = 0;
  virtual void Resize(int width, int height) = 0;
  virtual void FullScreen(bool on) = 0;
  virtual void ShowVisualizer(bool on) = 0;
  virtual void SmallWindow(bool on) = 0;
  // The view (1 track list, 2 album grid, 3 visualizer), the search text, the volume (0 ... 100).
  virtual void View(int /*view*/) {}
  virtual void Search(const std::string& /*text*/) {}
  virtual void Volume(int /*percent*/) {}
  // Whether the current track is playing and the plug-in has heard of it (with sound, once its
  // first sample is heard); "wait heard" waits for it.
  virtual bool Heard() { return true; }
  // Chooses an item of the menu the plug-in put into the host's menu bar: `path` is the levels
  // from that menu down, each an item number from 1 or an item's exact text.  False, with the
  // reason in `why`, when there is no such item or it cannot be chosen.
  virtual bool PluginMenu(const std::vector<std::string>& path, std::string* why) {
    *why = "this player has no plug-in menu";
    return false;
  }
  // Operates the control `signature`/`id` of one of the plug-in's open windows as a person
  // would, to `value` (an item, a state, a position; buttons are clicked), which sends its
  // command.  False, with the reason in `why`, when no open window has it.
  virtual bool Control(const std::string& signature, int id, int value, std::string* why) {
    *why = "this player has no plug-in windows";
    return false;
  }
  // True when the run must end early (a frame limit was reached); checked between steps
  // and between the frames of a step.
  virtual bool Finished() const { return false; }
  // Chooses the item the path names ("Title>Item", each level by its text) from the menu bar;
  // false when there is no such item.
  virtual bool ChooseMenu(const std::string& /*path*/) { return false; }

  // The step after the one running, so that something the running step opens (a pop-up menu)
  // can answer from it; a target that does so sets upcomingTaken, and the step is not run again.
  const ScenarioStep* upcoming = nullptr;
  bool upcomingTaken = false;
  // The keys held with the mouse step being run (ScenarioModifier bits).
  unsigned mouseModifiers = 0;
};

// Runs the steps in order; returns false after a "quit" step or when the target is finished
// (true when the steps ran out).
// Steps that cannot be done (an unknown track, a failed capture) give one line on standard
// error naming the file and line, and the scenario goes on.
bool RunScenario(const std::vector<ScenarioStep>& steps, const std::string& fileName, ScenarioTarget& target);

}  // namespace player
