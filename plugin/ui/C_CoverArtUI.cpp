// The user interface's life cycle: creation with the early settings, the set-up at the host's
// initialise message (menus, progress window, application handler), the late set-up at the
// first drawing (windows, controls, stored settings) and the clean-up that saves them.
#include "plugin/ui/C_CoverArtUI.h"

#include <new>

#include "toolbox/CoreGraphics.h"

namespace {

// The plug-in menu's item that carries the Layout submenu, and the toolbar item.
constexpr MenuItemIndex kLayoutItem = 4;
constexpr MenuItemIndex kToolbarItem = 13;
// The host's root menu item whose submenu the plug-in keeps.
constexpr MenuItemIndex kHostSubmenuItem = 5;

// The preferences window's size with the advanced part shown and hidden.
constexpr int kPreferencesWidth = 395;
constexpr int kPreferencesAdvancedHeight = 345;
constexpr int kPreferencesBasicHeight = 205;

// A nib of the bundle; null when the bundle has none of that name.
IBNibRef OpenNib(CFBundleRef bundle, CFStringRef name) {
  IBNibRef nib = nullptr;
  if (!bundle || CreateNibReferenceWithCFBundle(bundle, name, &nib) != noErr) return nullptr;
  return nib;
}

// A menu of the nib inserted by `beforeID` (0: into the menu bar, kInsertHierarchicalMenu:
// known by its ID for the items that show it); null when the nib has none.
MenuRef InsertMenuFromNib(IBNibRef nib, CFStringRef name, MenuID beforeID) {
  MenuRef menu = nullptr;
  if (!nib || CreateMenuFromNib(nib, name, &menu) != noErr) return nullptr;
  InsertMenu(menu, beforeID);
  return menu;
}

}  // namespace

C_CoverArtUI::C_CoverArtUI()
    : m_RememberedFullScreenTarget(0),
      m_FullScreenTarget(0),
      m_AfterView(1),
      m_JiggleCounter(0),
      m_LaunchAction(0),
      m_LaunchCountdown(0),
      m_ShowHack(0),
      m_Stability(0),
      m_BeforeView(1),
      m_StartUpStage(0),
      m_HostWindowActive(1),
      m_HostWindowClicked(0),
      m_PostExitCountdown(0),
      m_ContextAdjustPending(0),
      m_Monitor(0),
      m_CursorShown(0),
      m_CursorCountdown(60),
      m_EscapeKey(0),
      m_SliderLive(0),
      m_HostWindow(nullptr),
      m_PluginMenu(nullptr),
      m_HostSubmenu(nullptr),
      m_OptionsOpen(0),
      m_OptionsWanted(0),
      m_ToolbarWanted(0),
      m_ReopenOptions(0),
      m_DeferredFullScreen(0),
      m_MouseDown(0),
      m_MousePoint{0, 0},
      m_DownPoint{0, 0},
      m_PrevPoint{0, 0},
      m_MouseDelta{0, 0},
      m_ControlKey(0),
      m_OptionKey(0),
      m_HostMinimized(0),
      m_PluginMenuOn(1),
      m_EggShown(0),
      m_EggState(0),
      m_SetUpComplete(0),
      m_DragRotation(0),
      m_ComposerClassicalOnly(0),
      m_HostWindowHandler(nullptr),
      m_HandlerWindow(nullptr),
      m_AppHandler(nullptr),
      m_PressTaken(0),
      m_ClearedAtStart(0),
      m_Uninstalled(0) {
  EarlyPreferences();
}

// The host keeps the object for the whole run; an object that goes earlier (a test's) takes its
// handlers and its frame timer with it, so that no event reaches it afterwards.
C_CoverArtUI::~C_CoverArtUI() {
  if (m_AppHandler) RemoveEventHandler(m_AppHandler);
  if (m_HostWindowHandler) RemoveEventHandler(m_HostWindowHandler);
  RemoveTimer();
}

C_VisualPlugin* C_CoverArtUI::NewVisualPlugin() { return new (std::nothrow) C_CoverArtUI; }

void C_CoverArtUI::SetUp() {
  // The user's own mouse and keys must not be held back after the synthetic events that the
  // full-screen logic posts.
  CGSetLocalEventsSuppressionInterval(0.0);
  C_CoverArt::SetUp();

  MenuRef root = AcquireRootMenu();
  if (root) {
    MenuID hostID = 0;
    if (GetMenuItemHierarchicalID(root, kHostSubmenuItem, &hostID) == noErr && hostID != 0)
      m_HostSubmenu = GetMenuHandle(hostID);
    if (!m_HostSubmenu) GetMenuItemHierarchicalMenu(root, kHostSubmenuItem, &m_HostSubmenu);
    ReleaseMenu(root);
  }

  IBNibRef menus = OpenNib(m_Bundle, CFSTR("Menu"));
  if (menus) {
    m_PluginMenu = InsertMenuFromNib(menus, CFSTR("Menu"), 0);
    MenuRef layout = InsertMenuFromNib(menus, CFSTR("Layout"), kInsertHierarchicalMenu);
    if (layout && m_PluginMenu) SetMenuItemHierarchicalID(m_PluginMenu, kLayoutItem, GetMenuID(layout));
    InsertMenuFromNib(menus, CFSTR("ScreenFont"), kInsertHierarchicalMenu);
    InsertMenuFromNib(menus, CFSTR("SpineFont"), kInsertHierarchicalMenu);
    InsertMenuFromNib(menus, CFSTR("BackFont"), kInsertHierarchicalMenu);
    // The song-list and numbering items of the plug-in menu show these two.
    InsertMenuFromNib(menus, CFSTR("SongList"), kInsertHierarchicalMenu);
    InsertMenuFromNib(menus, CFSTR("Format"), kInsertHierarchicalMenu);
    DisposeNibReference(menus);
  }
  CheckMenuItem(m_PluginMenu, kToolbarItem, m_ToolbarWanted != 0);

  IBNibRef progress = OpenNib(m_Bundle, CFSTR("Progress"));
  if (progress) {
    m_ProgressWindow.LoadFromNib(progress, "Progress");
    DisposeNibReference(progress);
  }

  InstallAppEventHandler();
  if (!m_PluginMenuOn && m_PluginMenu) ChangeMenuAttributes(m_PluginMenu, kMenuAttrHidden, 0);
  DrawMenuBar();

  m_Monitor = 1;
  FullScreenNative(1);
}

void C_CoverArtUI::LateSetUp() {
  iTunesWindow();
  C_CoverArt::LateSetUp();

  m_AboutIcon.PowTwo(false);
  static char iconName[] = "MarlivoIcon_About.jpg";
  m_AboutIcon.Load(iconName);

  // The windows of the nib table.  The options nib was opened by the set-up.
  if (IBNibRef about = OpenNib(m_Bundle, CFSTR("About"))) {
    m_AboutWindow.LoadFromNib(about, "About");
    DisposeNibReference(about);
  }
  if (IBNibRef toolbar = OpenNib(m_Bundle, CFSTR("Toolbar"))) {
    m_ToolbarWindow.LoadFromNib(toolbar, "ToolbarOver");
    DisposeNibReference(toolbar);
  }
  if (m_OptionsNib) m_OptionsWindow.LoadFromNib(m_OptionsNib, "Options");
  if (IBNibRef preferences = OpenNib(m_Bundle, CFSTR("Preferences"))) {
    m_PreferencesWindow.LoadFromNib(preferences, "Preferences");
    m_DebugWindow.LoadFromNib(preferences, "Debug");
    m_UnInstallWindow.LoadFromNib(preferences, "UnInstall");
    DisposeNibReference(preferences);
  }
  if (IBNibRef performance = OpenNib(m_Bundle, CFSTR("Performance"))) {
    m_PerformanceWindow.LoadFromNib(performance, "Performance");
    DisposeNibReference(performance);
  }

  // Floating above the host's window.
  WindowGroupRef floating = GetWindowGroupOfClass(kFloatingWindowClass);
  for (C_Window* w : {&m_ToolbarWindow, &m_PreferencesWindow, &m_UnInstallWindow, &m_DebugWindow})
    if (w->WinRef()) SetWindowGroup(w->WinRef(), floating);

  WhiteEmbossed(m_OptionsWindow.WinRef());
  WhiteEmbossed(m_PerformanceWindow.WinRef());

  WindowRef prefs = m_PreferencesWindow.WinRef();
  m_LGHT.Init(prefs, FOUR_CHAR_CODE("LGHT"), 0);
  m_ANTI.Init(prefs, FOUR_CHAR_CODE("ANTI"), 0);
  m_FRES.Init(prefs, FOUR_CHAR_CODE("FRES"), 0);
  m_ADVN.Init(prefs, FOUR_CHAR_CODE("ADVN"), 0);
  m_PMNT.Init(prefs, FOUR_CHAR_CODE("PMNT"), 0);
  m_DBUG.Init(prefs, FOUR_CHAR_CODE("DBUG"), 0);
  m_MVMN.Init(prefs, FOUR_CHAR_CODE("MVMN"), 0);
  m_ESCT.Init(prefs, FOUR_CHAR_CODE("ESCT"), 0);
  m_SBOX.Init(prefs, FOUR_CHAR_CODE("SBOX"), 0);
  m_STBL.Init(prefs, FOUR_CHAR_CODE("STBL"), 0);
  m_CMPC.Init(prefs, FOUR_CHAR_CODE("CMPC"), 0);
  m_BFMV.Init(prefs, FOUR_CHAR_CODE("BFMV"), 0);
  m_AFMV.Init(prefs, FOUR_CHAR_CODE("AFMV"), 0);

  WindowRef debug = m_DebugWindow.WinRef();
  m_SFMP.Init(debug, FOUR_CHAR_CODE("SFMP"), 0);
  m_BWTX.Init(debug, FOUR_CHAR_CODE("BWTX"), 0);
  m_ASRT.Init(debug, FOUR_CHAR_CODE("ASRT"), 0);
  m_AUTO.Init(debug, FOUR_CHAR_CODE("AUTO"), 0);
  m_LYLN.Init(debug, FOUR_CHAR_CODE("LYLN"), 0);
  m_BLNK.Init(debug, FOUR_CHAR_CODE("BLNK"), 0);
  m_MTXS.Init(debug, FOUR_CHAR_CODE("MTXS"), 0);
  m_HACK.Init(debug, FOUR_CHAR_CODE("HACK"), 0);

  m_EGG.Init(m_AboutWindow.WinRef(), FOUR_CHAR_CODE("EGG "), 0);

  WindowRef toolbar = m_ToolbarWindow.WinRef();
  m_CDSZ.Init(toolbar, FOUR_CHAR_CODE("CDSZ"), 0);
  m_CDSZ.InstallLiveProc(cdSizeSliderProc, this);
  for (int i = 0; i < 6; ++i) m_NTCH[i].Init(toolbar, FOUR_CHAR_CODE("NTCH"), i);

  WindowRef options = m_OptionsWindow.WinRef();
  m_LAYT.Init(options, FOUR_CHAR_CODE("LAYT"), 0);
  m_FONT.Init(options, FOUR_CHAR_CODE("FONT"), 0);
  m_BFNT.Init(options, FOUR_CHAR_CODE("BFNT"), 0);
  m_SFNT.Init(options, FOUR_CHAR_CODE("SFNT"), 0);
  m_BFMT.Init(options, FOUR_CHAR_CODE("BFMT"), 0);
  m_BSGL.Init(options, FOUR_CHAR_CODE("BSGL"), 0);
  m_SONG.Init(options, FOUR_CHAR_CODE("SONG"), 0);
  m_ARTS.Init(options, FOUR_CHAR_CODE("ARTS"), 0);
  m_ALBM.Init(options, FOUR_CHAR_CODE("ALBM"), 0);
  m_TIME.Init(options, FOUR_CHAR_CODE("TIME"), 0);
  m_BSTL.Init(options, FOUR_CHAR_CODE("BSTL"), 0);
  m_BBSL.Init(options, FOUR_CHAR_CODE("BBSL"), 0);
  m_SPNE.Init(options, FOUR_CHAR_CODE("SPNE"), 0);
  m_YEAR.Init(options, FOUR_CHAR_CODE("YEAR"), 0);
  m_COMP.Init(options, FOUR_CHAR_CODE("COMP"), 0);
  m_LYRC.Init(options, FOUR_CHAR_CODE("LYRC"), 0);

  WindowRef performance = m_PerformanceWindow.WinRef();
  m_SCTM.Init(performance, FOUR_CHAR_CODE("SCTM"), 0);
  m_BDTM.Init(performance, FOUR_CHAR_CODE("BDTM"), 0);
  m_ANTM.Init(performance, FOUR_CHAR_CODE("ANTM"), 0);
  m_TLTM.Init(performance, FOUR_CHAR_CODE("TLTM"), 0);
  m_FPS.Init(performance, FOUR_CHAR_CODE("FPS "), 0);
  m_CONT.Init(performance, FOUR_CHAR_CODE("CONT"), 0);

  // Settings older than every format this version reads start again from the first launch.
  // Those the early settings found too old were cleared then, "Version" with them, which is
  // why they arrive here: clearing the empty store again would only say so a second time.
  if (m_Preferences.Read("Version", true) <= 160) {
    if (!m_ClearedAtStart) ClearAllPreferences();
    InitialPreferences();
    CDSize(m_ScreenDPI * 500.0f / 86.46f);
  } else {
    LoadPreferences();
  }

  m_AboutTexture.Init(256, 256);
  m_PreferencesWindow.Size(kPreferencesWidth, m_ADVN.Value() ? kPreferencesAdvancedHeight : kPreferencesBasicHeight);
  m_MTXS.SetValue(MenuValForMaxTexture(m_TextureLimit));
  m_ASRT.SetValue(1);
  m_ASRT.Enable(false);

  FullScreenSetRes();
  m_SetUpComplete = 1;
}

void C_CoverArtUI::CleanUp() {
  // The positions and visibility are saved before the windows are hidden.
  SavePreferences();
  for (C_Window* w :
       {&m_ToolbarWindow, &m_OptionsWindow, &m_PreferencesWindow, &m_DebugWindow, &m_PerformanceWindow, &m_AboutWindow})
    if (w->WinRef()) w->Hide();
  C_CoverArt::CleanUp();
}

void C_CoverArtUI::Update() {}

void C_CoverArtUI::OSVersion() {}

void C_CoverArtUI::UpdateWindow() {}

OSStatus C_CoverArtUI::Quit() { return eventNotHandledErr; }

void C_CoverArtUI::WhiteEmbossed(WindowRef window) {
  if (!window) return;
  struct Style {
    OSType signature;
    SInt16 font;
  };
  const Style styles[] = {{FOUR_CHAR_CODE("WHTS"), kControlFontSmallSystemFont},
                          {FOUR_CHAR_CODE("WHTM"), kControlFontMiniSystemFont},
                          {FOUR_CHAR_CODE("WHTB"), kControlFontBigSystemFont}};
  for (const Style& style : styles) {
    // The controls of one signature are numbered from 1; the first missing number ends them.
    for (SInt32 id = 1;; ++id) {
      const ControlID controlID{style.signature, id};
      ControlRef control = nullptr;
      if (GetControlByID(window, &controlID, &control) != noErr || !control) break;
      ControlFontStyleRec rec{};
      rec.flags = kControlUseFontMask | kControlUseForeColorMask;
      rec.font = style.font;
      rec.foreColor = RGBColor{65535, 65535, 65535};
      SetControlFontStyle(control, &rec);
    }
  }
}

void C_CoverArtUI::InstallAppEventHandler() {
  const EventTypeSpec types[] = {{kEventClassCommand, kEventCommandProcess},
                                 {kEventClassMouse, kEventMouseMoved},
                                 {kEventClassMouse, kEventMouseWheelMoved}};
  if (m_AppHandler) return;
  InstallApplicationEventHandler(NewEventHandlerUPP(appEventHandler), 3, types, this, &m_AppHandler);
}

void C_CoverArtUI::InstallWindowHandler() {
  if (!m_HostWindow || m_HostWindow == m_HandlerWindow) return;
  if (m_HostWindowHandler) RemoveEventHandler(m_HostWindowHandler);
  m_HostWindowHandler = nullptr;
  m_HandlerWindow = nullptr;
  const EventTypeSpec types[] = {{kEventClassMouse, kEventMouseDown},
                                 {kEventClassMouse, kEventMouseUp},
                                 {kEventClassWindow, kEventWindowBoundsChanged},
                                 {kEventClassWindow, kEventWindowBoundsChanging},
                                 {kEventClassWindow, kEventWindowActivated},
                                 {kEventClassWindow, kEventWindowDeactivated}};
  if (InstallWindowEventHandler(m_HostWindow, NewEventHandlerUPP(iTunesWindowEventHandler), 6, types, this,
                                &m_HostWindowHandler) == noErr)
    m_HandlerWindow = m_HostWindow;
}
