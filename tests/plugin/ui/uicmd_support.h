// The user-interface object in the test process for the command, options and About tests: a
// probe that opens its state to the tests and counts the calls into the operations other topics
// own, started and driven frame by frame as the player drives it (the scene tests' host, and a
// host window with a menu bar).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "plugin/ui/C_CoverArtUI.h"
#include "tests/plugin/scene/coverart_support.h"
#include "tests/support/ConfigFolder.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Preferences.h"
#include "toolbox/Timing.h"
#include "toolbox/URLs.h"

namespace uicmdtest {

// The window files the tests bind.
inline std::string NibBundlePath() { return testsupport::ProductBundlePath(); }

inline CFBundleRef BundleAt(const std::string& path) {
  CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(s);
  return bundle;
}

// Menu IDs the plug-in's window files give its menus.
constexpr MenuID kPluginMenuID = 140;
constexpr MenuID kLayoutMenuID = 141;
constexpr MenuID kSongListMenuID = 142;
constexpr MenuID kFormatMenuID = 143;
constexpr MenuID kScreenFontMenuID = 145;
constexpr MenuID kSpineFontMenuID = 146;
constexpr MenuID kBackFontMenuID = 147;

class UIProbe : public C_CoverArtUI {
 public:
  using C_CoverArtUI::m_AboutIcon;
  using C_CoverArtUI::m_AboutWindow;
  using C_CoverArtUI::m_AfterView;
  using C_CoverArtUI::m_BeforeView;
  using C_CoverArtUI::m_ComposerClassicalOnly;
  using C_CoverArtUI::m_ContextAdjustPending;
  using C_CoverArtUI::m_DebugWindow;
  using C_CoverArtUI::m_EscapeKey;
  using C_CoverArtUI::m_HostWindow;
  using C_CoverArtUI::m_OptionsOpen;
  using C_CoverArtUI::m_OptionsWanted;
  using C_CoverArtUI::m_OptionsWindow;
  using C_CoverArtUI::m_PerformanceWindow;
  using C_CoverArtUI::m_PluginMenu;
  using C_CoverArtUI::m_PluginMenuOn;
  using C_CoverArtUI::m_Preferences;
  using C_CoverArtUI::m_PreferencesWindow;
  using C_CoverArtUI::m_ProgressWindow;
  using C_CoverArtUI::m_ReopenOptions;
  using C_CoverArtUI::m_SetUpComplete;
  using C_CoverArtUI::m_ShowHack;
  using C_CoverArtUI::m_SliderLive;
  using C_CoverArtUI::m_Stability;
  using C_CoverArtUI::m_ToolbarWindow;
  using C_CoverArtUI::m_UnInstallWindow;

  using C_CoverArtUI::m_ADVN;
  using C_CoverArtUI::m_AFMV;
  using C_CoverArtUI::m_ALBM;
  using C_CoverArtUI::m_ANTI;
  using C_CoverArtUI::m_ARTS;
  using C_CoverArtUI::m_ASRT;
  using C_CoverArtUI::m_BBSL;
  using C_CoverArtUI::m_BFMT;
  using C_CoverArtUI::m_BFMV;
  using C_CoverArtUI::m_BFNT;
  using C_CoverArtUI::m_BLNK;
  using C_CoverArtUI::m_BSGL;
  using C_CoverArtUI::m_BSTL;
  using C_CoverArtUI::m_BWTX;
  using C_CoverArtUI::m_CDSZ;
  using C_CoverArtUI::m_CMPC;
  using C_CoverArtUI::m_COMP;
  using C_CoverArtUI::m_ESCT;
  using C_CoverArtUI::m_FONT;
  using C_CoverArtUI::m_HACK;
  using C_CoverArtUI::m_LAYT;
  using C_CoverArtUI::m_LGHT;
  using C_CoverArtUI::m_LYLN;
  using C_CoverArtUI::m_LYRC;
  using C_CoverArtUI::m_MTXS;
  using C_CoverArtUI::m_MVMN;
  using C_CoverArtUI::m_NTCH;
  using C_CoverArtUI::m_SBOX;
  using C_CoverArtUI::m_SFMP;
  using C_CoverArtUI::m_SFNT;
  using C_CoverArtUI::m_SONG;
  using C_CoverArtUI::m_SPNE;
  using C_CoverArtUI::m_STBL;
  using C_CoverArtUI::m_TIME;
  using C_CoverArtUI::m_YEAR;

  using C_CoverArt::m_BackCreator;
  using C_CoverArt::m_BackFont;
  using C_CoverArt::m_Blank;
  using C_CoverArt::m_Case;
  using C_CoverArt::m_CDSize;
  using C_CoverArt::m_DPIScale;
  using C_CoverArt::m_FrontCreator;
  using C_CoverArt::m_LayoutOn;
  using C_CoverArt::m_LogoShown;
  using C_CoverArt::m_LyricsAvailable;
  using C_CoverArt::m_LyricsOn;
  using C_CoverArt::m_NoCover;
  using C_CoverArt::m_PortSet;
  using C_CoverArt::m_ScreenDPI;
  using C_CoverArt::m_ScreenFont;
  using C_CoverArt::m_ScreenLayout;
  using C_CoverArt::m_SizeEasingRate;
  using C_CoverArt::m_SongList;
  using C_CoverArt::m_SongListMode;
  using C_CoverArt::m_SongListText;
  using C_CoverArt::m_SpineCreator;
  using C_CoverArt::m_SpineFont;
  using C_CoverArt::m_Track;
  using C_OpenGLVisualPlugin::m_GLContext;
  using C_VisualPlugin::m_Bundle;
  using C_VisualPlugin::m_DrawRect;
  using C_VisualPlugin::m_FullScreen;
  using C_VisualPlugin::m_Port;
  using C_VisualPlugin::m_WindowShown;

  // Calls into operations of the other topics, counted.
  int updateScreenText = 0, updateCDText = 0, findSongList = 0, lyricsScript = 0, doBlur = 0, lateSetUp = 0, resize = 0,
      render = 0, resizeGL = 0, fullScreenResClick = 0, showMarlivo1 = 0, hostPrefs = 0, quit = 0, showWindow = 0,
      escape1 = 0, clearAllPreferences = 0;
  GLRect lastResizeGL{0, 0, 0, 0};

  void UpdateScreenText() override {
    ++updateScreenText;
    C_CoverArtUI::UpdateScreenText();
  }
  void UpdateCDText() override {
    ++updateCDText;
    C_CoverArtUI::UpdateCDText();
  }
  void FindSongList() override {
    ++findSongList;
    C_CoverArtUI::FindSongList();
  }
  void LyricsScript() override {
    ++lyricsScript;
    C_CoverArtUI::LyricsScript();
  }
  void DoBlur() override {
    ++doBlur;
    C_CoverArtUI::DoBlur();
  }
  void LateSetUp() override {
    ++lateSetUp;
    C_CoverArtUI::LateSetUp();
  }
  void Resize() override {
    ++resize;
    C_CoverArtUI::Resize();
  }
  void Render() override {
    ++render;
    C_CoverArtUI::Render();
  }
  void ResizeGL(GLRect rect) override {
    ++resizeGL;
    lastResizeGL = rect;
    C_CoverArtUI::ResizeGL(rect);
  }
  void FullScreenResClick() override {
    ++fullScreenResClick;
    C_CoverArtUI::FullScreenResClick();
  }
  void ShowMarlivo_1() override {
    ++showMarlivo1;
    C_CoverArtUI::ShowMarlivo_1();
  }
  OSStatus iTunesPrefs() override {
    ++hostPrefs;
    return C_CoverArtUI::iTunesPrefs();
  }
  OSStatus Quit() override {
    ++quit;
    return C_CoverArtUI::Quit();
  }
  OSStatus ShowWindow() override {
    ++showWindow;
    return C_CoverArtUI::ShowWindow();
  }
  OSStatus EscapeKeyPressed_1() override {
    ++escape1;
    return C_CoverArtUI::EscapeKeyPressed_1();
  }
  void ClearAllPreferences() override {
    ++clearAllPreferences;
    C_CoverArtUI::ClearAllPreferences();
  }

  // Makes a track current without playing it: the record the host would send, in Mac OS Roman.
  void SetTrack(const char* artist, const char* album, const char* song = "Song", UInt32 number = 1,
                UInt32 totalTime_ms = 200000) {
    ITTrackInfo record{};
    record.recordLength = sizeof record;
    const auto pascal = [](unsigned char* out, const char* text) {
      const std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
      out[0] = static_cast<unsigned char>(n);
      std::memcpy(out + 1, text, n);
    };
    pascal(record.artist, artist);
    pascal(record.album, album);
    pascal(record.name, song);
    record.trackNumber = number;
    record.totalTimeInMS = totalTime_ms;
    m_Track.Init(&record);
  }

  static OSType Code(const char* s) {
    return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) | OSType(UInt8(s[3]));
  }
};

// A fresh configuration folder, a host window with a menu bar for the plug-in's menu (a toolbox
// window laid out like the player's, never shown), the probe started by the host's messages as
// the player starts it, and the scene tests' host showing it in a 480 x 360 area.  URLs handed to
// the URL service are collected instead of opened.
class UITest : public ::testing::Test {
 public:
  void SetUp() override {
    testsupport::EnsureApplication();
    m_Config = std::make_unique<testsupport::ScopedConfigFolder>(
        std::string("uicmd-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_HostWindow = std::make_unique<QMainWindow>();
    m_HostWindow->menuBar()->addMenu("Controls");
    m_HostWindow->setCentralWidget(new QWidget);
    toolbox::SetHostMenuBar(m_HostWindow->menuBar());
    toolbox::SetURLService([this](const std::string& url) {
      urls.push_back(url);
      return true;
    });
    ui = std::make_unique<UIProbe>();
    host = std::make_unique<scenetest::SceneHost>(*ui, kWidth, kHeight);
    // Each test's clock starts a minute after the last one's, so that no click time of one test
    // looks recent to the next.
    static UInt64 s_Start = 0;
    s_Start += 60000000u;
    toolbox::UseVirtualClock(s_Start);
    // Sized as the player sizes its window: the content below the menu bar is the port.
    m_HostWindow->setGeometry(200, 150, kWidth,
                              kHeight + scenetest::SceneHost::kTopBar + m_HostWindow->menuBar()->sizeHint().height());
    m_HostWindow->winId();
    hostWindow = toolbox::NewHostWindow(m_HostWindow.get(), m_HostWindow->centralWidget(), host->port());
    toolbox::SetWindowShownOffscreen(hostWindow, true);
    toolbox::SetMouseFromEventsOnly(true);
    host->Init();
    host->Show();
    Frame(2);
  }
  void TearDown() override {
    // The plug-in cleans up and goes before the window it listens to.
    host.reset();
    ui.reset();
    for (MenuID id : {kPluginMenuID, kLayoutMenuID, kSongListMenuID, kFormatMenuID, kScreenFontMenuID, kSpineFontMenuID,
                      kBackFontMenuID})
      DeleteMenu(id);
    DisposeWindow(hostWindow);
    toolbox::SetMouseFromEventsOnly(false);
    toolbox::SetURLService(nullptr);
    toolbox::SetHostMenuBar(nullptr);
    m_HostWindow.reset();
    G_LayoutLines = 0;
    G_AssertPolicy = 1;
    C_Texture::SoftMipMap(false);
  }

  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      host->Frame();
      toolbox::DeliverPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  OSStatus Send(const char* code, int item = 0, MenuRef menu = nullptr) {
    return ui->Command(UIProbe::Code(code), item, menu);
  }
  // The check mark of an item of a menu (a menu by ID, or a popup's).
  static bool Checked(MenuRef menu, int item) {
    CharParameter mark = noMark;
    GetItemMark(menu, MenuItemIndex(item), &mark);
    return mark != noMark;
  }
  static bool Checked(MenuID id, int item) { return Checked(GetMenuHandle(id), item); }
  static MenuRef PopupMenu(C_Control& control) { return GetControlPopupMenuHandle(control.CtrlRef()); }

  static constexpr int kWidth = 480;
  static constexpr int kHeight = 360;

  std::unique_ptr<testsupport::ScopedConfigFolder> m_Config;
  std::unique_ptr<QMainWindow> m_HostWindow;
  WindowRef hostWindow = nullptr;
  std::unique_ptr<UIProbe> ui;
  std::unique_ptr<scenetest::SceneHost> host;
  std::vector<std::string> urls;
};

}  // namespace uicmdtest
