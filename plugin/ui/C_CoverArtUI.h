// The plug-in object the host creates: the CD-case scene with everything the user touches —
// the plug-in menu and its submenus, the nib windows and their controls, the persisted
// settings, mouse and keyboard, the host window and full screen, and the per-frame driver.
// One class split by topic: lifecycle (C_CoverArtUI.cpp), preferences, commands, mouse,
// options and toolbar, full screen, frame driver, about and help.
#pragma once

#include "plugin/imaging/C_Image.h"
#include "plugin/imaging/C_Texture.h"
#include "plugin/platform/C_Control.h"
#include "plugin/platform/C_Preferences.h"
#include "plugin/platform/C_Slider.h"
#include "plugin/platform/C_Window.h"
#include "plugin/scene/C_CoverArt.h"
#include "plugin/text/C_Text.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/Controls.h"
#include "toolbox/MacWindows.h"
#include "toolbox/Menus.h"

// The handler on the application target: commands, mouse moves and the wheel.
OSStatus appEventHandler(EventHandlerCallRef call, EventRef event, void* object);
// The handler on the host's main window: mouse down and up, bounds, activation.
OSStatus iTunesWindowEventHandler(EventHandlerCallRef call, EventRef event, void* object);
// The CD-size slider's live-tracking procedure; the plug-in object is the control's reference.
void cdSizeSliderProc(ControlRef control, ControlPartCode part);

class C_CoverArtUI : public C_CoverArt {
 public:
  C_CoverArtUI();
  ~C_CoverArtUI() override;

  static C_VisualPlugin* NewVisualPlugin();

  // Overrides, in the slot order of the levels above.
  void CleanUp() override;
  void SetUp() override;
  using C_CoverArt::ShowVisWindow;
  void ShowVisWindow() override;
  void HideVisWindow() override;
  void ExitFullScreen() override;
  void EnterFullScreen() override;
  void OptionsPanel() override;
  void GrafPort(CGrafPtr port, Rect rect) override;
  void Resize() override;
  void Update() override;
  using C_CoverArt::TrackInfo;
  void TrackInfo() override;
  void Render() override;
  void Idle() override;
  void ProfilerStart() override;
  void UpArrow() override;
  void DownArrow() override;
  void LateSetUp() override;
  void SwapCD() override;
  void LogoCD() override;
  void ShowFirstCD() override;
  void FirstWindowedGrafPort() override;
  bool ShouldRender() override;
  void UpdateScreenText() override;
  void AdjustTextSize() override;
  void StageScreenText() override;
  bool SwapCaseFonts() override;

  // Operations added by the user interface, in slot order.
  virtual void OSVersion();
  virtual void InstallWindowHandler();
  virtual void UpdateWindow();
  virtual void WhiteEmbossed(WindowRef window);
  virtual void MouseMove(Point p);
  virtual void MouseDown(Point p, int button);
  virtual void MouseDowniTunesControl();
  virtual void MouseUp();
  virtual void DoubleClick(Point p);
  virtual bool IsInContent(Point p);
  virtual void MouseUpdate();
  virtual void MouseRotate();
  virtual void HorizontalSpin(bool on);
  virtual OSStatus Command(unsigned long command, int item, MenuRef menu);
  virtual void CDSizeClick();
  virtual void TextSizeClick();
  virtual void TimeClick();
  virtual void AntiAliasClick();
  virtual void FullScreenResClick();
  virtual void SpineStyleClick();
  virtual void FontClick();
  virtual void SpineFontClick();
  virtual void BackFontClick();
  virtual void BackStyleClick();
  virtual void BlurClick();
  virtual void BlurAmountClick();
  virtual void BlurResClick();
  virtual void BlurKernelClick();
  virtual void SpineSolidFromBackClick();
  virtual void ScreenLayoutClick();
  virtual void LayoutMenu(int item);
  virtual void BlurBackClick();
  virtual void SongClick();
  virtual void ArtistClick();
  virtual void AlbumClick();
  virtual void BlankClick();
  virtual void FullScreenClick();
  virtual void LayoutLinesClick();
  virtual void BlackWhiteClick();
  virtual void SoftMipMapClick();
  virtual void BackSongListClick();
  virtual void SongListMenu(int item);
  virtual void SongListFormatClick();
  virtual void FormatMenu(int item);
  virtual void LightingClick();
  virtual void EggClick();
  virtual void PerformanceClick();
  virtual void DebugClick();
  virtual void AutoSwitchClick();
  virtual void ClearPrefsClick();
  virtual void AdvancedClick();
  virtual void AssertClick();
  virtual void MarlivoMenuClick();
  virtual void EscapeKeyEnabledClick();
  virtual void YearClick();
  virtual void ComposerClick();
  virtual void LyricsClick();
  virtual void PrintInsertClick();
  virtual void StabilityClick();
  virtual void BeforeMarlivoClick();
  virtual void AfterMarlivoClick();
  virtual void PostExitFullScreenFix();
  virtual void iTunesView(int view);
  virtual OSStatus iTunesPrefs();
  virtual void iTunesPrefsClose();
  virtual void ScreenFontMenu(int item, bool update);
  virtual void SpineFontMenu(int item, bool update);
  virtual void BackFontMenu(int item, bool update);
  virtual void FontAllCaps(C_Text& text, MenuRef popupMenu, MenuRef menu, bool caps);
  virtual void CDSizeLive();
  virtual OSStatus EscapeKeyPressed_1();
  virtual void EscapeKeyPressed_2();
  virtual void ShowMarlivo_1();
  virtual void ShowMarlivo_2();
  virtual void FullScreenClick_1();
  virtual void FullScreenClick_2();
  virtual OSStatus EscapeKeyPressed();
  virtual void ShowMarlivo();
  virtual void ExecuteAppleScript(const char* file, const char* handler);
  virtual void MarlivoLaunchScript(bool show);
  virtual void FullScreenScript(bool on);
  virtual void FullScreenSetRes();
  virtual void WhichMonitor();
  virtual void MonitorSwitched();
  virtual void About(bool show);
  virtual void AboutClick();
  virtual void Help();
  virtual void HelpPrefs();
  virtual void Website();
  virtual void EmailUs();
  virtual void SendToAFriend();
  virtual void Preferences();
  virtual void UnInstallClick();
  virtual void UnInstallCancel();
  virtual int MenuValForMaxTexture(int size);
  virtual int MaxTextureForMenuVal(int item);
  virtual void OptionsClick();
  virtual void Options(bool open);
  virtual void ToolBarShow(bool show);
  virtual void ZoomControlClick();
  virtual void ContextAdjust(bool on);
  virtual OSStatus ShowWindow();
  virtual void Modifiers(unsigned long modifiers);
  virtual void NotchAdjust();
  virtual void ReattachToolbar();
  virtual void iTunesSpecial(Point p);
  virtual void iTunesCheckResize(Point p);
  virtual void iTunesResize(Rect* bounds);
  virtual void iTunesMinimized(bool minimized);
  virtual void iTunesActivate();
  virtual void iTunesDeactivate();
  virtual void iTunesWindow();
  virtual bool iTunesWindowEvent();
  virtual void iTunesWindowEvent(bool clicked);
  virtual void InitialPreferences();
  virtual void LoadPreferences();
  virtual void SavePreferences();
  virtual void ClearAllPreferences();
  virtual void DisplayTime();
  virtual int HashForString(const char* s);
  virtual void RenderAbout();
  virtual void Launch();
  virtual void DoBlur();
  virtual int SafeView();
  virtual OSStatus Quit();
  virtual void ShowHackClick();
  virtual Rect iTunes7ViewBounds();
  virtual bool IsMouseOnCD();
  virtual void DoubleClickCD();
  virtual void DoubleClickLyrics();
  virtual void iTunesMiniScript(bool minimize);
  virtual void Command_T();
  virtual void ScrollWheel(int delta);
  virtual void ComposerClassicalOnlyClick();
  virtual void InstallAppEventHandler();
  virtual void PollMouse();
  // The screen text of the current track as UpdateScreenText gives it to the layout, its lines
  // joined into `text`; returns how many of them are track information (before the lyrics).
  virtual int ComposeScreenText(char* text, unsigned long capacity);

  // Not a slot: runs from the constructor, before any window exists.
  void EarlyPreferences();

 protected:
  SInt32 m_RememberedFullScreenTarget;
  SInt32 m_FullScreenTarget;
  SInt32 m_AfterView;
  SInt32 m_JiggleCounter;
  SInt32 m_LaunchAction;
  SInt32 m_LaunchCountdown;
  SInt32 m_ShowHack;
  SInt32 m_Stability;
  SInt32 m_BeforeView;
  SInt32 m_StartUpStage;
  SInt32 m_HostWindowActive;
  SInt32 m_HostWindowClicked;
  SInt32 m_PostExitCountdown;
  SInt32 m_ContextAdjustPending;
  SInt32 m_Monitor;
  SInt32 m_CursorShown;
  SInt32 m_CursorCountdown;
  SInt32 m_EscapeKey;
  SInt32 m_SliderLive;
  WindowRef m_HostWindow;
  MenuRef m_PluginMenu;
  MenuRef m_HostSubmenu;
  C_Window m_ProgressWindow;
  C_Window m_ToolbarWindow;
  C_Window m_OptionsWindow;
  C_Window m_PreferencesWindow;
  C_Window m_UnInstallWindow;
  C_Window m_DebugWindow;
  C_Window m_PerformanceWindow;
  C_Window m_AboutWindow;
  C_Texture m_AboutTexture;
  C_Image m_AboutIcon;
  C_Preferences m_Preferences;

  // Controls, named by their signatures.  Preferences window:
  C_Control m_LGHT, m_ANTI, m_FRES, m_ADVN, m_PMNT, m_DBUG, m_MVMN, m_ESCT, m_SBOX, m_STBL, m_CMPC, m_BFMV, m_AFMV;
  // Debug window:
  C_Control m_SFMP, m_BWTX, m_ASRT, m_AUTO, m_LYLN, m_BLNK, m_MTXS, m_HACK;
  // About window:
  C_Control m_EGG;
  // Toolbar: the CD-size slider and its six notch marks.
  C_Slider m_CDSZ;
  C_Control m_NTCH[6];
  // Options window:
  C_Control m_LAYT, m_FONT, m_BFNT, m_SFNT, m_BFMT, m_BSGL, m_SONG, m_ARTS, m_ALBM, m_TIME, m_BSTL, m_BBSL, m_SPNE,
      m_YEAR, m_COMP, m_LYRC;
  // Performance window read-outs:
  C_Control m_SCTM, m_BDTM, m_ANTM, m_TLTM, m_FPS, m_CONT;

  SInt32 m_OptionsOpen;
  SInt32 m_OptionsWanted;
  SInt32 m_ToolbarWanted;
  SInt32 m_ReopenOptions;
  SInt32 m_DeferredFullScreen;
  SInt32 m_MouseDown;
  Point m_MousePoint;
  Point m_DownPoint;
  Point m_PrevPoint;
  Point m_MouseDelta;
  SInt32 m_ControlKey;
  SInt32 m_OptionKey;
  SInt32 m_HostMinimized;
  SInt32 m_PluginMenuOn;
  SInt32 m_EggShown;
  SInt32 m_EggState;
  SInt32 m_SetUpComplete;
  SInt32 m_DragRotation;
  SInt32 m_ComposerClassicalOnly;

  // Not in the member table: the handler installed on the host window, and that window, so
  // that finding the same window again does not install a second handler (each press would
  // then arrive twice and every click count as a double-click).
  EventHandlerRef m_HostWindowHandler;
  WindowRef m_HandlerWindow;
  // The application handler, removed with the object it reports to.
  EventHandlerRef m_AppHandler;
  // The press under way was taken by a double-click or the context menu: the frame's polling
  // must not start a drag with it (the drag would stop the double-click's turn, and a held
  // control-click would open the menu a second time).
  SInt32 m_PressTaken;
  // The settings were found missing or too old when the plug-in was made and were cleared then;
  // the late set-up's first-launch path has nothing left to clear.
  SInt32 m_ClearedAtStart;
  // The user uninstalled the plug-in and the host has not quit (yet): set-up stays complete, so
  // that the next command does not build the windows again, but nothing is written to the
  // settings the uninstall removed.
  SInt32 m_Uninstalled;
  // The screen font a text built ahead of its swap is built in (the album's own, with the
  // layout chosen for each album); the shown text keeps the screen font until the swap.
  C_Font m_StageFont;
};
