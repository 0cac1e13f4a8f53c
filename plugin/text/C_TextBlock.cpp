#include "plugin/text/C_TextBlock.h"

#include <cstring>

#include "toolbox/QuickDraw.h"
#include "toolbox/TextEncoding.h"

C_TextBlock::C_TextBlock()
    : m_LineCount(0),
      m_Justification(0),
      m_FirstLineCount(1),
      m_FirstLineFactor(1.0f),
      m_FirstLineSpacing(1.5f),
      m_LineSpacing(1.5f),
      m_Invert(0),
      m_DrawnLines(0),
      m_NextBaseline(0) {}

C_TextBlock::~C_TextBlock() {}

float C_TextBlock::Spacing(int i) { return i <= m_FirstLineCount ? m_FirstLineSpacing : m_LineSpacing; }

void C_TextBlock::Font(C_Font* font) {
  C_TextureText::Font(font);
  for (C_Text& line : m_Lines) line.Font(font);
}

void C_TextBlock::AllCapsOn(bool on) {
  C_TextureText::AllCapsOn(on);
  for (C_Text& line : m_Lines) line.AllCapsOn(on);
}

bool C_TextBlock::AllCapsOn() { return m_AllCaps != 0; }

void C_TextBlock::Text(const char* s) {
  m_LineCount = 0;
  if (!s) return;
  // A line longer than the splitting buffer keeps what of it ends within 1023 bytes, cut where
  // a character ends.
  char line[kLineCapacity];
  const char* start = s;
  for (const char* p = s; *p; ++p) {
    if (*p == '\n' || *p == '\r') {
      const std::size_t length = toolbox::TextCutPlace(start, std::size_t(p - start), kLineCapacity - 1);
      std::memcpy(line, start, length);
      line[length] = 0;
      AddLine(line);
      start = p + 1;
    }
  }
}

void C_TextBlock::AddLine(const char* s) {
  if (m_LineCount >= kMaxLines) return;
  C_Text& line = m_Lines[m_LineCount];
  line.Font(Font());
  line.Text(s);
  line.Black(Black());
  ++m_LineCount;
}

void C_TextBlock::Black(bool on) {
  C_TextureText::Black(on);
  for (int i = 0; i < m_LineCount; ++i) m_Lines[i].Black(on);
}

bool C_TextBlock::Black() { return m_Black != 0; }

void C_TextBlock::NativeSize(float size) {
  C_TextureText::NativeSize(size);
  m_Lines[0].NativeSize(size * m_FirstLineFactor);
  for (int i = 1; i < m_LineCount; ++i) m_Lines[i].NativeSize(size);
}

float C_TextBlock::NativeSize() { return m_NativeSize; }

int C_TextBlock::Leading() {
  int smallest = 100000;
  for (int i = 0; i < m_LineCount; ++i)
    if (m_Lines[i].Leading() < smallest) smallest = m_Lines[i].Leading();
  return smallest;
}

int C_TextBlock::Length() {
  int widest = 0;
  const int blockLeading = Leading();
  for (int i = 0; i < m_LineCount; ++i) {
    C_Text& line = m_Lines[i];
    const int extent = m_Justification != 0 ? line.Length() : line.Length() + line.Leading() - blockLeading;
    if (extent > widest) widest = extent;
  }
  return 2 * Border() + widest;
}

int C_TextBlock::Height() {
  if (m_LineCount == 0) return 0;
  float h = float(m_Lines[0].Height() - m_Lines[0].Descent());
  for (int i = 1; i < m_LineCount; ++i) h += m_Lines[i].NativeSize() * Spacing(i);
  h += float(m_Lines[m_LineCount - 1].Descent());
  return 2 * Border() + int(h);
}

int C_TextBlock::HeightOfLines(int a, int b) {
  if (m_LineCount == 0) return 0;
  if (b == -1) b = a;
  if (a > m_LineCount - 1) a = m_LineCount - 1;
  if (b > m_LineCount - 1) b = m_LineCount - 1;
  if (a < 0) a = 0;
  if (b < a) b = a;
  if (a == b) return m_Lines[b].Height();
  float h = float(m_Lines[a].Height() - m_Lines[a].Descent());
  for (int i = a + 1; i <= b; ++i) h += m_Lines[i].NativeSize() * Spacing(i);
  if (b > 0) h += float(m_Lines[b].Descent());
  return int(h);
}

void C_TextBlock::RenderHeightOfLines(float height, int a, int b) {
  if (height < 0) height = 0;
  const float d = float(HeightOfLines(a, b)) * ScaleFactor();
  if (d > 0) m_RenderSize *= height / d;
}

void C_TextBlock::Lines(int count) { m_LineCount = count < 0 ? 0 : (count > kMaxLines ? kMaxLines : count); }

int C_TextBlock::NumLines() { return m_LineCount; }

C_Text* C_TextBlock::Line(int i) {
  if (m_LineCount == 0 || i < 1) return &m_Lines[0];
  if (i >= m_LineCount) return &m_Lines[m_LineCount - 1];
  return &m_Lines[i - 1];
}

void C_TextBlock::Justify(int justification) { m_Justification = justification; }
void C_TextBlock::FirstLineFactor(float factor) { m_FirstLineFactor = factor; }

void C_TextBlock::FirstLineSpacing(float spacing, int count) {
  m_FirstLineSpacing = spacing;
  m_FirstLineCount = count;
}

void C_TextBlock::LineSpacing(float spacing) {
  m_FirstLineSpacing = spacing;
  m_LineSpacing = spacing;
}

void C_TextBlock::Invert(bool on) { m_Invert = on; }

int C_TextBlock::LineLeft(int i) {
  C_Text& line = m_Lines[i];
  switch (m_Justification) {
    case 0: return Border() - Leading();
    case 1: return Length() - line.Length() - line.Leading() - Border();
    case 2: return int(float(Length() - line.Length()) * 0.5f - float(line.Leading()));
    default: return 0;
  }
}

void C_TextBlock::Draw(float x, float y) {
  for (int i = 0; i < m_LineCount; ++i) {
    C_Text& line = m_Lines[i];
    const int left = LineLeft(i);
    line.UseText();
    line.Draw(float(left), y);
    if (i + 1 < m_LineCount) y += m_Lines[i + 1].NativeSize() * Spacing(i + 1);
  }
  DrawBlockGuides();
}

void C_TextBlock::DrawBlockGuides() {
  if (!G_LayoutLines) return;
  const RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  const int length = Length(), height = Height();
  const Rect frame{0, 0, SInt16(height > 32767 ? 32767 : height), SInt16(length > 32767 ? 32767 : length)};
  FrameRect(&frame);
}

float C_TextBlock::Baseline(int i) {
  if (m_LineCount == 0) return 0;
  // As Draw places the lines.
  float y = float(m_Lines[0].Height() + Border() - m_Lines[0].Descent());
  for (int k = 1; k <= i && k < m_LineCount; ++k) y += m_Lines[k].NativeSize() * Spacing(k);
  return y;
}

void C_TextBlock::UpgradeToTexture(bool upload) {
  const float level = Black() ? 1.0f : 0.0f;
  CGrafPtr previous = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&previous, &device);
  Texture()->Image()->Erase(level);
  Texture()->Image()->DrawTo();
  UseText();
  Draw(0, float(m_Lines[0].Height() + Border() - m_Lines[0].Descent()));
  KeepColourBeyondRoman();
  if (upload) Texture()->Upload();
  SetGWorld(previous, device);
}

void C_TextBlock::KeepColourBeyondRoman() {
  bool roman = true;
  for (int i = 0; i < m_LineCount && roman; ++i) roman = m_Lines[i].IsMacRoman();
  Texture()->KeepColour(!roman);
}

void C_TextBlock::BeginTexture() {
  Texture()->Image()->Erase(Black() ? 1.0f : 0.0f);
  KeepColourBeyondRoman();
  m_DrawnLines = 0;
  // Where UpgradeToTexture puts the first baseline.
  m_NextBaseline = float(m_Lines[0].Height() + Border() - m_Lines[0].Descent());
}

bool C_TextBlock::DrawNextLine() {
  if (m_DrawnLines >= m_LineCount) return false;
  CGrafPtr previous = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&previous, &device);
  Texture()->Image()->DrawTo();
  UseText();
  // Line i where Draw puts it.
  const int i = m_DrawnLines;
  C_Text& line = m_Lines[i];
  const int left = LineLeft(i);
  line.UseText();
  line.Draw(float(left), m_NextBaseline);
  if (i + 1 < m_LineCount) m_NextBaseline += m_Lines[i + 1].NativeSize() * Spacing(i + 1);
  ++m_DrawnLines;
  SetGWorld(previous, device);
  return m_DrawnLines < m_LineCount;
}

void C_TextBlock::FinishTexture(bool upload) {
  CGrafPtr previous = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&previous, &device);
  Texture()->Image()->DrawTo();
  DrawBlockGuides();
  if (upload) Texture()->Upload();
  SetGWorld(previous, device);
}

namespace {

bool SameFont(C_Font* a, C_Font* b) {
  if (!a || !b) return a == b;
  return a->FontNumber() == b->FontNumber() && a->FontID() == b->FontID();
}

}  // namespace

bool C_TextBlock::BuildsAs(C_TextBlock& other) {
  if (m_LineCount != other.m_LineCount || Black() != other.Black() || Border() != other.Border() ||
      m_Justification != other.m_Justification || m_FirstLineFactor != other.m_FirstLineFactor ||
      Texture()->Width() != other.Texture()->Width() || Texture()->Height() != other.Texture()->Height() ||
      !Texture()->SameSettings(*other.Texture()))
    return false;
  for (int i = 0; i < m_LineCount; ++i) {
    C_Text& a = m_Lines[i];
    C_Text& b = other.m_Lines[i];
    // The gaps as drawn: how the first-line spacing is set matters only where it differs.
    if (std::strcmp(a.Text(), b.Text()) != 0 || !SameFont(a.Font(), b.Font()) || a.Black() != b.Black() ||
        a.Border() != b.Border() || (i > 0 && Spacing(i) != other.Spacing(i)))
      return false;
  }
  return true;
}

void C_TextBlock::SpacingFrom(C_TextBlock& other) {
  m_Justification = other.m_Justification;
  m_FirstLineCount = other.m_FirstLineCount;
  m_FirstLineFactor = other.m_FirstLineFactor;
  m_FirstLineSpacing = other.m_FirstLineSpacing;
  m_LineSpacing = other.m_LineSpacing;
}

void C_TextBlock::RenderStateFrom(C_TextBlock& other) {
  m_RenderSize = other.m_RenderSize;
  m_Opacity = other.m_Opacity;
  m_Invert = other.m_Invert;
}

void C_TextBlock::Render(float x, float y) {
  if (m_LineCount == 0) return;
  if (m_HaloStrength > 0 && Black()) return;
  glDisable(GL_LIGHTING);
  glPushMatrix();
  glEnable(GL_BLEND);
  const bool halo = HaloBlend();
  if (!halo) {
    if (Black())
      glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_COLOR);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
  }
  const float s = ScaleFactor();
  const float W = float(Texture()->Width());
  const float H = float(Texture()->Height());
  const float L = float(Length());
  const float h = float(Height());
  glTranslatef(x, y, 0);
  glScalef(s, s, s);
  Texture()->Bind();
  if (!halo) glColor3f(m_Opacity, m_Opacity, m_Opacity);
  const float u = W > 0 ? L / W : 0;
  float tTop = 0;
  float tBottom = H > 0 ? h / H : 0;
  if (m_Invert) {
    const float swap = tTop;
    tTop = tBottom;
    tBottom = swap;
  }
  glBegin(GL_QUADS);
  glTexCoord2f(0, tTop);
  glVertex3f(0, H * (h / H), 0);
  glTexCoord2f(0, tBottom);
  glVertex3f(0, 0, 0);
  glTexCoord2f(u, tBottom);
  glVertex3f(W * u, 0, 0);
  glTexCoord2f(u, tTop);
  glVertex3f(W * u, H * (h / H), 0);
  glEnd();
  glPopMatrix();
  glDisable(GL_BLEND);
}

void C_TextBlock::RenderLines(float x, float y, int a, int b) {
  if (m_LineCount == 0) return;
  if (b == -1) b = a;
  if (b < 0) b = 0;
  if (a < 0) a = 0;
  if (a > b) a = b;
  if (a >= m_LineCount) a = m_LineCount - 1;
  if (b >= m_LineCount) b = m_LineCount - 1;
  glDisable(GL_LIGHTING);
  const float s = ScaleFactor();
  const float W = float(Texture()->Width());
  const float H = float(Texture()->Height());
  const float L = float(Length());
  const float hs = float(HeightOfLines(a, b) + 2 * Border());
  const float ht = float(HeightOfLines(0, b) + 2 * Border());
  const float top = ht - hs;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
  glPushMatrix();
  glTranslatef(x, y, 0);
  glScalef(s, s, s);
  Texture()->Bind();
  glColor3f(m_Opacity, m_Opacity, m_Opacity);
  const float u = W > 0 ? L / W : 0;
  const float t0 = H > 0 ? top / H : 0;
  const float span = H > 0 ? hs / H : 0;
  glBegin(GL_QUADS);
  glTexCoord2f(0, t0);
  glVertex3f(0, float(int(H * span)), 0);
  glTexCoord2f(0, t0 + span);
  glVertex3f(0, 0, 0);
  glTexCoord2f(u, t0 + span);
  glVertex3f(float(int(W * u)), 0, 0);
  glTexCoord2f(u, t0);
  glVertex3f(float(int(W * u)), float(int(H * span)), 0);
  glEnd();
  glPopMatrix();
  glDisable(GL_BLEND);
}

void C_TextBlock::RenderSubHeight(float x, float y, float start, float span) {
  if (start + span > 1) span = 1 - start;
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
  glPushMatrix();
  const float s = ScaleFactor();
  const float W = float(Texture()->Width());
  const float H = float(Texture()->Height());
  glTranslatef(x, y, 0);
  glScalef(s, s, s);
  Texture()->Bind();
  glColor3f(m_Opacity, m_Opacity, m_Opacity);
  const float band = H > 0 ? float(Height()) * span / H : 0;
  glBegin(GL_QUADS);
  glTexCoord2f(0, start);
  glVertex3f(0, H * band, 0);
  glTexCoord2f(0, start + band);
  glVertex3f(0, 0, 0);
  glTexCoord2f(1, start + band);
  glVertex3f(W, 0, 0);
  glTexCoord2f(1, start);
  glVertex3f(W, H * band, 0);
  glEnd();
  glPopMatrix();
  glDisable(GL_BLEND);
}
