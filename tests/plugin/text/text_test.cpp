// C_Text: capitals, the Zapfino size, the widened glyph box and its border, drawing at a
// truncated pen, colours, guides, virtual dispatch of the metrics, and the box after any order
// of changes (it is measured when read, and reused for the same text, font and size).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/text/C_Text.h"
#include "tests/plugin/text/TextTestSupport.h"
#include "tests/support/TestSupport.h"
#include "toolbox/internal/GrafPortImpl.h"

namespace {

using texttest::Canvas;
using texttest::InkOf;

struct CapsCase {
  const char* name;
  const char* in;
  const char* out;
};

class AllCaps : public testing::TestWithParam<CapsCase> {};

TEST_P(AllCaps, UpperCasesEveryCasedScript) {
  C_Text text;
  char buffer[64];
  std::strcpy(buffer, GetParam().in);
  text.AllCaps(buffer);
  EXPECT_STREQ(buffer, GetParam().out);
  // Text set with capitals on is stored in capitals.
  text.AllCapsOn(true);
  text.Text(GetParam().in);
  EXPECT_STREQ(text.Text(), GetParam().out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, AllCaps, testing::Values(
    CapsCase{"FrenchAccents", "école façade père", "ÉCOLE FAÇADE PÈRE"},
    CapsCase{"OtherLatinAccents", "mañana á ä ü œ", "MAÑANA Á Ä Ü Œ"},
    CapsCase{"SharpS", "straße", "STRASSE"},
    CapsCase{"Greek", "νύχτα και θάλασσα", "ΝΎΧΤΑ ΚΑΙ ΘΆΛΑΣΣΑ"},
    CapsCase{"Cyrillic", "дорога домой", "ДОРОГА ДОМОЙ"},
    CapsCase{"NoCaseStaysAsItIs", "東京の夜 שיר 🌙", "東京の夜 שיר 🌙"},
    CapsCase{"Ascii", "Track 07 - {x}", "TRACK 07 - {X}"},
    CapsCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<CapsCase>& info) { return std::string(info.param.name); });
// clang-format on

class TextTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    font.FontNumber(6);
    G_LayoutLines = 0;
  }
  void TearDown() override { G_LayoutLines = 0; }
  C_Font font;
};

TEST_F(TextTest, AllCapsTakesEffectAtTheNextText) {
  C_Text text;
  text.Font(&font);
  text.Text("shine on");
  text.AllCapsOn(true);
  EXPECT_STREQ(text.Text(), "shine on");
  text.Text("shine on");
  EXPECT_STREQ(text.Text(), "SHINE ON");
  EXPECT_TRUE(text.AllCapsOn());
}

TEST_F(TextTest, ZapfinoIsSetAtSevenTenthsOfTheSize) {
  Canvas canvas(8, 8);
  C_Font zapfino;
  zapfino.FontNumber(16);
  C_Text text;
  text.Font(&zapfino);
  CGrafPtr port = nullptr;
  GetPort(&port);
  text.NativeSize(42);
  text.UseText();
  EXPECT_EQ(port->textSize, 29);
  text.NativeSize(30);
  text.UseText();
  EXPECT_EQ(port->textSize, 21);
  text.Font(&font);
  text.UseText();
  EXPECT_EQ(port->textSize, 30);
  EXPECT_EQ(port->textFont, font.FontID());
}

TEST_F(TextTest, BoundsAreTheGlyphBoxWidenedAndTheBorderGrowsTheBoundary) {
  Canvas canvas(8, 8);
  C_Text text;
  text.Font(&font);
  text.NativeSize(40);
  text.Text("Agency gjq");
  TextSize(40);
  font.UseFont();
  Rect glyphs;
  QDTextBounds(10, "Agency gjq", &glyphs);
  const Rect b = text.Bounds();
  EXPECT_EQ(b.left, glyphs.left - 1);
  EXPECT_EQ(b.top, glyphs.top - 2);
  EXPECT_EQ(b.right, glyphs.right + 2);
  EXPECT_EQ(b.bottom, glyphs.bottom + 1);
  EXPECT_EQ(text.Descent(), b.bottom);
  EXPECT_EQ(text.Leading(), b.left);
  EXPECT_GT(text.Descent(), 3);  // g, j and q reach below the baseline

  const int length = text.Length(), height = text.Height(), descent = text.Descent(), leading = text.Leading();
  text.Border(5);
  EXPECT_EQ(text.Length(), length + 10);
  EXPECT_EQ(text.Height(), height + 10);
  EXPECT_EQ(text.Descent(), descent);
  EXPECT_EQ(text.Leading(), leading);
  EXPECT_FLOAT_EQ(text.SizeLengthFactor(), float(length + 10) / 40);
  EXPECT_FLOAT_EQ(text.SizeHeightFactor(), float(height + 10) / 40);
}

TEST_F(TextTest, DrawingPutsThePenAtTheTruncatedPositionAndStaysInTheBox) {
  C_Text text;
  text.Font(&font);
  text.NativeSize(30);
  text.Text("Hello, World");
  Canvas truncated(300, 80);
  text.UseText();
  text.Draw(10.9f, 50.9f);
  Canvas exact(300, 80);
  text.UseText();
  text.Draw(10.0f, 50.0f);
  EXPECT_EQ(std::memcmp(truncated.image.ImageBuffer(), exact.image.ImageBuffer(), 300 * 80 * 4), 0);
  const texttest::Ink ink = InkOf(exact.image, 0);
  ASSERT_FALSE(ink.Empty());
  const Rect b = text.Bounds();
  EXPECT_GE(ink.x0, 10 + b.left);
  EXPECT_LE(ink.x1, 10 + b.right);
  EXPECT_GE(ink.y0, 50 + b.top);
  EXPECT_LE(ink.y1, 50 + b.bottom);
  // The widening leaves at least one clear pixel on every side.
  EXPECT_GE(ink.x0 - (10 + b.left), 1);
  EXPECT_GE(10 + b.right - ink.x1, 1);
}

TEST_F(TextTest, BlackTextOnWhite) {
  C_Text text;
  text.Font(&font);
  text.Text("Ink");
  text.Black(true);
  Canvas canvas(120, 60);
  canvas.image.Erase(1.0f);
  text.UseText();
  text.Draw(5, 45);
  int darkest = 255;
  for (int i = 0; i < 120 * 60; ++i) {
    const unsigned char* p = canvas.image.ImageBuffer() + i * 4;
    EXPECT_EQ(p[1], p[2]);  // grey only
    darkest = std::min<int>(darkest, p[1]);
  }
  EXPECT_EQ(darkest, 0);
}

TEST_F(TextTest, AMissingFontMeasuresInThePortFont) {
  Canvas canvas(8, 8);
  C_Text text;
  text.NativeSize(30);
  TextSize(20);
  text.Text("Plain");
  EXPECT_GT(text.Length(), 10);
  CGrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_EQ(port->textSize, 20);  // UseText without a font changes nothing
}

TEST_F(TextTest, TextLongerThanTheBufferIsCut) {
  C_Text text;
  const std::string longText(5000, 'w');
  text.Text(longText.c_str());
  EXPECT_EQ(std::strlen(text.Text()), 2047u);
}

TEST_F(TextTest, GuidesAreDrawnOnlyWithLayoutLines) {
  C_Text text;
  text.Font(&font);
  text.NativeSize(30);
  text.Border(4);
  text.Text("ab");
  Canvas off(200, 80);
  text.UseText();
  text.Draw(20, 50);
  G_LayoutLines = 1;
  Canvas on(200, 80);
  text.UseText();
  text.Draw(20, 50);
  const Rect b = text.Bounds(), boundary = text.Boundary();
  auto at = [&](C_Image& image, int x, int y) { return image.ImageBuffer() + (y * 200 + x) * 4; };
  // White bounds, blue boundary, green descent guide at the bounds' bottom, red leading guide.
  EXPECT_EQ(at(on.image, 20 + b.left + 3, 50 + b.top)[1], 0xFF);
  const unsigned char* blue = at(on.image, 20 + boundary.left + 5, 50 + boundary.top);
  EXPECT_EQ(blue[1], 0);
  EXPECT_EQ(blue[3], 0xFF);
  const unsigned char* green = at(on.image, 20 + boundary.left + 1, 50 + b.bottom - text.Descent());
  EXPECT_EQ(green[2], 0xFF);
  EXPECT_EQ(green[1], 0);
  const unsigned char* red = at(on.image, 20 + b.left - text.Leading(), 50 + boundary.bottom - 2);
  EXPECT_EQ(red[1], 0xFF);
  EXPECT_EQ(red[2], 0);
  EXPECT_EQ(at(off.image, 20 + boundary.left + 5, 50 + boundary.top)[3], 0);
}

// Metrics go through the virtual slots: an override changes the base algorithms.
class ShiftedText : public C_Text {
 public:
  virtual int Leading() override { return C_Text::Leading() + 7; }
  virtual int Length() override { return 1000; }
};

TEST_F(TextTest, OverriddenMetricsChangeTheBaseAlgorithms) {
  ShiftedText text;
  text.Font(&font);
  text.NativeSize(42);
  text.Text("x");
  EXPECT_FLOAT_EQ(text.SizeLengthFactor(), 1000.0f / 42);
  // The leading guide is bounds.left - Leading(), so the override shows there.
  G_LayoutLines = 1;
  Canvas canvas(100, 100);
  text.Draw(50, 60);
  const Rect b = text.Bounds();
  const unsigned char* red = canvas.image.ImageBuffer() + ((60 + b.bottom - 1) * 100 + 50 - 7) * 4;
  EXPECT_EQ(red[1], 0xFF);
  EXPECT_EQ(red[2], 0);
}

// A text is measured when it is read, and a measurement is reused for the same text, font and
// whole point size: whatever the order of changes, the box is that of a text given the last
// ones at once, also when the font object's number changed under the text.
struct ChangeCase {
  const char* name;
  void (*change)(C_Text& text, C_Font& font);
  int fontNumber;
  const char* text;
  float size;
};

class MeasuredAfterChanges : public testing::TestWithParam<ChangeCase> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_P(MeasuredAfterChanges, TheBoxIsThatOfAFreshText) {
  const ChangeCase& c = GetParam();
  C_Font font;
  font.FontNumber(6);
  C_Text text;
  text.Font(&font);
  text.Text("Harbour Lights");
  text.NativeSize(42);
  ASSERT_GT(text.Length(), 0);  // measured once before the changes
  c.change(text, font);

  C_Font freshFont;
  freshFont.FontNumber(c.fontNumber);
  C_Text fresh;
  fresh.NativeSize(c.size);
  fresh.Font(&freshFont);
  fresh.Text(c.text);
  EXPECT_EQ(text.Length(), fresh.Length());
  EXPECT_EQ(text.Height(), fresh.Height());
  EXPECT_EQ(text.Descent(), fresh.Descent());
  EXPECT_EQ(text.Leading(), fresh.Leading());
  const Rect a = text.Bounds(), b = fresh.Bounds();
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, MeasuredAfterChanges,
                         testing::Values(ChangeCase{"SizeAndBack",
                                                    [](C_Text& t, C_Font&) {
                                                      t.NativeSize(17);
                                                      (void)t.Length();
                                                      t.NativeSize(42);
                                                    },
                                                    6, "Harbour Lights", 42},
                                         ChangeCase{"TwoSizesInTurn",
                                                    [](C_Text& t, C_Font&) {
                                                      for (float size : {17.0f, 42.0f, 17.0f, 42.0f, 17.0f}) {
                                                        t.NativeSize(size);
                                                        (void)t.Length();
                                                      }
                                                    },
                                                    6, "Harbour Lights", 17},
                                         ChangeCase{"ThreeSizesInTurn",
                                                    [](C_Text& t, C_Font&) {
                                                      for (float size : {17.0f, 23.0f, 42.0f, 17.0f, 23.0f}) {
                                                        t.NativeSize(size);
                                                        (void)t.Length();
                                                      }
                                                    },
                                                    6, "Harbour Lights", 23},
                                         ChangeCase{"FractionOfTheSameWholeSize",
                                                    [](C_Text& t, C_Font&) { t.NativeSize(42.7f); }, 6,
                                                    "Harbour Lights", 42},
                                         ChangeCase{"NewTextThenSize",
                                                    [](C_Text& t, C_Font&) {
                                                      t.Text("Night Trains");
                                                      t.NativeSize(23);
                                                    },
                                                    6, "Night Trains", 23},
                                         ChangeCase{"FontNumberChangedThenSizeSet",
                                                    [](C_Text& t, C_Font& f) {
                                                      f.FontNumber(13);
                                                      t.NativeSize(42);
                                                    },
                                                    13, "Harbour Lights", 42},
                                         ChangeCase{"FontNumberChangedThenFontSet",
                                                    [](C_Text& t, C_Font& f) {
                                                      f.FontNumber(9);
                                                      t.Font(&f);
                                                    },
                                                    9, "Harbour Lights", 42},
                                         ChangeCase{"ZapfinoAtTheSameSize",
                                                    [](C_Text& t, C_Font& f) {
                                                      f.FontNumber(C_Font::kZapfino);
                                                      t.Font(&f);
                                                    },
                                                    C_Font::kZapfino, "Harbour Lights", 42},
                                         ChangeCase{"TextAndBackAgain",
                                                    [](C_Text& t, C_Font&) {
                                                      t.Text("x");
                                                      (void)t.Length();
                                                      t.Text("Harbour Lights");
                                                    },
                                                    6, "Harbour Lights", 42},
                                         ChangeCase{"CapitalsAtTheNextText",
                                                    [](C_Text& t, C_Font&) {
                                                      t.AllCapsOn(true);
                                                      t.Text("Harbour Lights");
                                                    },
                                                    6, "HARBOUR LIGHTS", 42},
                                         ChangeCase{"Emptied", [](C_Text& t, C_Font&) { t.Text(""); }, 6, "", 42}),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
