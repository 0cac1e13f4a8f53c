// The spine creator in the product's offscreen "Text" window: the spine text sized to fit the
// stretched spine, the separator, each style's background and text colour read back from the
// grabbed spines, the comb-over strips taken from the right edge of the right picture, and both
// spines of every style drawn by the case and read as a person reads them (not mirrored).
#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plugin/artwork/C_SpineCreator.h"
#include "plugin/text/C_Font.h"
#include "tests/plugin/artwork/composer_support.h"
#include "tests/support/GLCanvas.h"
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

INSTANTIATE_TEST_SUITE_P(
    Names, Separator,
    testing::Values(SeparatorCase{"Both", "The Quiet Tides", "Harbour Lights",
                                  "THE QUIET TIDES  \u2022  HARBOUR LIGHTS"},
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
  RGB coverBorder;  // style 3 takes the cover's border colour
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

// ---- the spines as the case shows them ----

// A grey picture: rows top first, ink 0 (background) to 1 (text).
struct InkMap {
  int width = 0, height = 0;
  std::vector<float> ink;
  float& at(int x, int y) { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  float at(int x, int y) const { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The part of a map that holds its ink, averaged down to w x h boxes, with the mean taken out
// and scaled to length 1, so that maps of any size and stretch compare by their shape alone.
std::vector<float> Shape(const InkMap& m, int w, int h) {
  float most = 0;
  for (float v : m.ink) most = std::max(most, v);
  int x0 = m.width, y0 = m.height, x1 = -1, y1 = -1;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      if (m.at(x, y) > 0.5f * most) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  std::vector<float> out(std::size_t(w) * std::size_t(h), 0.0f);
  if (x1 < x0 || y1 < y0) return out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int ax = x0 + (x1 - x0 + 1) * i / w, bx = std::max(ax + 1, x0 + (x1 - x0 + 1) * (i + 1) / w);
      const int ay = y0 + (y1 - y0 + 1) * j / h, by = std::max(ay + 1, y0 + (y1 - y0 + 1) * (j + 1) / h);
      float sum = 0;
      for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) sum += m.at(x, y);
      out[std::size_t(j) * std::size_t(w) + std::size_t(i)] = sum / float((bx - ax) * (by - ay));
    }
  float mean = 0;
  for (float v : out) mean += v;
  mean /= float(out.size());
  float norm = 0;
  for (float& v : out) {
    v -= mean;
    norm += v * v;
  }
  norm = std::sqrt(norm);
  if (norm > 0)
    for (float& v : out) v /= norm;
  return out;
}

float Match(const std::vector<float>& a, const std::vector<float>& b) {
  float sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

InkMap Turned(const InkMap& m, bool mirrorX, bool mirrorY) {
  InkMap out = m;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      out.at(x, y) = m.at(mirrorX ? m.width - 1 - x : x, mirrorY ? m.height - 1 - y : y);
  return out;
}

// The spine text as it reads: its own image (top row first), ink where the glyphs are.
InkMap TextAsItReads(C_TextureText& text) {
  C_Image& image = *text.Texture()->Image();
  InkMap m;
  m.width = image.Width();
  m.height = image.Height();
  m.ink.resize(std::size_t(m.width) * std::size_t(m.height));
  const unsigned char* p = image.ImageBuffer();
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x, p += 4) {
      const float level = (p[1] + p[2] + p[3]) / (3 * 255.0f);
      m.at(x, y) = text.Black() ? 1 - level : level;
    }
  return m;
}

// The case drawn with `angle` (90: the left spine faces the viewer, -90: the right one), seen
// straight on in an orthographic view that spreads the spine insert over a tall canvas; the
// picture is then turned the way a person turns their head to read that spine (the left spine
// is read top to bottom, the right one bottom to top), with ink where the text's colour is.
// The case's picture is saved as `file`.
InkMap SpineAsTheCaseShowsIt(C_MarlivoBox& box, float angle, bool blackText, const std::string& file) {
  constexpr int kWide = 96, kTall = 1536;
  constexpr float kHalfWide = 0.15f, kHalfTall = 2.9f;
  testsupport::GLCanvas canvas(kWide, kTall);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The case is drawn scaled by 1.15 with its spines at mid-depth (z = caseDp), which the turn
  // of a quarter brings to x = caseDp (left spine) or -caseDp (right spine).
  const float centre = (angle > 0 ? 1.0f : -1.0f) * caseDp * 1.15f;
  glOrtho(centre - kHalfWide, centre + kHalfWide, -kHalfTall, kHalfTall, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // As the scene draws the case: textures on, back faces culled.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  box.AntiAlias(false);
  box.Lighting(false);
  box.Flipped(false);
  box.HorizontalSpin(false);
  box.Angle(angle);
  box.Render();
  const std::vector<unsigned char> pixels = canvas.Read();
  // Kept for looking at: the case's picture of the spine, top row first.
  QImage picture(kWide, kTall, QImage::Format_RGB32);
  for (int y = 0; y < kTall; ++y)
    for (int x = 0; x < kWide; ++x) {
      const unsigned char* p = canvas.Pixel(pixels, x, kTall - 1 - y);
      picture.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  picture.save(QString::fromStdString(file));
  // The insert's part of the picture: inside its depth and height (case units x 1.15).
  const float halfDepth = (caseDp - bd2) * 1.15f - 0.01f, halfHeight = (coverHt - bd3) * 1.15f - 0.05f;
  const int c0 = int((kHalfWide - halfDepth) / (2 * kHalfWide) * kWide) + 1, c1 = kWide - c0;
  const int r0 = int((kHalfTall - halfHeight) / (2 * kHalfTall) * kTall) + 1, r1 = kTall - r0;
  std::vector<float> level;
  for (int row = r0; row < r1; ++row)
    for (int col = c0; col < c1; ++col) {
      const unsigned char* p = canvas.Pixel(pixels, col, row);
      level.push_back((p[0] + p[1] + p[2]) / (3 * 255.0f));
    }
  std::vector<float> sorted = level;
  std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
  const float background = sorted[sorted.size() / 2];
  // Screen rows run bottom up; the reading picture's rows run top down.
  const int w = c1 - c0, h = r1 - r0;
  InkMap m;
  m.width = h;
  m.height = w;
  m.ink.resize(std::size_t(w) * std::size_t(h));
  for (int u = 0; u < h; ++u)
    for (int v = 0; v < w; ++v) {
      // Left spine: turned a quarter anticlockwise (its top row comes to the left, its right
      // column to the top); right spine: a quarter clockwise.
      const bool left = angle > 0;
      const int col = left ? w - 1 - v : v;
      const int rowFromTop = left ? u : h - 1 - u;
      const float l = level[std::size_t(h - 1 - rowFromTop) * std::size_t(w) + std::size_t(col)];
      m.at(u, v) = std::max(0.0f, blackText ? background - l : l - background);
    }
  return m;
}

struct ReadingCase {
  const char* label;
  int style;
  bool backReverse;
  bool lightPictures;
};

void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.label; }

class SpineReading : public SpineCreator, public testing::WithParamInterface<ReadingCase> {};

// Each spine, drawn by the case as it shows it, reads as the text does: not mirrored along the
// spine (letters and word order), not across it, not turned round.  The album is the one whose
// left spine was reported mirrored: its tags, its spine font (the per-album choice for "Helen
// Marsh", Papyrus), artwork far larger than a texture.
TEST_P(SpineReading, BothSpinesReadAsTheTextDoes) {
  const ReadingCase& c = GetParam();
  font.FontNumber(12);
  creator.Font(font);
  creator.ArtistAlbum("Helen Marsh", "Aurora Lines");
  const RGB dark{30, 40, 90}, light{215, 205, 170};
  const RGB picture = c.lightPictures ? light : dark;
  Paint(*box.Cover(), 3000, 3000, [&](int, int, int, int) { return picture; });
  Paint(*box.BackCover(), 128, 128, [&](int, int, int, int) { return picture; });
  box.BackReverse(c.backReverse);
  creator.SpineStyle(c.style);
  creator.CreateSpines();
  C_TextureText& text = *creator.SpineText();
  const std::vector<float> reads = Shape(TextAsItReads(text), 240, 12);
  const std::string folder = testsupport::FreshDir("spine_reading");

  for (float angle : {90.0f, -90.0f}) {
    SCOPED_TRACE(angle > 0 ? "left spine" : "right spine");
    const InkMap shown = SpineAsTheCaseShowsIt(box, angle, text.Black(),
                                               folder + "/" + c.label + (angle > 0 ? "-left.png" : "-right.png"));
    const std::vector<float> seen = Shape(shown, 240, 12);
    const float right = Match(seen, reads);
    const float mirrored = Match(seen, Shape(Turned(TextAsItReads(text), true, false), 240, 12));
    const float upsideDown = Match(seen, Shape(Turned(TextAsItReads(text), false, true), 240, 12));
    const float turned = Match(seen, Shape(Turned(TextAsItReads(text), true, true), 240, 12));
    EXPECT_GT(right, 0.6f) << "the text is there and reads";
    EXPECT_GT(right, mirrored + 0.15f) << "mirrored along the spine";
    EXPECT_GT(right, upsideDown + 0.15f) << "mirrored across the spine";
    EXPECT_GT(right, turned + 0.15f) << "turned round";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SpineReading,
    testing::Values(ReadingCase{"Black", 1, true, false}, ReadingCase{"White", 2, true, false},
                    ReadingCase{"BorderColour", 3, true, false}, ReadingCase{"BorderColourLight", 3, true, true},
                    ReadingCase{"CombOverFront", 4, true, false}, ReadingCase{"CombOverFrontLight", 4, true, true},
                    ReadingCase{"CombOverFrontBackReadable", 4, false, false},
                    ReadingCase{"CombOverBack", 5, true, false}, ReadingCase{"CombOverBackLight", 5, true, true},
                    ReadingCase{"CombOverBackReadable", 5, false, false},
                    ReadingCase{"CombOverBackReadableLight", 5, false, true}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.label); });

TEST_F(SpineCreator, LeavesTheTextWindowsContextCurrent) {
  creator.SpineStyle(2);
  creator.CreateSpines();
  EXPECT_EQ(aglGetCurrentContext(), window->GLContext().Context());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
