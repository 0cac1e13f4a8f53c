// Text of every writing system drawn through QuickDraw: shaped, in its direction, with fallback
// fonts and colour emoji, as Qt's own text layout draws it (no "?", no empty boxes), inside the
// measured box, light on dark and dark on light; and what hostile text costs.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WritingSystems.h"
#include "toolbox/Fonts.h"
#include "toolbox/internal/FontsImpl.h"
#include "toolbox/QuickDraw.h"
#include "toolbox/TextEncoding.h"

namespace {

using testsupport::WritingSample;

constexpr int kWidth = 1000, kHeight = 140, kPenX = 20, kPenY = 95, kSize = 44;

// The picture QuickDraw draws of the text, as an image; `dark` draws black on white.
QImage DrawnByQuickDraw(const std::string& text, SInt16 family, bool dark, Rect* box, int* width) {
  std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 4, dark ? 0xFF : 0x00);
  for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, kHeight, kWidth};
  EXPECT_EQ(NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0,
                             reinterpret_cast<Ptr>(pixels.data()), 4 * kWidth),
            noErr);
  CGrafPtr previous = nullptr;
  GetGWorld(&previous, nullptr);
  SetGWorld(world, nullptr);
  TextFont(family);
  TextSize(kSize);
  const UInt16 level = dark ? 0 : 0xFFFF;
  const RGBColor colour{level, level, level};
  RGBForeColor(&colour);
  QDTextBounds(SInt16(text.size()), text.data(), box);
  *width = TextWidth(text.data(), 0, SInt16(text.size()));
  MoveTo(kPenX, kPenY);
  DrawText(text.data(), 0, SInt16(text.size()));
  SetGWorld(previous, nullptr);
  DisposeGWorld(world);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = &pixels[(std::size_t(y) * kWidth + x) * 4];
      image.setPixel(x, y, qRgb(p[1], p[2], p[3]));
    }
  return image;
}

// The same text drawn by Qt's own text layout in the same font, and whether Qt found a glyph for
// every character (glyph 0 is the empty box of a font that lacks one).  Emoji sequences are set
// in the colour emoji family, without the variation selector that family lacks, so that Qt
// joins them as the family's own ligatures do.
QImage DrawnByQt(const std::string& text, SInt16 family, bool dark, bool* everyGlyph) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(dark ? Qt::white : Qt::black);
  const QFont font = toolbox::FontForFamily(family, kSize, 0);
  QString string = QString::fromStdString(toolbox::Utf8Sanitized(text));
  string.remove(QChar(0xFE0F));
  QList<QTextLayout::FormatRange> emoji;
  const QList<uint> points = string.toUcs4();
  int unit = 0;
  for (qsizetype i = 0; i < points.size(); ++i) {
    const bool part = points[i] >= 0x1F000 || points[i] == 0x200D;
    if (part && (emoji.isEmpty() || emoji.back().start + emoji.back().length != unit)) {
      QTextLayout::FormatRange range;
      range.start = unit;
      range.length = 0;
      range.format.setFontFamilies({QStringLiteral("Noto Color Emoji")});
      emoji.push_back(range);
    }
    const int units = points[i] > 0xFFFF ? 2 : 1;
    if (part) emoji.back().length += units;
    unit += units;
  }
  QTextLayout layout(string, font);
  layout.setFormats(emoji);
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  *everyGlyph = true;
  for (const QGlyphRun& run : layout.glyphRuns())
    for (quint32 glyph : run.glyphIndexes())
      if (glyph == 0) *everyGlyph = false;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(dark ? Qt::black : Qt::white);
  layout.draw(&painter, QPointF(kPenX, kPenY - line.ascent()));
  return image;
}

// How far apart two pictures are: the summed difference over the summed ink of the reference.
double Difference(const QImage& a, const QImage& b, bool dark) {
  double difference = 0, ink = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int shift : {0, 8, 16}) {
        const int u = (p >> shift) & 0xFF, v = (q >> shift) & 0xFF;
        difference += std::abs(u - v);
        ink += dark ? 255 - v : v;
      }
    }
  return ink > 0 ? difference / ink : 0;
}

// Pixels with colour in them (red, green and blue apart), as emoji have and text has not.
int ColouredPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const QRgb p = image.pixel(x, y);
      const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
      if (hi - lo > 60) ++count;
    }
  return count;
}

bool HasEmoji(const std::string& name) { return name.rfind("Emoji", 0) == 0 || name == "Mixed"; }

class TextDrawing : public testing::TestWithParam<WritingSample> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_P(TextDrawing, DrawsWhatQtsOwnLayoutDrawsInsideTheMeasuredBox) {
  const WritingSample& sample = GetParam();
  // Gillius ADF (Gill Sans Light's stand-in, the screen font) has Latin only: everything else
  // comes from fallback fonts.
  Str255 name;
  CopyCStringToPascal("Gill Sans Light", name);
  SInt16 family = 0;
  GetFNum(name, &family);
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "black on white" : "white on black");
    Rect box{};
    int width = 0;
    const QImage ours = DrawnByQuickDraw(sample.text, family, dark, &box, &width);
    bool everyGlyph = false;
    const QImage qt = DrawnByQt(sample.text, family, dark, &everyGlyph);
    EXPECT_TRUE(everyGlyph) << "a character without a glyph in any installed font";
    EXPECT_LT(Difference(ours, qt, dark), 0.25);
    EXPECT_EQ(ColouredPixels(ours) > 100, HasEmoji(sample.name));
    EXPECT_EQ(ColouredPixels(qt) > 100, HasEmoji(sample.name));
    EXPECT_GT(box.right - box.left, 10);
    // Every pixel drawn lies inside the box measured for it.
    const QRgb background = dark ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (ours.pixel(x, y) != background) {
          ASSERT_GE(x, kPenX + box.left);
          ASSERT_LT(x, kPenX + box.right);
          ASSERT_GE(y, kPenY + box.top);
          ASSERT_LT(y, kPenY + box.bottom);
        }
    // The advance measured is the one the glyphs were placed by.
    EXPECT_NEAR(width, box.right, 0.2 * kSize);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextDrawing, testing::ValuesIn(testsupport::WritingSamples()),
                         [](const testing::TestParamInfo<WritingSample>& info) { return info.param.name; });

TEST(TextDrawing, RightToLeftTextRunsRightToLeft) {
  testsupport::EnsureApplication();
  // The first letter of a Hebrew word is drawn to the right of the last one: the word measured
  // alone and as the last letter's box decide where they are.
  Rect whole{}, first{}, last{};
  int width = 0;
  const std::string word = "שלום";  // shin first, final mem last
  DrawnByQuickDraw(word, 0, false, &whole, &width);
  DrawnByQuickDraw("ש", 0, false, &first, &width);
  DrawnByQuickDraw("ם", 0, false, &last, &width);
  (void)whole;
  QImage drawn = DrawnByQuickDraw(word, 0, false, &whole, &width);
  // The ink of the word's right end matches the shin: find the rightmost inked column.
  int right = 0, left = kWidth;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (qRed(drawn.pixel(x, y)) > 128) {
        right = std::max(right, x);
        left = std::min(left, x);
      }
  QImage shin = DrawnByQuickDraw("ש", 0, false, &first, &width);
  // Compare the word's rightmost glyph-wide strip with the shin drawn alone at the word's end.
  const int shinWidth = first.right - first.left;
  int same = 0, inked = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int dx = 0; dx < shinWidth; ++dx) {
      const bool a = qRed(drawn.pixel(right - dx, y)) > 128;
      const bool b = qRed(shin.pixel(kPenX + first.right - 1 - dx, y)) > 128;
      if (a || b) ++inked;
      if (a && b) ++same;
    }
  EXPECT_GT(double(same) / std::max(inked, 1), 0.6);
  EXPECT_GT(right - left, 3 * shinWidth);
}

}  // namespace

namespace {

// Hostile texts: each is measured and drawn into a small world whose buffer has guard bytes on
// both sides, which must stay as they were (the time each takes is measured in bench/).
struct Hostile {
  const char* name;
  std::string text;
};

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

class HostileText : public testing::TestWithParam<Hostile> {};

TEST_P(HostileText, StaysInsideThePort) {
  testsupport::EnsureApplication();
  constexpr int width = 256, height = 64, guard = 4096;
  std::vector<unsigned char> buffer(std::size_t(width) * height * 4 + 2 * guard, 0x5A);
  unsigned char* pixels = buffer.data() + guard;
  std::fill(pixels, pixels + width * height * 4, 0);
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, height, width};
  ASSERT_EQ(NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels),
                             4 * width),
            noErr);
  CGrafPtr previous = nullptr;
  GetGWorld(&previous, nullptr);
  SetGWorld(world, nullptr);
  TextSize(30);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  const std::string& text = GetParam().text;
  // QuickDraw takes at most 32767 bytes at a time.
  const SInt16 count = SInt16(std::min<std::size_t>(text.size(), 32767));
  Rect box{};
  QDTextBounds(count, text.data(), &box);
  MoveTo(4, 40);
  DrawText(text.data(), 0, count);
  SetGWorld(previous, nullptr);
  DisposeGWorld(world);
  for (int i = 0; i < guard; ++i) {
    ASSERT_EQ(buffer[std::size_t(i)], 0x5A);
    ASSERT_EQ(buffer[buffer.size() - 1 - std::size_t(i)], 0x5A);
  }
  int inked = 0;
  for (int i = 0; i < width * height; ++i) inked += pixels[i * 4 + 1] != 0;
  EXPECT_GT(inked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileText,
    testing::Values(Hostile{"TenThousandCombiningMarks", "a" + Repeat("\u0301", 10000)},
                    // NOLINTNEXTLINE(misc-misleading-bidirectional): the bidirectional controls are meant.
                    Hostile{"BidiControlBomb", Repeat("\u202E\u2067x\u202Dא", 2000)},
                    Hostile{"FiveThousandEmoji", Repeat("😀", 5000)}),
    [](const testing::TestParamInfo<Hostile>& info) { return info.param.name; });

}  // namespace
