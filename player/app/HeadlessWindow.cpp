/*
 * Stands in for the main window when nothing is shown, carrying scenario input to a real but
 * hidden widget. The constructor sizes the widget from the visualizer, registers it with the
 * toolbox and hangs callbacks on the session and the scenario target; the destructor takes them
 * off again. Scenario coordinates count from the visualizer area, so mouse and wheel positions are
 * moved down by the bar's height before they are sent.
 */
#include "player/app/HeadlessWindow.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "player/app/MainWindow.h"
#include "player/app/WindowInput.h"
#include "toolbox/host/HostWindow.h"

namespace player {

HeadlessWindow::HeadlessWindow(PlayerSession& session, Visualizer& visualizer, PlayerScenarioTarget& target)
    : m_Session(session), m_Visualizer(visualizer), m_Target(target) {
  setWindowTitle("Marlivo Player");
  for (int v = 0; v < 3; ++v) {
    m_ViewButtons[v] = new QPushButton(this);
    m_ViewButtons[v]->setFixedSize(24, 20);
    m_ViewButtons[v]->setCheckable(true);
    m_ViewButtons[v]->setChecked(v + 1 == session.view());
    connect(m_ViewButtons[v], &QPushButton::clicked, this, [this, v] { m_Session.ChooseView(v + 1); });
  }
  // setChecked does not emit clicked, so marking the chosen view does not come back as another
  // ChooseView. Views count from 1, buttons from 0.
  m_Session.windowSelectView = [this](int view) {
    for (int v = 0; v < 3; ++v) m_ViewButtons[v]->setChecked(v + 1 == view);
  };
  // The visualizer counts device pixels and the widget window pixels: an area 960 wide at a ratio
  // of 1.5 makes a window 640 wide.
  SetAreaSize(int(std::lround(visualizer.areaWidth() / visualizer.pixelRatio())),
              int(std::lround(visualizer.areaHeight() / visualizer.pixelRatio())));
  // Asking for the id forces the native window into being, which otherwise would wait for a show
  // that never comes.
  winId();
  m_Window = toolbox::NewHostWindow(this, this, visualizer.port());
  toolbox::SetWindowShownOffscreen(m_Window, true);
  toolbox::SetMouseFromEventsOnly(true);
  m_Target.windowResize = [this](int w, int h) {
    const double ratio = m_Visualizer.pixelRatio();
    m_Visualizer.SetAreaSize(int(std::lround(w * ratio)), int(std::lround(h * ratio)), ratio);
    SetAreaSize(w, h);
  };
  m_Target.windowMouse = [this](ScenarioTarget::Mouse what, int x, int y, int clicks) { Mouse(what, x, y, clicks); };
  m_Target.windowWheel = [this](int x, int y, int steps) { Wheel(x, y, steps); };
  m_Target.windowKey = [this](const std::string& name, unsigned modifiers) {
    SendWindowKey(m_Window, name, modifiers);
  };
}

// The callbacks capture `this`, so they must be gone before the window is; the session and the
// target are only referenced here and may live on.
HeadlessWindow::~HeadlessWindow() {
  m_Target.windowResize = nullptr;
  m_Target.windowMouse = nullptr;
  m_Target.windowWheel = nullptr;
  m_Target.windowKey = nullptr;
  m_Session.windowSelectView = nullptr;
  toolbox::SetMouseFromEventsOnly(false);
  DisposeWindow(m_Window);
}

double HeadlessWindow::ScreenPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double ratio = screen ? screen->devicePixelRatio() : 1.0;
  // A ratio that is zero, negative or not finite counts as 1, so sizes multiplied by it stay
  // usable.
  return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

void HeadlessWindow::SetAreaSize(int width, int height) {
  resize(width, height + kTopBarHeight);
  PlaceViewButtons();
}

void HeadlessWindow::PlaceViewButtons() {
  for (int v = 0; v < 3; ++v)
    m_ViewButtons[v]->move(MainWindow::ViewButtonX(width(), v + 1) - m_ViewButtons[v]->width() / 2,
                           20 - m_ViewButtons[v]->height() / 2);
}

void HeadlessWindow::Mouse(ScenarioTarget::Mouse what, int x, int y, int clickCount) {
  SendWindowMouse(this, QPoint(x, y + kTopBarHeight), what, clickCount, m_Target.mouseModifiers);
}

void HeadlessWindow::Wheel(int x, int y, int steps) { SendWindowWheel(this, QPoint(x, y + kTopBarHeight), steps); }

}  // namespace player
