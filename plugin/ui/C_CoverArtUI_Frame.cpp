// The per-frame and idle driver around the scene: the logo's intro, mouse polling, the cursor in
// full screen, easing of the case and text sizes, the size slider, the performance read-outs,
// the play time, the deferred full-screen actions and the frame timer; and the overrides that
// build the screen text and extend the case exchange.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugin/platform/C_FrameTrace.h"
#include "plugin/ui/C_CoverArtUI.h"
#include "toolbox/CoreGraphics.h"
#include "toolbox/Mouse.h"
#include "toolbox/QuickDraw.h"

namespace {

constexpr MenuItemIndex kActualSizeItem = 12;
// The text size beside lyrics, whatever the case's size.
constexpr float kLyricsTextSize = 23.0f;
// Frames between two refreshes of the performance read-outs.
constexpr int kReadOutInterval = 30;
// Idles before the frame timer is put back when it has gone.
constexpr int kTimerIdles = 50;
// Synthetic mouse moves of one stability jiggle at most.
constexpr int kJiggleMoves = 100;
// The automatic next track skips a track once it has played this long.
constexpr unsigned long kAutoSkip_ms = 8000;

// Song, composer, artist, album and year, with the lyrics after them.
constexpr std::size_t kScreenTextCapacity = C_CoverArt::kLyricsCapacity + 6 * 256;

bool HasVisibleCharacter(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\n' && *s != '\r') return true;
  return false;
}

// The non-negative remainder.
int Modulo(int x, int n) {
  const int r = x % n;
  return r < 0 ? r + n : r;
}

}  // namespace

void C_CoverArtUI::Render() {
  static int count = 0;
  static int countFPS = 0;
  static int wasOn = 0;
  // The frame-time trace's line for this frame, however the frame ends.
  struct EndOfFrame {
    ~EndOfFrame() { C_FrameTrace::EndFrame(); }
  } endOfFrame;
  C_FrameTrace::Step step("frame driver");

  PollMouse();
  ++count;
  if (m_FullScreen && m_ContextAdjustPending) ContextAdjust(false);
  m_OptionsOpen = !m_OptionsWindow.IsHidden();
  if (m_ReopenOptions) Options(true);
  PostExitFullScreenFix();
  if (!ShouldRender()) return;

  // The intro: the logo case turns to its back, comes round to its front, and the first
  // album's exchange starts when one is waiting.
  if (m_LogoCountdown >= 0) --m_LogoCountdown;
  if (m_LogoCountdown == -1 && m_StartUpStage < 4) {
    ++m_StartUpStage;
    switch (m_StartUpStage) {
      case 1:
        m_SpinStopState = 2;
        DoubleClickCD();
        m_LogoCountdown = 60;
        break;
      case 2:
        m_SpinStopState = 0;
        DoubleClickCD();
        m_LogoCountdown = 60;
        break;
      case 3:
        SpinSpeed(m_Playing ? -23.0f : 5.0f);
        ShowFirstCD();
        break;
      default: break;
    }
  }
  if (!m_WindowShown) return;

  m_GLContext.MakeCurrent();
  MonitorSwitched();

  if (m_FullScreen) {
    if (m_CursorCountdown < 1 || --m_CursorCountdown == 0)
      m_CursorShown = 0;
    else if (m_CursorShown)
      InitCursor();
  }

  if (m_DeferredFullScreen) {
    FullScreenClick();
    m_DeferredFullScreen = 0;
  }

  const float fps = FPS();
  if (++countFPS % kReadOutInterval == 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", int(std::lround(fps)));
    m_FPS.SetValue(text);
    const struct {
      C_Control& control;
      int slot;
    } readOuts[] = {{m_ANTM, 0}, {m_SCTM, 1}, {m_BDTM, 2}, {m_TLTM, 4}};
    for (const auto& r : readOuts) {
      std::snprintf(text, sizeof text, "%2.2f", double(m_ProfileTimes[r.slot]) / 1000.0);
      r.control.SetValue(text);
    }
  }

  const float k = m_SizeEasingRate;
  m_CurrentCDSize = (1 - k) * m_CurrentCDSize + k * m_CDSize;
  m_CurrentTextSize = (1 - k / 1.7f) * m_CurrentTextSize + (k / 1.7f) * m_TextSize;

  const bool buttonUp = !StillDown();
  if (buttonUp) {
    m_SliderLive = 0;
    m_HostWindowResizing = 0;
    m_HostWindowClicked = 0;
  }

  // The slider follows the case size, held to what the layout has room for, and snaps to the
  // actual size near it.
  if (buttonUp || m_HostWindowResizing) {
    const int limit = int(m_ScreenLayout.Limit() + 0.5f);
    if (limit < 1 || int(m_CDSize) <= limit) {
      m_CDSZ.SetValue(int(m_CDSize / m_DPIScale));
    } else {
      const int slider = int(float(limit) / m_DPIScale);
      m_CDSZ.SetValue(slider);
      CDSize(float(int(float(slider) * m_DPIScale + 0.5f)));
    }
    const int shown = int(float(m_CDSZ.Value()) * m_DPIScale + 0.5f);
    const float actual = 500.0f * m_DPIScale;
    if (actual - 10 < float(shown) && float(shown) < actual + 10) {
      m_CDSZ.SetValue(500);
      CDSize(float(int(actual + 0.5f)));
    }
  }

  const int actualSize = m_CDSZ.Value() >= 499 && m_CurrentCDSize < 503 ? 1 : 0;
  if (actualSize != wasOn) {
    CheckMenuItem(m_PluginMenu, kActualSizeItem, actualSize != 0);
    wasOn = actualSize;
  }

  AdjustTextSize();
  m_ScreenLayout.TextSize(m_CurrentTextSize);

  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (m_Port) {
    SetPort(m_Port);
    MouseUpdate();
    MouseRotate();
    DisplayTime();
    m_GLContext.MakeCurrent();
    const GLRect bounds = m_GLContext.GLBounds();
    glViewport(0, 0, bounds.width, bounds.height);
    C_CoverArt::Render();
  }
  SetPort(saved);
}

void C_CoverArtUI::Idle() {
  static int firstTime = 1;
  static int count = 0;
  static int cnt = 0;

  if (!m_HostWindow) {
    iTunesWindow();
  } else if (firstTime) {
    firstTime = 0;
    m_FullScreenTarget = FullScreenTargetScript();
  }

  // The stability jiggle: the synthetic moves come back through the application handler, where
  // Modifiers runs the armed step.
  if (m_Stability && m_JiggleCounter >= 1) {
    Point mouse;
    GetGlobalMouse(&mouse);
    ++cnt;
    if (cnt < kJiggleMoves) {
      const double v = double(mouse.v) + (cnt % 2 ? -1.0 : 1.0);
      CGPostMouseEvent(CGPoint{double(mouse.h), v}, m_ShowHack != 0, 1, false);
    }
  }
  if (m_JiggleCounter < 1) cnt = 0;

  if (m_LaunchCountdown > 0) {
    --m_LaunchCountdown;
    if (m_LaunchCountdown == 1) Launch();
  }

  ++count;
  if (count >= kTimerIdles && !StillDown()) InstallTimer();
}

bool C_CoverArtUI::ShouldRender() {
  if (m_WindowShown) return C_CoverArt::ShouldRender();
  // The About window shows the case while the view is hidden.
  if (m_AboutWindow.IsHidden()) return false;
  return C_CoverArt::ShouldRender();
}

void C_CoverArtUI::DisplayTime() {
  static int count = 0;
  static bool skipped = false;

  char text[kTimeTextCapacity];
  std::memset(text, 0, sizeof text);
  TimeForMilliSecs(ElapsedTime(), text);
  if (std::strcmp(text, m_TimeText) != 0) {
    std::memcpy(m_TimeText, text, sizeof m_TimeText);
    m_ScreenLayout.TimeString(m_TimeText);
  }

  // The automatic next track.  The player changes track only after the frame that asked, so
  // one track is skipped once: the next request waits until a track has started again.
  if (m_AUTO.Value()) {
    ++count;
    if (ElapsedTime() < kAutoSkip_ms) {
      skipped = false;
    } else if (!skipped) {
      ExecuteAppleScript("iTunesControl.scpt", "nexttrack");
      skipped = true;
      count = 0;
    }
  }
}

int C_CoverArtUI::ComposeScreenText(char* text, unsigned long capacity) {
  C_Track& t = m_Track;
  const char* entries[6];
  int n = 0;

  if (m_SONG.Value() && t.Song()[0]) entries[n++] = t.Song();
  if (m_COMP.Value() && t.Composer()[0]) {
    bool show = !(m_ARTS.Value() && std::strcmp(t.Composer(), t.Artist()) == 0);
    if (m_ComposerClassicalOnly && std::strcmp(t.Genre(), "Classical") != 0) show = false;
    if (show) entries[n++] = t.Composer();
  }
  if (m_ARTS.Value() && t.Artist()[0]) entries[n++] = t.Artist();
  if (m_ALBM.Value() && t.Album()[0]) entries[n++] = t.Album();
  if (m_YEAR.Value() && t.Year()[0] && std::strcmp(t.Year(), "0") != 0) entries[n++] = t.Year();
  const int titleLines = n;
  if (m_LYRC.Value() && HasVisibleCharacter(m_Lyrics)) entries[n++] = m_Lyrics;

  std::size_t used = 0;
  text[0] = 0;
  for (int i = 0; i < n; ++i) {
    const int written = std::snprintf(text + used, capacity - used, "%s\n", entries[i]);
    if (written < 0) break;
    used += std::size_t(written);
    if (used >= capacity - 1) break;
  }
  return titleLines;
}

void C_CoverArtUI::UpdateScreenText() {
  C_FrameTrace::Step step("screen text");
  static char text[kScreenTextCapacity];
  m_ScreenLayout.TitleLines(ComposeScreenText(text, sizeof text));
  m_ScreenLayout.SongArtistAlbum()->Text(text);
  C_CoverArt::UpdateScreenText();
}

void C_CoverArtUI::StageScreenText() {
  // What the coming swap will set: the exchange's layout and screen font (chosen for the album,
  // or the layout the logo put aside for the first exchange), the track change's the present
  // ones; the lyrics mode for the new track.  A wrong guess costs only the time: the swap
  // shows the staged text only if it builds as the text it sets.
  static char text[kScreenTextCapacity];
  const bool exchange = !m_TrackChangePending;
  int layout = m_ScreenLayout.Layout();
  int screenFont = m_ScreenFont.FontNumber();
  if (exchange && m_LAYT.Value() == 9) {
    char artistAlbum[2 * 256 + 1];
    std::snprintf(artistAlbum, sizeof artistAlbum, "%s%s", m_Track.Artist(), m_Track.Album());
    const int h = HashForString(artistAlbum);
    screenFont = Modulo(h, 17) + 3 - 2;
    layout = Modulo(h, 6) + 1;
  }
  if (exchange && m_CaseExchanges == 0 && m_PendingLayout <= 7) layout = m_PendingLayout;
  C_TextBlock* shown = m_ScreenLayout.SongArtistAlbum();
  C_TextBlock* next = m_ScreenLayout.NextBlock();
  m_StageFont.FontNumber(screenFont);
  next->Font(&m_StageFont);
  next->AllCapsOn(shown->AllCapsOn());
  next->Black(shown->Black());
  ComposeScreenText(text, sizeof text);
  next->Text(text);
  m_ScreenLayout.StageScreenText(layout, m_LyricsOn && m_LyricsAvailable);
}

void C_CoverArtUI::SwapCD() {
  // While the user drags the host window's size box the exchange waits.
  if (m_HostWindowResizing) return;

  // No frame may be drawn from inside the exchange's composing.
  const SInt32 portSet = m_PortSet;
  m_PortSet = 0;
  // With the layout chosen for each album the case is composed in the album's spine and back
  // fonts (SwapCaseFonts, one of the swap's steps); the screen font and the layout follow.
  C_CoverArt::SwapCD();
  m_PortSet = portSet;

  if (m_LAYT.Value() == 9) {
    // The layout and the screen font chosen from the album's artist and title.
    char artistAlbum[2 * 256 + 1];
    std::snprintf(artistAlbum, sizeof artistAlbum, "%s%s", m_Track.Artist(), m_Track.Album());
    const int h = HashForString(artistAlbum);
    ScreenFontMenu(Modulo(h, 17) + 3, false);
    m_ScreenLayout.Layout(Modulo(h, 6) + 1, false);
    m_LayoutOn = 1;
  }

  char text[32];
  std::snprintf(text, sizeof text, "%d", int(m_CaseExchanges));
  m_CONT.SetValue(text);
  m_TrackChangeHold = 0;
}

bool C_CoverArtUI::SwapCaseFonts() {
  if (m_LAYT.Value() != 9) return false;
  // The spine font from the artist's bytes, the back font from the album's; the case is then
  // composed once, in them (the swap used to compose it in the fonts before and again after).
  SpineFontMenu(Modulo(HashForString(m_Track.Artist()), 17) + 3, false);
  BackFontMenu(Modulo(HashForString(m_Track.Album()), 17) + 3, false);
  return true;
}

void C_CoverArtUI::LogoCD() {
  // The logo case grows from nothing.
  m_CurrentCDSize = -100;
  m_SizeEasingRate = 0.07f;
  C_CoverArt::LogoCD();
  m_ProgressWindow.Hide();
}

void C_CoverArtUI::ShowFirstCD() {
  if (m_AlbumChangePending) m_ExchangeState = 2;
}

void C_CoverArtUI::AdjustTextSize() {
  if (!m_TextFollowsCase) return;
  if (m_LYRC.Value() && m_LyricsAvailable)
    m_TextSize = kLyricsTextSize;
  else
    m_TextSize = float(m_CDFrontRect.height) * 0.1f;
}

void C_CoverArtUI::ProfilerStart() { m_ProfileTimes[3] = float(Now()); }

void C_CoverArtUI::TrackInfo() { C_CoverArt::TrackInfo(); }

void C_CoverArtUI::DoBlur() {
  m_Case.BlurOn(true);
  switch (m_BBSL.Value()) {
    case 1:
      m_Case.BlurRes(128);
      m_Case.BlurAmount(5);
      m_Case.BlurKernelSize(11);
      break;
    case 2:
      m_Case.BlurRes(128);
      m_Case.BlurAmount(4);
      m_Case.BlurKernelSize(7);
      break;
    case 3:
      m_Case.BlurRes(128);
      m_Case.BlurAmount(3);
      m_Case.BlurKernelSize(3);
      break;
    case 5: m_Case.BlurOn(false); break;
    default: break;
  }
}
