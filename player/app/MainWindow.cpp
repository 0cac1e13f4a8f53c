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
namespace {

QString TimeText(UInt32 ms) {
  const UInt32 seconds = ms / 1000;
  return QString::asprintf("%u:%02u", seconds / 60, seconds % 60);
}

}  // namespace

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

  m_TopBar = new QWidget(central);
  m_TopBar->setFixedHeight(kTopBarHeight);
  m_TopBar->setAutoFillBackground(true);
  auto* bar = new QHBoxLayout(m_TopBar);
  bar->setContentsMargins(12, 8, 240, 8);
  auto* previous = new QPushButton(style()->standardIcon(QStyle::SP_MediaSkipBackward), QString(), m_TopBar);
  m_PlayButton = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QString(), m_TopBar);
  auto* next = new QPushButton(style()->standardIcon(QStyle::SP_MediaSkipForward), QString(), m_TopBar);
  for (QPushButton* b : {previous, m_PlayButton, next}) {
    b->setFixedSize(36, 36);
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
  }
  m_TrackLabel = new QLabel(m_TopBar);
  m_TrackLabel->setAlignment(Qt::AlignCenter);
  // The scan's progress goes under the track, small, and gives way when the bar is narrow.
  m_ScanLabel = new QLabel(m_TopBar);
  m_ScanLabel->setObjectName("scanProgress");
  m_ScanLabel->setAlignment(Qt::AlignCenter);
  m_ScanLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QFont small = m_ScanLabel->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  m_ScanLabel->setFont(small);
  m_ScanLabel->hide();
  m_TimeLabel = new QLabel(m_TopBar);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(0);
  middle->addWidget(m_TrackLabel, 1);
  middle->addWidget(m_ScanLabel);
  bar->addLayout(middle, 1);
  bar->addWidget(m_TimeLabel);
  const char* viewNames[3] = {"List", "Album", "Cover"};
  for (int v = 0; v < 3; ++v) {
    m_ViewButtons[v] = new QPushButton(m_TopBar);
    m_ViewButtons[v]->setToolTip(viewNames[v]);
    m_ViewButtons[v]->setFixedSize(24, 20);
    m_ViewButtons[v]->setFocusPolicy(Qt::NoFocus);
    m_ViewButtons[v]->setCheckable(true);
    m_ViewButtons[v]->setChecked(v == 0);
    connect(m_ViewButtons[v], &QPushButton::clicked, this, [this, v] { m_App.session().SelectView(v + 1); });
  }
  connect(previous, &QPushButton::clicked, this, [this] { m_App.playback().Previous(); });
  connect(m_PlayButton, &QPushButton::clicked, this, [this] { m_App.playback().PlayPause(); });
  connect(next, &QPushButton::clicked, this, [this] { m_App.playback().Next(); });

  m_TopBar->installEventFilter(this);
  std::string why;
  const ViewKind kind = ChooseViewKind(&why);
  if (m_App.options().trace)
    std::fprintf(stderr, "trace: the visualizer view %s (%s)\n",
                 kind == ViewKind::Texture ? "copies the plug-in's texture" : "paints the plug-in's image",
                 why.c_str());
  m_View = NewVisualizerView(app, central, kind);
  m_App.visualizer().SetReadsBack(kind == ViewKind::Image);
  layout->addWidget(m_TopBar);
  layout->addWidget(m_View, 1);
  setCentralWidget(central);

  m_VisualizerAction = AddPlayerMenus(menuBar(), m_App, [this] { showMinimized(); });

  PlayerSession& session = m_App.session();
  session.windowFullScreen = [this](bool on) { SetFullScreen(on); };
  session.windowSmallForm = [this](bool on) { SetSmallForm(on); };
  session.windowSelectView = [this](int view) { SelectView(view); };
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
  std::string fitting;
  resize(FirstWindowSize(
      QSize(m_App.options().width, m_App.options().height + kTopBarHeight + menuBar()->sizeHint().height()),
      minimumSizeHint(), screen(), m_App.options().sizeGiven, &fitting));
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
  PlayerScenarioTarget& target = m_App.scenarioTarget();
  target.windowResize = nullptr;
  target.windowMouse = nullptr;
  target.windowWheel = nullptr;
  target.windowKey = nullptr;
  target.menuBar = nullptr;
  m_App.hostWindow = nullptr;
  m_App.visualizer().SetPresentedCallback(nullptr);
  m_App.visualizer().SetReadsBack(false);
  toolbox::SetCommandFallback(nullptr);
  toolbox::SetPopUpMenuChooser(nullptr);
  toolbox::SetHostMenuBar(nullptr);
  DisposeWindow(m_HostWindow);
}

void MainWindow::SelectView(int view) {
  for (int v = 0; v < 3; ++v) m_ViewButtons[v]->setChecked(v + 1 == view);
}

void MainWindow::SetSmallForm(bool on) {
  if (on == m_SmallForm) return;
  m_SmallForm = on;
  if (on) {
    m_SizeBeforeSmallForm = size();
    m_App.visualizer().Hide();
    m_View->hide();
    menuBar()->hide();
    m_TopBar->setFixedHeight(kSmallFormHeight);
    setFixedHeight(kSmallFormHeight);
  } else {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_TopBar->setFixedHeight(kTopBarHeight);
    menuBar()->show();
    m_View->show();
    if (m_SizeBeforeSmallForm.isValid()) resize(m_SizeBeforeSmallForm);
    if (m_App.visualizer().enabled()) m_App.visualizer().Show();
  }
}

// Scenario input goes to the window's QWindow, as the window system's would, and from there to
// the toolbox's window events and to the view.
void MainWindow::ScenarioMouse(int what, int x, int y, int clickCount) {
  SendWindowMouse(this, m_View->mapTo(this, QPoint(x, y)), ScenarioTarget::Mouse(what), clickCount,
                  m_App.scenarioTarget().mouseModifiers);
}

void MainWindow::ScenarioWheel(int x, int y, int steps) {
  SendWindowWheel(this, m_View->mapTo(this, QPoint(x, y)), steps);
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

int MainWindow::ViewButtonX(int windowWidth, int view) {
  return windowWidth - 26 + 26 * view - int(219 + 137 * (windowWidth - 700) / 1860.0);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_TopBar && event->type() == QEvent::Resize) PlaceViewButtons();
  // A double click on the bar (beside its buttons) is full screen, as the menu item's: the
  // plug-in keeps double clicks in its area for itself (the case's back, the lyrics).
  if (watched == m_TopBar && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ProcessHostCommand(FOUR_CHAR_CODE("full"));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::PlaceViewButtons() {
  const int width = m_TopBar->width();
  for (int v = 0; v < 3; ++v)
    m_ViewButtons[v]->move(ViewButtonX(width, v + 1) - m_ViewButtons[v]->width() / 2,
                           20 - m_ViewButtons[v]->height() / 2);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FollowViewSize(m_App, m_View);
  // A window moved to a screen of another scale keeps its size in window pixels but not in
  // device pixels: the area follows.
  if (windowHandle() && !m_ScreenWatched) {
    m_ScreenWatched = true;
    connect(windowHandle(), &QWindow::screenChanged, this, [this] { FollowViewSize(m_App, m_View); });
  }
  // Before the plug-in first hears of the port, so that it finds the window behind it.
  if (!m_HostWindow) m_HostWindow = toolbox::NewHostWindow(this, centralWidget(), m_App.visualizer().windowPort());
  m_App.hostWindow = m_HostWindow;
  m_App.visualizer().Show();
  m_View->setFocus();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // A minimised window shows nothing, so the plug-in is told its area is hidden.
  if (isMinimized())
    m_App.visualizer().Hide();
  else if (m_App.visualizer().enabled())
    m_App.visualizer().Show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  m_Timer.stop();
  event->accept();
  QApplication::quit();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: m_App.session().EscapeKey(); return;
    case Qt::Key_Left: m_App.playback().Previous(); return;
    case Qt::Key_Right: m_App.playback().Next(); return;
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
  const Track* track = m_App.playback().current();
  m_TrackLabel->setText(track ? QString::fromStdString(track->title + "\n" + track->artist + " \u2014 " + track->album)
                              : QString());
  const bool playing = m_App.playback().playing();
  if (playing != m_ShowsPlaying) {
    m_ShowsPlaying = playing;
    m_PlayButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  }
  m_TimeLabel->setText(track ? TimeText(m_App.playback().position_ms()) + " / " + TimeText(track->duration_ms)
                             : QString());
  const QString scan = ScanText(m_App.session());
  if (scan != m_ScanLabel->text()) m_ScanLabel->setText(scan);
  m_ScanLabel->setVisible(!scan.isEmpty());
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
}

}  // namespace player
