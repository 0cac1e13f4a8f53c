#include "player/app/PlayerApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenuBar>
#include <QSessionManager>
#include <QTemporaryFile>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "player/app/DisplayLoss.h"
#include "player/app/HeadlessWindow.h"
#include "player/app/HostServices.h"
#include "player/app/MainWindow.h"
#include "player/app/PlayerMenus.h"
#include "player/app/PlayerState.h"
#include "player/app/PreferencesWindow.h"
#include "player/app/QuitSignals.h"
#include "player/app/RemoteControl.h"
#include "player/app/WindowInput.h"
#include "player/library/LibraryScanner.h"
#include "player/mpris/FollowMode.h"
#include "player/mpris/MprisServer.h"
#include "player/playback/MpvAudio.h"
#include "player/scenario/PlayerScenarioTarget.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Timing.h"

namespace player {
namespace {

// The demo library of an installed player (PREFIX/share/marlivo-player/demo), else the source
// tree's.
std::string DefaultLibraryFolder() {
  const std::string installed = FromProgramFolder(MARLIVO_DEMO_FROM_BINDIR);
  if (!installed.empty() && QFileInfo(QString::fromStdString(installed)).isDir()) return installed;
  return std::string(MARLIVO_SOURCE_DIR) + "/demo";
}

// Frame n of a headless run starts at n/120 s exactly; steps alternate 8333 and 8334 us.
UInt64 FrameStartUs(int frame) { return UInt64(frame) * 1000000u / 120u; }

// The frame-time trace, on with the plug-in's (MARLIVO_FRAME_TRACE): after each headless frame
// one line on standard error with the frame's number, its wall time and the process's CPU time
// in milliseconds (the renderer's threads included), counted from the end of the frame before,
// so that what runs between frames (scenario steps, the messages they send) is in the next.
// The first call only starts the count.
//   frame-time: 1234 6.10 5.85
void TraceFrameTime(int frame) {
  static const bool on = [] {
    const char* value = std::getenv("MARLIVO_FRAME_TRACE");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  if (!on) return;
  using Clock = std::chrono::steady_clock;
  auto cpuMs = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  };
  static Clock::time_point lastWall;
  static double lastCpu = 0;
  static bool started = false;
  const Clock::time_point wall = Clock::now();
  const double cpu = cpuMs();
  if (started)
    std::fprintf(stderr, "frame-time: %d %.2f %.2f\n", frame,
                 std::chrono::duration<double, std::milli>(wall - lastWall).count(), cpu - lastCpu);
  started = true;
  lastWall = wall;
  lastCpu = cpu;
}

// Qt's quit closes every window before the event loop ends, and the plug-in would see each of
// its windows closed by the user and save them closed.  This runs `before` first, while they
// are as the user left them, whichever way the quit came (the Quit item, Ctrl+Q, a signal, the
// window's close box, the session manager).
class QuitEventFilter : public QObject {
 public:
  explicit QuitEventFilter(std::function<void()> before) : m_Before(std::move(before)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) m_Before();
    return false;
  }

 private:
  std::function<void()> m_Before;
};

}  // namespace

PlayerApp::PlayerApp(Options options) : m_Options(std::move(options)), m_Visualizer(m_Host) {}

PlayerApp::~PlayerApp() {
  // Playback lets go of the sound before it goes.
  if (m_Session) m_Session->playback().SetAudio(nullptr);
}

void PlayerApp::StartAudio() {
  std::string output = m_Options.audioOutput;
  if (output.empty() && !MpvAudio::SoundDeviceLikely()) {
    std::fprintf(stderr, "marlivo-player: no sound server and no sound card found; playing on without sound\n");
    output = "null";
  }
  const char* extra = std::getenv("MARLIVO_AUDIO_OPTIONS");
  auto audio = std::make_unique<MpvAudio>(output, extra ? extra : "");
  if (!audio->Start()) {
    std::fprintf(stderr, "marlivo-player: %s; playing on without sound\n", audio->error().c_str());
    return;
  }
  m_Audio = std::move(audio);
  m_Session->playback().SetAudio(m_Audio.get());
}

bool PlayerApp::Start() {
  if (m_Options.headless) toolbox::UseVirtualClock(UInt64(m_Options.clockStartSeconds) * 1000000u);
  m_Session = std::make_unique<PlayerSession>(m_Host, m_Visualizer, m_Library);
  if (m_Options.follow) {
    auto target = std::make_unique<mpris::FollowScenarioTarget>(*m_Session, m_Host, m_Visualizer);
    mpris::FollowOptions follow;
    follow.name = QString::fromStdString(m_Options.followName);
    follow.networkArtwork = m_Options.networkArtwork;
    follow.trace = m_Options.trace;
    m_Follow = std::make_unique<mpris::FollowMode>(m_Host, *m_Session, follow);
    target->follower = &m_Follow->follower();
    m_Target = std::move(target);
    std::string why;
    // Without a bus the visualizer still runs, with nothing to show but its logo.
    if (!m_Follow->Start(&why)) std::fprintf(stderr, "marlivo-player: %s\n", why.c_str());
  } else {
    const std::string folder = m_Options.library.empty() ? DefaultLibraryFolder() : m_Options.library;
    m_LibraryFolder = folder;
    // The scan runs beside the plug-in's start and the frames; headless, each frame takes a
    // fixed share of it, so runs stay repeatable.
    m_Session->StartScan(folder, m_Options.headless ? kHeadlessScanFilesPerFrame : 0);
    m_Target = std::make_unique<PlayerScenarioTarget>(*m_Session, m_Host, m_Visualizer);
    // A window plays the sound, and its clock is the playing position; headless runs keep the
    // silent virtual clock, so that every frame is the same on every run.
    if (!m_Options.headless && !m_Options.noAudio) StartAudio();
  }
  m_Target->captureDir = m_Options.captureDir;
  m_Target->capture = [this](const std::string& path) { return CaptureTo(path); };
  m_Session->SetTrace(m_Options.trace);
  m_Target->finished = [this] {
    return m_QuitAsked || QuitSignalled() || (m_Options.frames >= 0 && m_Frame >= m_Options.frames);
  };

  if (hasScenario()) {
    std::ifstream in(m_Options.scenario, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "marlivo-player: %s: cannot read the scenario; playing on by itself\n",
                   m_Options.scenario.c_str());
      m_Options.scenario.clear();
      if (m_Options.headless && m_Options.frames < 0) m_Options.frames = 600;
    } else {
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::vector<std::string> errors;
      m_Scenario = ParseScenario(text, m_Options.scenario, &errors);
      for (const std::string& e : errors) std::fprintf(stderr, "marlivo-player: %s\n", e.c_str());
    }
  }

  m_Host.SetTrace(m_Options.trace);
  const std::string bundle = FindBundle(m_Options.plugin);
  m_BundlePath = bundle;
  if (!m_Host.Load(bundle)) {
    m_Error = m_Host.error();
    return false;
  }
  // Which bundle runs matters most when an installed one and the build tree's both exist.
  std::printf("marlivo-player: plug-in \"%s\" from %s\n", m_Host.pluginName().c_str(), bundle.c_str());
  if (m_Host.Init() != noErr) {
    m_Error = "plug-in " + m_Host.pluginName() + " failed its visual init";
    return false;
  }
  return true;
}

int PlayerApp::Run() {
  // The plug-in's links, and the quit keystroke from whichever window has the keyboard.
  InstallURLService(m_Options.urlLog, m_Options.headless);
  QuitKeyFilter quitKey;
  QCoreApplication::instance()->installEventFilter(&quitKey);
  const int status = m_Options.headless ? RunHeadless() : RunWindow();
  QCoreApplication::instance()->removeEventFilter(&quitKey);
  RemoveURLService();
  return status;
}

void PlayerApp::Quit() {
  m_QuitAsked = true;
  if (!m_Options.headless) QApplication::quit();
}

void PlayerApp::EndPluginRun() {
  if (m_PluginRunEnded) return;
  m_PluginRunEnded = true;
  m_QuitAsked = true;
  m_Visualizer.Hide();
  m_Host.PrepareToQuit();
}

void PlayerApp::HeadlessFrame() {
  const UInt64 step = FrameStartUs(m_Frame + 1) - FrameStartUs(m_Frame);
  ++m_Frame;
  toolbox::AdvanceVirtualClock(step);
  // A followed player plays in real time: the frames do not run ahead of the wall clock, so
  // the plug-in's time and the player's stay together.
  if (m_Follow && followInRealTime) {
    if (!m_WallClock.isValid()) m_WallClock.start();
    const qint64 ahead_us = qint64(FrameStartUs(m_Frame)) - m_WallClock.nsecsElapsed() / 1000;
    if (ahead_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(ahead_us));
  }
  if (!m_Follow) m_Session->TakeScanned();
  m_Session->RunDeferred();
  m_Session->playback().Advance(step);
  QCoreApplication::processEvents();
  m_Visualizer.Frame();
  TraceFrameTime(m_Frame);
}

bool PlayerApp::Capture(const std::string& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  return CaptureTo(QDir(QString::fromStdString(dir)).filePath(QString::fromLatin1(name)).toStdString());
}

bool PlayerApp::CaptureTo(const std::string& path) {
  // Written under a temporary name beside the frame and renamed when whole: a run stopped or
  // killed while it writes leaves no empty or cut-short picture under the frame's name.  (Not
  // QSaveFile: its commit waits for the disk, for every frame, which a capture does not need.)
  const QString target = QString::fromStdString(path);
  QTemporaryFile file(target + ".XXXXXX");
  if (!file.open()) return false;
  // In a window showing the track list or the album grid, that view is what a capture shows.
  QImage picture = viewPicture ? viewPicture() : QImage();
  if (picture.isNull()) picture = m_Visualizer.Picture();
  if (!picture.save(&file, "PNG") || !file.flush()) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther);
  if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
    return false;
  file.setAutoRemove(false);
  return true;
}

int PlayerApp::RunHeadless() {
  if (!m_Options.captureDir.empty() && !QDir().mkpath(QString::fromStdString(m_Options.captureDir))) {
    std::fprintf(stderr, "marlivo-player: cannot make the capture folder %s\n", m_Options.captureDir.c_str());
    return 1;
  }
  // The frames have the pixels a window of that size would have on the screen: device pixels
  // at the screen's scale (QT_SCALE_FACTOR and the like), window pixels without one.
  const double ratio = HeadlessWindow::ScreenPixelRatio();
  m_Visualizer.SetAreaSize(int(std::lround(m_Options.width * ratio)), int(std::lround(m_Options.height * ratio)),
                           ratio);
  // The plug-in finds, queries and clicks a window as in a windowed run; scenario input goes
  // through it, commands nobody handles come back to the player, and no pop-up menu waits
  // for a choice nobody can make.
  HeadlessWindow window(*m_Session, m_Visualizer, *m_Target);
  hostWindow = window.toolboxWindow();
  // The window's menu bar, never shown: the plug-in inserts its menu there, and scenario "menu"
  // lines choose from it as in a window.
  QMenuBar menuBar(&window);
  AddPlayerMenus(&menuBar, *this, {});
  toolbox::SetHostMenuBar(&menuBar);
  m_Target->menuBar = [&menuBar] { return &menuBar; };
  toolbox::SetCommandFallback([this](const HICommand& command) { HandleHostCommand(*this, command.commandID); });
  // A pop-up menu is answered by the scenario's next line (nothing without a scenario).
  toolbox::SetPopUpMenuChooser([this](OpaqueMenuRef* menu, Point) { return m_Target->PopUpChoice(menu); });
  // However the run ends, nothing is left pointing at this run.
  struct Unhook {
    PlayerApp& app;
    ~Unhook() {
      toolbox::SetCommandFallback(nullptr);
      toolbox::SetPopUpMenuChooser(nullptr);
      toolbox::SetHostMenuBar(nullptr);
      app.scenarioTarget().menuBar = nullptr;
      app.hostWindow = nullptr;
    }
  } unhook{*this};
  // Frame 0 of the trace is the show: the plug-in's late set-up and its first picture.
  TraceFrameTime(m_Frame);
  m_Visualizer.Show();
  TraceFrameTime(m_Frame);
  if (hasScenario()) {
    // Frames come from the steps; captures from the capture steps, and every K-th frame too
    // when --capture-every was given.
    bool captureFailed = false;
    m_Target->frame = [this, &captureFailed] {
      HeadlessFrame();
      if (m_Options.captureEverySet && !m_Options.captureDir.empty() && !captureFailed &&
          m_Frame % m_Options.captureEvery == 0) {
        if (Capture(m_Options.captureDir, m_Frame)) {
          ++m_Captured;
        } else {
          captureFailed = true;
          std::fprintf(stderr, "marlivo-player: cannot write frame %d into %s\n", m_Frame,
                       m_Options.captureDir.c_str());
        }
      }
    };
    RunScenario(m_Scenario, m_Options.scenario, *m_Target);
  } else {
    if (!m_Follow) m_Session->PlayWhenTracksArrive();
    while (m_Frame < m_Options.frames && !m_QuitAsked && !QuitSignalled()) {
      HeadlessFrame();
      if (!m_Options.captureDir.empty() && m_Frame % m_Options.captureEvery == 0) {
        if (!Capture(m_Options.captureDir, m_Frame)) {
          std::fprintf(stderr, "marlivo-player: cannot write frame %d into %s\n", m_Frame,
                       m_Options.captureDir.c_str());
          return 1;
        }
        ++m_Captured;
      }
    }
  }
  EndPluginRun();
  if (!m_Options.captureDir.empty() && (!hasScenario() || m_Options.captureEverySet))
    std::printf("marlivo-player: wrote %d frames to %s\n", m_Captured,
                QDir(QString::fromStdString(m_Options.captureDir)).absolutePath().toLocal8Bit().constData());
  if (hasScenario()) std::printf("marlivo-player: scenario ran %d frames\n", m_Frame);
  return 0;
}

void PlayerApp::Preferences() {
  if (m_PreferencesOpen) {
    // Closing it runs PreferencesClosed.
    if (m_PreferencesWindow) m_PreferencesWindow->done(QDialog::Rejected);
    return;
  }
  if (!m_PreferencesWindow)
    m_PreferencesWindow = std::make_unique<PreferencesWindow>(*this, [this] { PreferencesClosed(); });
  m_PreferencesOpen = true;
  if (m_Options.trace) std::fprintf(stderr, "trace: preferences window open\n");
  TellHostWindowActive(false);
  if (!m_Options.headless) {
    m_PreferencesWindow->show();
    m_PreferencesWindow->raise();
    m_PreferencesWindow->activateWindow();
  }
}

void PlayerApp::PreferencesClosed() {
  if (!m_PreferencesOpen) return;
  m_PreferencesOpen = false;
  if (m_Options.trace) std::fprintf(stderr, "trace: preferences window closed\n");
  TellHostWindowActive(true);
}

// What the window system tells a window's handlers when another window of the program takes
// the focus and gives it back.  A windowed run may hear it from the window system as well; the
// handlers act on a change only.
void PlayerApp::TellHostWindowActive(bool active) {
  if (!hostWindow) return;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, active ? kEventWindowActivated : kEventWindowDeactivated,
                  GetCurrentEventTime(), 0, &event) != noErr)
    return;
  WindowRef window = hostWindow;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
}

int PlayerApp::RunWindow() {
  // Where the user left off: the view before the window is made (it shows that page), the
  // window's size and place unless --size says otherwise, playback's settings, and the track.
  const bool remembers = !m_Follow;
  const PlayerState remembered = remembers ? PlayerState::Load() : PlayerState();
  if (remembers) {
    Playback& playback = m_Session->playback();
    playback.SetVolume(remembered.volume);
    playback.SetMuted(remembered.muted);
    playback.SetShuffle(remembered.shuffle);
    playback.SetRepeat(remembered.repeat);
    m_Session->SelectView(remembered.view);
  }
  MainWindow window(*this);
  if (remembers && !m_Options.sizeSet && !remembered.geometry.isEmpty()) window.restoreGeometry(remembered.geometry);
  window.show();
  auto remember = [this, &window, &remembered, remembers] {
    if (!remembers) return;
    PlayerState state;
    const Playback& playback = m_Session->playback();
    if (const Track* track = playback.current()) {
      state.trackPath = track->path;
      state.position_ms = playback.position_ms();
    } else {
      state.trackPath = remembered.trackPath;
      state.position_ms = remembered.position_ms;
    }
    state.volume = playback.volume();
    state.muted = playback.muted();
    state.shuffle = playback.shuffle();
    state.repeat = playback.repeat();
    state.view = m_Session->view();
    // Full screen, the small form and a minimised window are not the size to come back to.
    const bool ordinary = !m_Visualizer.fullScreen() && !m_Session->smallWindow() && !window.isMinimized();
    state.geometry = ordinary ? window.saveGeometry() : remembered.geometry;
    state.Save();
  };
  // Kept as it goes too, so that a run that is killed loses little.
  QTimer rememberEvery;
  QObject::connect(&rememberEvery, &QTimer::timeout, remember);
  if (remembers) rememberEvery.start(15000);
  // The window system may go away under the player (a compositor that crashes): what it
  // remembers is kept and the plug-in's run ends then, so its settings are saved, before Qt
  // ends the process.
  WatchDisplayLoss([this, &remember] {
    remember();
    EndPluginRun();
  });
  struct Unwatch {
    ~Unwatch() { WatchDisplayLoss({}); }
  } unwatch;
  // The plug-in's run ends before Qt closes any window, and the quit it was told of happens:
  // a window that refused to close would otherwise keep a player whose plug-in has gone.
  QuitEventFilter quitFirst([this] {
    EndPluginRun();
    QCoreApplication::exit(0);
  });
  QCoreApplication::instance()->installEventFilter(&quitFirst);
  // The session ending: the plug-in saves while its windows are still there, and the player
  // then quits as after the Quit item (the session manager ends it anyway, or a cancelled
  // logout finds it closed rather than without its visualizer).
  const QMetaObject::Connection sessionEnds =
      QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [this](QSessionManager&) {
        EndPluginRun();
        QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
      });
  // Any other way out of the event loop (QCoreApplication::exit) still ends the plug-in's run
  // before the windows go.
  const QMetaObject::Connection leaving =
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] { EndPluginRun(); });
  // A quit signal ends the event loop like the Quit command.
  QTimer quitWatch;
  QObject::connect(&quitWatch, &QTimer::timeout, [this] {
    if (QuitSignalled()) Quit();
  });
  quitWatch.start(50);
  // A player in a window answers other programs of the user (the installer's scripts); a
  // headless run renders frames on its own clock and is nobody's player to ask or quit.
  // "quit" from another program goes the way of the Quit menu item, through the plug-in's
  // command handlers first.
  RemoteControl remote([] { ProcessHostCommand(FOUR_CHAR_CODE("quit")); });
  if (!remote.Listen())
    std::fprintf(stderr, "marlivo-player: %s; other programs cannot reach this player\n", remote.error().c_str());
  if (hasScenario()) {
    // In a window the steps run as fast as frames draw, from the event loop.
    QTimer::singleShot(0, &window, [this, &window] {
      // With sound, the steps keep to the sound's pace: a frame is 1/120 s of the wall clock, so
      // "wait 120" lets a second of music play; the silent clock runs as fast as frames draw.
      // The time a frame gives playback is then the wall clock's too, which is the plug-in's own
      // clock in a window: a frame late on a busy machine tells both the same.
      auto paced = std::make_shared<QElapsedTimer>();
      paced->start();
      auto last_us = std::make_shared<qint64>(0);
      const int firstFrame = m_Frame;
      m_Target->frame = [this, &window, paced, firstFrame, last_us] {
        ++m_Frame;
        if (m_Audio) {
          const qint64 now_us = paced->nsecsElapsed() / 1000;
          window.Frame(UInt64(std::max<qint64>(0, now_us - *last_us)));
          *last_us = now_us;
        } else {
          window.Frame(1000000 / 120);
        }
        QCoreApplication::processEvents();
        if (!m_Audio) return;
        const qint64 due_us = qint64(FrameStartUs(m_Frame - firstFrame));
        for (qint64 ahead_us; (ahead_us = due_us - paced->nsecsElapsed() / 1000) > 0;) {
          std::this_thread::sleep_for(std::chrono::microseconds(std::min<qint64>(ahead_us, 4000)));
          QCoreApplication::processEvents();
        }
      };
      // A step waiting for the library lets the window draw, the top bar saying how far the
      // scan is.
      m_Target->waitForLibrary = [this] {
        while (m_Session->scanning() && !m_Target->Finished()) m_Target->frame();
      };
      if (!RunScenario(m_Scenario, m_Options.scenario, *m_Target)) QApplication::quit();
      // The steps ran out: the window stays open and plays on by itself.
      else
        window.StartTicking();
    });
  } else if (!m_Follow && remembered.trackPath.empty()) {
    m_Session->PlayWhenTracksArrive();
  }
  // The track played last comes back where it was: playing on, or chosen for a scenario's
  // "play" to resume.
  if (remembers && !remembered.trackPath.empty())
    m_Session->ResumeWhenTrackArrives(remembered.trackPath, remembered.position_ms, !hasScenario());
  // The desktop's media keys and tools such as playerctl control this player over MPRIS; a
  // player that follows another is not one to control.
  if (!m_Follow) {
    m_Server = std::make_unique<mpris::MprisServer>(*m_Session);
    std::string why;
    if (!m_Server->Start(&why)) {
      if (m_Options.trace) std::fprintf(stderr, "trace: mpris: %s\n", why.c_str());
      m_Server.reset();
    }
  }
  const int status = QApplication::exec();
  rememberEvery.stop();
  remember();
  QObject::disconnect(sessionEnds);
  QObject::disconnect(leaving);
  QCoreApplication::instance()->removeEventFilter(&quitFirst);
  m_Server.reset();
  EndPluginRun();
  return status;
}

}  // namespace player
