#include "plugin/text/C_Text.h"

#include <cstring>

#include "toolbox/QuickDraw.h"
#include "toolbox/Strings.h"
#include "toolbox/TextEncoding.h"

int G_LayoutLines = 0;

namespace {

// Truncation toward zero into QuickDraw's 16-bit coordinates; far-off values stop at the ends.
SInt16 PortCoordinate(float v) {
  if (!(v > -32768.0f)) return -32768;
  if (!(v < 32767.0f)) return 32767;
  return SInt16(int(v));
}

SInt16 Clamp16(int v) { return SInt16(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

}  // namespace

C_Text::C_Text()
    : m_Font(nullptr),
      m_NativeSize(42.0f),
      m_AllCaps(0),
      m_Black(0),
      m_Bounds{0, 0, 0, 0},
      m_Border(0),
      m_Boundary{0, 0, 0, 0},
      m_DescentGuide(0),
      m_LeadingGuide(0) {
  std::memset(m_Text, 0, sizeof m_Text);
}

C_Text::~C_Text() {}

void C_Text::Font(C_Font* font) {
  m_Font = font;
  CalcBounds();
}

C_Font* C_Text::Font() { return m_Font; }

void C_Text::AllCaps(char* s) {
  if (!s) return;
  // Capitals of every script with letter case (ß becomes SS, Greek and Cyrillic their
  // capitals); they may take more bytes than the letters, but never more than the text had
  // here, where the buffer's size is not known.
  char upper[kTextCapacity];
  toolbox::UpperCaseText(s, upper, sizeof upper);
  CopyCStringBounded(upper, s, std::strlen(s) + 1);
}

void C_Text::AllCapsOn(bool on) {
  m_AllCaps = on;
  CalcBounds();
}

bool C_Text::AllCapsOn() { return m_AllCaps != 0; }

void C_Text::Text(const char* s) {
  // Longer input is cut at the last character that ends within the buffer's 2047 bytes.
  if (m_AllCaps)
    toolbox::UpperCaseText(s, m_Text, sizeof m_Text);
  else
    CopyCStringBounded(s, m_Text, sizeof m_Text);
  CalcBounds();
}

char* C_Text::Text() { return m_Text; }

void C_Text::Black(bool on) { m_Black = on; }
bool C_Text::Black() { return m_Black != 0; }

Rect C_Text::Bounds() { return m_Bounds; }
Rect C_Text::Boundary() { return m_Boundary; }

void C_Text::CalcBounds() {
  UseText();
  QDTextBounds(SInt16(std::strlen(m_Text)), m_Text, &m_Bounds);
  m_Bounds.left = Clamp16(m_Bounds.left - 1);
  m_Bounds.top = Clamp16(m_Bounds.top - 2);
  m_Bounds.right = Clamp16(m_Bounds.right + 2);
  m_Bounds.bottom = Clamp16(m_Bounds.bottom + 1);
  CalcGuides();
}

void C_Text::CalcGuides() {
  m_Boundary.top = Clamp16(m_Bounds.top - m_Border);
  m_Boundary.left = Clamp16(m_Bounds.left - m_Border);
  m_Boundary.bottom = Clamp16(m_Bounds.bottom + m_Border);
  m_Boundary.right = Clamp16(m_Bounds.right + m_Border);
  m_DescentGuide = m_Bounds.bottom - Descent();
  m_LeadingGuide = m_Bounds.left - Leading();
}

void C_Text::DrawGuides(int x, int y) {
  if (!G_LayoutLines) return;
  auto frame = [&](int top, int left, int bottom, int right, UInt16 r, UInt16 g, UInt16 b) {
    const RGBColor colour{r, g, b};
    RGBForeColor(&colour);
    const Rect box{Clamp16(y + top), Clamp16(x + left), Clamp16(y + bottom), Clamp16(x + right)};
    FrameRect(&box);
  };
  frame(m_Bounds.top, m_Bounds.left, m_Bounds.bottom, m_Bounds.right, 0xFFFF, 0xFFFF, 0xFFFF);
  if (m_Border != 0) frame(m_Boundary.top, m_Boundary.left, m_Boundary.bottom, m_Boundary.right, 0, 0, 0xFFFF);
  frame(m_DescentGuide, m_Boundary.left, m_DescentGuide + 1, m_Boundary.right, 0, 0xFFFF, 0);
  frame(m_Boundary.top, m_LeadingGuide, m_Boundary.bottom, m_LeadingGuide + 1, 0xFFFF, 0, 0);
}

void C_Text::Border(int pixels) {
  m_Border = pixels;
  CalcGuides();
}

int C_Text::Border() { return m_Border; }

int C_Text::Length() { return m_Boundary.right - m_Boundary.left; }
int C_Text::Height() { return m_Boundary.bottom - m_Boundary.top; }
int C_Text::Descent() { return m_Bounds.bottom; }
int C_Text::Leading() { return m_Bounds.left; }

void C_Text::NativeSize(float size) {
  m_NativeSize = size;
  CalcBounds();
}

float C_Text::NativeSize() { return m_NativeSize; }

float C_Text::SizeLengthFactor() { return float(Length()) / m_NativeSize; }
float C_Text::SizeHeightFactor() { return float(Height()) / m_NativeSize; }

void C_Text::UseText() {
  if (!m_Font) return;
  float size = m_NativeSize;
  if (m_Font->FontNumber() == C_Font::kZapfino) size = m_NativeSize * 0.7f;
  // Sizes beyond a 16-bit point size are drawn at the largest one.
  TextSize(PortCoordinate(size));
  m_Font->UseFont();
}

bool C_Text::IsMacRoman() {
  const std::size_t length = std::strlen(m_Text);
  for (std::size_t i = 0; i < length;) {
    char32_t c = 0;
    i += toolbox::Utf8Decode(m_Text, length, i, &c);
    if (c >= 0x80 && toolbox::UnicodeToMacRoman(c) < 0) return false;
  }
  return true;
}

void C_Text::Draw(float x, float y) {
  const UInt16 level = m_Black ? 0 : 0xFFFF;
  const RGBColor colour{level, level, level};
  RGBForeColor(&colour);
  const SInt16 penX = PortCoordinate(x);
  const SInt16 penY = PortCoordinate(y);
  MoveTo(penX, penY);
  DrawText(m_Text, 0, SInt16(std::strlen(m_Text)));
  DrawGuides(penX, penY);
}
