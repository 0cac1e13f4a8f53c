// The layout engine: state, text rasterisation, the layout table and the per-frame order.
#include "plugin/layout/C_ScreenLayout.h"

#include <cmath>

#include "plugin/layout/LayoutMath.h"
#include "plugin/platform/C_FrameTrace.h"

namespace {

// Every text is measured at this size before it is fitted to its texture.
constexpr float kMeasureSize = 42.0f;
constexpr int kTimeTextureWidth = 128;
constexpr int kTimeTextureHeight = 64;
constexpr int kBlockTextureWidth = 1024;
constexpr int kBlockTextureHeight = 2048;

// The glow kernel for a block measured at `size` points; 0 means the text is too small to blur.
int BlurKernelForSize(float size) {
  if (size > 120) return 13;
  if (size > 60) return 11;
  if (size > 30) return 9;
  if (size > 15) return 6;
  if (size > 5) return 5;
  return 0;
}

}  // namespace

C_ScreenLayout::C_ScreenLayout()
    : m_BlurText(0),
      m_DisplayTime(0),
      m_Border(0),
      m_LayoutRect{0, 0, 0, 0},
      m_CDBounds{0, 0, 0, 0},
      m_Limit(0),
      m_Layout(1),
      m_Lyrics(1),
      m_TitleLines(1),
      m_LyricsPos(0),
      m_LyricsTarget(0),
      m_LyricsEnd(-1000.0f),
      m_LyricsFloor(0),
      m_ScreenTextHeld(0),
      m_ScreenTextPending(0),
      m_Block(&m_SongArtistAlbum),
      m_Time(&m_TimeText) {}

C_ScreenLayout::~C_ScreenLayout() {}

void C_ScreenLayout::Init() {
  m_Time->Texture()->Init(kTimeTextureWidth, kTimeTextureHeight);
  m_Block->Texture()->Init(kBlockTextureWidth, kBlockTextureHeight);
  m_Block->Lines(3);
  m_Block->LineSpacing(2.0f);
  m_Block->Border(5);
}

void C_ScreenLayout::Font(C_Font& font) {
  m_Block->Font(&font);
  m_Time->Font(&font);
  m_Time->NativeSize(38.0f);
}

void C_ScreenLayout::ScreenBounds(Rect r) {
  m_LayoutRect = Rect{SInt16(r.top + 5), SInt16(r.left + 5), SInt16(r.bottom - 5), SInt16(r.right - 5)};
  m_Border = 5;
  m_Limit = 0;
}

void C_ScreenLayout::Border(int pixels) { m_Border = pixels; }
int C_ScreenLayout::Border() { return m_Border; }
void C_ScreenLayout::BlurText(bool on) { m_BlurText = on; }

float C_ScreenLayout::AreaWidth() { return float(m_LayoutRect.right - m_LayoutRect.left); }
float C_ScreenLayout::AreaHeight() { return float(m_LayoutRect.bottom - m_LayoutRect.top); }
bool C_ScreenLayout::HasArea() { return AreaWidth() > 0 && AreaHeight() > 0; }

C_TextBlock* C_ScreenLayout::SongArtistAlbum() { return m_Block; }
C_TextureText* C_ScreenLayout::TimeText() { return m_Time; }
void C_ScreenLayout::TitleLines(int count) { m_TitleLines = count; }
int C_ScreenLayout::TitleLines() { return m_TitleLines; }

void C_ScreenLayout::HoldScreenText() { m_ScreenTextHeld = 1; }

void C_ScreenLayout::ReleaseScreenText() {
  m_ScreenTextHeld = 0;
  if (m_ScreenTextPending) UpdateScreenText();
}

void C_ScreenLayout::UpdateScreenText() {
  if (m_ScreenTextHeld) {
    m_ScreenTextPending = 1;
    return;
  }
  m_ScreenTextPending = 0;
  C_FrameTrace::Step step("screen text");
  m_Block->NativeSize(kMeasureSize);
  const float fitted = FittedSize();
  m_Block->NativeSize(fitted);
  if (!m_BlurText) {
    m_Block->UpgradeToTexture(true);
    return;
  }
  m_Block->UpgradeToTexture(false);
  const int kernel = BlurKernelForSize(fitted);
  if (kernel > 0)
    m_Block->Texture()->Blur(1, kernel);
  else
    m_Block->Texture()->Upload();
}

float C_ScreenLayout::FittedSize() {
  // The largest size at which the block still fits its texture, with 10 pixels to spare across.
  // A block without lines measures 0 high and keeps the measuring size, and so does any block
  // while the texture has no pixels to fit into.
  const float width = float(m_Block->Texture()->Width());
  const float height = float(m_Block->Texture()->Height());
  const int length = m_Block->Length();
  const int blockHeight = m_Block->Height();
  if (length <= 0 || blockHeight <= 0) return kMeasureSize;
  // The border keeps its pixels at every size, so only the lines' part of the height scales.
  const float borders = 2.0f * float(m_Block->Border());
  const float byWidth = kMeasureSize * (width - 10) / float(length);
  const float byHeight = float(blockHeight) > borders
                             ? kMeasureSize * (height - borders) / (float(blockHeight) - borders)
                             : kMeasureSize;
  float fitted = byWidth < byHeight ? byWidth : byHeight;
  if (!(fitted > 0)) return kMeasureSize;
  // Glyph boxes are measured at whole points and do not scale exactly with the size: measure
  // again and shrink by the overshoot until the whole block lies inside the texture, by whole
  // points once small steps no longer help.
  for (int attempt = 0; attempt < 16; ++attempt) {
    m_Block->NativeSize(fitted);
    const float overWidth = float(m_Block->Length()) / width;
    const float overHeight = (float(m_Block->Height()) - borders) / (height - borders);
    const float over = overWidth > overHeight ? overWidth : overHeight;
    if (!(over > 1) || fitted <= 1) break;
    float smaller = fitted / over;
    if (smaller > fitted - 0.05f) smaller = fitted - 0.05f;
    if (attempt >= 8) smaller = std::ceil(fitted) - 1;
    fitted = smaller < 1 ? 1 : smaller;
  }
  return fitted;
}

void C_ScreenLayout::TimeString(char* time) {
  m_Time->Text(time);
  if (m_DisplayTime) RasterizeTime();
}

void C_ScreenLayout::DisplayTime(bool on) {
  m_DisplayTime = on;
  if (on) RasterizeTime();
}

void C_ScreenLayout::RasterizeTime() {
  if (m_BlurText) {
    m_Time->UpgradeToTexture(false);
    m_Time->Texture()->Blur(1, 7);
  } else {
    m_Time->UpgradeToTexture(true);
  }
}

void C_ScreenLayout::Layout(int number, bool update) {
  m_Limit = 0;
  m_Layout = number;
  m_Block->FirstLineFactor(1.4f);
  if (number >= 1 && number <= 7) {
    if (m_Lyrics) {
      m_Block->LineSpacing(1.1f);
      m_Block->FirstLineSpacing(2.0f, 3);
    } else {
      m_Block->LineSpacing(2.0f);
      if (number == 5) m_Block->FirstLineSpacing(3.0f, 1);
    }
    switch (number) {
      case 1: m_Block->Justify(0); break;
      case 2: m_Block->Justify(1); break;
      case 3:
      case 4:
      case 5: m_Block->Justify(2); break;
      default: m_Block->Justify(0); break;
    }
  }
  m_LyricsTarget = -40;
  m_LyricsPos = -40.0f;
  if (update) UpdateScreenText();
}

int C_ScreenLayout::Layout() { return m_Layout; }

void C_ScreenLayout::Lyrics(bool on) {
  m_Lyrics = on;
  Layout(m_Layout, true);
}

bool C_ScreenLayout::Lyrics() { return m_Lyrics != 0; }

void C_ScreenLayout::TextSize(float size) {
  if (!(size > 0)) size = 1.0f;
  m_Block->RenderSize(size);
  m_Time->RenderSize(size * 0.7f);
}

void C_ScreenLayout::CDBounds(GLRect bounds) { m_CDBounds = bounds; }
GLRect C_ScreenLayout::CDBounds() { return m_CDBounds; }
float C_ScreenLayout::Limit() { return m_Limit; }

void C_ScreenLayout::Render() {
  // An area no larger than its border has room for nothing: no text, an empty case viewport.
  if (!HasArea()) {
    m_CDBounds = GLRect{m_Border, m_Border, 0, 0};
    if (m_LyricsPos < 0) m_LyricsPos = 0;
    return;
  }
  const bool lyrics = m_Lyrics != 0;
  m_LyricsFloor = 0;
  switch (m_Layout) {
    case 1: lyrics ? RightLyrics() : Right(); break;
    case 2: lyrics ? LeftLyrics() : Left(); break;
    case 3: lyrics ? TopLyrics() : Top(); break;
    case 4: lyrics ? BottomLyrics() : Bottom(); break;
    case 5: lyrics ? SplitLyrics() : Split(); break;
    case 6: lyrics ? CornerLyrics(false) : Corner(false); break;
    default: break;
  }
  RenderUnderlay();
  if (m_DisplayTime) Time();
}
