// The spine creator in the product's offscreen "Text" window: the spine text sized to fit the
// stretched spine, the separator, each style's background and text colour read back from the
// grabbed spines, and the comb-over strips taken from the right edge of the right picture.
#include <gtest/gtest.h>

#include <string>

#include "plugin/artwork/C_SpineCreator.h"
#include "plugin/text/C_Font.h"
#include "tests/plugin/artwork/composer_support.h"
#include "toolbox/CoreFoundation.h"

namespace {

using composertest::Grabbed;
using composertest::Near;
using composertest::Paint;
using composertest::RGB;

// What a grabbed spine holds: pixels near the background, light ink, dark ink.
struct Census {
  int background = 0, light = 0, dark = 0;
};

Census Count(C_Texture& spine, RGB background) {
  Census c;
  for (int row = 0; row < spine.Height(); ++row)
    for (int x = 0; x < spine.Width(); ++x) {
      const RGB p = Grabbed(spine, x, row);
      if (Near(p, background, 12))
        ++c.background;
      else if (p.r + p.g + p.b > background.r + background.g + background.b)
        ++c.light;
      else
        ++c.dark;
    }
  return c;
}

class SpineCreator : public testing::Test {
 protected:
  void SetUp() override {
    window = composertest::TextWindow();
    ASSERT_NE(window, nullptr) << "no Text window (is there an X display?)";
    window->GLContext().MakeCurrent();
    C_Texture::MaxTextureSize(2048);
    box.Spine()->Init(2048, 64);
    box.SpineR()->Init(2048, 64);
    font.FontNumber(9);
    creator.Init(window, &box);
    creator.Font(font);
    creator.ArtistAlbum("The Quiet Tides", "Harbour Lights");
    // Dark pictures: the left half red, the right half blue, so that each spine's strip shows
    // which edge it came from; the top and bottom quarters a little lighter, to see the strip's
    // direction along the spine.
    auto halves = [](int x, int y, int w, int h) {
      const int lift = (y < h / 4 || y >= h * 3 / 4) ? 40 : 0;
      return x < w / 2 ? RGB{110 + lift, 20, 20} : RGB{20, 20, 110 + lift};
    };
    Paint(*box.Cover(), 256, 256, halves);
    Paint(*box.BackCover(), 128, 128, halves);
  }

  C_GLWindow* window = nullptr;
  C_MarlivoBox box;
  C_Font font;
  C_SpineCreator creator;
};

struct SeparatorCase {
  const char* label;
  const char* artist;
  const char* album;
  std::string expected;
};

void PrintTo(const SeparatorCase& c, std::ostream* out) { *out << c.label; }

class Separator : public testing::TestWithParam<SeparatorCase> {};

TEST_P(Separator, StandsOnlyBetweenTwoNames) {
  testsupport::EnsureApplication();
  C_SpineCreator creator;
  C_MarlivoBox box;
  creator.Init(nullptr, &box);
  creator.ArtistAlbum(GetParam().artist, GetParam().album);
  EXPECT_EQ(std::string(creator.SpineText()->Text()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, Separator,
                         testing::Values(SeparatorCase{"Both", "The Quiet Tides", "Harbour Lights",
                                                       "THE QUIET TIDES  \xA5  HARBOUR LIGHTS"},
                                         SeparatorCase{"CompilationHasNoArtist", "", "Harbour Lights", "HARBOUR LIGHTS"},
                                         SeparatorCase{"NoAlbum", "The Quiet Tides", "", "THE QUIET TIDES"},
                                         SeparatorCase{"Neither", "", "", ""}),
                         [](const testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.label); });

TEST_F(SpineCreator, TextShrinksUntilItsStretchedLengthFits) {
  const float ratio = 23.9f / 32.0f;
  const std::string longName(120, 'W');
  creator.SpineStyle(1);
  creator.ArtistAlbum(longName.c_str(), "An Album Title That Also Goes On For Quite A While");
  creator.CreateSpines();
  C_TextureText& text = *creator.SpineText();
  EXPECT_LT(text.NativeSize(), 53);
  // The border is not scaled with the text, so the box may overrun by less than a border.
  EXPECT_LE(float(text.Length()) / ratio, 2048 + 2 * 7 / ratio);
  EXPECT_GT(float(text.Length()) / ratio, 2048 * 0.9f);
  // Its ink stays inside the grabbed spine, leaving the background at both ends.
  C_Texture& spine = *box.Spine();
  int first = -1, last = -1;
  for (int x = 0; x < 2048; ++x)
    for (int row = 0; row < 64; ++row)
      if (Grabbed(spine, x, row).r > 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  ASSERT_GE(first, 0);
  EXPECT_GT(first, 0);
  EXPECT_LT(last, 2047);

  // A short name grows until its height fits the spine; again the border may overrun, the ink
  // does not.
  creator.ArtistAlbum("", "Lp");
  creator.CreateSpines();
  EXPECT_GT(text.NativeSize(), 53);
  EXPECT_LE(text.Height(), 64 + 2 * 7);
  int low = 64, high = -1;
  for (int row = 0; row < 64; ++row)
    for (int x = 0; x < 2048; ++x)
      if (Grabbed(spine, x, row).r > 128) {
        low = std::min(low, row);
        high = std::max(high, row);
      }
  EXPECT_GT(low, 0);
  EXPECT_LT(high, 63);
  EXPECT_GT(high - low, 40);
}

struct PlainStyle {
  const char* label;
  int style;
  RGB coverBorder;   // style 3 takes the cover's border colour
  RGB background;
  bool blackText;
};

void PrintTo(const PlainStyle& c, std::ostream* out) { *out << c.label; }

class PlainStyles : public SpineCreator, public testing::WithParamInterface<PlainStyle> {};

TEST_P(PlainStyles, GiveOneSpineWithItsBackgroundAndTextColour) {
  const PlainStyle& c = GetParam();
  Paint(*box.Cover(), 256, 256, [&](int, int, int, int) { return c.coverBorder; });
  // The right spine keeps what it had: only one grab is made.
  Paint(*box.SpineR(), 2048, 64, [](int, int, int, int) { return RGB{1, 2, 3}; });
  creator.SpineStyle(c.style);
  creator.CreateSpines();
  EXPECT_FALSE(box.SpineCombOver()) << "the right spine shows the left spine's texture";
  EXPECT_EQ(box.SpineR()->ImageBuffer()[1], 1);
  const Census census = Count(*box.Spine(), c.background);
  EXPECT_GT(census.background, 2048 * 64 / 2);
  if (c.blackText) {
    EXPECT_GT(census.dark, 2000);
    EXPECT_LT(census.light, census.dark / 10);
  } else {
    EXPECT_GT(census.light, 2000);
    EXPECT_LT(census.dark, census.light / 10);
  }
  EXPECT_EQ(creator.SpineText()->Black(), c.blackText);
}

INSTANTIATE_TEST_SUITE_P(Styles, PlainStyles,
                         testing::Values(PlainStyle{"Black", 1, {0, 0, 0}, {0, 0, 0}, false},
                                         PlainStyle{"White", 2, {0, 0, 0}, {255, 255, 255}, true},
                                         PlainStyle{"LightGreyBorder", 3, {153, 153, 153}, {153, 153, 153}, true},
                                         PlainStyle{"DarkBorder", 3, {40, 70, 60}, {40, 70, 60}, false},
                                         PlainStyle{"UnknownStyleIsBlack", 7, {0, 0, 0}, {0, 0, 0}, false}),
                         [](const testing::TestParamInfo<PlainStyle>& info) { return std::string(info.param.label); });

// The strip's colour along the spine at `x`, read in a row the text leaves alone.
RGB StripAt(C_Texture& spine, int x) { return Grabbed(spine, x, 2); }

TEST_F(SpineCreator, CombOverFromTheBackPictureContinuesItsEdges) {
  creator.ArtistAlbum("", "");
  creator.SpineStyle(5);
  box.BackReverse(true);
  box.BackStyle(1);
  creator.CreateSpines();
  EXPECT_TRUE(box.SpineCombOver());
  // Dark pictures take white text, under which the strip is darkened to 0.87.
  const RGB leftMiddle = StripAt(*box.Spine(), 1024);
  const RGB rightMiddle = StripAt(*box.SpineR(), 1024);
  EXPECT_TRUE(Near(leftMiddle, {96, 17, 17}, 6)) << leftMiddle;
  EXPECT_TRUE(Near(rightMiddle, {17, 17, 96}, 6)) << rightMiddle;
  // Along the left spine the picture runs from its top (s = 0) to its bottom; the lighter top
  // and bottom quarters show at both ends.
  EXPECT_GT(StripAt(*box.Spine(), 100).r, leftMiddle.r + 20);
  EXPECT_GT(StripAt(*box.Spine(), 1950).r, leftMiddle.r + 20);

  // Read the other way round, the back picture's edges change sides.
  box.BackReverse(false);
  creator.CreateSpines();
  EXPECT_TRUE(Near(StripAt(*box.Spine(), 1024), {17, 17, 96}, 6)) << StripAt(*box.Spine(), 1024);
  EXPECT_TRUE(Near(StripAt(*box.SpineR(), 1024), {96, 17, 17}, 6)) << StripAt(*box.SpineR(), 1024);
}

TEST_F(SpineCreator, CombOverFromTheFrontRunsAlongTheCoversEdges) {
  // The cover: top half green, bottom half red on the left; blue on the right.
  Paint(*box.Cover(), 256, 256, [](int x, int y, int w, int h) {
    if (x >= w / 2) return RGB{20, 20, 110};
    return y < h / 2 ? RGB{20, 110, 20} : RGB{110, 20, 20};
  });
  creator.ArtistAlbum("", "");
  creator.SpineStyle(4);
  creator.CreateSpines();
  EXPECT_TRUE(box.SpineCombOver());
  // The left spine starts (s = 0) at the top: green first, then red.
  EXPECT_TRUE(Near(StripAt(*box.Spine(), 300), {17, 96, 17}, 6)) << StripAt(*box.Spine(), 300);
  EXPECT_TRUE(Near(StripAt(*box.Spine(), 1750), {96, 17, 17}, 6)) << StripAt(*box.Spine(), 1750);
  EXPECT_TRUE(Near(StripAt(*box.SpineR(), 1024), {17, 17, 96}, 6)) << StripAt(*box.SpineR(), 1024);
}

struct CombText {
  const char* label;
  RGB picture;
  bool blank, logo;
  bool blackText;
};

void PrintTo(const CombText& c, std::ostream* out) { *out << c.label; }

class CombOverText : public SpineCreator, public testing::WithParamInterface<CombText> {};

TEST_P(CombOverText, IsBlackOnLightPicturesUnlessBlankAndAlwaysForTheLogo) {
  const CombText& c = GetParam();
  Paint(*box.BackCover(), 128, 128, [&](int, int, int, int) { return c.picture; });
  creator.Blank(c.blank);
  creator.Logo(c.logo);
  creator.SpineStyle(5);
  creator.CreateSpines();
  EXPECT_EQ(creator.SpineText()->Black(), c.blackText);
  // The strip under black text keeps its colour; under white text it is darkened to 0.87
  // (the first spine composed, the right one, still had the previous text colour).
  const RGB strip = StripAt(*box.Spine(), 1024);
  const float level = c.blackText ? 1.0f : 0.87f;
  const RGB expected{int(c.picture.r * level), int(c.picture.g * level), int(c.picture.b * level)};
  EXPECT_TRUE(Near(strip, expected, 4)) << strip;
  const Census census = Count(*box.Spine(), strip);
  if (c.blackText) {
    EXPECT_GT(census.dark, 2000);
  } else {
    EXPECT_GT(census.light, 2000);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, CombOverText,
                         testing::Values(CombText{"DarkPictureWhiteText", {40, 40, 90}, false, false, false},
                                         CombText{"LightPictureBlackText", {210, 200, 160}, false, false, true},
                                         CombText{"BlankStaysWhite", {210, 200, 160}, true, false, false},
                                         CombText{"LogoIsBlackOnDark", {40, 40, 90}, false, true, true},
                                         CombText{"LogoWinsOverBlank", {40, 40, 90}, true, true, true}),
                         [](const testing::TestParamInfo<CombText>& info) { return std::string(info.param.label); });

TEST_F(SpineCreator, LeavesTheTextWindowsContextCurrent) {
  creator.SpineStyle(2);
  creator.CreateSpines();
  EXPECT_EQ(aglGetCurrentContext(), window->GLContext().Context());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
