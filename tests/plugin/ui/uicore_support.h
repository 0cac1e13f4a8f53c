// The user-interface object in the test process for the set-up, settings, frame, mouse and
// full-screen tests: a probe that opens its state, and a host that drives it as the player does
// — the real bundle (its window files, pictures and scripts), a hidden host window laid out like
// the player's (the 76-pixel bar above the visualizer area) whose input reaches the plug-in
// through the toolbox's window events, host messages, and frames on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWindow>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "player/app/MainWindow.h"
#include "player/app/WindowInput.h"
#include "plugin/ui/C_CoverArtUI.h"
#include "tests/plugin/scene/coverart_support.h"
#include "tests/support/ConfigFolder.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Preferences.h"
#include "toolbox/Timing.h"

namespace uitest {

class UIProbe : public C_CoverArtUI {
 public:
  using C_CoverArtUI::m_AboutWindow;
  using C_CoverArtUI::m_AfterView;
  using C_CoverArtUI::m_BeforeView;
  using C_CoverArtUI::m_ComposerClassicalOnly;
  using C_CoverArtUI::m_ContextAdjustPending;
  using C_CoverArtUI::m_ControlKey;
  using C_CoverArtUI::m_CursorCountdown;
  using C_CoverArtUI::m_CursorShown;
  using C_CoverArtUI::m_DragRotation;
  using C_CoverArtUI::m_EscapeKey;
  using C_CoverArtUI::m_FullScreenTarget;
  using C_CoverArtUI::m_HostMinimized;
  using C_CoverArtUI::m_HostSubmenu;
  using C_CoverArtUI::m_HostWindow;
  using C_CoverArtUI::m_JiggleCounter;
  using C_CoverArtUI::m_LaunchAction;
  using C_CoverArtUI::m_LaunchCountdown;
  using C_CoverArtUI::m_Monitor;
  using C_CoverArtUI::m_MouseDelta;
  using C_CoverArtUI::m_MouseDown;
  using C_CoverArtUI::m_MousePoint;
  using C_CoverArtUI::m_OptionKey;
  using C_CoverArtUI::m_OptionsWanted;
  using C_CoverArtUI::m_OptionsWindow;
  using C_CoverArtUI::m_PerformanceWindow;
  using C_CoverArtUI::m_PluginMenu;
  using C_CoverArtUI::m_PluginMenuOn;
  using C_CoverArtUI::m_PostExitCountdown;
  using C_CoverArtUI::m_Preferences;
  using C_CoverArtUI::m_PreferencesWindow;
  using C_CoverArtUI::m_ProgressWindow;
  using C_CoverArtUI::m_ReopenOptions;
  using C_CoverArtUI::m_SetUpComplete;
  using C_CoverArtUI::m_ShowHack;
  using C_CoverArtUI::m_Stability;
  using C_CoverArtUI::m_StartUpStage;
  using C_CoverArtUI::m_ToolbarWanted;
  using C_CoverArtUI::m_ToolbarWindow;

  using C_CoverArtUI::m_AFMV;
  using C_CoverArtUI::m_ALBM;
  using C_CoverArtUI::m_ARTS;
  using C_CoverArtUI::m_ASRT;
  using C_CoverArtUI::m_AUTO;
  using C_CoverArtUI::m_BBSL;
  using C_CoverArtUI::m_BFMV;
  using C_CoverArtUI::m_BFNT;
  using C_CoverArtUI::m_BSTL;
  using C_CoverArtUI::m_CDSZ;
  using C_CoverArtUI::m_COMP;
  using C_CoverArtUI::m_CONT;
  using C_CoverArtUI::m_FONT;
  using C_CoverArtUI::m_FPS;
  using C_CoverArtUI::m_LAYT;
  using C_CoverArtUI::m_LYRC;
  using C_CoverArtUI::m_MTXS;
  using C_CoverArtUI::m_MVMN;
  using C_CoverArtUI::m_SFNT;
  using C_CoverArtUI::m_SONG;
  using C_CoverArtUI::m_STBL;
  using C_CoverArtUI::m_TIME;
  using C_CoverArtUI::m_YEAR;

  using C_CoverArt::m_AlbumChangePending;
  using C_CoverArt::m_Angle;
  using C_CoverArt::m_BackCreator;
  using C_CoverArt::m_BackFont;
  using C_CoverArt::m_Blank;
  using C_CoverArt::m_Case;
  using C_CoverArt::m_CaseExchanges;
  using C_CoverArt::m_CDFrontRect;
  using C_CoverArt::m_CDSize;
  using C_CoverArt::m_CurrentCDSize;
  using C_CoverArt::m_CurrentTextSize;
  using C_CoverArt::m_DestAngle;
  using C_CoverArt::m_DPIScale;
  using C_CoverArt::m_ExchangeState;
  using C_CoverArt::m_Flipped;
  using C_CoverArt::m_HorizontalSpin;
  using C_CoverArt::m_HostPrefsOpen;
  using C_CoverArt::m_HostWindowResizing;
  using C_CoverArt::m_LayoutOn;
  using C_CoverArt::m_LogoCountdown;
  using C_CoverArt::m_Lyrics;
  using C_CoverArt::m_LyricsAvailable;
  using C_CoverArt::m_LyricsOn;
  using C_CoverArt::m_PrevAngle;
  using C_CoverArt::m_ScreenDPI;
  using C_CoverArt::m_ScreenFont;
  using C_CoverArt::m_ScreenLayout;
  using C_CoverArt::m_SizeEasingRate;
  using C_CoverArt::m_SmoothTrackChange;
  using C_CoverArt::m_SongList;
  using C_CoverArt::m_SongListMode;
  using C_CoverArt::m_SpineCreator;
  using C_CoverArt::m_SpineFont;
  using C_CoverArt::m_SpinSpeed;
  using C_CoverArt::m_SpinStopState;
  using C_CoverArt::m_TextFollowsCase;
  using C_CoverArt::m_TextSize;
  using C_CoverArt::m_TextureLimit;
  using C_CoverArt::m_TimerInstalled;
  using C_CoverArt::m_Track;
  using C_CoverArt::m_TrackChangeHold;
  using C_OpenGLVisualPlugin::m_GLContext;
  using C_VisualPlugin::m_DrawRect;
  using C_VisualPlugin::m_FullScreen;
  using C_VisualPlugin::m_Playing;
  using C_VisualPlugin::m_Port;
  using C_VisualPlugin::m_WindowShown;

  // Calls counted, for the tests that follow the driver and the handlers.
  int renders = 0, rendersAtLogo = -1, mouseDowns = 0, doubleClicks = 0, lastButton = 0;
  Point lastDown{0, 0};
  void Render() override {
    ++renders;
    C_CoverArtUI::Render();
  }
  void LogoCD() override {
    rendersAtLogo = renders;
    C_CoverArtUI::LogoCD();
  }
  void MouseDown(Point p, int button) override {
    ++mouseDowns;
    lastDown = p;
    lastButton = button;
    C_CoverArtUI::MouseDown(p, button);
  }
  int launchScripts = 0;
  bool lastLaunchShow = false;
  void MarlivoLaunchScript(bool show) override {
    ++launchScripts;
    lastLaunchShow = show;
    C_CoverArtUI::MarlivoLaunchScript(show);
  }
  void DoubleClick(Point p) override {
    ++doubleClicks;
    C_CoverArtUI::DoubleClick(p);
  }

  // The control bound to a signature and ID (null for none of the table's).
  C_Control* Bound(const char* signature, int id) {
    struct Entry {
      const char* signature;
      int id;
      C_Control* control;
    };
    const Entry table[] = {
        {"LGHT", 0, &m_LGHT},    {"ANTI", 0, &m_ANTI},    {"FRES", 0, &m_FRES},    {"ADVN", 0, &m_ADVN},
        {"PMNT", 0, &m_PMNT},    {"DBUG", 0, &m_DBUG},    {"MVMN", 0, &m_MVMN},    {"ESCT", 0, &m_ESCT},
        {"SBOX", 0, &m_SBOX},    {"STBL", 0, &m_STBL},    {"CMPC", 0, &m_CMPC},    {"BFMV", 0, &m_BFMV},
        {"AFMV", 0, &m_AFMV},    {"SFMP", 0, &m_SFMP},    {"BWTX", 0, &m_BWTX},    {"ASRT", 0, &m_ASRT},
        {"AUTO", 0, &m_AUTO},    {"LYLN", 0, &m_LYLN},    {"BLNK", 0, &m_BLNK},    {"MTXS", 0, &m_MTXS},
        {"HACK", 0, &m_HACK},    {"EGG ", 0, &m_EGG},     {"CDSZ", 0, &m_CDSZ},    {"NTCH", 0, &m_NTCH[0]},
        {"NTCH", 1, &m_NTCH[1]}, {"NTCH", 2, &m_NTCH[2]}, {"NTCH", 3, &m_NTCH[3]}, {"NTCH", 4, &m_NTCH[4]},
        {"NTCH", 5, &m_NTCH[5]}, {"LAYT", 0, &m_LAYT},    {"FONT", 0, &m_FONT},    {"BFNT", 0, &m_BFNT},
        {"SFNT", 0, &m_SFNT},    {"BFMT", 0, &m_BFMT},    {"BSGL", 0, &m_BSGL},    {"SONG", 0, &m_SONG},
        {"ARTS", 0, &m_ARTS},    {"ALBM", 0, &m_ALBM},    {"TIME", 0, &m_TIME},    {"BSTL", 0, &m_BSTL},
        {"BBSL", 0, &m_BBSL},    {"SPNE", 0, &m_SPNE},    {"YEAR", 0, &m_YEAR},    {"COMP", 0, &m_COMP},
        {"LYRC", 0, &m_LYRC},    {"SCTM", 0, &m_SCTM},    {"BDTM", 0, &m_BDTM},    {"ANTM", 0, &m_ANTM},
        {"TLTM", 0, &m_TLTM},    {"FPS ", 0, &m_FPS},     {"CONT", 0, &m_CONT}};
    for (const Entry& e : table)
      if (std::string(e.signature) == signature && e.id == id) return e.control;
    return nullptr;
  }

  // The case held still at an angle.
  void RestAt(float degrees) {
    m_SpinSpeed = 0;
    m_SpinStopState = 2;
    m_DestAngle = degrees;
    m_Angle = degrees;
  }
};

// Where the host window sits on the screen (global coordinates of its content's corner).
constexpr int kHostLeft = 40, kHostTop = 60;

// A fresh settings folder, the probe and a host window around the scene host.  The probe is
// made inside the folder, so its early settings are read from it.
class UIHost {
 public:
  // `prepare` runs in the fresh settings folder before the plug-in exists (to store settings).
  UIHost(const std::string& name, int width, int height, const std::function<void()>& prepare = {})
      : config(name), probe(Prepared(prepare)), m_Width(width), m_Height(height) {
    scenetest::TheBundle();
    host = std::make_unique<scenetest::SceneHost>(*probe, width, height);
    // Each host's clock starts a minute after the last one's, as in one run of the program,
    // so that the handlers' click times never look recent to the next test.
    static UInt64 s_Start = 0;
    s_Start += 60000000u;
    toolbox::UseVirtualClock(s_Start);
    window = std::make_unique<QWidget>();
    window->setWindowTitle("Marlivo test host");
    window->setGeometry(kHostLeft, kHostTop, width, height + scenetest::SceneHost::kTopBar);
    window->winId();
    hostWindow = toolbox::NewHostWindow(window.get(), window.get(), host->port());
    toolbox::SetWindowShownOffscreen(hostWindow, true);
    toolbox::SetMouseFromEventsOnly(true);
  }
  // The plug-in is cleaned up (its settings saved) and goes, with its handlers, before the
  // window it listens to.
  ~UIHost() {
    Quit();
    DisposeWindow(hostWindow);
    window.reset();
    toolbox::SetMouseFromEventsOnly(false);
  }
  // The host quits: the plug-in's clean-up saves its settings and the plug-in goes; the
  // settings folder stays until the host object goes.
  void Quit() {
    host.reset();
    probe.reset();
  }
  UIHost(const UIHost&) = delete;
  UIHost& operator=(const UIHost&) = delete;

  void Start() {
    host->Init();
    host->Show();
  }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      host->Frame();
      toolbox::DeliverPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  // Frames until the intro is over and the first exchange has ended (or nothing is waiting).
  void PastIntro() {
    for (int i = 0; i < 2000 && (probe->m_StartUpStage < 3 || probe->m_ExchangeState != 0); ++i) Frame();
  }
  // Mouse input at visualizer-area coordinates, as the window system would deliver it: a
  // press or release of `button`, or a move with `held` buttons down, with Qt's modifiers.
  void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    MouseEvent(QEvent::MouseButtonPress, x, y, button, button, modifiers);
  }
  void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    MouseEvent(QEvent::MouseButtonRelease, x, y, button, Qt::NoButton, {});
  }
  void Move(int x, int y, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers modifiers = {}) {
    MouseEvent(QEvent::MouseMove, x, y, Qt::NoButton, held, modifiers);
  }
  // A press, frames moving by (dx, dy) each, and a release.
  void Drag(int x, int y, int dx, int dy, int frames) {
    Press(x, y);
    Frame();
    for (int i = 1; i <= frames; ++i) {
      Move(x + i * dx, y + i * dy, Qt::LeftButton);
      Frame();
    }
    Release(x + frames * dx, y + frames * dy);
  }
  void Click(int x, int y) {
    Press(x, y);
    Frame();
    Release(x, y);
    Frame();
  }
  // The global point of a point of the visualizer area.
  Point Global(int x, int y) const {
    return Point{SInt16(kHostTop + scenetest::SceneHost::kTopBar + y), SInt16(kHostLeft + x)};
  }
  // The middle of the case's front, in visualizer-area coordinates.
  QPoint CaseMiddle() const {
    const GLRect f = probe->m_CDFrontRect;
    return QPoint(f.x + f.width / 2, m_Height - (f.y + f.height / 2));
  }
  void Wheel(int x, int y, int steps) {
    player::SendWindowWheel(window.get(), QPoint(x, y + scenetest::SceneHost::kTopBar), steps);
  }
  QImage Area() const { return host->Area(); }
  int width() const { return m_Width; }
  int height() const { return m_Height; }

  testsupport::ScopedConfigFolder config;
  std::unique_ptr<UIProbe> probe;
  std::unique_ptr<scenetest::SceneHost> host;
  std::unique_ptr<QWidget> window;
  WindowRef hostWindow = nullptr;

 private:
  static std::unique_ptr<UIProbe> Prepared(const std::function<void()>& prepare) {
    if (prepare) prepare();
    return std::make_unique<UIProbe>();
  }
  void MouseEvent(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
                  Qt::KeyboardModifiers modifiers) {
    const QPointF local(x, y + scenetest::SceneHost::kTopBar);
    const QPointF global = window->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, button, held, modifiers);
    QCoreApplication::sendEvent(window->windowHandle(), &event);
  }

  int m_Width, m_Height;
};

// The stored integer of a key as a new run of the host would read it (from the file).
inline int StoredInt(const char* key) {
  toolbox::ForgetPreferences();
  C_Preferences p;
  return p.Read(key, true);
}

}  // namespace uitest
