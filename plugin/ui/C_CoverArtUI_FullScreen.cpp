// The host's window and full screen: finding the host's main window and following its events,
// the view shown and hidden, full screen on and off, the display and its resolution, and the
// stability mode, which brings the host into a safe view (script, synthetic clicks on its view
// buttons) and runs the actual switch a few idles later.
#include <cmath>

#include "plugin/ui/BundleScripts.h"
#include "plugin/ui/C_CoverArtUI.h"
#include "plugin/ui/ToolbarStrip.h"
#include "toolbox/CoreGraphics.h"
#include "toolbox/Mouse.h"
#include "toolbox/QuickDraw.h"

namespace {

constexpr const char* kControlScript = "iTunesControl.scpt";
constexpr MenuItemIndex kShowHideItem = 1;
// The host's top bar above its visualizer area.
constexpr SInt16 kHostTopBar = 76;
// A host window this high or lower is its small form.
constexpr int kMinimizedHeight = 66;
// A press this close to the window's bottom-right corner is on its size box.
constexpr int kSizeBox = 22;

Rect GlobalPortBounds(WindowRef window) {
  Rect b{0, 0, 0, 0};
  if (window) GetWindowBounds(window, kWindowGlobalPortRgn, &b);
  return b;
}

}  // namespace

void C_CoverArtUI::iTunesWindow() {
  if (!m_HostWindow) {
    WindowRef front = FrontNonFloatingWindow();
    // One of the plug-in's own windows in front is not the host's.
    for (C_Window* own : {&m_ProgressWindow, &m_ToolbarWindow, &m_OptionsWindow, &m_PreferencesWindow,
                          &m_UnInstallWindow, &m_DebugWindow, &m_PerformanceWindow, &m_AboutWindow})
      if (front && front == own->WinRef()) front = nullptr;
    if (!front) return;
    // Only a plausible main window is taken: a small form (below 71 pixels) or a full window
    // (above 399 pixels), on screen.
    const Rect b = GlobalPortBounds(front);
    const int height = b.bottom - b.top, width = b.right - b.left;
    if (!(height >= 0 && width >= 0 && b.left >= -3000 && b.top >= -2000 && (height < 71 || height > 399))) return;
    m_HostWindow = front;
    InstallWindowHandler();
  }
  const Rect b = GlobalPortBounds(m_HostWindow);
  const int height = b.bottom - b.top, width = b.right - b.left;
  if (height >= 0 && width >= 0 && b.left >= -3000 && b.top >= -2000 && (height < 71 || height > 399))
    iTunesResize(nullptr);
  else
    m_HostWindow = nullptr;
}

void C_CoverArtUI::FirstWindowedGrafPort() {
  WindowRef window = GetWindowFromPort(m_FirstWindowedPort);
  if (window && window != m_HostWindow) {
    m_HostWindow = window;
    InstallWindowHandler();
  }
  WhichMonitor();
}

void C_CoverArtUI::GrafPort(CGrafPtr port, Rect rect) {
  const bool lateSetUp = !m_SetUpComplete;
  if (!m_SetUpComplete) {
    if (WindowRef window = GetWindowFromPort(port)) {
      const Rect b = GlobalPortBounds(window);
      const int width = b.right - b.left, height = b.bottom - b.top;
      m_ProgressWindow.WindowPos(b.left + (width - 174) / 2, b.top + (height - 41) / 2);
      m_ProgressWindow.Show();
    }
    LateSetUp();
  }
  // The late set-up and the composers leave their own contexts current; detached, the
  // visualizer's context is attached to the port and made current again.
  m_GLContext.GrafPort(nullptr);
  C_CoverArt::GrafPort(port, rect);
  // The About window open when the last run ended opens again, once the port is set.
  if (lateSetUp && m_SetUpComplete && m_Preferences.Read("AboutShow", true) != 0) About(true);
}

void C_CoverArtUI::iTunesResize(Rect* bounds) {
  m_SizeEasingRate = 0.03f;
  const Rect b = bounds ? *bounds : GlobalPortBounds(m_HostWindow);
  if (!m_ToolbarWindow.IsHidden() && m_ToolbarWindow.WinRef()) {
    const int lift = ToolbarLift(m_HostWindow, m_Port, m_DrawRect);
    const Rect strip = ToolbarStrip(b, lift, b.bottom - lift - kToolbarHeight);
    SetWindowBounds(m_ToolbarWindow.WinRef(), kWindowStructureRgn, &strip);
    NotchAdjust();
  }
  const int height = b.bottom - b.top;
  if (height > 0) {
    iTunesMinimized(height <= kMinimizedHeight);
    WhichMonitor();
  }
}

void C_CoverArtUI::iTunesMinimized(bool minimized) {
  if ((m_HostMinimized != 0) != minimized) m_HostMinimized = minimized ? 1 : 0;
}

void C_CoverArtUI::iTunesActivate() {
  if (m_HostWindowActive) return;
  if (m_WindowShown) {
    if (m_OptionsWanted) m_ReopenOptions = 1;
    if (m_ToolbarWanted) ToolBarShow(true);
  }
  m_HostWindowActive = 1;
  iTunesPrefsClose();
}

void C_CoverArtUI::iTunesDeactivate() {
  if (!m_HostWindowActive) return;
  if (m_WindowShown) {
    m_OptionsWanted = !m_OptionsWindow.IsHidden();
    // In full screen the toolbar is away whatever the user wants of it.
    if (!m_FullScreen) m_ToolbarWanted = !m_ToolbarWindow.IsHidden();
  }
  m_HostWindowActive = 0;
}

bool C_CoverArtUI::iTunesWindowEvent() { return m_HostWindowClicked != 0; }

void C_CoverArtUI::iTunesWindowEvent(bool clicked) { m_HostWindowClicked = clicked ? 1 : 0; }

void C_CoverArtUI::iTunesSpecial(Point p) {
  iTunesCheckResize(p);
  iTunesWindow();
}

void C_CoverArtUI::iTunesCheckResize(Point p) {
  if (!m_WindowShown || !m_HostWindow) return;
  const Rect b = GlobalPortBounds(m_HostWindow);
  if (p.h > b.right - kSizeBox && p.v > b.bottom - kSizeBox) m_HostWindowResizing = 1;
}

OSStatus C_CoverArtUI::iTunesPrefs() {
  m_HostPrefsOpen = 1;
  RemoveTimer();
  // The host opens its preferences too.
  return eventNotHandledErr;
}

void C_CoverArtUI::iTunesPrefsClose() {
  m_HostPrefsOpen = 0;
  InstallTimer();
}

OSStatus C_CoverArtUI::ShowWindow() {
  Point p;
  GetGlobalMouse(&p);
  iTunesSpecial(p);
  return eventNotHandledErr;
}

void C_CoverArtUI::ShowVisWindow() {
  m_FullScreenTarget = m_FullScreen;
  C_CoverArt::ShowVisWindow();
  if (m_FullScreen) {
    // Full screen is the picture alone, as its drawing area is whole: the toolbar would lie over
    // its bottom rows.  It waits, still wanted, for the view to come back into the window.
    if (!m_ToolbarWindow.IsHidden()) {
      m_ToolbarWanted = 1;
      m_ToolbarWindow.Hide();
    }
  } else if (m_ToolbarWanted) {
    ReattachToolbar();
    m_ToolbarWindow.Show();
    ContextAdjust(true);
  }
  if (m_OptionsWanted) {
    m_OptionsOpen = 1;
    m_OptionsWindow.Show();
  }
  SetMenuItemTextWithCFString(m_PluginMenu, kShowHideItem, CFSTR("Hide Marlivo"));
  WhichMonitor();
}

void C_CoverArtUI::HideVisWindow() {
  // The base leaves full screen; in full screen the toolbar was put away for the picture, not
  // by the user, so what was wanted before is wanted still.
  const bool wasFullScreen = m_FullScreen != 0;
  C_CoverArt::HideVisWindow();
  m_OptionsWanted = m_OptionsOpen;
  if (!wasFullScreen) m_ToolbarWanted = !m_ToolbarWindow.IsHidden();
  m_ToolbarWindow.Hide();
  SetMenuItemTextWithCFString(m_PluginMenu, kShowHideItem, CFSTR("Show Marlivo"));
}

void C_CoverArtUI::EnterFullScreen() { C_CoverArt::EnterFullScreen(); }

void C_CoverArtUI::ExitFullScreen() {
  C_CoverArt::ExitFullScreen();
  m_PostExitCountdown = 1;
  m_ControlKey = 0;
  About(false);
}

void C_CoverArtUI::PostExitFullScreenFix() {
  static int countDown = 60;
  if (!m_PostExitCountdown) return;
  // The first frame after leaving full screen returns the case to its actual size.
  if (countDown == 60) CDSize(m_ScreenDPI * 500.0f / 86.46f);
  countDown = 60;
  m_PostExitCountdown = 0;
}

void C_CoverArtUI::Resize() {
  if (!m_Port) return;
  Rect port{0, 0, 0, 0};
  GetPortBounds(m_Port, &port);
  GLRect rect{m_DrawRect.left, port.bottom - m_DrawRect.bottom, m_DrawRect.right - m_DrawRect.left,
              m_DrawRect.bottom - m_DrawRect.top};
  Rect layout = m_DrawRect;
  // The toolbar's strip at the bottom is left to the toolbar.
  if (m_ContextAdjustPending) {
    rect.y += kToolbarHeight;
    rect.height -= kToolbarHeight;
    layout.bottom = SInt16(layout.bottom - kToolbarHeight);
  }
  ResizeGL(rect);
  m_ScreenLayout.ScreenBounds(layout);
  Render();
}

Rect C_CoverArtUI::iTunes7ViewBounds() {
  Rect b{0, 0, 0, 0};
  if (m_Port) GetPortBounds(m_Port, &b);
  // The host's bar is 76 of its window's pixels; a host that draws at a screen's device pixels
  // has a port finer than its window, and the bar is as many port pixels as the draw rectangle
  // starts below the port's top.
  const SInt16 bar = m_DrawRect.top > 0 ? m_DrawRect.top : kHostTopBar;
  if (!m_FullScreen) b = Rect{bar, 0, SInt16(b.bottom + bar), b.right};
  return b;
}

void C_CoverArtUI::WhichMonitor() {
  if (!m_HostWindow) return;
  GDHandle device = nullptr;
  Rect deviceRect{0, 0, 0, 0};
  const bool found = GetWindowGreatestAreaDevice(m_HostWindow, kWindowGlobalPortRgn, &device, &deviceRect) == noErr;
  const int monitor = found && deviceRect.left != 0 ? 2 : 1;
  if (monitor != m_Monitor) {
    m_Monitor = monitor;
    MonitorSwitched();
  }
}

void C_CoverArtUI::MonitorSwitched() { FullScreenSetRes(); }

void C_CoverArtUI::FullScreenSetRes() {
  if (!m_SetUpComplete) return;
  if (m_Monitor == 0) m_Monitor = 1;
  if (m_FRES.Value() == 1)
    FullScreenNative(m_Monitor);
  else
    FullScreenSmall(m_Monitor);
}

void C_CoverArtUI::FullScreenResClick() { FullScreenSetRes(); }

void C_CoverArtUI::FullScreenClick() {
  const bool wasFullScreen = FullScreen();
  WhichMonitor();
  MonitorSwitched();
  if (m_WindowShown) {
    FullScreen(!wasFullScreen);
    return;
  }
  ShowMarlivo();
  if (m_HostWindow)
    FullScreenScript(true);
  else
    m_DeferredFullScreen = 1;
}

void C_CoverArtUI::FullScreenClick_1() {
  if (!m_Stability) {
    FullScreenClick();
    return;
  }
  if (m_WindowShown && (!m_BeforeView || m_FullScreen))
    FullScreenClick();
  else if (m_WindowShown)
    ExecuteAppleScript(kControlScript, "hidemarlivo");
  m_LaunchAction = 4;
  m_JiggleCounter = 1;
}

void C_CoverArtUI::FullScreenClick_2() {
  if (!m_Stability) {
    FullScreenClick();
    return;
  }
  if (m_HostWindow) ActivateWindow(m_HostWindow, true);
  ExecuteAppleScript(kControlScript, "cfsafe");
  iTunesView(SafeView());
  m_LaunchCountdown = 4;
  m_LaunchAction = 4;
}

void C_CoverArtUI::ShowMarlivo() {
  if (m_HostWindow) ActivateWindow(m_HostWindow, true);
  MarlivoLaunchScript(!m_WindowShown);
}

void C_CoverArtUI::ShowMarlivo_1() {
  if (m_HostMinimized) iTunesMiniScript(false);
  if (m_Stability && !m_BeforeView && (!m_WindowShown || SafeView() != m_AfterView)) {
    m_LaunchAction = 3;
    m_JiggleCounter = 1;
    return;
  }
  ShowMarlivo();
}

void C_CoverArtUI::ShowMarlivo_2() {
  if (!m_Stability) {
    ShowMarlivo();
    return;
  }
  if (m_HostWindow) ActivateWindow(m_HostWindow, true);
  ExecuteAppleScript(kControlScript, "cfsafe");
  iTunesView(SafeView());
  m_LaunchCountdown = 4;
  m_LaunchAction = 3;
}

void C_CoverArtUI::Command_T() {
  if (!m_Stability || !(m_FullScreenTarget || !m_BeforeView)) return;
  if (m_HostWindow) ActivateWindow(m_HostWindow, true);
  ExecuteAppleScript(kControlScript, "cfsafe");
  iTunesView(SafeView());
}

void C_CoverArtUI::Launch() {
  switch (m_LaunchAction) {
    case 1: EscapeKeyPressed(); break;
    case 2: EscapeKeyPressed_2(); break;
    case 3: ShowMarlivo(); break;
    case 4: FullScreenClick(); break;
    default: break;
  }
}

int C_CoverArtUI::SafeView() { return m_AfterView == 3 ? 1 : m_AfterView; }

void C_CoverArtUI::iTunesView(int view) {
  if (!m_Stability || !m_HostWindow || m_HostMinimized) return;
  iTunesWindow();
  for (int attempt = 0; attempt < 2 && m_HostWindow; ++attempt) {
    SelectWindow(m_HostWindow);
    const Rect b = GlobalPortBounds(m_HostWindow);
    const int width = b.right - b.left;
    if (width >= 100 && width <= 5120) {
      // The view buttons sit at the right of the host's top bar, 26 pixels apart, drawn further
      // left the wider the window is.
      const double y = b.top + 20;
      const double x = b.right - 26 + 26 * view - int(std::trunc(219.0 + 137.0 * double(width - 700) / 1860.0));
      Point saved;
      GetGlobalMouse(&saved);
      CGPostMouseEvent(CGPoint{x, y}, m_ShowHack != 0, 1, true);
      CGPostMouseEvent(CGPoint{x, y}, false, 1, false);
      CGPostMouseEvent(CGPoint{x, y + 1}, false, 1, false);
      if (!m_ShowHack) CGPostMouseEvent(CGPoint{double(saved.h), double(saved.v)}, false, 1, false);
      return;
    }
    iTunesWindow();
  }
}

void C_CoverArtUI::ExecuteAppleScript(const char* file, const char* handler) {
  RunBundleScriptHandler(m_Bundle, file, handler);
}

void C_CoverArtUI::MarlivoLaunchScript(bool show) {
  ExecuteAppleScript(kControlScript, show ? "showmarlivo" : "hidemarlivo");
}

void C_CoverArtUI::FullScreenScript(bool on) {
  ExecuteAppleScript(kControlScript, on ? "fullscreenon" : "fullscreenoff");
}

void C_CoverArtUI::iTunesMiniScript(bool minimize) {
  ExecuteAppleScript(kControlScript, minimize ? "minimize" : "maximize");
}
