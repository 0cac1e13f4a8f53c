// The scene's life cycle, set-up, frame timer, the frame itself and the camera of the case.
#include "plugin/scene/C_CoverArt.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "plugin/platform/C_FrameTrace.h"
#include "plugin/platform/Utilities.h"
#include "plugin/text/C_Text.h"
#include "toolbox/Memory.h"
#include "toolbox/QuickDraw.h"

namespace {

// Vertical dots per inch of the display the case size 500 was made for.
constexpr float kReferenceDPI = 86.46f;
constexpr float kFrameInterval_s = 1.0f / 120.0f;
// The work done ahead of a swap in one frame, in milliseconds of the wall clock: each frame
// stays well inside the frame time a user notices, and a long text is built over a few dozen
// frames (a leave takes 60).
constexpr double kAheadBudget_ms = 12.0;
// Fixed angles of the two camera choices, in degrees.
constexpr double kVerticalFOV = 16.5;
constexpr double kHorizontalFOV = 18.8;

// Whether a width and height are wide enough for the vertical angle to be the fixed one.
bool IsWide(float width, float height) { return width >= height * 8.0f / 7.0f; }

}  // namespace

void mainLoopTimer(EventLoopTimerRef, void* object) {
  if (object) static_cast<C_CoverArt*>(object)->MainLoop();
}

C_CoverArt::C_CoverArt()
    : m_LogoCountdown(0),
      m_AlbumChangePending(0),
      m_SmoothTrackChange(1),
      m_TrackChangePending(0),
      m_TextFollowsCase(1),
      m_Compilation(0),
      m_ArtworkFormat(0),
      m_ArtworkHandle(nullptr),
      m_HostPrefsOpen(0),
      m_CDFrontRect{0, 0, 0, 0},
      m_FrameTimer(nullptr),
      m_TimerInstalled(0),
      m_FirstWindowedPort(nullptr),
      m_PortSet(0),
      m_ScreenDPI(72.0f),
      m_DPIScale(1.0f),
      m_Angle(0),
      m_PrevAngle(0),
      m_DestAngle(0),
      m_SpinSpeed(5.0f),
      m_SavedSpinSpeed(kSpinSpeedUnset),
      m_DefaultSpinSpeed(5.0f),
      m_RestAngle(0),
      m_SavedBackReverse(1),
      m_SavedBackStyle(2),
      m_SpinStopState(0),
      m_ExchangeState(0),
      m_TextOpacity(1.0f),
      m_LayoutOn(1),
      m_Blank(0),
      m_WindowFilesMissing(0),
      m_NoCover(0),
      m_SongListMode(1),
      m_TextureLimit(1),
      m_CurrentCDSize(501),
      m_CDSize(501),
      m_CurrentTextSize(42),
      m_TextSize(42),
      m_SizeEasingRate(0.13f),
      m_CaseExchanges(0),
      m_LogoShown(0),
      m_TrackChangeHold(0),
      m_HostWindowResizing(0),
      m_HorizontalSpin(0),
      m_Flipped(0),
      m_ProfileTimes{0, 0, 0, 0, 0},
      m_LyricsAvailable(0),
      m_LyricsOn(0),
      m_PendingLayout(0),
      m_Generation(0),
      m_StagedGeneration(-1),
      m_CaseStepsDone(0),
      m_CaseStepsGeneration(-1),
      m_CaseStepStarted(0),
      m_CaseFontsChanged(0),
      m_CaseOutOfView(0),
      m_WarmUpPiece(0),
      m_AheadArt(nullptr),
      m_AheadFormat(0),
      m_AheadGeneration(-1),
      m_AheadStarted(0),
      m_DecodingArt(nullptr),
      m_AheadBackSize(0),
      m_AheadMaxSize(0) {
  m_Name = "Marlivo";
  m_BundleID = MARLIVO_BUNDLE_ID;
  std::memset(m_Lyrics, 0, sizeof m_Lyrics);
  std::memset(m_SongListText, 0, sizeof m_SongListText);
  std::memset(m_TimeText, 0, sizeof m_TimeText);
}

C_CoverArt::~C_CoverArt() { DropArtworkAhead(); }

C_VisualPlugin* C_CoverArt::NewVisualPlugin() { return new (std::nothrow) C_CoverArt; }

void C_CoverArt::SetUp() {
  C_OpenGLVisualPlugin::SetUp();
  C_Image::Bundle(m_Bundle);
}

void C_CoverArt::LateSetUp() {
  InstallTimer();
  ScreenDPI();

  // A bundle without its window files is damaged; say which one is missing.
  bool windowFilesMissing = false;
  IBNibRef nib = nullptr;
  if (CreateNibReferenceWithCFBundle(m_Bundle, CFSTR("Canvas"), &nib) == noErr) {
    m_CanvasWindow.LoadFromNib(nib, "Canvas");
    DisposeNibReference(nib);
  } else {
    std::fprintf(stderr, "Marlivo: the bundle has no window file \"Canvas\"\n");
    windowFilesMissing = true;
  }
  m_CanvasWindow.Size(1024, 1024);
  nib = nullptr;
  if (CreateNibReferenceWithCFBundle(m_Bundle, CFSTR("Text"), &nib) == noErr) {
    m_TextWindow.LoadFromNib(nib, "Text");
    DisposeNibReference(nib);
  } else {
    std::fprintf(stderr, "Marlivo: the bundle has no window file \"Text\"\n");
    windowFilesMissing = true;
  }
  // Without its off-screen windows the case and its covers cannot be composed: the plug-in
  // stays dark and the host goes on.  What follows the late set-up (the user interface's
  // textures) finds the visualizer's own context current, which exists from the start.
  if (windowFilesMissing) {
    std::fprintf(stderr, "Marlivo: the bundle is damaged, so the case is not drawn; install Marlivo again\n");
    m_WindowFilesMissing = 1;
    m_GLContext.MakeCurrent();
    return;
  }
  m_TextWindow.GLContext().MakeCurrent();

  C_Texture::InitClass();
  if (m_TextureLimit > 1) C_Texture::MaxTextureSize(m_TextureLimit);

  m_Case.Init();
  m_Case.SongList(m_BackCreator.SongList());
  m_SpineCreator.SongList(m_BackCreator.SongList());

  m_ScreenFont.FontNumber(6);
  m_SpineFont.FontNumber(9);
  m_BackFont.FontNumber(1);

  m_ScreenLayout.Init();
  m_ScreenLayout.Font(m_ScreenFont);
  m_SpineCreator.Font(m_SpineFont);
  m_SpineCreator.Init(&m_TextWindow, &m_Case);
  m_BackCreator.Font(m_BackFont);
  m_BackCreator.Init();
  m_FrontCreator.Font(m_BackFont);
  m_FrontCreator.Init(&m_CanvasWindow, &m_Case);
}

void C_CoverArt::CleanUp() {
  // Before the late set-up there are no windows to hide.
  if (m_CanvasWindow.WinRef()) m_CanvasWindow.Hide();
  if (m_TextWindow.WinRef()) m_TextWindow.Hide();
  m_GLContext.GrafPort(nullptr);
  RemoveTimer();
}

void C_CoverArt::InstallTimer() {
  if (m_HostPrefsOpen || m_TimerInstalled) return;
  // A timer that could not be installed is tried again by the next caller.
  if (InstallEventLoopTimer(GetCurrentEventLoop(), 0, kFrameInterval_s, NewEventLoopTimerUPP(mainLoopTimer), this,
                            &m_FrameTimer) == noErr)
    m_TimerInstalled = 1;
}

void C_CoverArt::RemoveTimer() {
  if (!m_TimerInstalled) return;
  RemoveEventLoopTimer(m_FrameTimer);
  m_FrameTimer = nullptr;
  m_TimerInstalled = 0;
}

void C_CoverArt::MainLoop() {
  static int frames = 0;
  ++frames;
  Render();
}

bool C_CoverArt::ShouldRender() { return m_PortSet != 0; }

void C_CoverArt::Idle() {}

void C_CoverArt::ShowFirstCD() {}

void C_CoverArt::FirstWindowedGrafPort() {}

void C_CoverArt::GrafPort(CGrafPtr port, Rect rect) {
  C_OpenGLVisualPlugin::GrafPort(port, rect);
  m_ScreenLayout.ScreenBounds(rect);
  if (!m_FullScreen && !m_FirstWindowedPort) {
    m_FirstWindowedPort = port;
    FirstWindowedGrafPort();
  }
  m_PortSet = 1;
  if (!m_LogoShown) LogoCD();
}

void C_CoverArt::ResizeGL(GLRect rect) {
  ScreenDPI();
  C_OpenGLVisualPlugin::ResizeGL(rect);
  if (m_HostWindowResizing || m_FullScreen) CDSize(m_ScreenDPI * 500.0f / kReferenceDPI);
}

void C_CoverArt::ScreenDPI() {
  const CGDirectDisplayID display = CGMainDisplayID();
  double horizontal = 0, vertical = 0;
  const int status = GetDisplayDPI(CGDisplayCurrentMode(display), display, &horizontal, &vertical);
  m_ScreenDPI = status == 0 && vertical > 0 && std::isfinite(vertical) ? float(vertical) : 72.0f;
  m_DPIScale = m_ScreenDPI / kReferenceDPI;
}

void C_CoverArt::CDSize(float size) { m_CDSize = size > 2.0f ? size : 2.0f; }

void C_CoverArt::TextSize(float size) {
  m_TextSize = size;
  AdjustTextSize();
}

void C_CoverArt::AdjustTextSize() {
  if (m_TextFollowsCase) m_TextSize = float(m_CDFrontRect.height) * 0.1f;
}

void C_CoverArt::SpinSpeed(float speed) { m_SpinSpeed = speed; }

void C_CoverArt::DestAngle(float degrees) { m_DestAngle = degrees; }

void C_CoverArt::UpdateScreenText() { m_ScreenLayout.UpdateScreenText(); }

void C_CoverArt::Render() {
  if (!ShouldRender() || !m_Port) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(m_Port);
  // A composer may have left its own window's context current.
  if (m_GLContext.IsSetUp()) m_GLContext.MakeCurrent();
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHT0);
  // Before the show's first picture, whose clear clears what it draws.
  if (m_WarmUpPiece == 0 && m_LogoShown && !m_WindowFilesMissing && m_GLContext.IsSetUp())
    while (m_WarmUpPiece < kWarmUpPieces) WarmUp(m_WarmUpPiece++);
  C_OpenGLVisualPlugin::Render();
  SetPort(saved);
}

void C_CoverArt::RenderGL() {
  if (!m_WindowShown || m_WindowFilesMissing) return;
  const GLRect bounds = m_GLContext.GLBounds();
  const int W = bounds.width, H = bounds.height;

  RenderBorder();
  const int layout = m_ScreenLayout.Layout();
  const GLRect provisional{0, 0, int(std::trunc(m_CurrentCDSize * 5.6f / 4.9f)), int(std::trunc(m_CurrentCDSize))};
  m_ScreenLayout.CDBounds(provisional);
  if (m_LayoutOn) {
    glViewport(0, 0, W, H);
    RenderLayout();
  }

  glLoadIdentity();
  glTranslatef(0, 0, -20);
  Animate();

  GLRect viewport = provisional;
  if (m_LayoutOn) {
    viewport = m_ScreenLayout.CDBounds();
  } else {
    viewport.x = int(std::trunc(float(W) / 2.0f - float(provisional.width) / 2.0f));
    viewport.y = int(std::trunc(float(H) / 2.0f - float(provisional.height) / 2.0f));
  }

  if (viewport.width >= 0 && viewport.height >= 0) {
    m_GLContext.ScreenSpacePush();
    m_ScreenLayout.CDBounds(viewport);
    m_ScreenLayout.RenderCDBounds();
    RenderCDBounds(viewport);
    m_GLContext.ScreenSpacePop();
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    FrustumWithBorder(viewport, kCaseBorder);
    m_CaseOutOfView = CaseOutOfView() ? 1 : 0;
    m_Case.Render();
  } else {
    // A case shrunk below nothing is not drawn; GL refuses a negative viewport anyway, and the
    // frustum of a negative size is never built (FrustumWithBorder).
    FrustumWithBorder(viewport, kCaseBorder);
    m_CaseOutOfView = 1;
  }

  glViewport(0, 0, W, H);
  if (m_LayoutOn) {
    m_ScreenLayout.TextSize(m_CurrentTextSize);
    if (layout == 6) RenderExtraCorner();
  }
  PrepareAhead();
}

void C_CoverArt::PrepareAhead() {
  // Before the first exchange a pending album means the logo case will leave for it.
  const bool swapComing =
      m_ExchangeState == 2 || m_TrackChangePending || (m_AlbumChangePending && m_CaseExchanges == 0);
  if (!swapComing || m_WindowFilesMissing || !m_LogoShown) return;
  if (m_StagedGeneration != m_Generation) {
    m_StagedGeneration = m_Generation;
    m_ScreenLayout.DropStagedText();
    StageScreenText();
  }
  m_ScreenLayout.StageStep(kAheadBudget_ms);
  // The artwork of a coming exchange decodes beside the frames while the case leaves.
  const bool exchangeComing = m_ExchangeState == 2 || (m_AlbumChangePending && m_CaseExchanges == 0);
  if (exchangeComing && !m_Blank) ArtworkAhead();
  // The new case is composed in the leaving case's own textures once it is out of view (it
  // only goes further away), a step a frame; what is left when it has gone, the swap does.
  if (m_ExchangeState == 2 && m_CaseOutOfView && !m_HostWindowResizing) {
    if (m_CaseStepsGeneration != m_Generation) {
      m_CaseStepsGeneration = m_Generation;
      m_CaseStepsDone = 0;
      m_CaseStepStarted = 0;
    }
    const auto start = std::chrono::steady_clock::now();
    while (m_CaseStepsDone < kCaseSwapSteps) {
      if (CaseSwapStep(m_CaseStepsDone)) ++m_CaseStepsDone;
      if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >=
          kAheadBudget_ms)
        break;
    }
  }
}

bool C_CoverArt::CaseOutOfView() {
  // The case's centre in clip space, against the view's six planes with the radius of a
  // sphere around the whole case and a third to spare (the smoothed outlines reach a pixel
  // beyond the faces).
  GLfloat mv[16], p[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  // The centre is the model view's origin: its translation column.
  const float eye[4] = {mv[12], mv[13], mv[14], mv[15]};
  float clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
  // The planes in eye space from the projection's rows (Gribb and Hartmann): row 3 plus or
  // minus rows 0, 1 and 2, each scaled to a unit normal so that the distance is in eye units.
  const float kRadius = 3.72f * 1.35f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      float plane[4];
      for (int c = 0; c < 4; ++c) plane[c] = p[4 * c + 3] + sign * p[4 * c + axis];
      const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
      if (!(length > 0)) continue;
      const float distance = (clip[3] + sign * clip[axis]) / length;
      if (distance < -kRadius) return true;
    }
  }
  return false;
}

void C_CoverArt::StageScreenText() {}

void C_CoverArt::ArtworkAhead() {
  if (m_AheadGeneration != m_Generation) {
    C_FrameTrace::Step step("artwork ahead");
    if (m_AheadArt && m_AheadArt != m_DecodingArt) DisposeHandle(m_AheadArt);
    m_AheadArt = nullptr;
    m_AheadFormat = 0;
    PlayerGetCurrentTrackCoverArt(m_AppCookie, m_AppProc, &m_AheadArt, &m_AheadFormat);
    m_AheadGeneration = m_Generation;
    m_AheadStarted = 0;
  }
  if (m_AheadStarted) return;
  // One decoding at a time; waiting for an older one would hold the frame.
  if (m_DecodingArt && (!m_AheadCover.LoadDone() || !m_AheadBack.LoadDone())) return;
  C_FrameTrace::Step step("artwork ahead");
  FinishDecoding();
  m_AheadStarted = 1;
  if (!m_AheadArt) return;
  m_DecodingArt = m_AheadArt;
  m_AheadMaxSize = C_Image::MaxSize();
  m_AheadCover.Size(0);
  m_AheadCover.StartLoad(m_AheadFormat, m_DecodingArt);
  m_AheadBackSize = m_Case.BackDecodeSize();
  m_AheadBack.Size(m_AheadBackSize);
  m_AheadBack.StartLoad(m_AheadFormat, m_DecodingArt);
}

void C_CoverArt::FinishDecoding() {
  m_AheadCover.FinishLoad();
  m_AheadBack.FinishLoad();
  if (m_DecodingArt && m_DecodingArt != m_AheadArt) DisposeHandle(m_DecodingArt);
  m_DecodingArt = nullptr;
}

bool C_CoverArt::TakeArtworkAhead(Handle* art, OSType* format, bool* decoded) {
  *art = nullptr;
  *format = 0;
  *decoded = false;
  if (m_AheadGeneration != m_Generation) {
    DropArtworkAhead();
    return false;
  }
  *art = m_AheadArt;
  *format = m_AheadFormat;
  *decoded = m_AheadStarted && m_AheadArt && m_DecodingArt == m_AheadArt && m_AheadMaxSize == C_Image::MaxSize();
  if (*decoded) {
    // The images' decoding is the caller's now, its handle too.
    m_DecodingArt = nullptr;
  } else {
    // The handle is the caller's; a decoding of it (or of an older one) finishes first.
    if (m_DecodingArt == m_AheadArt) m_DecodingArt = nullptr;
    FinishDecoding();
  }
  m_AheadArt = nullptr;
  m_AheadGeneration = -1;
  m_AheadStarted = 0;
  return true;
}

void C_CoverArt::DropArtworkAhead() {
  FinishDecoding();
  if (m_AheadArt) DisposeHandle(m_AheadArt);
  m_AheadArt = nullptr;
  m_AheadGeneration = -1;
  m_AheadStarted = 0;
}

void C_CoverArt::WarmUp(int piece) {
  C_FrameTrace::Step step("warm-up");
  switch (piece) {
    case 0: {
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      glOrtho(-4, 4, -4, 4, -10, 10);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      glViewport(0, 0, 64, 64);
      // Every face, turning about either axis, with its outlines.
      for (int horizontal = 0; horizontal < 2; ++horizontal) {
        m_Case.HorizontalSpin(horizontal != 0);
        for (float angle : {0.0f, 60.0f, 120.0f, 180.0f, -60.0f, -120.0f}) {
          m_Case.Angle(angle);
          m_Case.Render();
        }
      }
      m_Case.Angle(m_Angle);
      m_Case.HorizontalSpin(m_HorizontalSpin != 0);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, 64, 0, 64, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      m_ScreenLayout.WarmUp();
      glFinish();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      glPopAttrib();
      break;
    }
    case 1: m_SpineCreator.WarmUp(); break;
    case 2: m_FrontCreator.WarmUp(); break;
    case 3:
      // The first text in a font loads the font.
      for (int number = 1; number <= 17; ++number) {
        C_Font font;
        font.FontNumber(number);
        C_Text text;
        text.Font(&font);
        text.Text("Aa");
        (void)text.Length();
      }
      break;
    case 4:
      // The back's song list is uploaded in the text window's context; one with colour (an
      // emoji) has its mipmaps built by the renderer, whose first build there costs a compile.
      m_TextWindow.GLContext().MakeCurrent();
      m_BackCreator.WarmUp();
      m_GLContext.MakeCurrent();
      break;
    default: break;
  }
  m_GLContext.MakeCurrent();
}

void C_CoverArt::Frustum(GLRect rect) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // An empty area has no aspect ratio; its projection stays the identity until it has a size.
  if (rect.width > 0 && rect.height > 0) {
    const double aspect = double(rect.width) / double(rect.height);
    if (IsWide(float(rect.width), float(rect.height)))
      gluYPerspective(kVerticalFOV, aspect, 10, 700);
    else
      gluXPerspective(kHorizontalFOV, aspect, 10, 700);
  }
  glMatrixMode(GL_MODELVIEW);
}

void C_CoverArt::FrustumWithBorder(GLRect rect, float border) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (rect.width > 0 && rect.height > 0) {
    const double w = rect.width, h = rect.height;
    const double aspect = w / h;
    if (IsWide(float(rect.width), float(rect.height))) {
      const double fov = CalcFOV(h * border, h, DegToRad(float(kVerticalFOV)));
      gluYPerspective(RadToDeg(float(fov)), aspect, 10, 900);
    } else {
      const double fov = CalcFOV(w * border, w, DegToRad(float(kHorizontalFOV)));
      gluXPerspective(RadToDeg(float(fov)), aspect, 10, 900);
    }
  }
  glMatrixMode(GL_MODELVIEW);
}

double C_CoverArt::CalcFOV(double a, double b, double fov) {
  if (b == 0) return fov;
  const double r = a / b;
  const double s = std::sin(fov / 2.0);
  const double t = std::sqrt(1.0 / (s * s) - 1.0);
  return 2.0 * std::asin(r / std::sqrt(t * t + r * r));
}

void C_CoverArt::RenderCDBounds(GLRect rect) {
  const float w = float(rect.width) / kCaseBorder, h = float(rect.height) / kCaseBorder;
  float boxWidth, boxHeight;
  if (w > h * 8.0f / 7.0f) {
    boxHeight = h;
    boxWidth = h * 8.0f / 7.0f;
  } else {
    boxWidth = w;
    boxHeight = w * 7.0f / 8.0f;
  }
  const int bw = int(boxWidth), bh = int(boxHeight);
  const int cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
  m_CDFrontRect = GLRect{cx - bw / 2, cy - bh / 2, bw, bh};
  if (!G_LayoutLines) return;

  const float x0 = float(m_CDFrontRect.x), y0 = float(m_CDFrontRect.y);
  const float x1 = x0 + float(bw), y1 = y0 + float(bh);
  DrawGuideFrame(x0, y0, x1, y1, 0, 0, 0.2f);
}

void C_CoverArt::RenderBorder() {
  if (!G_LayoutLines) return;
  const GLRect bounds = m_GLContext.GLBounds();
  const float b = float(m_ScreenLayout.Border());
  const float x0 = b, y0 = b;
  const float x1 = b + float(bounds.width) - 2 * b - 1, y1 = b + float(bounds.height) - 2 * b - 1;
  m_GLContext.ScreenSpacePush();
  DrawGuideFrame(x0, y0, x1, y1, 0.2f, 0.1f, 0.1f);
  m_GLContext.ScreenSpacePop();
}

void C_CoverArt::RenderLayout() {
  m_GLContext.MakeCurrent();
  m_GLContext.ScreenSpacePush();
  m_ScreenLayout.Render();
  m_GLContext.ScreenSpacePop();
}

void C_CoverArt::RenderExtraCorner() {
  m_GLContext.MakeCurrent();
  m_GLContext.ScreenSpacePush();
  m_ScreenLayout.RenderExtraCorner();
  m_GLContext.ScreenSpacePop();
}

void C_CoverArt::ProfileTime(int slot) {
  if (slot < 0 || slot > 4 || slot == 3) return;
  // The millisecond counter restarts about every 71.6 minutes (2^32 microseconds); a step
  // measured across the restart counts from the start time to the restart and on from 0.
  constexpr double kCounterPeriod_ms = 4294967296.0 / 1000.0;
  const double now = double(Now()), start = double(m_ProfileTimes[3]);
  m_ProfileTimes[slot] = float(now >= start ? now - start : now + kCounterPeriod_ms - start);
}
