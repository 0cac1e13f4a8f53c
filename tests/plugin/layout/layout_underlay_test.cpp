// The lyrics fades (rendered: which bands of a white picture they darken), the GL state they
// leave, the split title redraw, the debug frame of the case viewport and the hit test.
#include <gtest/gtest.h>

#include <string>

#include "tests/plugin/layout/LayoutTestSupport.h"
#include "tests/support/TestSupport.h"

namespace layouttest {
namespace {

// Rows of the 200 x 200 drawing area (H' = 200) sampled in the middle column.
constexpr int kRows[] = {10, 40, 76, 90, 100, 124, 160, 190};

// 'W' untouched, 'G' partly darkened, 'B' black, one letter per sampled row.
std::string Classify(GLCanvas& canvas) {
  const auto pixels = canvas.Read();
  std::string out;
  for (int row : kRows) {
    const int v = canvas.Pixel(pixels, 100, row)[0];
    out += v > 240 ? 'W' : (v < 15 ? 'B' : 'G');
  }
  return out;
}

struct FadeCase {
  const char* name;
  int layout;
  bool lyrics;
  float pos, end;
  const char* bands;  // per row of kRows
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class FadeTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeTest, DarkensTheBandsOfTheLayout) {
  const FadeCase& c = GetParam();
  GLCanvas canvas(200, 200);
  TestLayout layout;
  FakeBlock block(300, 100);
  layout.UseBlock(&block);
  layout.Area(200, 200);
  layout.Lyrics(c.lyrics);
  layout.Layout(c.layout, false);
  layout.TitleLines(2);
  layout.CDBounds(GLRect{5, 100, 190, 60});
  canvas.Fill(1.0f);
  glEnable(GL_CULL_FACE);  // as the scene keeps it
  layout.Pos() = c.pos;
  layout.End() = c.end;
  layout.RenderUnderlay();
  EXPECT_EQ(Classify(canvas), c.bands);
  // The state the next drawer relies on.
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  // Only the split layout redraws its title, and only over a scrolled fade.
  const float clamped = c.pos < 0 ? 0 : c.pos;
  const bool title = c.layout == 5 && c.lyrics && !(clamped > -1 && clamped < 1);
  ASSERT_EQ(block.draws.size(), title ? 1u : 0u);
  if (title) {
    EXPECT_EQ(block.draws[0].a, 0);
    EXPECT_EQ(block.draws[0].b, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FadeTest,
    ::testing::Values(
        FadeCase{"Right", 1, true, 10, -1000, "GWWWWWWG"}, FadeCase{"Left", 2, true, 10, -1000, "GWWWWWWG"},
        FadeCase{"Corner", 6, true, 10, -1000, "GWWWWWWG"},
        // Below the case's top (160) black, fading up to 0.1 H' above it: the lyrics' window
        // starts where the case ends, whatever share of the height the case has.
        FadeCase{"Top", 3, true, 10, -1000, "BBBBBBBG"},
        // Fading up to the case viewport's y (100), black above: the window ends at the case.
        FadeCase{"Bottom", 4, true, 10, -1000, "GWWGBBBB"},
        // Fading up to the case viewport's y (100), black above.
        FadeCase{"Split", 5, true, 10, -1000, "GWWGBBBB"}, FadeCase{"None", 0, true, 10, -1000, "WWWWWWWW"},
        FadeCase{"Off", 7, true, 10, -1000, "WWWWWWWW"}, FadeCase{"Automatic", 9, true, 10, -1000, "WWWWWWWW"},
        // Within 1 of both the top and the end: no fade.
        FadeCase{"NearTopAndEnd", 1, true, 0.5f, 0.3f, "WWWWWWWW"},
        // At the top: only the lower fade; at the end: only the upper one.
        FadeCase{"AtTop", 1, true, 0, -1000, "GWWWWWWW"}, FadeCase{"AtEnd", 1, true, 10, 10, "WWWWWWWG"},
        FadeCase{"SplitAtTop", 5, true, -40, -1000, "GWWWWWWW"}, FadeCase{"LyricsOff", 3, false, 10, -1000, "WWWWWWWW"},
        FadeCase{"SplitLyricsOff", 5, false, 10, -1000, "WWWWWWWW"}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

// Scrolled lyrics in a tall narrow window beside a short case (240 of 890 pixels, well under
// the third of the height the lyrics layouts give a larger case): the fades lie at the edges
// of the lyrics' window, so every row of it farther than a fade's depth from its edges shows
// the lyrics untouched, whatever share of the height the case takes.
class FadeEdgeTest : public ::testing::TestWithParam<int> {};

TEST_P(FadeEdgeTest, OnlyTheWindowsEdgesFade) {
  const int number = GetParam();
  GLCanvas canvas(400, 900);
  TestLayout layout;
  FakeBlock block(300, 3000, 60);
  block.NativeSize(23);
  block.Border(5);
  layout.UseBlock(&block);
  layout.Area(400, 900);
  layout.Layout(number, false);
  layout.Lyrics(true);
  layout.TitleLines(2);
  layout.TextSize(23);
  layout.Pos() = 200;
  layout.Target() = 200;
  layout.End() = -1000;
  canvas.Fill(1.0f);
  layout.CDBounds(GLRect{0, 0, 274, 240});
  layout.Render();
  const GLRect cd = layout.CDBounds();
  // The lyrics' window in drawing-area rows: beside the case the whole height, above the case
  // from its top, below the case up to its bottom.
  int bottom = 0, top = 900;
  if (number == 3) bottom = cd.y + cd.height;
  if (number == 4 || number == 5) top = cd.y;
  const int depth = int(0.1f * 900) + 1;
  const auto pixels = canvas.Read();
  int touched = 0, first = -1;
  for (int y = bottom + depth; y < top - depth; ++y)
    if (canvas.Pixel(pixels, 200, y)[0] < 250) {
      if (first < 0) first = y;
      ++touched;
    }
  EXPECT_GT(top - bottom, 2 * depth) << "a window to look into";
  EXPECT_EQ(touched, 0) << "rows " << bottom << " to " << top << " of the window, first darkened at " << first;
}

INSTANTIATE_TEST_SUITE_P(Layouts, FadeEdgeTest, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Layout" + std::to_string(info.param);
                         });

// The corner layout's second pass, after the case: with lyrics it advances the scroll again
// and its fades darken the case (here the white picture) too; without lyrics it only draws.
TEST(UnderlayTest, ExtraCornerPassFadesOverTheCaseOnlyWithLyrics) {
  for (bool lyrics : {true, false}) {
    GLCanvas canvas(200, 200);
    TestLayout layout;
    FakeBlock block(100, 3000, 60);
    block.NativeSize(23);
    layout.UseBlock(&block);
    layout.Area(200, 200);
    layout.Lyrics(lyrics);
    layout.Layout(6, false);
    layout.CDBounds(GLRect{0, 0, 80, 70});
    layout.Pos() = 50;
    layout.Target() = 100;
    layout.End() = -1000;
    layout.Render();
    canvas.Fill(1.0f);  // the case, drawn between the two passes
    layout.TextSize(42);
    layout.RenderExtraCorner();
    SCOPED_TRACE(lyrics);
    if (lyrics) {
      EXPECT_FLOAT_EQ(layout.Pos(), (50 * 0.9f + 10) * 0.9f + 10) << "two scroll steps in the frame";
      EXPECT_EQ(Classify(canvas), "GWWWWWWG");
    } else {
      EXPECT_FLOAT_EQ(layout.Pos(), 50);
      EXPECT_EQ(Classify(canvas), "WWWWWWWW");
    }
    ASSERT_EQ(block.draws.size(), 1u) << "the text is drawn in the second pass only";
  }
}

// The corner layout's text lies in front of the case; over a white case (the worst picture for
// white glyphs) every piece of it, the block and the time, still reads: the glyphs stay white
// and a dark halo lies round them, while the case away from the text is left as it was.
class CornerOverTheCase : public ::testing::TestWithParam<bool> {};

TEST_P(CornerOverTheCase, TheTextAndTheTimeReadOverAWhiteCase) {
  const bool lyrics = GetParam();
  testsupport::EnsureApplication();
  GLCanvas canvas(400, 300);
  REQUIRE_GL(canvas);
  glEnable(GL_TEXTURE_2D);
  C_Font font;
  font.FontNumber(6);
  TestLayout layout;
  layout.Init();
  layout.Font(font);
  layout.SongArtistAlbum()->Texture()->BlackAndWhite(true);
  layout.TimeText()->Texture()->BlackAndWhite(true);
  layout.Area(400, 300);
  layout.SongArtistAlbum()->Text(
      lyrics ? "Harbour Lights\nThe Quiet Tides\nMaps\n\nLanterns on the water\ncount the boats\n"
             : "Harbour Lights\nThe Quiet Tides\nMaps\n");
  layout.TitleLines(3);
  layout.Layout(6, false);
  layout.Lyrics(lyrics);
  char time[] = "3:07";
  layout.TimeString(time);
  layout.DisplayTime(true);
  layout.TextSize(40);
  layout.CDBounds(GLRect{0, 0, 400, 350});  // a case larger than the area, centred
  layout.Render();
  canvas.Fill(1.0f);  // the case, drawn between the two passes
  glEnable(GL_TEXTURE_2D);
  layout.TextSize(40);
  layout.RenderExtraCorner();
  const auto pixels = canvas.Read();

  // The text's corner (bottom left, or top left with lyrics) and the time's (bottom right).
  auto count = [&](int x0, int y0, int x1, int y1, int* dark, int* white) {
    *dark = *white = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const int v = canvas.Pixel(pixels, x, y)[0];
        if (v < 90) ++*dark;
        if (v > 245) ++*white;
      }
  };
  int dark = 0, white = 0;
  if (lyrics)
    count(0, 150, 200, 300, &dark, &white);
  else
    count(0, 0, 200, 100, &dark, &white);
  EXPECT_GT(dark, 300) << "a halo round the text";
  EXPECT_GT(white, 300) << "the glyphs and the case between them";
  count(300, 0, 400, 40, &dark, &white);
  EXPECT_GT(dark, 40) << "a halo round the time";
  // The middle of the case, away from all text, is untouched.
  count(220, 120, 280, 160, &dark, &white);
  EXPECT_EQ(dark, 0);
}

INSTANTIATE_TEST_SUITE_P(Text, CornerOverTheCase, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Lyrics" : "Plain");
});

TEST(UnderlayTest, NegativePositionIsClampedToZero) {
  GLCanvas canvas(32, 32);
  TestLayout layout;
  layout.Area(32, 32);
  layout.Pos() = -40;
  layout.RenderUnderlay();
  EXPECT_FLOAT_EQ(layout.Pos(), 0);
  layout.Pos() = 12;
  layout.RenderUnderlay();
  EXPECT_FLOAT_EQ(layout.Pos(), 12);
}

TEST(UnderlayTest, ExplicitExtentsBoundTheMask) {
  GLCanvas canvas(200, 200);
  TestLayout layout;
  layout.Area(200, 200);
  glEnable(GL_BLEND);
  canvas.Fill(1.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  // Upper: fade 50 -> 60, black from 60 to 120, untouched above.
  layout.Underlay(0, 50, 200, 60, true, 120);
  auto pixels = canvas.Read();
  EXPECT_GT(canvas.Pixel(pixels, 100, 40)[0], 240);
  const int mid = canvas.Pixel(pixels, 100, 55)[0];
  EXPECT_TRUE(mid > 60 && mid < 190) << mid;
  EXPECT_LT(canvas.Pixel(pixels, 100, 90)[0], 15);
  EXPECT_GT(canvas.Pixel(pixels, 100, 150)[0], 240);
  // Lower: fade 160 -> 170 (dark at 160), black from 160 down to 130.
  layout.Underlay(0, 160, 200, 170, false, 130);
  pixels = canvas.Read();
  EXPECT_GT(canvas.Pixel(pixels, 100, 180)[0], 240);
  EXPECT_LT(canvas.Pixel(pixels, 100, 145)[0], 15);
  EXPECT_GT(canvas.Pixel(pixels, 100, 125)[0], 240);
  glDisable(GL_BLEND);
}

TEST(CDBoundsTest, FramesTheViewportOnlyWithLayoutLines) {
  GLCanvas canvas(200, 200);
  TestLayout layout;
  layout.Area(200, 200);
  layout.CDBounds(GLRect{40, 30, 100, 80});
  G_LayoutLines = 0;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glColor3f(0.5f, 0.25f, 0.125f);
  layout.RenderCDBounds();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "no state change without the flag";
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.5f);
  auto pixels = canvas.Read();
  EXPECT_EQ(canvas.Pixel(pixels, 90, 70)[0], 0);

  G_LayoutLines = 1;
  layout.RenderCDBounds();
  G_LayoutLines = 0;
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 1.0f);
  EXPECT_FLOAT_EQ(colour[2], 1.0f);
  pixels = canvas.Read();
  const unsigned char* inside = canvas.Pixel(pixels, 90, 70);
  EXPECT_NEAR(inside[0], 51, 2);
  EXPECT_NEAR(inside[1], 51, 2);
  EXPECT_NEAR(inside[2], 0, 2);
  EXPECT_EQ(canvas.Pixel(pixels, 20, 70)[0], 0) << "nothing outside the viewport";
  EXPECT_EQ(canvas.Pixel(pixels, 150, 70)[0], 0);
  // The white outline runs along the viewport's edges.
  int whiteOnLeftEdge = 0;
  for (int x = 38; x <= 42; ++x)
    if (canvas.Pixel(pixels, x, 70)[0] > 240) ++whiteOnLeftEdge;
  EXPECT_GE(whiteOnLeftEdge, 1);
}

struct HitCase {
  SInt16 h, v;
  bool on;
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, StrictBoundsOfTheViewport) {
  TestLayout layout;
  layout.LayoutArea(630, 470);
  layout.CDBounds(GLRect{100, 50, 200, 150});
  EXPECT_EQ(layout.IsMouseOnCD(Point{GetParam().v, GetParam().h}), GetParam().on)
      << "h " << GetParam().h << " v " << GetParam().v;
}

INSTANTIATE_TEST_SUITE_P(Points, HitTest,
                         ::testing::Values(HitCase{101, 420, false},  // y = 50: not above 50
                                           HitCase{101, 419, true},   // y = 51
                                           HitCase{299, 419, false},  // not below 100 + 200 - 1
                                           HitCase{298, 419, true}, HitCase{100, 419, false},
                                           HitCase{150, 272, true},   // y = 198
                                           HitCase{150, 271, false},  // y = 199: not below 199
                                           HitCase{150, 600, false}, HitCase{-5, 300, false}),
                         [](const ::testing::TestParamInfo<HitCase>& info) {
                           return testsupport::ParamName("h" + std::to_string(info.param.h) + " v" +
                                                         std::to_string(info.param.v));
                         });

}  // namespace
}  // namespace layouttest
