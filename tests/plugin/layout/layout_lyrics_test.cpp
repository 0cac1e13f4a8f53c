// Lyrics scrolling: easing toward the target, the end clamp, the mouse and double-click
// operations, short lyrics placement and a scroll without jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/plugin/layout/LayoutTestSupport.h"
#include "tests/support/TestSupport.h"

namespace layouttest {
namespace {

// A layout with lyrics on over a stand-in block measured at 23 points, so that the lyrics'
// render size 23 shows it at exactly its given height.
class LyricsTest : public ::testing::Test {
 protected:
  void Use(int length, int height, int lines, int layoutNumber, int W, int H, int ch = 300) {
    block.reset(new FakeBlock(length, height, lines));
    block->NativeSize(23);
    block->Border(5);
    layout.UseBlock(block.get());
    layout.LayoutArea(W, H);
    layout.Layout(layoutNumber, false);
    layout.TextSize(23);
    layout.CDBounds(GLRect{0, 0, int(ch * 8 / 7), ch});
    proposal = layout.CDBounds();
  }
  // One routine run for the current layout, with a fresh proposal as the scene gives.
  void Frame(bool draw = true) {
    layout.CDBounds(proposal);
    switch (layout.Layout()) {
      case 1: layout.RightLyrics(); break;
      case 2: layout.LeftLyrics(); break;
      case 3: layout.TopLyrics(); break;
      case 4: layout.BottomLyrics(); break;
      case 5: layout.SplitLyrics(); break;
      case 6: layout.CornerLyrics(draw); break;
      default: break;
    }
  }
  TestLayout layout;
  std::unique_ptr<FakeBlock> block;
  GLRect proposal{};
};

TEST_F(LyricsTest, PositionEasesTowardTheTarget) {
  Use(300, 5000, 60, 1, 1000, 1000);
  layout.Pos() = 0;
  layout.Target() = 100;
  Frame();
  EXPECT_FLOAT_EQ(layout.Pos(), 10.0f);
  Frame();
  EXPECT_FLOAT_EQ(layout.Pos(), 19.0f);
  EXPECT_EQ(layout.Target(), 100);
}

// A 1000-pixel text in a 500-pixel window (layout 4: window = 700 - case 200): the end is
// reached once the position passes half the window, and the target is then held at 250.
struct EndCase {
  float pos;
  int target;
  bool atEnd;
};

class EndClampTest : public LyricsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndClampTest, TargetIsClampedOnlyPastTheEnd) {
  Use(300, 1000, 40, 4, 1000, 700, 200);
  layout.Pos() = GetParam().pos;
  layout.Target() = GetParam().target;
  layout.End() = -1000;
  Frame();
  const float eased = GetParam().pos * 0.9f + float(GetParam().target) * 0.1f;
  EXPECT_FLOAT_EQ(layout.Pos(), eased);
  if (GetParam().atEnd) {
    EXPECT_EQ(layout.Target(), 250);
    EXPECT_FLOAT_EQ(layout.End(), eased);
    // At the end the text's bottom meets the window's bottom (drawn at the border).
    ASSERT_FALSE(block->draws.empty());
    EXPECT_NEAR(block->draws.back().y, 5.0f, 0.01f);
  } else {
    EXPECT_EQ(layout.Target(), GetParam().target);
    EXPECT_FLOAT_EQ(layout.End(), -1000);
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, EndClampTest,
                         ::testing::Values(EndCase{200, 200, false}, EndCase{250, 250, false}, EndCase{251, 251, true},
                                           EndCase{400, 400, true}, EndCase{490, 500, true}, EndCase{0, 2000, false}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return testsupport::ParamName("pos " + std::to_string(int(info.param.pos)));
                         });

TEST_F(LyricsTest, RightLyricsEndAtHalfWithTargetTwoFifty) {
  // Layout 1's window is 0.965 H; H = 1000 / 1.93 would make it 500, so check the rule at
  // H = 1000 instead: window 965, a 1930-pixel text ends when f passes 0.5.
  Use(300, 1930, 60, 1, 1000, 1000);
  layout.Pos() = 482;
  layout.Target() = 482;
  Frame();
  EXPECT_EQ(layout.Target(), 482);
  layout.Pos() = 483;
  layout.Target() = 483;
  Frame();
  EXPECT_EQ(layout.Target(), 483);  // trunc(965 x 0.5 + 0.5)
  EXPECT_FLOAT_EQ(layout.End(), 483);
}

TEST_F(LyricsTest, MouseDeltaAndClear) {
  Use(300, 1000, 40, 1, 1000, 800);
  layout.Target() = 10;
  layout.Pos() = 7;
  layout.DeltaMouse(50);
  EXPECT_EQ(layout.Target(), -20) << "clamped at -20, not -40";
  EXPECT_FLOAT_EQ(layout.Pos(), 7);
  layout.ClearDeltaMouse();
  EXPECT_EQ(layout.Target(), 0);
  EXPECT_FLOAT_EQ(layout.Pos(), 0);
  layout.DeltaMouse(-30);
  EXPECT_EQ(layout.Target(), 30);
  layout.ClearDeltaMouse();  // a target at or above 0 is kept
  EXPECT_EQ(layout.Target(), 30);
  EXPECT_FALSE(layout.IsLyricsAtTop());
}

TEST_F(LyricsTest, TailTopAndTheNearTests) {
  Use(300, 1000, 60, 1, 1000, 800);
  layout.LyricsToTail(false);
  EXPECT_EQ(layout.Target(), 420);
  EXPECT_FLOAT_EQ(layout.Pos(), 420);
  Frame();
  // Window 772, text 1000: the end value is trunc(772 x (1 - 772 / 1000) + 0.5) = 176.
  EXPECT_EQ(layout.Target(), 176);
  EXPECT_TRUE(layout.IsLyricsNearEnd());
  layout.LyricsToTop(true);
  EXPECT_EQ(layout.Target(), -40);
  EXPECT_GT(layout.Pos(), 100) << "kept";
  layout.LyricsToTop(false);
  EXPECT_FLOAT_EQ(layout.Pos(), -40);
  layout.ClearDeltaMouse();
  EXPECT_TRUE(layout.IsLyricsAtTop());
  EXPECT_TRUE(layout.IsLyricsNearTop());
  layout.Pos() = 0.99f;
  EXPECT_TRUE(layout.IsLyricsNearTop());
  layout.Pos() = 1.0f;
  EXPECT_FALSE(layout.IsLyricsNearTop()) << "strictly within 1";
}

// Short lyrics: centred in their window for layouts 1 to 5, bottom-aligned in the corner.
struct ShortCase {
  int layout;
  int H;
  float textY;  // expected drawn y of the lyrics (with the border)
};

class ShortLyricsTest : public LyricsTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortLyricsTest, SitWhereTheLayoutPutsThem) {
  Use(300, 200, 8, GetParam().layout, 1000, GetParam().H, 300);
  layout.TitleLines(2);
  for (int i = 0; i < 3; ++i) {
    block->draws.clear();
    Frame();
  }
  ASSERT_FALSE(block->draws.empty());
  EXPECT_NEAR(block->draws.front().y, GetParam().textY, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShortLyricsTest,
                         ::testing::Values(
                             // Window 0.965 x 800 = 772; a 200-high text centred: (772 - 200) / 2 + 5.
                             ShortCase{1, 800, 291}, ShortCase{2, 800, 291},
                             // Case 264 (0.33 H) and text 200 centred as one group with the 28-pixel margin.
                             ShortCase{3, 800, 154 + 264 + 5},
                             // Case 264 above a 200 text: the group of 464 centred in 800.
                             ShortCase{4, 800, 168 + 5},
                             // The lower edge of the text sits at the bottom.
                             ShortCase{6, 800, 5}),
                         [](const ::testing::TestParamInfo<ShortCase>& info) {
                           return "layout" + std::to_string(info.param.layout);
                         });

// The split layout with short lyrics centres lyrics, case and title as one group at every
// height: whether the lyrics fit must not depend on how the end position happens to round.
TEST_F(LyricsTest, SplitShortLyricsStayCentredAtEveryHeight) {
  for (int H = 600; H < 640; ++H) {
    Use(300, 200, 8, 5, 1000, H, 300);
    layout.TitleLines(2);
    for (int i = 0; i < 3; ++i) {
      block->draws.clear();
      Frame();
    }
    ASSERT_EQ(block->draws.size(), 2u);
    // The stand-in's 8 lines share 190 pixels: lyrics (lines 2-7) 142, title (0-1) 47; each run
    // is drawn with a 5-pixel border above and below, and the lyrics above the area's border.
    const float hT = 47 + 10, hR = 142 + 10, cv = 0.33f * float(H), mt = 0.035f * float(H);
    const float y = (float(H) - (hR + mt + 5 + cv + hT)) * 0.5f;
    EXPECT_NEAR(block->draws[0].y, y + 5, 0.01f) << "H " << H;
    EXPECT_EQ(block->draws[0].a, 2);
    EXPECT_EQ(block->draws[1].a, 0);
    EXPECT_EQ(block->draws[1].b, 1);
    // The lyrics run's top meets the case's bottom and the title run's bottom the case's top.
    const GLRect cd = layout.CDBounds();
    EXPECT_LE(block->draws[0].y + hR, float(cd.y) + 1) << "H " << H;
    EXPECT_GT(block->draws[0].y + hR, float(cd.y) - 1) << "H " << H;
    EXPECT_GE(block->draws[1].y, float(cd.y + cd.height)) << "H " << H;
    EXPECT_LT(block->draws[1].y, float(cd.y + cd.height + 1)) << "H " << H;
  }
}

// Stepping the position through the whole text moves the lyrics smoothly: never by more than
// the text's share of the step, including where the end clamp takes over.
class SmoothScrollTest : public LyricsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SmoothScrollTest, NoJumpFromTopToEnd) {
  const int number = GetParam();
  Use(300, 2400, 60, number, 1000, 800, 300);
  layout.TitleLines(3);
  float previous = NAN;
  for (int p = 0; p <= 900; p += 3) {
    layout.Pos() = float(p);
    layout.Target() = p;
    block->draws.clear();
    Frame();
    ASSERT_FALSE(block->draws.empty());
    const float y = block->draws.front().y;
    ASSERT_TRUE(std::isfinite(y));
    if (!std::isnan(previous)) {
      // The text moves T / window per unit of position: at most 2400 / 200 x 3 here.
      EXPECT_LE(std::fabs(y - previous), 2400.0f / 200.0f * 3.0f + 1.0f) << "position " << p;
      EXPECT_GE(y, previous - 0.5f) << "the text only moves up while scrolling down, position " << p;
    }
    previous = y;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SmoothScrollTest, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "layout" + std::to_string(info.param);
                         });

// Degenerate windows: a case as tall as the area, no lines at all.
TEST_F(LyricsTest, WindowWithoutHeightDrawsNothingAndHoldsTheScroll) {
  // A layout area of no height: every lyrics window is empty or negative.
  for (int number = 1; number <= 6; ++number) {
    Use(300, 2000, 10, number, 400, 0);
    layout.Pos() = 30;
    layout.Target() = 60;
    Frame();
    SCOPED_TRACE(number);
    EXPECT_TRUE(block->draws.empty());
    EXPECT_FLOAT_EQ(layout.Pos(), 30);
    EXPECT_EQ(layout.Target(), 60);
  }
}

// Lyrics switched on for a track without any text: only the case shows, placed as the layout
// places it beside an empty text, no fade darkens the picture, and the scroll rests at the top
// and the end at once.
struct EmptyCase {
  int layout;
  GLRect cd;
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << "layout " << c.layout; }

class EmptyLyricsTest : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyLyricsTest, OnlyTheCaseShowsAndNothingFades) {
  const EmptyCase& c = GetParam();
  GLCanvas canvas(810, 610);
  glEnable(GL_TEXTURE_2D);
  C_Font font;
  font.FontNumber(6);
  TestLayout layout;
  layout.Init();
  layout.Font(font);
  layout.LayoutArea(800, 600);
  layout.SongArtistAlbum()->Text("");
  layout.Layout(c.layout, false);
  layout.Lyrics(true);
  layout.TextSize(23);
  // The first frame takes the scroll from its reset (-40) to rest.
  layout.CDBounds(GLRect{0, 0, 342, 300});
  layout.Render();
  for (int frame = 1; frame < 4; ++frame) {
    canvas.ScreenSpace();
    canvas.Fill(1.0f);  // whatever lies under the text: a fade would darken it
    glEnable(GL_TEXTURE_2D);
    layout.CDBounds(GLRect{0, 0, 342, 300});
    layout.Render();
    const GLRect cd = layout.CDBounds();
    layout.TextSize(23);
    if (c.layout == 6) layout.RenderExtraCorner();
    const auto pixels = canvas.Read();
    int darkened = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
      if (pixels[i] < 250) ++darkened;
    EXPECT_EQ(darkened, 0) << "frame " << frame;
    EXPECT_EQ(cd.x, c.cd.x);
    EXPECT_EQ(cd.y, c.cd.y);
    EXPECT_EQ(cd.width, c.cd.width);
    EXPECT_EQ(cd.height, c.cd.height);
  }
  EXPECT_TRUE(layout.IsLyricsNearTop());
  EXPECT_TRUE(layout.IsLyricsNearEnd());
  EXPECT_TRUE(layout.IsLyricsAtTop());
  // Nor is any text drawn on black.
  canvas.ScreenSpace();
  glEnable(GL_TEXTURE_2D);
  layout.CDBounds(GLRect{0, 0, 342, 300});
  layout.Render();
  if (c.layout == 6) layout.RenderExtraCorner();
  EXPECT_EQ(LitBox(canvas.Read(), 810, 610).x0, -1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EmptyLyricsTest,
                         ::testing::Values(
                             // Beside an empty text, whose box is its two 5-pixel borders (5.5 pixels at 23 points
                             // measured at 42), the case is centred with the margin: trunc((800 - 347.5 - 36) / 2).
                             EmptyCase{1, {213, 5, 342, 600}},
                             // trunc((800 - 347.5 + 36) / 2 + 5.5).
                             EmptyCase{2, {254, 5, 342, 600}},
                             // A third of the height, centred with the 21-pixel margin above it.
                             EmptyCase{3, {5, 195, 800, 198}}, EmptyCase{4, {5, 206, 800, 198}},
                             // Centred with the margin below it, its bottom a border above where lyrics would start;
                             // this routine adds no border to the case's y.
                             EmptyCase{5, {5, 195, 800, 198}},
                             // Centred at its proposed size.
                             EmptyCase{6, {234, 155, 342, 300}}),
                         [](const ::testing::TestParamInfo<EmptyCase>& info) {
                           return "Layout" + std::to_string(info.param.layout);
                         });

// Lyrics wider than their room (a narrow window: 390 pixels, lyrics 1200 at 23 pixels per em)
// shrink just enough that their longest line fits, and no more: beside the case that is the
// whole area less the margin (the case is left a negative width, trunc(390 - 1200 - 17.55),
// for which the scene draws no case), centred it is the whole width, in the corner the width
// less both corner margins.  Lyrics that fit keep 23 pixels per em.
struct NarrowCase {
  const char* name;
  int layout;
  int L;         // the lyrics' length at 23 pixels per em
  float length;  // their length as drawn
  float x;       // where they are drawn (with the border)
  int caseX, caseWidth;
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name; }

class NarrowLyricsTest : public LyricsTest, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(NarrowLyricsTest, ShrinkJustEnoughToFit) {
  const NarrowCase& c = GetParam();
  Use(c.L, 2000, 40, c.layout, 390, 890, 300);
  Frame();
  ASSERT_FALSE(block->draws.empty());
  EXPECT_NEAR(block->RenderLength(), c.length, 0.01f);
  EXPECT_NEAR(block->draws.back().renderSize, 23.0f * c.length / float(c.L), 0.01f);
  EXPECT_NEAR(block->draws.back().x, c.x, 0.01f);
  EXPECT_EQ(layout.CDBounds().x, c.caseX);
  EXPECT_EQ(layout.CDBounds().width, c.caseWidth);
}

INSTANTIATE_TEST_SUITE_P(Narrow, NarrowLyricsTest,
                         ::testing::Values(
                             // From the area's left edge to the right margin; the case has no room.
                             NarrowCase{"Right", 1, 1200, 372.45f, 5, 5, -827},
                             // From the left margin to the area's right edge.
                             NarrowCase{"Left", 2, 1200, 372.45f, 17.55f + 5, 1222, -827},
                             NarrowCase{"Top", 3, 1200, 390, 5, 5, 390}, NarrowCase{"Bottom", 4, 1200, 390, 5, 5, 390},
                             NarrowCase{"Split", 5, 1200, 390, 5, 5, 390},
                             // Between the corner margins, 0.028 x 390 on each side.
                             NarrowCase{"Corner", 6, 1200, 368.16f, 10.92f + 5, 29, 342},
                             // Lines that fit keep their size, even one pixel short of the width.
                             NarrowCase{"TopFits", 3, 389, 389, 0.5f + 5, 5, 390},
                             // The case takes what the lyrics leave: 390 - 300 - 17.55.
                             NarrowCase{"RightFits", 1, 300, 300, 72.45f + 5, 5, 72}),
                         [](const ::testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.name); });

// Where each lyrics layout puts the case and the lyrics at their start, with a stand-in block
// whose size at 23 pixels per em is given (each fits its room, so it keeps that size).
struct LyricsPlaceCase {
  const char* name;
  int layout;
  int W, H;        // layout area
  int ch;          // case proposal height (width 8 / 7 of it)
  int L, T;        // the block's size at 23 pixels per em
  float userSize;  // the text size of the frame before
  int titleLines;
  GLRect cd;
  std::vector<FakeBlock::Draw> draws;  // render size 23 each
};

void PrintTo(const LyricsPlaceCase& c, std::ostream* os) { *os << c.name; }

class LyricsPlacementTest : public ::testing::TestWithParam<LyricsPlaceCase> {};

TEST_P(LyricsPlacementTest, ViewportAndLyricsAtTheirStart) {
  const LyricsPlaceCase& c = GetParam();
  TestLayout layout;
  // Eight lines of 50 pixels each inside the 5-pixel border for the split layout's runs.
  FakeBlock block(c.L, c.T, 8);
  block.Border(5);
  layout.UseBlock(&block);
  layout.LayoutArea(c.W, c.H);
  layout.Lyrics(true);  // re-rasterises, measuring at 42
  layout.Layout(c.layout, false);
  block.NativeSize(23);
  layout.TitleLines(c.titleLines);
  layout.TextSize(c.userSize);
  layout.CDBounds(GLRect{0, 0, c.ch * 8 / 7, c.ch});
  switch (c.layout) {
    case 1: layout.RightLyrics(); break;
    case 2: layout.LeftLyrics(); break;
    case 3: layout.TopLyrics(); break;
    case 4: layout.BottomLyrics(); break;
    case 5: layout.SplitLyrics(); break;
    case 6: layout.CornerLyrics(true); break;
    default: FAIL();
  }
  ExpectPlacement(layout.CDBounds(), c.cd, block.draws, c.draws);
  for (std::size_t i = 0; i < block.draws.size(); ++i) EXPECT_FLOAT_EQ(block.draws[i].renderSize, 23) << "draw " << i;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Examples, LyricsPlacementTest,
    ::testing::Values(
        // The group is centred with the length at the user's size (200 at 11.5): xc = trunc(206.5);
        // the lyrics, 400 wide at 23, start at the case's right edge and fit the 407 pixels to
        // the right margin.
        LyricsPlaceCase{"Right", 1, 1000, 800, 300, 400, 400, 11.5f, 2, {211, 5, 342, 800}, {{553, 191, -2, -2, 23}}},
        // xc = trunc((1000 - 542 + 45) x 0.5 + 200) = 451; the lyrics end there.
        LyricsPlaceCase{"Left", 2, 1000, 800, 300, 400, 400, 11.5f, 2, {456, 5, 342, 800}, {{56, 191, -2, -2, 23}}},
        // Case 0.33 H = 330 and text 200 centred as one group with the 35-pixel margin.
        LyricsPlaceCase{"Top", 3, 1000, 1000, 400, 900, 200, 23, 2, {5, 222, 1000, 330}, {{55, 552, -2, -2, 23}}},
        LyricsPlaceCase{"Bottom", 4, 1000, 1000, 400, 900, 201, 23, 2, {5, 440, 1000, 330}, {{55, 239.5f, -2, -2, 23}}},
        // Title 100 and lyrics 300, each run 10 more with its borders; the lyrics scroll over
        // 310 + 35 + 5 (the border they are drawn above).  They fit and are at their start, so
        // lyrics, case and title are centred as one group: the lyrics run from 105 + 5 up to
        // the case's bottom at 420, the title from the case's top at 750.
        LyricsPlaceCase{"Split", 5, 1000, 1000, 400, 900, 410, 23, 2, {5, 420, 1000, 330},
                        {{55, 110, 2, 8, 23}, {55, 750, 0, 1, 23}}},
        // Without lyrics lines only the title run is drawn and takes room; without information
        // lines only the lyrics run: neither borrows a line of the other.
        LyricsPlaceCase{"SplitWithoutLyrics", 5, 1000, 1000, 400, 900, 410, 23, 8, {5, 117, 1000, 330},
                        {{55, 447, 0, 7, 23}}},
        LyricsPlaceCase{"SplitWithoutTitle", 5, 1000, 1000, 400, 900, 410, 23, 0, {5, 525, 1000, 330},
                        {{55, 115, 0, 8, 23}}},
        // A short text sits with its bottom at 0, at the corner margin 0.028 W.
        LyricsPlaceCase{"Corner", 6, 1000, 1000, 400, 900, 300, 23, 2, {276, 305, 457, 400}, {{33, 5, -2, -2, 23}}}),
    [](const ::testing::TestParamInfo<LyricsPlaceCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace layouttest
