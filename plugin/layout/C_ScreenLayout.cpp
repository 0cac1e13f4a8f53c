// The layout engine: state, text rasterisation, the layout table and the per-frame order.
#include "plugin/layout/C_ScreenLayout.h"

#include <chrono>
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
      m_Next(&m_SpareBlock),
      m_StageState(kNotStaged),
      m_StageLine(0),
      m_StagedBlur(0),
      m_StagedGuides(0),
      m_StagedSoftMipMap(0),
      m_Block(&m_SongArtistAlbum),
      m_Time(&m_TimeText) {}

C_ScreenLayout::~C_ScreenLayout() {}

void C_ScreenLayout::Init() {
  m_Time->Texture()->Init(kTimeTextureWidth, kTimeTextureHeight);
  m_Block->Texture()->Init(kBlockTextureWidth, kBlockTextureHeight);
  m_Block->Lines(3);
  m_Block->LineSpacing(2.0f);
  m_Block->Border(5);
  // The spare gets its picture when a text is first staged.
  m_Next->LineSpacing(2.0f);
  m_Next->Border(5);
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
  if (m_StageState == kStaged && m_StagedBlur == m_BlurText && m_StagedGuides == G_LayoutLines &&
      m_StagedSoftMipMap == (C_Texture::SoftMipMap() ? 1 : 0) && m_Next->BuildsAs(*m_Block)) {
    // The staged block is this text already built: it takes the shown block's place, with the
    // shown one's font object (the same font) and its state of the frame.
    m_Next->RenderStateFrom(*m_Block);
    m_Next->Font(m_Block->Font());
    C_TextBlock* shown = m_Block;
    m_Block = m_Next;
    m_Next = shown;
    m_StageState = kNotStaged;
    return;
  }
  BuildScreenText(*m_Block);
}

void C_ScreenLayout::BuildScreenText(C_TextBlock& block) {
  block.NativeSize(kMeasureSize);
  const float fitted = FittedSize(block);
  block.NativeSize(fitted);
  if (!m_BlurText) {
    block.UpgradeToTexture(true);
    return;
  }
  block.UpgradeToTexture(false);
  const int kernel = BlurKernelForSize(fitted);
  if (kernel > 0)
    block.Texture()->Blur(1, kernel);
  else
    block.Texture()->Upload();
}

C_TextBlock* C_ScreenLayout::NextBlock() { return m_Next; }
bool C_ScreenLayout::TextStaged() { return m_StageState == kStaged; }
void C_ScreenLayout::DropStagedText() { m_StageState = kNotStaged; }

void C_ScreenLayout::StageScreenText(int layout, bool lyrics) {
  if (m_Next->Texture()->Width() != kBlockTextureWidth || m_Next->Texture()->Height() != kBlockTextureHeight)
    m_Next->Texture()->Init(kBlockTextureWidth, kBlockTextureHeight);
  // The shown block's picture settings (black and white, wrap) and spacing, then the layout's.
  m_Next->Texture()->SettingsFrom(*m_Block->Texture());
  m_Next->SpacingFrom(*m_Block);
  ApplyLayout(*m_Next, layout, lyrics);
  m_StagedBlur = m_BlurText;
  m_StagedGuides = G_LayoutLines;
  m_StagedSoftMipMap = C_Texture::SoftMipMap() ? 1 : 0;
  m_StageState = kMeasuring;
  m_StageLine = 0;
}

bool C_ScreenLayout::StageStep(double budget_ms) {
  if (m_StageState == kStaged || m_StageState == kNotStaged) return true;
  C_FrameTrace::Step step("screen text ahead");
  C_TextBlock& block = *m_Next;
  const auto start = std::chrono::steady_clock::now();
  auto spent = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= budget_ms;
  };
  // BuildScreenText in pieces.  The lines are measured here at the sizes the fitting measures
  // (a text keeps its last two measurements), so that the fitting finds them and gives the
  // same size, and the same picture, as it does at once.
  while (m_StageState != kStaged) {
    switch (m_StageState) {
      case kMeasuring:
        if (m_StageLine == 0) block.NativeSize(kMeasureSize);
        if (m_StageLine < block.NumLines()) {
          (void)block.Line(m_StageLine + 1)->Length();
          ++m_StageLine;
          break;
        }
        {
          bool fits = false;
          block.NativeSize(FirstFit(block, &fits));
        }
        m_StageLine = 0;
        m_StageState = kRefitting;
        break;
      case kRefitting:
        if (m_StageLine < block.NumLines()) {
          (void)block.Line(m_StageLine + 1)->Length();
          ++m_StageLine;
          break;
        }
        block.NativeSize(kMeasureSize);
        block.NativeSize(FittedSize(block));
        block.BeginTexture();
        m_StageState = kDrawing;
        break;
      case kDrawing:
        if (!block.DrawNextLine()) m_StageState = kUploading;
        break;
      case kUploading:
        if (!m_StagedBlur) {
          block.FinishTexture(true);
        } else {
          block.FinishTexture(false);
          const int kernel = BlurKernelForSize(block.NativeSize());
          if (kernel > 0)
            block.Texture()->Blur(1, kernel);
          else
            block.Texture()->Upload();
        }
        m_StageState = kStaged;
        break;
      default: break;
    }
    if (spent()) break;
  }
  return m_StageState == kStaged;
}

float C_ScreenLayout::FirstFit(C_TextBlock& block, bool* fits) {
  // The largest size at which the block still fits its texture, with 10 pixels to spare across.
  // A block without lines measures 0 high and keeps the measuring size, and so does any block
  // while the texture has no pixels to fit into.
  *fits = false;
  const float width = float(block.Texture()->Width());
  const float height = float(block.Texture()->Height());
  const int length = block.Length();
  const int blockHeight = block.Height();
  if (length <= 0 || blockHeight <= 0) return kMeasureSize;
  // The border keeps its pixels at every size, so only the lines' part of the height scales.
  const float borders = 2.0f * float(block.Border());
  const float byWidth = kMeasureSize * (width - 10) / float(length);
  const float byHeight =
      float(blockHeight) > borders ? kMeasureSize * (height - borders) / (float(blockHeight) - borders) : kMeasureSize;
  const float fitted = byWidth < byHeight ? byWidth : byHeight;
  if (!(fitted > 0)) return kMeasureSize;
  *fits = true;
  return fitted;
}

float C_ScreenLayout::FittedSize(C_TextBlock& block) {
  bool fits = false;
  float fitted = FirstFit(block, &fits);
  if (!fits) return fitted;
  const float width = float(block.Texture()->Width());
  const float height = float(block.Texture()->Height());
  const float borders = 2.0f * float(block.Border());
  // Glyph boxes are measured at whole points and do not scale exactly with the size: measure
  // again and shrink by the overshoot until the whole block lies inside the texture, by whole
  // points once small steps no longer help.
  for (int attempt = 0; attempt < 16; ++attempt) {
    block.NativeSize(fitted);
    const float overWidth = float(block.Length()) / width;
    const float overHeight = (float(block.Height()) - borders) / (height - borders);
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
  ApplyLayout(*m_Block, number, m_Lyrics != 0);
  m_LyricsTarget = -40;
  m_LyricsPos = -40.0f;
  if (update) UpdateScreenText();
}

void C_ScreenLayout::ApplyLayout(C_TextBlock& block, int number, bool lyrics) {
  block.FirstLineFactor(1.4f);
  if (number >= 1 && number <= 7) {
    if (lyrics) {
      block.LineSpacing(1.1f);
      block.FirstLineSpacing(2.0f, 3);
    } else {
      block.LineSpacing(2.0f);
      if (number == 5) block.FirstLineSpacing(3.0f, 1);
    }
    switch (number) {
      case 1: block.Justify(0); break;
      case 2: block.Justify(1); break;
      case 3:
      case 4:
      case 5: block.Justify(2); break;
      default: block.Justify(0); break;
    }
  }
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
  // The corner layout draws all its text in front of the case, the time with it.
  if (m_DisplayTime && m_Layout != 6) Time();
}
