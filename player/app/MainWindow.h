// The player's main window: a menu bar, the 76-pixel top bar (TopBar: transport, track, seek
// bar, volume, the three view buttons, search) and below it the view they choose: the track
// list, the album grid (LibraryPages) or the visualizer area; and a full-screen form.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>
#include <string>

class QScreen;

class QScreen;

#include "player/app/LibraryPages.h"
#include "player/app/TopBar.h"

#include "toolbox/MacTypes.h"
#include "toolbox/MacWindows.h"

namespace player {

class PlayerApp;
class PlayerSession;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(PlayerApp& app);
  ~MainWindow() override;

  // The window as the plug-in sees it: a toolbox window whose port is the visualizer's (the
  // window's content, bar included); null until first shown.
  WindowRef toolboxWindow() const { return m_HostWindow; }

  // The first window's size: `wanted` (the visualizer area asked for, the bars, the menu bar),
  // made to fit the free part of the screen with room for the window manager's frame, but not
  // below `smallest`.  `message` says what could not be done: a screen smaller than the
  // smallest window, no screen at all (the window keeps `wanted`), or, with `asked` (the size
  // came from the command line), a window that had to shrink; empty otherwise.
  static QSize FirstWindowSize(QSize wanted, QSize smallest, const QScreen* screen, bool asked, std::string* message);
  // Places the view buttons as the host's window layout has them for this width.
  static int ViewButtonX(int windowWidth, int view);

  // One frame after `microseconds` of playing time: deferred script actions, playback,
  // the plug-in's idle and render, the track display.
  void Frame(UInt64 microseconds);
  // Frames from the window's own timer, on the real clock (without a scenario from the start,
  // after a scenario's last step otherwise).
  void StartTicking();
  // The small player form: only a bar of kSmallFormHeight pixels, no visualizer area.
  void SetSmallForm(bool on);
  static constexpr int kSmallFormHeight = TopBar::kSmallFormHeight;
  TopBar* topBar() { return m_TopBar; }
  LibraryPages* libraryPages() { return m_Library; }
  // What the view in use shows: the track list or the album grid as drawn, else null (the
  // visualizer area is the plug-in's picture).
  QImage ViewPicture();
  // What the top bar says of the library scan while it runs ("Reading the library… 1200 of
  // 5000 files", "… found so far" while it is still looking); empty once it is over.
  static QString ScanText(const PlayerSession& session);

 protected:
  void showEvent(QShowEvent*) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Tick();
  void SetFullScreen(bool on);
  void SelectView(int view);
  void ScenarioMouse(int what, int x, int y, int clickCount);
  void ScenarioWheel(int x, int y, int steps);
  void UpdateTrackText();
  void Searched(const std::string& text);

  PlayerApp& m_App;
  TopBar* m_TopBar = nullptr;
  QStackedWidget* m_Pages = nullptr;
  LibraryPages* m_Library = nullptr;
  QWidget* m_View = nullptr;
  QTimer m_Timer;
  QElapsedTimer m_Clock;
  qint64 m_LastUs = 0;
  bool m_SmallForm = false;
  QSize m_SizeBeforeSmallForm;
  QAction* m_VisualizerAction = nullptr;
  WindowRef m_HostWindow = nullptr;
  bool m_ScreenWatched = false;
};

}  // namespace player
