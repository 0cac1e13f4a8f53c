// The user-interface object in the test process, for every test of the controller: one probe
// that opens its state to the tests and counts the calls into the operations other topics own,
// and one host that drives it as the player does — the real bundle (its window files, pictures
// and scripts), a hidden host window laid out like the player's (the 76-pixel bar above the
// visualizer area, and a menu bar of its own when the plug-in's menu needs one) whose input
// reaches the plug-in through the toolbox's window events, host messages, and frames on the
// virtual clock.  URLs handed to the URL service are collected instead of opened.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/ui/C_CoverArtUI.h"
#include "tests/plugin/scene/coverart_support.h"
#include "tests/support/ConfigFolder.h"
#include "toolbox/Menus.h"

namespace uitest {

// Menu IDs the plug-in's window files give its menus.
constexpr MenuID kPluginMenuID = 140;
constexpr MenuID kLayoutMenuID = 141;
constexpr MenuID kSongListMenuID = 142;
constexpr MenuID kFormatMenuID = 143;
constexpr MenuID kScreenFontMenuID = 145;
constexpr MenuID kSpineFontMenuID = 146;
constexpr MenuID kBackFontMenuID = 147;

// The controller with its state in reach of the tests: the scene's (SceneAccess) and the
// controller's own, named once here, and its calls counted.
class UIProbe : public scenetest::SceneAccess<C_CoverArtUI> {
 public:
  using C_CoverArtUI::m_AboutIcon, C_CoverArtUI::m_AboutWindow, C_CoverArtUI::m_AfterView, C_CoverArtUI::m_BeforeView,
      C_CoverArtUI::m_ComposerClassicalOnly, C_CoverArtUI::m_ContextAdjustPending, C_CoverArtUI::m_ControlKey,
      C_CoverArtUI::m_DebugWindow, C_CoverArtUI::m_DragRotation, C_CoverArtUI::m_EscapeKey,
      C_CoverArtUI::m_FullScreenTarget, C_CoverArtUI::m_HostMinimized, C_CoverArtUI::m_HostSubmenu,
      C_CoverArtUI::m_HostWindow, C_CoverArtUI::m_JiggleCounter, C_CoverArtUI::m_LaunchAction,
      C_CoverArtUI::m_LaunchCountdown, C_CoverArtUI::m_Monitor, C_CoverArtUI::m_MouseDown, C_CoverArtUI::m_OptionsOpen,
      C_CoverArtUI::m_OptionsWanted, C_CoverArtUI::m_OptionsWindow, C_CoverArtUI::m_PerformanceWindow,
      C_CoverArtUI::m_PluginMenu, C_CoverArtUI::m_PostExitCountdown, C_CoverArtUI::m_Preferences,
      C_CoverArtUI::m_PreferencesWindow, C_CoverArtUI::m_ProgressWindow, C_CoverArtUI::m_ReopenOptions,
      C_CoverArtUI::m_SetUpComplete, C_CoverArtUI::m_ShowHack, C_CoverArtUI::m_SliderLive, C_CoverArtUI::m_Stability,
      C_CoverArtUI::m_StartUpStage, C_CoverArtUI::m_ToolbarWanted, C_CoverArtUI::m_ToolbarWindow,
      C_CoverArtUI::m_UnInstallWindow;
  // The controls, named by their signatures.
  using C_CoverArtUI::m_ADVN, C_CoverArtUI::m_AFMV, C_CoverArtUI::m_ALBM, C_CoverArtUI::m_ANTI, C_CoverArtUI::m_ARTS,
      C_CoverArtUI::m_ASRT, C_CoverArtUI::m_BBSL, C_CoverArtUI::m_BFMT, C_CoverArtUI::m_BFMV, C_CoverArtUI::m_BFNT,
      C_CoverArtUI::m_BLNK, C_CoverArtUI::m_BSGL, C_CoverArtUI::m_BSTL, C_CoverArtUI::m_BWTX, C_CoverArtUI::m_CDSZ,
      C_CoverArtUI::m_CMPC, C_CoverArtUI::m_COMP, C_CoverArtUI::m_CONT, C_CoverArtUI::m_ESCT, C_CoverArtUI::m_FONT,
      C_CoverArtUI::m_FPS, C_CoverArtUI::m_HACK, C_CoverArtUI::m_LAYT, C_CoverArtUI::m_LGHT, C_CoverArtUI::m_LYLN,
      C_CoverArtUI::m_LYRC, C_CoverArtUI::m_MVMN, C_CoverArtUI::m_NTCH, C_CoverArtUI::m_SBOX, C_CoverArtUI::m_SFMP,
      C_CoverArtUI::m_SFNT, C_CoverArtUI::m_SONG, C_CoverArtUI::m_SPNE, C_CoverArtUI::m_STBL, C_CoverArtUI::m_TIME,
      C_CoverArtUI::m_YEAR;

  // Calls counted, for the tests that follow the driver, the handlers and the commands.
  int renders = 0, rendersAtLogo = -1, mouseDowns = 0, doubleClicks = 0, lastButton = 0, launchScripts = 0;
  Point lastDown{0, 0};
  bool lastLaunchShow = false;
  int updateScreenText = 0, updateCDText = 0, findSongList = 0, lyricsScript = 0, doBlur = 0, lateSetUp = 0, resize = 0,
      resizeGL = 0, fullScreenResClick = 0, showMarlivo1 = 0, hostPrefs = 0, quit = 0, showWindow = 0, escape1 = 0,
      clearAllPreferences = 0;
  GLRect lastResizeGL{0, 0, 0, 0};

  void Render() override;
  void LogoCD() override;
  void MouseDown(Point p, int button) override;
  void DoubleClick(Point p) override;
  void MarlivoLaunchScript(bool show) override;
  void UpdateScreenText() override;
  void UpdateCDText() override;
  void FindSongList() override;
  void LyricsScript() override;
  void DoBlur() override;
  void LateSetUp() override;
  void Resize() override;
  void ResizeGL(GLRect rect) override;
  void FullScreenResClick() override;
  void ShowMarlivo_1() override;
  OSStatus iTunesPrefs() override;
  OSStatus Quit() override;
  OSStatus ShowWindow() override;
  OSStatus EscapeKeyPressed_1() override;
  void ClearAllPreferences() override;

  // The control bound to a signature and ID (null for none of the table's).
  C_Control* Bound(const char* signature, int id);
  // Makes a track current without playing it: the record the host would send, in Mac OS Roman.
  void SetTrack(const char* artist, const char* album, const char* song = "Song", UInt32 number = 1,
                UInt32 totalTime_ms = 200000);

  static OSType Code(const char* s);
};

// Where the host window sits on the screen (global coordinates of its top-left corner).
constexpr int kHostLeft = 40, kHostTop = 60;

// Whether the host window has a menu bar of its own, made the host's menu bar for the plug-in's
// menu (as the player's window has), or is the content alone (a test may set a menu bar itself).
enum class HostMenuBar { kNone, kOwn };

// A fresh settings folder, the probe, and a host window around the scene host.  The probe is
// made inside the folder, so its early settings are read from it.
class UIHost {
 public:
  // `prepare` runs in the fresh settings folder before the plug-in exists (to store settings).
  UIHost(const std::string& name, int width, int height, const std::function<void()>& prepare = {},
         HostMenuBar menuBar = HostMenuBar::kNone);
  // The plug-in is cleaned up (its settings saved) and goes, with its handlers and its menus,
  // before the window it listens to.
  ~UIHost();
  UIHost(const UIHost&) = delete;
  UIHost& operator=(const UIHost&) = delete;

  // The host quits: the plug-in's clean-up saves its settings and the plug-in goes; the
  // settings folder stays until the host object goes.
  void Quit();
  // The host's init and show messages, as the player starts a plug-in.
  void Start();
  // Frames of the virtual clock, each followed by the events it posted.
  void Frame(int count = 1);
  // Frames until the intro is over and the first exchange has ended (or nothing is waiting).
  void PastIntro();
  // A command as the plug-in's menus and controls send it.
  OSStatus Send(const char* code, int item = 0, MenuRef menu = nullptr);

  // Mouse input at visualizer-area coordinates, as the window system would deliver it: a
  // press or release of `button`, or a move with `held` buttons down, with Qt's modifiers.
  void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
  void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton);
  void Move(int x, int y, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers modifiers = {});
  void Click(int x, int y);
  void Wheel(int x, int y, int steps);
  // The global point of a point of the visualizer area.
  Point Global(int x, int y) const;
  // The middle of the case's front, in visualizer-area coordinates.
  QPoint CaseMiddle() const;
  QImage Area() const { return host->Area(); }
  int width() const { return m_Width; }
  int height() const { return m_Height; }

  testsupport::ScopedConfigFolder config;
  std::unique_ptr<UIProbe> probe;
  std::unique_ptr<scenetest::SceneHost> host;
  // The host's top-level window, and the part of it the port covers.
  std::unique_ptr<QWidget> window;
  QWidget* content = nullptr;
  WindowRef hostWindow = nullptr;
  std::vector<std::string> urls;

 private:
  // A point of the visualizer area in the top-level window's coordinates.
  QPoint Local(int x, int y) const;
  void MouseEvent(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
                  Qt::KeyboardModifiers modifiers);

  int m_Width, m_Height;
  bool m_OwnMenuBar;
};

// The command, options and About tests: a 480 x 360 host with a menu bar of its own, started as
// the player starts the plug-in and two frames on.  Its members name the host's parts.
class UITest : public ::testing::Test {
 public:
  UITest();
  void SetUp() override;
  void TearDown() override;

  void Frame(int count = 1) { m_UI->Frame(count); }
  OSStatus Send(const char* code, int item = 0, MenuRef menu = nullptr) { return m_UI->Send(code, item, menu); }
  // The check mark of an item of a menu (a menu by ID, or a popup's).
  static bool Checked(MenuRef menu, int item);
  static bool Checked(MenuID id, int item) { return Checked(GetMenuHandle(id), item); }
  static MenuRef PopupMenu(C_Control& control);

  static constexpr int kWidth = 480;
  static constexpr int kHeight = 360;

 private:
  std::unique_ptr<UIHost> m_UI;

 public:
  std::unique_ptr<UIProbe>& ui;
  std::unique_ptr<scenetest::SceneHost>& host;
  std::unique_ptr<QWidget>& m_HostWindow;
  WindowRef& hostWindow;
  std::vector<std::string>& urls;
};

// The stored integer of a key as a new run of the host would read it (from the file).
int StoredInt(const char* key);

}  // namespace uitest
