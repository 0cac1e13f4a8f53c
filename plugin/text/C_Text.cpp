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
      m_LeadingGuide(0),
      m_Stale(1),
      m_Measured{},
      m_NextMeasurement(0) {
  std::memset(m_Text, 0, sizeof m_Text);
  std::memset(m_MeasuredText, 0, sizeof m_MeasuredText);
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

Rect C_Text::Bounds() {
  Measure();
  return m_Bounds;
}

Rect C_Text::Boundary() {
  Measure();
  return m_Boundary;
}

void C_Text::CalcBounds() {
  // The box is measured when it is next read: a text is given its font, text and size one
  // after another, and the layouts try several sizes before they read it.
  m_Stale = 1;
}

void C_Text::Measure() {
  if (!m_Stale) return;
  m_Stale = 0;
  UseText();
  const SInt32 number = m_Font ? m_Font->FontNumber() : 0;
  const SInt32 id = m_Font ? m_Font->FontID() : 0;
  const SInt32 size = PointSize();
  // Without a font the port's own font is measured, which may have changed: never reused.
  if (std::strcmp(m_Text, m_MeasuredText) != 0) {
    for (Measurement& m : m_Measured) m.valid = 0;
    std::memcpy(m_MeasuredText, m_Text, sizeof m_MeasuredText);
  }
  const Measurement* found = nullptr;
  for (const Measurement& m : m_Measured)
    if (m_Font && m.valid && m.fontNumber == number && m.fontID == id && m.size == size) found = &m;
  if (!found) {
    Rect box;
    QDTextBounds(SInt16(std::strlen(m_Text)), m_Text, &box);
    box.left = Clamp16(box.left - 1);
    box.top = Clamp16(box.top - 2);
    box.right = Clamp16(box.right + 2);
    box.bottom = Clamp16(box.bottom + 1);
    Measurement& slot = m_Measured[m_NextMeasurement];
    m_NextMeasurement = (m_NextMeasurement + 1) % kMeasurements;
    slot = Measurement{m_Font ? 1 : 0, number, id, size, box};
    found = &slot;
  }
  m_Bounds = found->bounds;
  CalcGuides();
}

void C_Text::CalcGuides() {
  // A text not yet measured gets its guides with its box.
  if (m_Stale) return;
  m_Boundary.top = Clamp16(m_Bounds.top - m_Border);
  m_Boundary.left = Clamp16(m_Bounds.left - m_Border);
  m_Boundary.bottom = Clamp16(m_Bounds.bottom + m_Border);
  m_Boundary.right = Clamp16(m_Bounds.right + m_Border);
  m_DescentGuide = m_Bounds.bottom - Descent();
  m_LeadingGuide = m_Bounds.left - Leading();
}

void C_Text::DrawGuides(int x, int y) {
  if (!G_LayoutLines) return;
  Measure();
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

int C_Text::Length() {
  Measure();
  return m_Boundary.right - m_Boundary.left;
}

int C_Text::Height() {
  Measure();
  return m_Boundary.bottom - m_Boundary.top;
}

int C_Text::Descent() {
  Measure();
  return m_Bounds.bottom;
}

int C_Text::Leading() {
  Measure();
  return m_Bounds.left;
}

void C_Text::NativeSize(float size) {
  m_NativeSize = size;
  CalcBounds();
}

float C_Text::NativeSize() { return m_NativeSize; }

float C_Text::SizeLengthFactor() { return float(Length()) / m_NativeSize; }
float C_Text::SizeHeightFactor() { return float(Height()) / m_NativeSize; }

SInt16 C_Text::PointSize() {
  if (!m_Font) return 0;
  float size = m_NativeSize;
  if (m_Font->FontNumber() == C_Font::kZapfino) size = m_NativeSize * 0.7f;
  // Sizes beyond a 16-bit point size are drawn at the largest one.
  return PortCoordinate(size);
}

void C_Text::UseText() {
  if (!m_Font) return;
  TextSize(PointSize());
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
