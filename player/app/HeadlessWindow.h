// The player's window in a headless run: never shown, but laid out like the real one (the
// 76-pixel bar with the three view buttons above the visualizer area) and registered as the
// host's toolbox window, so that the plug-in finds, queries and clicks it as in a window.
#pragma once

#include <QWidget>

#include "player/host/Visualizer.h"
#include "player/playback/PlayerSession.h"
#include "player/scenario/PlayerScenarioTarget.h"
#include "player/scenario/Scenario.h"
#include "toolbox/MacWindows.h"

class QPushButton;

namespace player {

class HeadlessWindow : public QWidget {
 public:
  // The visualizer's window port must exist (after its first SetAreaSize).  The scenario's
  // resize, mouse, wheel and key steps go through the window while it exists.
  HeadlessWindow(PlayerSession& session, Visualizer& visualizer, PlayerScenarioTarget& target);
  ~HeadlessWindow() override;

  // The area's new size in window pixels: the window is the area and the bar above it.
  void SetAreaSize(int width, int height);
  // The primary screen's device pixels per window pixel, which headless frames are drawn at;
  // 1 without a screen.
  static double ScreenPixelRatio();
  // Scenario input at visualizer-area coordinates.
  void Mouse(ScenarioTarget::Mouse what, int x, int y, int clickCount);
  void Wheel(int x, int y, int steps);
  WindowRef toolboxWindow() const { return m_Window; }

 private:
  void PlaceViewButtons();

  PlayerSession& m_Session;
  Visualizer& m_Visualizer;
  PlayerScenarioTarget& m_Target;
  QPushButton* m_ViewButtons[3] = {nullptr, nullptr, nullptr};
  WindowRef m_Window = nullptr;
};

}  // namespace player
