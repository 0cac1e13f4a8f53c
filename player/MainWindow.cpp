#include "player/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "player/PlayerApp.h"
#include "toolbox/Events.h"
#include "toolbox/HostPort.h"
#include "toolbox/Timing.h"

namespace player {
namespace {

// The character code a key event carries to the plug-in, or 0 for keys it never sees.
UInt8 CharCode(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up: return kUpArrowCharCode;
    case Qt::Key_Down: return kDownArrowCharCode;
    case Qt::Key_Left: return kLeftArrowCharCode;
    case Qt::Key_Right: return kRightArrowCharCode;
    case Qt::Key_Escape: return kEscapeCharCode;
    case Qt::Key_Return: return kReturnCharCode;
    case Qt::Key_Enter: return kEnterCharCode;
    case Qt::Key_Tab: return kTabCharCode;
    default: break;
  }
  const QString text = event->text();
  if (text.size() == 1 && text[0].unicode() < 0x80) return UInt8(text[0].unicode());
  return 0;
}

EventModifiers Modifiers(Qt::KeyboardModifiers m) {
  EventModifiers out = 0;
  if (m & Qt::ShiftModifier) out |= shiftKey;
  if (m & Qt::ControlModifier) out |= cmdKey;
  if (m & Qt::AltModifier) out |= optionKey;
  if (m & Qt::MetaModifier) out |= controlKey;
  return out;
}

QString TimeText(UInt32 ms) {
  const UInt32 seconds = ms / 1000;
  return QString::asprintf("%u:%02u", seconds / 60, seconds % 60);
}

}  // namespace

VisualizerView::VisualizerView(PlayerApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(64, 64);
}

void VisualizerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (m_App.visualizer().shown()) painter.drawImage(0, 0, m_App.visualizer().Picture());
}

void VisualizerView::resizeEvent(QResizeEvent*) {
  if (!m_App.visualizer().fullScreen()) m_App.visualizer().SetAreaSize(width(), height());
}

void VisualizerView::keyPressEvent(QKeyEvent* event) {
  const UInt8 code = CharCode(event);
  if (code && m_App.visualizer().shown()) {
    EventRecord record{};
    record.what = event->isAutoRepeat() ? autoKey : keyDown;
    // The plug-in compares the whole low 16 bits with the character code, so the key code
    // byte stays 0.
    record.message = code;
    record.when = TickCount();
    record.modifiers = Modifiers(event->modifiers());
    m_App.host().Event(record);
  }
  // The plug-in never consumes the event: the player goes on with it.
  QWidget::keyPressEvent(event);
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
  m_TimeLabel = new QLabel(m_TopBar);
  bar->addWidget(m_TrackLabel, 1);
  bar->addWidget(m_TimeLabel);
  const char* viewNames[3] = {"List", "Album", "Cover"};
  for (int v = 0; v < 3; ++v) {
    m_ViewButtons[v] = new QPushButton(m_TopBar);
    m_ViewButtons[v]->setToolTip(viewNames[v]);
    m_ViewButtons[v]->setFixedSize(24, 20);
    m_ViewButtons[v]->setFocusPolicy(Qt::NoFocus);
  }
  connect(previous, &QPushButton::clicked, this, [this] { m_App.transport().Previous(); });
  connect(m_PlayButton, &QPushButton::clicked, this, [this] { m_App.transport().PlayPause(); });
  connect(next, &QPushButton::clicked, this, [this] { m_App.transport().Next(); });

  m_TopBar->installEventFilter(this);
  m_View = new VisualizerView(app, central);
  layout->addWidget(m_TopBar);
  layout->addWidget(m_View, 1);
  setCentralWidget(central);

  QMenu* controls = menuBar()->addMenu("&Controls");
  controls->addAction("Play/Pause", QKeySequence(Qt::Key_Space), this, [this] { m_App.transport().PlayPause(); });
  controls->addAction("Next", QKeySequence(Qt::CTRL | Qt::Key_Right), this, [this] { m_App.transport().Next(); });
  controls->addAction("Previous", QKeySequence(Qt::CTRL | Qt::Key_Left), this,
                      [this] { m_App.transport().Previous(); });
  QMenu* visualizer = menuBar()->addMenu("&Visualizer");
  QAction* on = visualizer->addAction("Show Visualizer");
  on->setCheckable(true);
  on->setChecked(true);
  on->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(on, &QAction::toggled, this, [this](bool checked) { m_App.visualizer().SetEnabled(checked); });
  visualizer->addAction("Visualizer Options...", this, [this] { m_App.host().Configure(); });
  visualizer->addAction("Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F), this,
                        [this] { SetFullScreen(!m_App.visualizer().fullScreen()); });

  m_App.host().onSetFullScreen = [this](bool full) { SetFullScreen(full); };
  m_App.visualizer().SetPresentedCallback([this] { m_View->update(); });
  resize(m_App.options().width, m_App.options().height + kTopBarHeight + menuBar()->sizeHint().height());

  m_Clock.start();
  m_Timer.setTimerType(Qt::PreciseTimer);
  connect(&m_Timer, &QTimer::timeout, this, &MainWindow::Tick);
  m_Timer.start(16);
}

MainWindow::~MainWindow() {
  m_App.host().onSetFullScreen = nullptr;
  m_App.visualizer().SetPresentedCallback(nullptr);
}

int MainWindow::ViewButtonX(int windowWidth, int view) {
  return windowWidth - 26 + 26 * view - int(219 + 137 * (windowWidth - 700) / 1860.0);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_TopBar && event->type() == QEvent::Resize) PlaceViewButtons();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::PlaceViewButtons() {
  const int width = m_TopBar->width();
  for (int v = 0; v < 3; ++v)
    m_ViewButtons[v]->move(ViewButtonX(width, v + 1) - m_ViewButtons[v]->width() / 2, 20 - m_ViewButtons[v]->height() / 2);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  m_App.visualizer().SetAreaSize(m_View->width(), m_View->height());
  m_App.visualizer().Show();
  m_View->setFocus();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // A minimised window shows nothing, so the plug-in is told its area is hidden.
  if (isMinimized()) m_App.visualizer().Hide();
  else if (m_App.visualizer().enabled()) m_App.visualizer().Show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  m_Timer.stop();
  event->accept();
  QApplication::quit();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      if (m_App.visualizer().fullScreen()) SetFullScreen(false);
      return;
    case Qt::Key_Left: m_App.transport().Previous(); return;
    case Qt::Key_Right: m_App.transport().Next(); return;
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
  const PlayerTrack* track = m_App.transport().current();
  m_TrackLabel->setText(track ? QString::fromStdString(track->title + "\n" + track->artist + " \u2014 " + track->album)
                              : QString());
  const bool playing = m_App.transport().playing();
  if (playing != m_ShowsPlaying) {
    m_ShowsPlaying = playing;
    m_PlayButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  }
  m_TimeLabel->setText(track ? TimeText(m_App.transport().positionMs()) + " / " + TimeText(track->durationMs)
                             : QString());
}

void MainWindow::Tick() {
  const qint64 nowUs = m_Clock.nsecsElapsed() / 1000;
  m_App.transport().Advance(UInt64(nowUs - m_LastUs));
  m_LastUs = nowUs;
  m_App.visualizer().Frame();
  UpdateTrackText();
}

}  // namespace player
