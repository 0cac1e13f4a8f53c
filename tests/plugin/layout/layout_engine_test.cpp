// The layout engine: text sizes, the layout table, the area and the fitting of the block to its
// texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/plugin/layout/LayoutTestSupport.h"
#include "tests/support/TestSupport.h"

namespace layouttest {
namespace {

struct TextSizeCase {
  float size, block, time;
};

class TextSizeTest : public ::testing::TestWithParam<TextSizeCase> {};

TEST_P(TextSizeTest, BlockGetsTheSizeAndTheTimeSeventyPercent) {
  TestLayout layout;
  layout.TextSize(GetParam().size);
  EXPECT_FLOAT_EQ(layout.SongArtistAlbum()->RenderSize(), GetParam().block);
  EXPECT_FLOAT_EQ(layout.TimeText()->RenderSize(), GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextSizeTest,
                         ::testing::Values(TextSizeCase{0, 1.0f, 0.7f}, TextSizeCase{-3, 1.0f, 0.7f},
                                           TextSizeCase{30, 30, 21}, TextSizeCase{0.5f, 0.5f, 0.35f}),
                         [](const ::testing::TestParamInfo<TextSizeCase>& info) {
                           char text[32];
                           std::snprintf(text, sizeof text, "size %g", double(info.param.size));
                           return testsupport::ParamName(text);
                         });

// What Layout(number) leaves in the block: justification, the two spacings and the count of
// gaps with the first spacing.  Spacing 0 means "unchanged" (the block keeps the probe values).
struct LayoutCase {
  int number;
  bool lyrics;
  int justification;
  float first, spacing;
  int firstCount;
};

class LayoutTableTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTableTest, SetsJustificationSpacingAndResetsTheScroll) {
  const LayoutCase& c = GetParam();
  TestLayout layout;
  FakeBlock block(300, 100);
  layout.UseBlock(&block);
  // Probe values that no layout sets.
  block.Justify(7);
  block.LineSpacing(9.0f);
  block.FirstLineSpacing(8.0f, 5);
  block.FirstLineFactor(1.0f);
  layout.Lyrics(c.lyrics);
  layout.Layout(c.number, false);
  layout.Pos() = 33;
  layout.Target() = 44;
  block.Justify(7);
  block.LineSpacing(9.0f);
  block.FirstLineSpacing(8.0f, 5);
  block.rasterised = 0;
  layout.Layout(c.number, false);
  EXPECT_EQ(layout.Layout(), c.number);
  EXPECT_FLOAT_EQ(block.FirstFactor(), 1.4f);
  EXPECT_EQ(block.Justification(), c.justification);
  EXPECT_FLOAT_EQ(block.FirstSpacingFactor(), c.first);
  EXPECT_FLOAT_EQ(block.LineSpacingFactor(), c.spacing);
  EXPECT_EQ(block.FirstCount(), c.firstCount);
  EXPECT_EQ(layout.Target(), -40);
  EXPECT_FLOAT_EQ(layout.Pos(), -40.0f);
  EXPECT_EQ(block.rasterised, 0) << "Layout(n, false) must not re-rasterise";
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, LayoutTableTest,
    ::testing::Values(LayoutCase{0, false, 7, 8.0f, 9.0f, 5}, LayoutCase{0, true, 7, 8.0f, 9.0f, 5},
                      LayoutCase{1, false, 0, 2.0f, 2.0f, 5}, LayoutCase{1, true, 0, 2.0f, 1.1f, 3},
                      LayoutCase{2, false, 1, 2.0f, 2.0f, 5}, LayoutCase{2, true, 1, 2.0f, 1.1f, 3},
                      LayoutCase{3, false, 2, 2.0f, 2.0f, 5}, LayoutCase{3, true, 2, 2.0f, 1.1f, 3},
                      LayoutCase{4, false, 2, 2.0f, 2.0f, 5}, LayoutCase{4, true, 2, 2.0f, 1.1f, 3},
                      LayoutCase{5, false, 2, 3.0f, 2.0f, 1}, LayoutCase{5, true, 2, 2.0f, 1.1f, 3},
                      LayoutCase{6, false, 0, 2.0f, 2.0f, 5}, LayoutCase{6, true, 0, 2.0f, 1.1f, 3},
                      LayoutCase{7, false, 0, 2.0f, 2.0f, 5}, LayoutCase{7, true, 0, 2.0f, 1.1f, 3},
                      LayoutCase{8, true, 7, 8.0f, 9.0f, 5}, LayoutCase{9, false, 7, 8.0f, 9.0f, 5},
                      LayoutCase{-1, false, 7, 8.0f, 9.0f, 5}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      return testsupport::ParamName("layout " + std::to_string(info.param.number) +
                                    (info.param.lyrics ? " lyrics" : ""));
    });

TEST(LayoutEngineTest, UpdateAndLyricsSwitchReRasterise) {
  TestLayout layout;
  FakeBlock block(300, 100);
  layout.UseBlock(&block);
  layout.Layout(0, true);
  EXPECT_EQ(block.rasterised, 1);
  layout.Lyrics(false);  // re-applies the current layout with update
  EXPECT_EQ(block.rasterised, 2);
  EXPECT_FALSE(layout.Lyrics());
  EXPECT_EQ(layout.Layout(), 0);
}

TEST(LayoutEngineTest, ScreenBoundsInsetsByFiveAndResetsTheLimit) {
  GLCanvas canvas(64, 64);
  TestLayout layout;
  // A text short enough to stay readable in the 29 pixels the capped case leaves.
  FakeBlock block(20, 10);
  layout.UseBlock(&block);
  layout.Lyrics(false);
  layout.Layout(1, false);
  layout.Area(640, 480);
  EXPECT_EQ(layout.Border(), 5);
  // A case proposal taller than the area makes Right() record a limit ...
  layout.CDBounds(GLRect{0, 0, 800, 700});
  layout.Render();
  EXPECT_GT(layout.Limit(), 0);
  // ... of the 470-pixel layout height; ScreenBounds clears it again.
  EXPECT_NEAR(layout.Limit(), 470.0f, 0.01f);
  layout.Area(640, 480);
  EXPECT_EQ(layout.Limit(), 0);
  layout.Layout(1, false);
  EXPECT_EQ(layout.Limit(), 0);
}

// The real block, fitted to its 1024 x 2048 texture: the whole block (both borders included)
// lies inside the texture for any number of lines, nothing is cut at the texture's bottom or
// right edge, and the binding side is nearly filled (the text stays as sharp as the texture
// allows; across, 10 pixels are kept to spare).
struct FitCase {
  const char* name;
  int lines;
  int lineLength;  // characters per line
  bool lyrics;     // the lyrics spacing (1.1, the first three gaps 2.0), else 2.0
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, WholeBlockLiesInsideItsTexture) {
  const FitCase& c = GetParam();
  GLCanvas canvas(64, 64);
  C_Font font;
  font.FontNumber(6);
  TestLayout layout;
  layout.Init();
  layout.Font(font);
  const std::string phrase = "Hold the rope and hold your breath, the tide is turning slow and every gull ";
  std::string text;
  for (int i = 0; i < c.lines; ++i) {
    std::string line;
    while (int(line.size()) < c.lineLength) line += phrase.substr((i * 7) % 20);
    text += line.substr(0, std::size_t(c.lineLength)) + "\n";
  }
  C_TextBlock* block = layout.SongArtistAlbum();
  block->Text(text.c_str());
  layout.Lyrics(c.lyrics);
  layout.Layout(1, true);
  C_Image* image = block->Texture()->Image();
  ASSERT_EQ(image->Width(), 1024);
  ASSERT_EQ(image->Height(), 2048);
  EXPECT_LE(block->Height(), image->Height()) << "fitted at " << block->NativeSize();
  EXPECT_LE(block->Length(), image->Width()) << "fitted at " << block->NativeSize();
  const float used =
      std::max(float(block->Length()) / float(image->Width()), float(block->Height()) / float(image->Height()));
  EXPECT_GT(used, 0.85f) << "fitted at " << block->NativeSize();
  // The block's own border stays clear at the bottom and the right: no line runs into it.
  const int border = block->Border();
  int inkInBorder = 0;
  for (int y = 0; y < image->Height(); ++y)
    for (int x = 0; x < image->Width(); ++x)
      if ((y >= image->Height() - border || x >= image->Width() - border) &&
          image->ImageBuffer()[(std::size_t(y) * std::size_t(image->Width()) + std::size_t(x)) * 4 + 1] > 0)
        ++inkInBorder;
  EXPECT_EQ(inkInBorder, 0);
}

INSTANTIATE_TEST_SUITE_P(RealBlock, FitTest,
                         ::testing::Values(FitCase{"OneShortLine", 1, 4, false}, FitCase{"OneLongLine", 1, 400, false},
                                           FitCase{"TrackInformation", 4, 24, false}, FitCase{"Lyrics40", 40, 50, true},
                                           FitCase{"Lyrics64", 64, 50, true}, FitCase{"Lyrics65", 65, 50, true},
                                           FitCase{"Lyrics80", 80, 50, true}, FitCase{"Lyrics99", 99, 50, true},
                                           FitCase{"NarrowLyrics99", 99, 6, true}, FitCase{"Plain99", 99, 30, false}),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// Hostile text in the block: a title as the track record carries it (255 bytes, cut where a
// character ends) and lyrics lines as long as the block's lines hold, of a letter with hundreds
// of combining marks, a bomb of bidirectional controls, or emoji.  Fitted as the scene fits it,
// the whole block, marks and all, still lies inside its texture: what is drawn is what was
// measured, so nothing runs over the texture's edge or into its border.
struct HostileFitCase {
  const char* name;
  std::string part;      // repeated into the title, the artist and the album
  std::string linePart;  // repeated into each lyrics line
};

void PrintTo(const HostileFitCase& c, std::ostream* os) { *os << c.name; }

std::string Repeated(const std::string& part, std::size_t bytes) {
  std::string out;
  while (out.size() + part.size() <= bytes) out += part;
  return out;
}

class HostileFit : public ::testing::TestWithParam<HostileFitCase> {};

TEST_P(HostileFit, WholeBlockLiesInsideItsTexture) {
  const HostileFitCase& c = GetParam();
  GLCanvas canvas(64, 64);
  C_Font font;
  font.FontNumber(6);
  for (bool lyrics : {false, true}) {
    SCOPED_TRACE(lyrics ? "with lyrics" : "title, artist and album");
    TestLayout layout;
    layout.Init();
    layout.Font(font);
    std::string text = Repeated(c.part, 255) + "\n" + Repeated(c.part, 120) + "\n" + Repeated(c.part, 120) + "\n";
    if (lyrics) {
      text += "\n";
      for (int i = 0; i < 12; ++i) text += Repeated(c.linePart, C_TextBlock::kLineCapacity - 1) + "\n";
    }
    C_TextBlock* block = layout.SongArtistAlbum();
    block->Text(text.c_str());
    layout.Lyrics(lyrics);
    layout.Layout(1, true);
    C_Image* image = block->Texture()->Image();
    EXPECT_LE(block->Length(), image->Width()) << "fitted at " << block->NativeSize();
    EXPECT_LE(block->Height(), image->Height()) << "fitted at " << block->NativeSize();
    const int border = block->Border();
    long ink = 0, inkOutside = 0;
    for (int y = 0; y < image->Height(); ++y)
      for (int x = 0; x < image->Width(); ++x)
        if (image->ImageBuffer()[(std::size_t(y) * std::size_t(image->Width()) + std::size_t(x)) * 4 + 1] > 0) {
          ++ink;
          if (x >= block->Length() || y >= image->Height() - border || x >= image->Width() - border) ++inkOutside;
        }
    EXPECT_GT(ink, 1000) << "the text was drawn";
    EXPECT_EQ(inkOutside, 0) << "ink beyond the measured block or in its border";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileFit,
    ::testing::Values(HostileFitCase{"CombiningMarks", "a" + Repeated("\u0301", 40), "a" + Repeated("\u0301", 500)},
                      HostileFitCase{"BidiControlBomb", "\u202E\u2067x\u202D\u05D0", "\u202E\u2067x\u202D\u05D0"},
                      HostileFitCase{"Emoji", "\U0001F600", "\U0001F600"},
                      HostileFitCase{"EmojiZwjFamilies", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                     "\U0001F468\u200D\U0001F469\u200D\U0001F467"}),
    [](const ::testing::TestParamInfo<HostileFitCase>& info) { return std::string(info.param.name); });

// A track without text (no lines at all): nothing shows on screen, the block keeps the
// measuring size, and the next text is fitted and shown as on a fresh layout.
TEST(LayoutEngineTest, EmptyTextShowsNothingAndTheNextTextShowsAsUsual) {
  GLCanvas canvas(320, 240);
  glEnable(GL_TEXTURE_2D);
  C_Font font;
  font.FontNumber(6);
  TestLayout layout;
  layout.Init();
  layout.Font(font);
  layout.Area(320, 240);
  layout.Lyrics(false);
  layout.SongArtistAlbum()->Text("");
  layout.Layout(1, true);
  EXPECT_FLOAT_EQ(layout.SongArtistAlbum()->NativeSize(), 42.0f);
  auto frame = [&] {
    canvas.ScreenSpace();
    glEnable(GL_TEXTURE_2D);
    layout.TextSize(24);
    layout.CDBounds(GLRect{0, 0, 137, 120});
    layout.Render();
    return LitBox(canvas.Read(), 320, 240);
  };
  EXPECT_EQ(frame().x0, -1) << "an empty text lights no pixel";

  const char* text = "Harbour Lights at Dawn\nThe Quiet Cartographers\n";
  layout.SongArtistAlbum()->Text(text);
  layout.UpdateScreenText();
  TestLayout fresh;
  fresh.Init();
  fresh.Font(font);
  fresh.SongArtistAlbum()->Text(text);
  fresh.Lyrics(false);
  fresh.Layout(1, true);
  EXPECT_FLOAT_EQ(layout.SongArtistAlbum()->NativeSize(), fresh.SongArtistAlbum()->NativeSize());
  const testsupport::PixelBox box = frame();
  EXPECT_GT(box.x1 - box.x0, 100) << "the text shows to the right of the case";
  EXPECT_GE(box.x0, layout.CDBounds().x + layout.CDBounds().width);
}

// The time text is rasterised only while it is shown: by TimeString with the display flag
// set, and by DisplayTime(true); blurred text is drawn without upload and then blurred.
class RasterTime : public C_TextureText {
 public:
  void UpgradeToTexture(bool upload) override {
    rasterised = true;
    uploaded = upload;
  }
  bool rasterised = false, uploaded = false;
};

struct TimeStep {
  enum Call { kTimeString, kDisplayOn, kDisplayOff } call;
  bool rasterised;
};

class TimeRasterTest : public ::testing::TestWithParam<bool> {};

TEST_P(TimeRasterTest, RasterisesOnlyWhileShown) {
  const bool blur = GetParam();
  GLCanvas canvas(64, 64);
  TestLayout layout;
  RasterTime time;
  layout.UseTime(&time);
  layout.Init();
  layout.BlurText(blur);
  const TimeStep steps[] = {{TimeStep::kTimeString, false}, {TimeStep::kDisplayOn, true},
                            {TimeStep::kTimeString, true},  {TimeStep::kDisplayOn, true},
                            {TimeStep::kDisplayOff, false}, {TimeStep::kTimeString, false}};
  char text[] = "3:07";
  for (std::size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    time.rasterised = false;
    switch (steps[i].call) {
      case TimeStep::kTimeString: layout.TimeString(text); break;
      case TimeStep::kDisplayOn: layout.DisplayTime(true); break;
      case TimeStep::kDisplayOff: layout.DisplayTime(false); break;
    }
    EXPECT_EQ(time.rasterised, steps[i].rasterised) << "step " << i;
    if (time.rasterised) {
      EXPECT_EQ(time.uploaded, !blur) << "step " << i << ": blurred text is uploaded by the blur";
    }
  }
  EXPECT_STREQ(time.Text(), "3:07");
}

INSTANTIATE_TEST_SUITE_P(Blur, TimeRasterTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Blurred" : "Sharp");
});

// Fuzzy text: the block's texture is drawn, then blurred before it is uploaded, so its glyph
// edges spread into many partly lit pixels; without the flag the edges stay sharp.
TEST(LayoutEngineTest, BlurTextSoftensTheBlockTexture) {
  GLCanvas canvas(64, 64);
  C_Font font;
  font.FontNumber(6);
  auto partlyLit = [&](bool blur) {
    TestLayout layout;
    layout.Init();
    layout.Font(font);
    layout.BlurText(blur);
    layout.SongArtistAlbum()->Text("Harbour Lights at Dawn\nThe Quiet Cartographers\n");
    layout.Lyrics(false);
    layout.Layout(1, true);
    C_Image* image = layout.SongArtistAlbum()->Texture()->Image();
    const unsigned char* pixels = image->ImageBuffer();
    long partial = 0, lit = 0;
    for (long i = 0; i < long(image->Width()) * image->Height(); ++i) {
      const int red = pixels[i * 4 + 1];  // A, R, G, B
      if (red > 0) ++lit;
      if (red > 20 && red < 235) ++partial;
    }
    return std::pair<long, long>(partial, lit);
  };
  const auto sharp = partlyLit(false);
  const auto soft = partlyLit(true);
  ASSERT_GT(sharp.second, 1000) << "the text was drawn";
  EXPECT_GT(soft.first, 2 * sharp.first);
  EXPECT_GT(soft.second, sharp.second) << "the glow reaches beyond the glyphs";
}

}  // namespace
}  // namespace layouttest
