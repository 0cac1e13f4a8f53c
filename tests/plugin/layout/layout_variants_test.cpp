// The layouts without lyrics: where the case viewport and the text go for worked examples,
// with the text's own size fixed by a stand-in block; and the time text's position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/plugin/layout/LayoutTestSupport.h"

namespace layouttest {
namespace {

struct Placed {
  float x, y;
  int a, b;  // run of lines; -2 for the whole block
};

struct PlaceCase {
  const char* name;
  int layout;
  int W, H;    // layout area
  int cw, ch;  // case proposal
  int L, h;    // text size at the render size 42
  int lines;
  GLRect cd;
  std::vector<Placed> draws;
  float length;  // the text's rendered length afterwards
  float limit;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacementTest, ViewportTextPositionAndLimit) {
  const PlaceCase& c = GetParam();
  TestLayout layout;
  FakeBlock block(c.L, c.h, c.lines);
  block.Border(5);
  layout.UseBlock(&block);
  layout.LayoutArea(c.W, c.H);
  layout.Lyrics(false);
  layout.Layout(c.layout, false);
  layout.TextSize(42);
  layout.CDBounds(GLRect{0, 0, c.cw, c.ch});
  switch (c.layout) {
    case 1: layout.Right(); break;
    case 2: layout.Left(); break;
    case 3: layout.Top(); break;
    case 4: layout.Bottom(); break;
    case 5: layout.Split(); break;
    case 6: layout.Corner(true); break;
    default: FAIL();
  }
  ExpectPlacement(layout.CDBounds(), c.cd, block.draws, c.draws);
  EXPECT_NEAR(block.RenderLength(), c.length, 0.01f);
  EXPECT_NEAR(layout.Limit(), c.limit, 0.01f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Examples, PlacementTest,
    ::testing::Values(
        // The side layouts' model: the group case + text + margin centred, text vertically centred.
        PlaceCase{"RightExample", 1, 1000, 500, 400, 350, 300, 100, 3, {139, 5, 400, 500}, {{539, 205, -2, -2}}, 300, 0},
        // A case wider than H x R is capped at 571.4 and the limit is its height, 500.
        PlaceCase{"RightCapped", 1, 1000, 500, 600, 525, 300, 100, 3, {45, 5, 571, 500}, {{616.714f, 205, -2, -2}}, 300, 500},
        PlaceCase{"RightTooWide", 1, 1000, 500, 400, 350, 800, 100, 3, {5, 5, 400, 500}, {{405, 219.5f, -2, -2}}, 568, 0},
        PlaceCase{"RightTooTall", 1, 1000, 500, 400, 350, 300, 600, 3, {166, 5, 400, 500}, {{566.5f, 10, -2, -2}}, 245, 0},
        // In a narrow area the text would be squeezed to 2.2 pixels per em beside the case: the
        // case gives way to 390 - 238.1 - 21.9 instead, so the text keeps 10 pixels per em
        // (1000 x 10 / 42 long), and the limit tells the scene to shrink the case.
        PlaceCase{"RightSqueezed", 1, 390, 890, 274, 240, 1000, 100, 3, {5, 5, 129, 890}, {{134.98f, 438.1f, -2, -2}},
                  238.1f, 113.73f},
        PlaceCase{"LeftSqueezed", 2, 390, 890, 274, 240, 1000, 100, 3, {265, 5, 129, 890}, {{26.92f, 438.1f, -2, -2}},
                  238.1f, 113.73f},
        PlaceCase{"LeftExample", 2, 1000, 500, 400, 350, 300, 100, 3, {471, 5, 400, 500}, {{171, 205, -2, -2}}, 300, 0},
        PlaceCase{"LeftTooWide", 2, 1000, 500, 400, 350, 800, 100, 3, {605, 5, 400, 500}, {{37, 219.5f, -2, -2}}, 568, 0},
        PlaceCase{"TopExample", 3, 1000, 500, 400, 350, 300, 100, 3, {5, 20, 1000, 350}, {{355, 370.375f, -2, -2}}, 300, 0},
        // A case taller than W / R is capped at W x 7 / 8 and the limit is that height.  R is the
        // float 1.1428572, a little above 8 / 7: 400 / R is 349.99997, so the viewport is 349 high.
        PlaceCase{"TopCapped", 3, 400, 900, 571, 500, 300, 100, 3, {5, 216, 400, 349}, {{55, 566.25f, -2, -2}}, 300, 350},
        PlaceCase{"TopTooTall", 3, 1000, 500, 400, 350, 300, 200, 3, {5, 5, 1000, 350}, {{406.9375f, 355, -2, -2}}, 196.125f, 0},
        PlaceCase{"BottomExample", 4, 1000, 500, 400, 350, 300, 100, 3, {5, 139, 1000, 350}, {{355, 39.625f, -2, -2}}, 300, 0},
        PlaceCase{"BottomCapped", 4, 400, 900, 571, 500, 300, 100, 3, {5, 343, 400, 349}, {{55, 243.75f, -2, -2}}, 300, 350},
        PlaceCase{"BottomTooTall", 4, 1000, 500, 400, 350, 300, 200, 3, {5, 155, 1000, 350}, {{406.9375f, 24.25f, -2, -2}}, 196.125f, 0},
        // Half the render size, at (b + m, b + m) with m = 0.02 x min(W, H).
        PlaceCase{"Corner", 6, 1000, 500, 400, 350, 300, 100, 3, {305, 80, 400, 350}, {{15, 15, -2, -2}}, 150, 0},
        PlaceCase{"Split", 5, 1000, 500, 400, 350, 300, 150, 3, {5, 96, 1000, 350},
                  {{394.53f, 447.307f, 0, 0}, {394.53f, 21.45f, 1, 3}}, 220.943f, 0},
        // Capped at 404 / R = 353.49997: the case fills the gap between the parts, rounded to
        // 354, and the limit is that height.
        PlaceCase{"SplitCapped", 5, 404, 900, 571, 500, 300, 150, 3, {5, 301, 404, 354},
                  {{57, 655.25f, 0, 0}, {57, 198.75f, 1, 3}}, 300, 354},
        // With one line only the upper part is drawn.
        PlaceCase{"SplitOneLine", 5, 1000, 500, 400, 350, 300, 60, 1, {5, 79, 1000, 350}, {{358.625f, 430, 0, 0}}, 292.75f, 0},
        // With no lines the case is centred vertically and nothing is drawn.
        PlaceCase{"SplitNoLines", 5, 1000, 500, 400, 350, 300, 60, 0, {5, 80, 1000, 350}, {}, 300, 0}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(CornerTest, PlacementPassDrawsNothingAndKeepsTheProposal) {
  TestLayout layout;
  FakeBlock block(300, 100);
  layout.UseBlock(&block);
  layout.LayoutArea(1000, 500);
  layout.TextSize(42);
  layout.CDBounds(GLRect{0, 0, 1200, 1050});  // larger than the area: the corner keeps it
  layout.Corner(false);
  EXPECT_TRUE(block.draws.empty());
  const GLRect cd = layout.CDBounds();
  EXPECT_EQ(cd.x, -100 + 5);
  EXPECT_EQ(cd.y, -275 + 5);
  EXPECT_EQ(cd.width, 1200);
  EXPECT_EQ(cd.height, 1050);
  EXPECT_EQ(layout.Limit(), 0);
}

// Areas smaller than anything that fits: sizes stay finite and the text shrinks to nothing.
TEST(DegenerateAreaTest, TinyAreasGiveFiniteSizesAndNoVisibleText) {
  GLCanvas canvas(32, 32);
  for (int layoutNumber = 0; layoutNumber <= 7; ++layoutNumber)
    for (int lyrics = 0; lyrics <= 1; ++lyrics)
      for (int side : {0, 4, 10, 11, 14}) {
        TestLayout layout;
        FakeBlock block(3000, 900);
        block.Border(5);
        layout.UseBlock(&block);
        layout.Area(side, side);
        layout.Lyrics(lyrics != 0);
        layout.Layout(layoutNumber, false);
        layout.TextSize(42);
        layout.CDBounds(GLRect{0, 0, 571, 500});
        layout.Render();
        layout.TextSize(42);
        layout.RenderExtraCorner();
        const GLRect cd = layout.CDBounds();
        SCOPED_TRACE(::testing::Message() << "layout " << layoutNumber << " lyrics " << lyrics << " side " << side);
        for (const auto& d : block.draws) {
          EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.renderSize));
        }
        EXPECT_TRUE(std::isfinite(block.RenderSize()));
        EXPECT_TRUE(std::isfinite(layout.Pos()));
        EXPECT_TRUE(std::isfinite(layout.Limit()));
        if (side <= 10) {
          // An area no larger than its border: nothing drawn, an empty viewport.
          EXPECT_TRUE(block.draws.empty());
          EXPECT_EQ(cd.width, 0);
          EXPECT_EQ(cd.height, 0);
        }
        // Without lyrics the case is capped inside the area; lyrics beside the case may leave it
        // a negative width, for which the scene draws no case.
        if (layoutNumber >= 1 && layoutNumber <= 5 && !lyrics) {
          EXPECT_GE(cd.width, 0);
        }
      }
}

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    font.FontNumber(6);
    layout.UseBlock(&block);
    layout.UseTime(&time);
    layout.Font(font);
    layout.LayoutArea(630, 470);
  }
  // The pen x the time should get: the colon's right end 1.1 x rs left of 0.985 of the width.
  float ExpectedX(const char* prefix, float rs) {
    C_Text measure;
    measure.Font(&font);
    measure.NativeSize(38);
    measure.Text(prefix);
    const float p = float(measure.Length() + measure.Leading());
    return 640 * 0.985f - p * (rs / 38.0f) - 1.1f * rs;
  }
  C_Font font;
  FakeBlock block{300, 100};
  FakeTime time;
  TestLayout layout;
};

TEST_F(TimeTest, MeasuresTheMinutesAndColon) {
  struct {
    const char* text;
    const char* prefix;
  } cases[] = {{"3:07", "3:"}, {"12:45", "12:"}, {"123:45", "123"}};
  for (const auto& c : cases) {
    char text[16];
    std::strcpy(text, c.text);
    layout.TimeString(text);
    layout.Layout(1, false);
    layout.TextSize(40);  // time at 0.7 x 40 = 28
    layout.Time();
    ASSERT_TRUE(time.drawn);
    EXPECT_FLOAT_EQ(time.RenderSize(), 28.0f);
    EXPECT_NEAR(time.lastX, ExpectedX(c.prefix, 28.0f), 0.01f) << c.text;
    EXPECT_NEAR(time.lastY, 0.03f * 470, 0.01f);
  }
}

// A narrow area beside the case: the text keeps 10 pixels per em (the case gives way, and the
// limit shrinks it), and so does the time, which would otherwise be 0.7 of the squeezed text.
TEST_F(TimeTest, ASqueezedSideLayoutKeepsTheTextAndTheTimeReadable) {
  FakeBlock wide(1000, 100);
  layout.UseBlock(&wide);
  layout.LayoutArea(390, 890);
  char text[] = "3:07";
  layout.TimeString(text);
  layout.DisplayTime(true);
  layout.Lyrics(false);
  for (int number : {1, 2}) {
    layout.Layout(number, false);
    layout.TextSize(20);
    layout.CDBounds(GLRect{0, 0, 274, 240});
    wide.draws.clear();
    layout.Render();
    SCOPED_TRACE(number);
    ASSERT_EQ(wide.draws.size(), 1u);
    EXPECT_NEAR(wide.draws[0].renderSize, 10.0f, 0.01f);
    EXPECT_NEAR(time.RenderSize(), 10.0f, 0.01f);
    EXPECT_LT(layout.Limit(), 240.0f);
    EXPECT_GT(layout.Limit(), 100.0f);
  }
}

// Frames as the scene runs them: the proposal, Render (the case placed), the case, TextSize,
// then the corner's text in front of the case.  All of it lies in front, each piece over its
// halo: the block and the time are drawn in the second pass only, the time last and at the
// size the corner text is drawn at (half the text size, or the lyrics' size).
TEST_F(TimeTest, CornerLayoutDrawsAllItsTextInFrontOfTheCaseOverHalos) {
  char text[] = "3:07";
  layout.TimeString(text);
  layout.DisplayTime(true);
  for (bool lyrics : {false, true}) {
    layout.Lyrics(lyrics);
    layout.Layout(6, false);
    layout.TextSize(40);
    const float cornerSize = lyrics ? C_ScreenLayout::kLyricsSize : 20.0f;
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(::testing::Message() << (lyrics ? "lyrics" : "plain") << " frame " << frame);
      block.draws.clear();
      block.haloCopies = 0;
      time.drawn = false;
      time.haloCopies = 0;
      layout.CDBounds(GLRect{0, 0, 200, 175});
      layout.Render();
      EXPECT_FALSE(time.drawn) << "the time behind the case";
      EXPECT_TRUE(block.draws.empty());
      EXPECT_EQ(block.haloCopies + time.haloCopies, 0);
      layout.TextSize(40);
      layout.RenderExtraCorner();
      ASSERT_EQ(block.draws.size(), 1u);
      ASSERT_TRUE(time.drawn);
      EXPECT_GT(block.haloCopies, 0);
      EXPECT_GT(time.haloCopies, 0);
      EXPECT_FLOAT_EQ(block.draws[0].renderSize, cornerSize);
      EXPECT_FLOAT_EQ(time.RenderSize(), cornerSize);
      if (!lyrics) {
        EXPECT_NEAR(time.lastX, ExpectedX("3:", cornerSize), 0.01f);
      }
    }
  }
}

// Only the corner layout's text lies over the case; the other layouts keep their text beside
// it, and draw it without a halo, as before.
TEST_F(TimeTest, OtherLayoutsDrawNoHalo) {
  char text[] = "3:07";
  layout.TimeString(text);
  layout.DisplayTime(true);
  for (int number = 1; number <= 5; ++number)
    for (bool lyrics : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "layout " << number << (lyrics ? " lyrics" : " plain"));
      layout.Lyrics(lyrics);
      layout.Layout(number, false);
      layout.TextSize(40);
      block.draws.clear();
      block.haloCopies = 0;
      time.drawn = false;
      time.haloCopies = 0;
      layout.CDBounds(GLRect{0, 0, 200, 175});
      layout.Render();
      EXPECT_FALSE(block.draws.empty());
      EXPECT_TRUE(time.drawn);
      EXPECT_EQ(block.haloCopies + time.haloCopies, 0);
    }
}

}  // namespace
}  // namespace layouttest
