#include "player/app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <string>

#include "player/app/PlayerApp.h"
#include "player/app/PlayerMenus.h"
#include "player/app/VisualizerView.h"
#include "player/library/LibraryScanner.h"
#include "player/app/WindowInput.h"
#include "player/scenario/PlayerScenarioTarget.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/Events.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"
#include "toolbox/Timing.h"

namespace player {

QString MainWindow::ScanText(const PlayerSession& session) {
  const LibraryScan* scan = session.scan();
  if (!scan || !session.scanning()) return QString();
  const LibraryScan::Progress p = scan->progress();
  if (p.listing)
    return QStringLiteral("Reading the library\u2026 %1 of %2 files found so far").arg(p.read).arg(p.found);
  return QStringLiteral("Reading the library\u2026 %1 of %2 files").arg(p.read).arg(p.found);
}

MainWindow::MainWindow(PlayerApp& app) : m_App(app) {
  setWindowTitle("Marlivo Player");
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  m_TopBar = new TopBar(app, central);
  connect(m_TopBar, &TopBar::searchEdited, this, [this](const QString& text) {
    // Typed over the visualizer, the search shows the track list it filters.
    if (!text.isEmpty() && m_App.session().view() == PlayerSession::kVisualizerView)
      m_App.session().ChooseView(PlayerSession::kTrackList);
    m_App.session().Search(text.toStdString());
  });
  m_Pages = new QStackedWidget(central);
  m_Library = new LibraryPages(app.playback(), m_Pages);
  std::string why;
  const ViewKind kind = ChooseViewKind(&why);
  if (m_App.options().trace)
    std::fprintf(stderr, "trace: the visualizer view %s (%s)\n",
                 kind == ViewKind::Texture ? "copies the plug-in's texture" : "paints the plug-in's image",
                 why.c_str());
  m_View = NewVisualizerView(app, m_Pages, kind);
  m_App.visualizer().SetReadsBack(kind == ViewKind::Image);
  m_Pages->addWidget(m_Library->trackList());
  m_Pages->addWidget(m_Library->albumGrid());
  m_Pages->addWidget(m_View);
  m_Pages->setCurrentIndex(app.session().view() - 1);
  // The visualizer's area follows the pages' size whichever page is shown, so that its view
  // comes back at the window's size.
  m_Pages->installEventFilter(this);
  // A double click on the bar (beside its controls) is full screen.
  m_TopBar->installEventFilter(this);
  layout->addWidget(m_TopBar);
  layout->addWidget(m_Pages, 1);
  setCentralWidget(central);

  m_VisualizerAction = AddPlayerMenus(menuBar(), m_App, [this] { showMinimized(); });

  PlayerSession& session = m_App.session();
  session.windowFullScreen = [this](bool on) { SetFullScreen(on); };
  session.windowSmallForm = [this](bool on) { SetSmallForm(on); };
  session.windowSelectView = [this](int view) { SelectView(view); };
  session.windowSearch = [this](const std::string& text) { Searched(text); };
  PlayerScenarioTarget& target = m_App.scenarioTarget();
  target.windowResize = [this](int width, int height) {
    resize(width, height + kTopBarHeight + (menuBar()->isVisible() ? menuBar()->sizeHint().height() : 0));
  };
  target.windowMouse = [this](ScenarioTarget::Mouse what, int x, int y, int clicks) {
    ScenarioMouse(int(what), x, y, clicks);
  };
  target.windowWheel = [this](int x, int y, int steps) { ScenarioWheel(x, y, steps); };
  target.windowKey = [this](const std::string& name, unsigned modifiers) {
    if (m_HostWindow) SendWindowKey(m_HostWindow, name, modifiers);
  };
  target.menuBar = [this] { return menuBar(); };
  // The plug-in's menus go into this menu bar, and commands nobody handles come back here.
  toolbox::SetHostMenuBar(menuBar());
  toolbox::SetCommandFallback([this](const HICommand& command) { HandleHostCommand(m_App, command.commandID); });
  // While a scenario runs, a pop-up menu is answered by the scenario's next line (a "menu" line
  // choosing from it, or any other line, which dismisses it).
  if (m_App.hasScenario())
    toolbox::SetPopUpMenuChooser(
        [this](OpaqueMenuRef* menu, Point) { return m_App.scenarioTarget().PopUpChoice(menu); });
  m_App.visualizer().SetPresentedCallback([this] { m_View->update(); });
  m_App.viewPicture = [this] { return ViewPicture(); };
  std::string fitting;
  resize(FirstWindowSize(
      QSize(m_App.options().width, m_App.options().height + kTopBarHeight + menuBar()->sizeHint().height()),
      minimumSizeHint(), screen(), m_App.options().sizeSet, &fitting));
  if (!fitting.empty()) std::fprintf(stderr, "marlivo-player: %s\n", fitting.c_str());

  m_Clock.start();
  m_Timer.setTimerType(Qt::PreciseTimer);
  connect(&m_Timer, &QTimer::timeout, this, &MainWindow::Tick);
  // A scenario drives the frames itself.
  if (!m_App.hasScenario()) m_Timer.start(16);
}

void MainWindow::StartTicking() {
  m_LastUs = m_Clock.nsecsElapsed() / 1000;
  m_Timer.start(16);
}

MainWindow::~MainWindow() {
  PlayerSession& session = m_App.session();
  session.windowFullScreen = nullptr;
  session.windowSmallForm = nullptr;
  session.windowSelectView = nullptr;
  session.windowSearch = nullptr;
  PlayerScenarioTarget& target = m_App.scenarioTarget();
  target.windowResize = nullptr;
  target.windowMouse = nullptr;
  target.windowWheel = nullptr;
  target.windowKey = nullptr;
  target.menuBar = nullptr;
  m_App.hostWindow = nullptr;
  m_App.viewPicture = nullptr;
  m_App.visualizer().SetPresentedCallback(nullptr);
  m_App.visualizer().SetReadsBack(false);
  toolbox::SetCommandFallback(nullptr);
  toolbox::SetPopUpMenuChooser(nullptr);
  toolbox::SetHostMenuBar(nullptr);
  DisposeWindow(m_HostWindow);
}

void MainWindow::SelectView(int view) {
  m_TopBar->SelectView(view);
  const bool hadFocus = m_Pages->currentWidget() && m_Pages->currentWidget()->hasFocus();
  m_Pages->setCurrentIndex(view - 1);
  if (hadFocus) m_Pages->currentWidget()->setFocus();
}

void MainWindow::Searched(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (m_TopBar->search()->text() != shown) m_TopBar->search()->setText(shown);
  m_Library->Search(shown);
}

QImage MainWindow::ViewPicture() {
  if (m_App.session().view() == PlayerSession::kVisualizerView || m_App.visualizer().fullScreen() || m_SmallForm)
    return QImage();
  QWidget* page = m_Pages->currentWidget();
  // Covers read meanwhile are drawn before the picture is taken.
  QCoreApplication::processEvents();
  return page->grab().toImage();
}

void MainWindow::SetSmallForm(bool on) {
  if (on == m_SmallForm) return;
  m_SmallForm = on;
  if (on) {
    m_SizeBeforeSmallForm = size();
    m_App.visualizer().Hide();
    m_Pages->hide();
    menuBar()->hide();
    m_TopBar->SetSmallForm(true);
    setFixedHeight(kSmallFormHeight);
  } else {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_TopBar->SetSmallForm(false);
    menuBar()->show();
    m_Pages->show();
    if (m_SizeBeforeSmallForm.isValid()) resize(m_SizeBeforeSmallForm);
    if (m_App.visualizer().enabled() && m_App.session().view() == PlayerSession::kVisualizerView)
      m_App.visualizer().Show();
  }
}

// Scenario input goes to the window's QWindow, as the window system's would, and from there to
// the toolbox's window events and to the view.
void MainWindow::ScenarioMouse(int what, int x, int y, int clickCount) {
  SendWindowMouse(this, m_Pages->mapTo(this, QPoint(x, y)), ScenarioTarget::Mouse(what), clickCount,
                  m_App.scenarioTarget().mouseModifiers);
}

void MainWindow::ScenarioWheel(int x, int y, int steps) {
  SendWindowWheel(this, m_Pages->mapTo(this, QPoint(x, y)), steps);
}

QSize MainWindow::FirstWindowSize(QSize wanted, QSize smallest, const QScreen* screen, bool asked,
                                  std::string* message) {
  message->clear();
  const QRect free = screen ? screen->availableGeometry() : QRect();
  // No screen yet (a compositor without outputs): the window keeps its size for the one that
  // comes.
  if (free.isEmpty()) {
    *message = "there is no screen to open the window on; it opens at its own size";
    return wanted;
  }
  // Room for the window manager's frame around the content (title bar and borders), which is
  // not known before the window is first shown.
  const QSize frame(16, 48);
  const QSize room = (free.size() - frame).expandedTo(QSize(1, 1));
  const QSize fits = wanted.boundedTo(room).expandedTo(smallest);
  char text[200];
  if (smallest.width() > room.width() || smallest.height() > room.height()) {
    std::snprintf(text, sizeof text, "the screen (%dx%d free) is smaller than the smallest window; it opens at %dx%d",
                  free.width(), free.height(), fits.width(), fits.height());
    *message = text;
  } else if (fits != wanted && asked) {
    std::snprintf(text, sizeof text, "a %dx%d window does not fit the screen (%dx%d free); it opens at %dx%d",
                  wanted.width(), wanted.height(), free.width(), free.height(), fits.width(), fits.height());
    *message = text;
  }
  return fits;
}

int MainWindow::ViewButtonX(int windowWidth, int view) { return TopBar::ViewButtonX(windowWidth, view); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_Pages && event->type() == QEvent::Resize && isVisible()) FollowViewSize(m_App, m_Pages);
  // A double click on the bar (beside its controls) is full screen, as the menu item's: the
  // plug-in keeps double clicks in its area for itself (the case's back, the lyrics).
  if (watched == m_TopBar && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ProcessHostCommand(FOUR_CHAR_CODE("full"));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The pages share the area (only the one shown is laid out), at their screen's device pixels.
  FollowViewSize(m_App, m_Pages);
  // A window moved to a screen of another scale keeps its size in window pixels but not in
  // device pixels: the area follows.
  if (windowHandle() && !m_ScreenWatched) {
    m_ScreenWatched = true;
    connect(windowHandle(), &QWindow::screenChanged, this, [this] { FollowViewSize(m_App, m_Pages); });
  }
  // Before the plug-in first hears of the port, so that it finds the window behind it.
  if (!m_HostWindow) m_HostWindow = toolbox::NewHostWindow(this, centralWidget(), m_App.visualizer().windowPort());
  m_App.hostWindow = m_HostWindow;
  if (m_App.session().visualizerAreaShown()) m_App.visualizer().Show();
  m_Pages->currentWidget()->setFocus();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // A minimised window shows nothing, so the plug-in is told its area is hidden.
  if (isMinimized())
    m_App.visualizer().Hide();
  else if (m_App.visualizer().enabled() && m_App.session().visualizerAreaShown())
    m_App.visualizer().Show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  m_Timer.stop();
  event->accept();
  QApplication::quit();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  Playback& playback = m_App.playback();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Escape: m_App.session().EscapeKey(); return;
    // Shift with an arrow moves ten seconds in the track; an arrow alone changes the track.
    case Qt::Key_Left:
      if (shift)
        playback.Seek(playback.position_ms() > 10000 ? playback.position_ms() - 10000 : 0);
      else
        playback.Previous();
      return;
    case Qt::Key_Right:
      if (shift)
        playback.Seek(playback.position_ms() + 10000);
      else
        playback.Next();
      return;
    // A keyboard's media keys, when the window has the keyboard (the desktop sends them over
    // MPRIS otherwise).
    case Qt::Key_MediaPlay: playback.Play(); return;
    case Qt::Key_MediaPause: playback.Pause(); return;
    case Qt::Key_MediaTogglePlayPause: playback.PlayPause(); return;
    case Qt::Key_MediaStop: playback.Stop(); return;
    case Qt::Key_MediaNext: playback.Next(); return;
    case Qt::Key_MediaPrevious: playback.Previous(); return;
    default: QMainWindow::keyPressEvent(event);
  }
}

void MainWindow::SetFullScreen(bool on) {
  if (on == m_App.visualizer().fullScreen()) return;
  if (on) {
    QScreen* screen = this->screen();
    QSize size = screen ? screen->size() * screen->devicePixelRatio() : QSize(1280, 720);
    m_TopBar->hide();
    menuBar()->hide();
    showFullScreen();
    m_App.visualizer().EnterFullScreen(size.width(), size.height());
  } else {
    m_App.visualizer().ExitFullScreen();
    m_TopBar->show();
    menuBar()->show();
    showNormal();
  }
}

void MainWindow::UpdateTrackText() {
  m_TopBar->Update(ScanText(m_App.session()));
  m_Library->Update(m_App.session().scanning());
  if (m_VisualizerAction->isChecked() != m_App.visualizer().enabled()) {
    const QSignalBlocker block(m_VisualizerAction);
    m_VisualizerAction->setChecked(m_App.visualizer().enabled());
  }
}

void MainWindow::Frame(UInt64 microseconds) {
  // After the plug-in's run has ended (the player is quitting) it hears nothing more.
  if (m_App.pluginRunEnded()) return;
  m_App.session().TakeScanned();
  m_App.session().RunDeferred();
  m_App.playback().Advance(microseconds);
  m_App.visualizer().Frame();
  UpdateTrackText();
}

void MainWindow::Tick() {
  const qint64 nowUs = m_Clock.nsecsElapsed() / 1000;
  Frame(UInt64(nowUs - m_LastUs));
  m_LastUs = nowUs;
  // With the visualizer hidden (the track list, the album grid, the small form, minimised) there
  // is no picture to keep up: the bar, the sound's events and the plug-in's idle need a twentieth
  // of a second, not a sixtieth.
  const int interval = m_App.visualizer().shown() ? 16 : 50;
  if (m_Timer.interval() != interval) m_Timer.setInterval(interval);
}

}  // namespace player
