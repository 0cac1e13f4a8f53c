// STAND-IN for the user interface's frame driver (see the header): its start-up only.
#include "plugin/scene/C_FrameDriverStandIn.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "plugin/scene/C_CoverArt.h"

namespace {

// Song, composer, artist, album and year, with the lyrics after them.
constexpr std::size_t kTextCapacity = C_CoverArt::kLyricsCapacity + 6 * 256;

bool HasVisibleCharacter(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\n' && *s != '\r') return true;
  return false;
}

}  // namespace

C_FrameDriverStandIn::C_FrameDriverStandIn(C_CoverArt& scene)
    : m_Scene(scene), m_SetUpDone(false), m_StartUpStage(0), m_Idles(0), m_Text(new (std::nothrow) char[kTextCapacity]()) {}

C_FrameDriverStandIn::~C_FrameDriverStandIn() { delete[] m_Text; }

void C_FrameDriverStandIn::BeforeGrafPort(CGrafPtr port) {
  if (m_SetUpDone || !port) return;
  m_SetUpDone = true;
  m_Scene.LateSetUp();
  // The late set-up leaves the text window's context current; detaching the visualizer's
  // context makes the port that follows attach it and make it current again.
  m_Scene.m_GLContext.GrafPort(nullptr);
}

void C_FrameDriverStandIn::BeforeLogoCD() {
  m_Scene.m_CurrentCDSize = -100;
  m_Scene.m_SizeEasingRate = 0.07f;
}

void C_FrameDriverStandIn::DoubleClickCD() {
  C_CoverArt& s = m_Scene;
  if (s.m_SpinStopState == 1 || s.m_SpinStopState == 2) {
    s.m_SpinStopState = 3;
    s.SpinSpeed(100);
  } else {
    s.m_SpinStopState = 1;
    s.SpinSpeed(s.m_Angle <= 0 ? 100 : -100);
  }
}

bool C_FrameDriverStandIn::BeforeFrame() {
  C_CoverArt& s = m_Scene;
  if (!s.ShouldRender()) return false;

  // The intro: the logo case turns to its back, comes round to its front, and the first album's
  // exchange starts when one is waiting.
  if (s.m_LogoCountdown >= 0) --s.m_LogoCountdown;
  if (s.m_LogoCountdown == -1 && m_StartUpStage < 4) {
    ++m_StartUpStage;
    if (m_StartUpStage == 1) {
      s.m_SpinStopState = 2;
      DoubleClickCD();
      s.m_LogoCountdown = 60;
    } else if (m_StartUpStage == 2) {
      s.m_SpinStopState = 0;
      DoubleClickCD();
      s.m_LogoCountdown = 60;
    } else if (m_StartUpStage == 3) {
      s.SpinSpeed(s.m_Playing ? -23 : 5);
      s.ShowFirstCD();
      if (s.m_AlbumChangePending) s.m_ExchangeState = 2;
    }
  }
  if (!s.m_WindowShown) return false;

  s.m_GLContext.MakeCurrent();
  const float k = s.m_SizeEasingRate;
  s.m_CurrentCDSize = (1 - k) * s.m_CurrentCDSize + k * s.m_CDSize;
  s.m_CurrentTextSize = (1 - k / 1.7f) * s.m_CurrentTextSize + (k / 1.7f) * s.m_TextSize;
  // As the frame driver's size slider follows the layout: a layout that had to shrink the case
  // to fit the area keeps it at that size, so the case is never drawn larger than its place.
  const int limit = int(s.m_ScreenLayout.Limit() + 0.5f);
  if (limit >= 1 && int(s.m_CDSize) > limit) s.CDSize(float(limit));
  s.AdjustTextSize();
  s.m_ScreenLayout.TextSize(s.m_CurrentTextSize);
  if (s.m_Port) {
    const GLRect bounds = s.m_GLContext.GLBounds();
    glViewport(0, 0, bounds.width, bounds.height);
  }
  return true;
}

void C_FrameDriverStandIn::BuildScreenText() {
  if (!m_Text) return;
  C_CoverArt& s = m_Scene;
  C_Track& t = s.m_Track;
  const char* entries[6];
  int n = 0;
  if (t.Song()[0]) entries[n++] = t.Song();
  if (t.Composer()[0] && std::strcmp(t.Composer(), t.Artist()) != 0) entries[n++] = t.Composer();
  if (t.Artist()[0]) entries[n++] = t.Artist();
  if (t.Album()[0]) entries[n++] = t.Album();
  if (std::strcmp(t.Year(), "0") != 0 && t.Year()[0]) entries[n++] = t.Year();
  s.m_ScreenLayout.TitleLines(n);
  if (s.m_LyricsOn && HasVisibleCharacter(s.m_Lyrics)) entries[n++] = s.m_Lyrics;

  std::size_t used = 0;
  m_Text[0] = 0;
  for (int i = 0; i < n; ++i) {
    const int written = std::snprintf(m_Text + used, kTextCapacity - used, "%s\n", entries[i]);
    if (written < 0) break;
    used += std::size_t(written);
    if (used >= kTextCapacity - 1) break;
  }
  s.m_ScreenLayout.SongArtistAlbum()->Text(m_Text);
}

void C_FrameDriverStandIn::AfterSwapCD() { m_Scene.m_TrackChangeHold = 0; }

void C_FrameDriverStandIn::Idle() {
  // As the frame driver's idle step: from the 50th idle on, the timer is put back if it went.
  if (++m_Idles >= 50) m_Scene.InstallTimer();
}
