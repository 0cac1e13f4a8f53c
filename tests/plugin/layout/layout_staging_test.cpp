// The screen text built ahead of its swap: built in steps of any size, it gives the texture and
// the metrics of the text built at once, and the swap shows it only when the text it asks for
// builds the same; anything else (another text, font, layout, colour) is built as ever.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/text/C_Font.h"
#include "tests/plugin/layout/LayoutTestSupport.h"

namespace {

using layouttest::TestLayout;
using testsupport::GLCanvas;

std::string Lyrics(int lines) {
  std::string text = "Paper Satellites\nMira Holm\nSignals\n";
  for (int i = 0; i < lines; ++i) text += "We were singing along a river of silver " + std::to_string(i) + "\n";
  return text;
}

// What a block shows: its texture's pixels, its sizes and every line's box.
struct Shown {
  std::vector<unsigned char> pixels;
  float nativeSize = 0;
  int length = 0, height = 0;
  std::vector<int> lines;
};

Shown ShownOf(C_TextBlock& block) {
  Shown s;
  C_Image* image = block.Texture()->Image();
  const unsigned char* p = image->ImageBuffer();
  s.pixels.assign(p, p + std::size_t(image->Width()) * std::size_t(image->Height()) * 4);
  s.nativeSize = block.NativeSize();
  s.length = block.Length();
  s.height = block.Height();
  for (int i = 1; i <= block.NumLines(); ++i) {
    s.lines.push_back(block.Line(i)->Length());
    s.lines.push_back(block.Line(i)->Height());
  }
  return s;
}

void ExpectSame(const Shown& a, const Shown& b) {
  EXPECT_FLOAT_EQ(a.nativeSize, b.nativeSize);
  EXPECT_EQ(a.length, b.length);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.lines, b.lines);
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  EXPECT_TRUE(a.pixels == b.pixels) << "the textures differ";
}

struct StageCase {
  const char* name;
  int lyricsLines;
  int layout;
  bool lyrics;
  double budget_ms;    // 0: one piece a step
  bool blackAndWhite;  // the shown text's texture is uploaded as grey levels
};

class StagedText : public ::testing::TestWithParam<StageCase> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_P(StagedText, BuildsAsTheTextBuiltAtOnceAndTakesItsPlace) {
  const StageCase& c = GetParam();
  GLCanvas canvas(64, 64);
  C_Font font, stageFont;
  font.FontNumber(6);
  stageFont.FontNumber(6);
  const std::string text = Lyrics(c.lyricsLines);

  // Built at once, as a swap builds it.
  TestLayout direct;
  direct.Init();
  direct.Font(font);
  direct.SongArtistAlbum()->Texture()->BlackAndWhite(c.blackAndWhite);
  direct.Lyrics(c.lyrics);
  direct.SongArtistAlbum()->Text(text.c_str());
  direct.Layout(c.layout, true);
  const Shown wanted = ShownOf(*direct.SongArtistAlbum());

  // Built ahead beside another text, in another font object of the same font.
  TestLayout layout;
  layout.Init();
  layout.Font(font);
  layout.SongArtistAlbum()->Texture()->BlackAndWhite(c.blackAndWhite);
  layout.SongArtistAlbum()->Text("Night Trains\nJonas Brandt\n");
  layout.Lyrics(false);
  layout.Layout(2, true);
  C_TextBlock* shown = layout.SongArtistAlbum();
  shown->Opacity(0.25f);
  shown->RenderSize(17);
  C_TextBlock* next = layout.NextBlock();
  ASSERT_NE(next, shown);
  next->Font(&stageFont);
  next->Text(text.c_str());
  layout.StageScreenText(c.layout, c.lyrics);
  int steps = 1;
  while (!layout.StageStep(c.budget_ms)) ASSERT_LT(++steps, 10000);
  EXPECT_TRUE(layout.TextStaged());
  if (c.budget_ms == 0) {
    EXPECT_GT(steps, c.lyricsLines) << "one piece a step";
  }

  // The swap asks for the same text: the staged block is shown, with the frame's state.
  layout.Lyrics(c.lyrics);
  layout.HoldScreenText();
  layout.SongArtistAlbum()->Text(text.c_str());
  layout.Layout(c.layout, true);
  layout.ReleaseScreenText();
  EXPECT_EQ(layout.SongArtistAlbum(), next);
  EXPECT_FALSE(layout.TextStaged());
  EXPECT_EQ(layout.SongArtistAlbum()->Font(), &font) << "the shown font object";
  EXPECT_FLOAT_EQ(layout.SongArtistAlbum()->RenderSize(), 17);
  ExpectSame(ShownOf(*layout.SongArtistAlbum()), wanted);

  // Drawn, both show the same pixels.
  auto draw = [&](TestLayout& l) {
    GLCanvas target(320, 240);
    target.ScreenSpace();
    glEnable(GL_TEXTURE_2D);
    l.Area(320, 240);
    l.TextSize(13.7f);
    l.SongArtistAlbum()->Opacity(1);
    l.CDBounds(GLRect{0, 0, 137, 120});
    l.Render();
    return target.Read();
  };
  EXPECT_TRUE(draw(layout) == draw(direct)) << "drawn differently";
}

INSTANTIATE_TEST_SUITE_P(Texts, StagedText,
                         ::testing::Values(StageCase{"TitleOnePieceAStep", 0, 1, false, 0, false},
                                           StageCase{"LyricsOnePieceAStep", 40, 2, true, 0, false},
                                           StageCase{"LyricsInBudgets", 96, 4, true, 5, false},
                                           StageCase{"SplitInOneStep", 12, 5, true, 100000, false},
                                           StageCase{"CornerWithoutLyrics", 20, 6, false, 3, false},
                                           StageCase{"BlackAndWhiteTexture", 20, 2, true, 5, true}),
                         [](const ::testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

// A swap that asks for something the staged text was not built for builds its text at once
// (and keeps the staged one for a later swap that asks for it).
struct MismatchCase {
  const char* name;
  void (*change)(TestLayout& layout, C_Font& font);
};

class StagedTextNotShown : public ::testing::TestWithParam<MismatchCase> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_P(StagedTextNotShown, WhenTheSwapAsksForAnotherText) {
  GLCanvas canvas(64, 64);
  C_Font font, stageFont;
  font.FontNumber(6);
  stageFont.FontNumber(6);
  const std::string text = Lyrics(8);
  TestLayout layout;
  layout.Init();
  layout.Font(font);
  layout.Lyrics(true);
  layout.SongArtistAlbum()->Text("Night Trains\n");
  layout.Layout(1, true);
  C_TextBlock* shown = layout.SongArtistAlbum();
  layout.NextBlock()->Font(&stageFont);
  layout.NextBlock()->Text(text.c_str());
  layout.StageScreenText(1, true);
  while (!layout.StageStep(50)) {
  }

  layout.HoldScreenText();
  layout.SongArtistAlbum()->Text(text.c_str());
  GetParam().change(layout, font);
  layout.Layout(layout.Layout(), true);
  layout.ReleaseScreenText();
  EXPECT_EQ(layout.SongArtistAlbum(), shown) << "built in place";
  EXPECT_TRUE(layout.TextStaged()) << "kept for a later swap";

  // What was built is what a fresh layout builds.
  TestLayout direct;
  direct.Init();
  direct.Font(font);
  direct.Lyrics(layout.Lyrics());
  direct.SongArtistAlbum()->Texture()->SettingsFrom(*shown->Texture());
  direct.SongArtistAlbum()->AllCapsOn(shown->AllCapsOn());
  direct.SongArtistAlbum()->Black(shown->Black());
  std::string lines;
  for (int i = 1; i <= shown->NumLines(); ++i) lines += std::string(shown->Line(i)->Text()) + "\n";
  direct.SongArtistAlbum()->Text(lines.c_str());
  direct.Layout(layout.Layout(), true);
  ExpectSame(ShownOf(*shown), ShownOf(*direct.SongArtistAlbum()));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StagedTextNotShown,
    ::testing::Values(
        MismatchCase{"AnotherText", [](TestLayout& l, C_Font&) { l.SongArtistAlbum()->Text("Harbour Lights\n"); }},
        MismatchCase{"AnotherFont", [](TestLayout&, C_Font& f) { f.FontNumber(13); }},
        MismatchCase{"AnotherLayout", [](TestLayout& l, C_Font&) { l.Layout(3, false); }},
        MismatchCase{"NoLyrics", [](TestLayout& l, C_Font&) { l.Lyrics(false); }},
        MismatchCase{"Capitals",
                     [](TestLayout& l, C_Font&) {
                       C_TextBlock* b = l.SongArtistAlbum();
                       b->AllCapsOn(true);
                       b->Text(Lyrics(8).c_str());
                     }},
        MismatchCase{"BlackText", [](TestLayout& l, C_Font&) { l.SongArtistAlbum()->Black(true); }},
        MismatchCase{"GreyLevelTexture",
                     [](TestLayout& l, C_Font&) { l.SongArtistAlbum()->Texture()->BlackAndWhite(true); }}),
    [](const ::testing::TestParamInfo<MismatchCase>& info) { return std::string(info.param.name); });

}  // namespace
