// The options panel and the plug-in's other small windows (preferences, debug, performance), and
// the toolbar: a strip along the bottom of the host's visualizer area with the CD-size slider,
// slid in and out, kept on the host window, and given room by a shorter drawing area.
#include "plugin/ui/C_CoverArtUI.h"
#include "plugin/ui/ToolbarStrip.h"
#include "toolbox/QuickDraw.h"

namespace {

// Each frame of the slide moves the strip's edge this many pixels.
constexpr int kSlideStep = 2;

// The toolbar item of the plug-in menu.
constexpr MenuItemIndex kToolbarItem = 13;

// The CD-size slider's value that stands for a case of its real-world size on the screen, and
// how close (in size units) the slider must come to it to snap there.
constexpr int kActualSize = 500;
constexpr float kDetent = 10.0f;
// Vertical dots per inch of the display the case size 500 was made for.
constexpr float kReferenceDPI = 86.46f;
// The easing rate of the case size while the user sets it.
constexpr float kUserSizeEasing = 0.13f;

// The preferences window's height without and with its advanced part, and its width.
constexpr int kPreferencesWidth = 395;
constexpr int kPreferencesShortHeight = 205;
constexpr int kPreferencesTallHeight = 345;
constexpr int kPreferencesStep = 10;

}  // namespace

void cdSizeSliderProc(ControlRef control, ControlPartCode part) {
  (void)part;
  void* object = GetControlReference(control);
  if (object) static_cast<C_CoverArtUI*>(object)->CDSizeLive();
}

// ---- the options panel ----

void C_CoverArtUI::OptionsPanel() {
  if (!m_SetUpComplete) LateSetUp();
  m_OptionsWanted = 0;
  if (m_FullScreen) return;
  m_OptionsOpen = m_OptionsOpen ? 0 : 1;
  if (m_WindowShown)
    Options(m_OptionsOpen != 0);
  else if (m_OptionsOpen)
    m_OptionsWindow.Show();
  else
    m_OptionsWindow.Hide();
  // The host's configure message closes the whole set: the toolbar goes with the panel.
  if (!m_OptionsOpen) ToolBarShow(false);
}

void C_CoverArtUI::OptionsClick() {
  if (!m_SetUpComplete) LateSetUp();
  m_OptionsWanted = 0;
  if (m_FullScreen) return;
  m_OptionsOpen = m_OptionsOpen ? 0 : 1;
  if (m_WindowShown)
    Options(m_OptionsOpen != 0);
  else if (m_OptionsOpen)
    m_OptionsWindow.Show();
  else
    m_OptionsWindow.Hide();
}

void C_CoverArtUI::Options(bool open) {
  if (!m_WindowShown) {
    m_ToolbarWindow.Hide();
    return;
  }
  // Closing is part of the toggle too: the frame driver reads the panel's state back from the
  // window each frame, so a panel left on the screen would count as open again at once.
  if (open)
    m_OptionsWindow.Show();
  else
    m_OptionsWindow.Hide();
  m_ReopenOptions = 0;
}

// ---- the toolbar ----

void C_CoverArtUI::ZoomControlClick() {
  if (!m_WindowShown) return;
  // In full screen the toolbar is never shown; its item turns over whether it comes back.
  ToolBarShow(m_FullScreen ? !m_ToolbarWanted : m_ToolbarWindow.IsHidden());
}

void C_CoverArtUI::ToolBarShow(bool show) {
  if (m_FullScreen) {
    // The full-screen picture keeps its whole area: the toolbar stays away and only the wish,
    // which the view's return to the window follows, changes.
    m_ToolbarWanted = show ? 1 : 0;
    CheckMenuItem(m_PluginMenu, kToolbarItem, show);
    m_ToolbarWindow.Hide();
    return;
  }
  WindowRef toolbar = m_ToolbarWindow.WinRef();
  Rect b{0, 0, 0, 0};
  const bool placed = m_HostWindow && GetWindowBounds(m_HostWindow, kWindowGlobalPortRgn, &b) == noErr;
  const int lift = ToolbarLift(m_HostWindow, m_Port, m_DrawRect);

  if (!show) {
    ContextAdjust(false);
    CheckMenuItem(m_PluginMenu, kToolbarItem, false);
    // Slides down into the window's edge.
    if (placed && toolbar && !m_ToolbarWindow.IsHidden()) {
      for (int h = kToolbarHeight; h >= 0; h -= kSlideStep) {
        const Rect r = ToolbarStrip(b, lift, b.bottom - lift - h);
        SetWindowBounds(toolbar, kWindowStructureRgn, &r);
        QDFlushPortBuffer(m_ToolbarWindow.Port(), nullptr);
      }
    }
    m_ToolbarWindow.Hide();
    return;
  }

  // Setting the slider one off and back redraws it at each step, which the window's own
  // drawing does not do while the strip is still moving.
  const auto redrawSlider = [this] {
    const int value = m_CDSZ.Value();
    m_CDSZ.SetValue(value - 1);
    m_CDSZ.SetValue(value);
  };

  CheckMenuItem(m_PluginMenu, kToolbarItem, true);
  if (m_ToolbarWindow.IsHidden() && placed) {
    // Slides up out of the window's edge.  The first step has no height yet: its top is kept
    // at the bottom instead of two pixels below it.
    for (int k = 0; k <= kToolbarHeight; k += kSlideStep) {
      const int bottom = b.bottom - lift;
      const int top = bottom + kSlideStep - k;
      const Rect r = ToolbarStrip(b, lift, top < bottom ? top : bottom);
      SetWindowBounds(toolbar, kWindowStructureRgn, &r);
      QDFlushPortBuffer(m_ToolbarWindow.Port(), nullptr);
      if (k == 0) {
        NotchAdjust();
        m_ToolbarWindow.Show();
      }
      redrawSlider();
    }
    ReattachToolbar();
  } else if (m_ToolbarWindow.IsHidden()) {
    // Without the host window the toolbar is shown where it is; the next ReattachToolbar or
    // host resize places it.
    m_ToolbarWindow.Show();
  }
  if (placed) {
    const Rect strip = ToolbarStrip(b, lift, b.bottom - lift - kToolbarHeight);
    SetWindowBounds(toolbar, kWindowStructureRgn, &strip);
  }
  redrawSlider();
  ContextAdjust(true);
}

void C_CoverArtUI::ReattachToolbar() {
  Rect b{0, 0, 0, 0};
  if (!m_HostWindow || GetWindowBounds(m_HostWindow, kWindowGlobalPortRgn, &b) != noErr) return;
  const int lift = ToolbarLift(m_HostWindow, m_Port, m_DrawRect);
  const Rect strip = ToolbarStrip(b, lift, b.bottom - lift - kToolbarHeight);
  SetWindowBounds(m_ToolbarWindow.WinRef(), kWindowStructureRgn, &strip);
  NotchAdjust();
}

void C_CoverArtUI::NotchAdjust() {
  Rect bounds{0, 0, 0, 0};
  GetWindowBounds(m_ToolbarWindow.WinRef(), kWindowStructureRgn, &bounds);
  const int m = (bounds.right - bounds.left) / 2;
  // Six marks in a small fan under the slider's middle, the actual-size point.
  static const int kOffsets[6][2] = {{-13, 20}, {-13, 20}, {-14, 21}, {-12, 21}, {-15, 22}, {-11, 22}};
  for (int i = 0; i < 6; ++i) m_NTCH[i].Move(m + kOffsets[i][0], kOffsets[i][1]);
}

void C_CoverArtUI::ContextAdjust(bool on) {
  if (!m_PortSet || !m_Port) return;
  if (m_FullScreen) on = false;
  const Rect d = m_DrawRect;
  Rect P{0, 0, 0, 0};
  GetPortBounds(m_Port, &P);
  GLRect rect{d.left, P.bottom - d.bottom, d.right - d.left, d.bottom - d.top};
  if (on) {
    rect.y += kToolbarHeight;
    rect.height -= kToolbarHeight;
    if (rect.height < 0) rect.height = 0;
    ResizeGL(rect);
    Rect screen = d;
    screen.bottom = SInt16(screen.bottom - kToolbarHeight);
    m_ScreenLayout.ScreenBounds(screen);
    m_ContextAdjustPending = 1;
  } else {
    ResizeGL(rect);
    m_ScreenLayout.ScreenBounds(d);
    m_ContextAdjustPending = 0;
    Render();
  }
}

// ---- the CD-size slider ----

void C_CoverArtUI::CDSizeLive() {
  m_SliderLive = 1;
  m_SizeEasingRate = kUserSizeEasing;
  const float scale = m_DPIScale;
  const int s = int(float(m_CDSZ.Value()) * scale + 0.5f);
  const float actual = float(kActualSize) * scale;
  if (float(s) > actual - kDetent && float(s) < actual + kDetent) {
    // The actual size itself: 500 x scale / scale in floats falls just short of 500 on many
    // displays, and truncated it would leave the slider at 499, off its notch.
    m_CDSZ.SetValue(kActualSize);
    CDSize(float(m_CDSZ.Value()) * scale);
  }
  // A layout that leaves the case less room keeps the slider at the case's largest size.
  const float limit = m_ScreenLayout.Limit();
  if (int(limit) > 0) {
    const int most = int(limit + 1.5f);
    if (most <= int(float(m_CDSZ.Value()) * scale)) m_CDSZ.SetValue(int(float(most) / scale));
  }
  CDSize(float(m_CDSZ.Value()) * scale);
}

void C_CoverArtUI::CDSizeClick() {
  m_SizeEasingRate = kUserSizeEasing;
  CDSize(m_ScreenDPI * float(kActualSize) / kReferenceDPI);
  if (m_WindowShown) Resize();
}

// ---- the preferences, debug and performance windows ----

void C_CoverArtUI::Preferences() {
  if (!m_SetUpComplete) LateSetUp();
  if (m_PreferencesWindow.IsHidden())
    m_PreferencesWindow.Show();
  else
    m_PreferencesWindow.Hide();
}

void C_CoverArtUI::PerformanceClick() { m_PerformanceWindow.Show(); }

void C_CoverArtUI::DebugClick() {
  m_DebugWindow.Show();
  m_DebugWindow.Activate();
}

void C_CoverArtUI::AdvancedClick() {
  // A short animation of the window's height, opening or closing its advanced part.
  if (m_ADVN.Value()) {
    m_PreferencesWindow.Size(kPreferencesWidth, kPreferencesShortHeight);
    for (int h = kPreferencesShortHeight + kPreferencesStep; h <= kPreferencesTallHeight; h += kPreferencesStep)
      m_PreferencesWindow.Size(kPreferencesWidth, h);
  } else {
    m_PreferencesWindow.Size(kPreferencesWidth, kPreferencesTallHeight);
    for (int h = kPreferencesTallHeight - kPreferencesStep; h >= kPreferencesShortHeight; h -= kPreferencesStep)
      m_PreferencesWindow.Size(kPreferencesWidth, h);
  }
}
