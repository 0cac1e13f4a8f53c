// The front cover creator in the product's offscreen "Canvas" window: the hue from the text,
// the gradient's corners read back from the grabbed cover and back picture, and the artist and
// album scaled to the cover's width and reading upright near its top.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/artwork/C_BackCreator.h"
#include "plugin/artwork/C_FrontCreator.h"
#include "plugin/imaging/C_ColorAnalyser.h"
#include "plugin/text/C_Font.h"
#include "tests/plugin/artwork/composer_support.h"
#include "toolbox/AGL.h"

namespace {

using composertest::Grabbed;
using composertest::Near;
using composertest::RGB;

struct HueCase {
  const char* label;
  std::string text;
  Vec3 expected;
};

void PrintTo(const HueCase& c, std::ostream* out) { *out << c.label; }

class HueFromText : public testing::TestWithParam<HueCase> {};

TEST_P(HueFromText, IsTheByteSumModulo360) {
  C_FrontCreator creator;
  const Vec3 colour = creator.ColorForString(GetParam().text.c_str());
  EXPECT_FLOAT_EQ(colour.x, GetParam().expected.x);
  EXPECT_FLOAT_EQ(colour.y, GetParam().expected.y);
  EXPECT_FLOAT_EQ(colour.z, GetParam().expected.z);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HueFromText,
    testing::Values(HueCase{"ArtistAndAlbum", "The Quiet Tides\nHarbour Lights\n", {252, 0.9f, 0.8f}},
                    HueCase{"OneLetterMore", "Abc", {262, 0.9f, 0.8f}},
                    HueCase{"OneLetterOther", "Abd", {263, 0.9f, 0.8f}},
                    // Latin text in its Mac OS Roman bytes: Ä is 0x80, ˇ 0xFF.
                    HueCase{"HighBytesCountNegative", "Ä\x0E\x0E", {-100, 0.9f, 0.8f}},
                    HueCase{"NegativeKeepsItsSign", "ˇˇˇˇ", {-4, 0.9f, 0.8f}},
                    // Other text in its UTF-8 bytes, unsigned: 2564 + 10 + 5579 + 10.
                    HueCase{"BeyondLatin", "水野あおい\nΝυχτερινό Ταξίδι\n", {243, 0.9f, 0.8f}},
                    HueCase{"LongTextWraps", std::string(1000, 'z'), {320, 0.9f, 0.8f}},
                    HueCase{"TwoLineBreaksAreTooShort", "\n\n", {0, 0, 0}},
                    HueCase{"TwoLettersAreTooShort", "AB", {0, 0, 0}}, HueCase{"Empty", "", {0, 0, 0}}),
    [](const testing::TestParamInfo<HueCase>& info) { return std::string(info.param.label); });

RGB Bytes(Vec3 c) { return {int(c.x * 255 + 0.5f), int(c.y * 255 + 0.5f), int(c.z * 255 + 0.5f)}; }

class FrontCreator : public testing::Test {
 protected:
  void SetUp() override {
    m_Previous = aglGetCurrentContext();
    canvas = composertest::CanvasWindow();
    ASSERT_NE(canvas, nullptr) << "no Canvas window (is there an X display?)";
    C_Texture::MaxTextureSize(2048);
    font.FontNumber(1);
    creator.Init(canvas, &box);
    creator.Font(font);
  }
  void TearDown() override { aglSetCurrentContext(m_Previous); }

  // The four corners of a grabbed square, as the case shows them: row 0 is the canvas's bottom.
  struct Corners {
    RGB bottomLeft, bottomRight, topLeft, topRight;  // of the canvas
  };
  Corners CornersOf(C_Texture& t) {
    const int last = t.Width() - 3;
    return {Grabbed(t, 2, 2), Grabbed(t, last, 2), Grabbed(t, 2, last), Grabbed(t, last, last)};
  }

  C_GLWindow* canvas = nullptr;
  C_MarlivoBox box;
  C_Font font;
  C_FrontCreator creator;
  AGLContext m_Previous = nullptr;
};

TEST_F(FrontCreator, GradientCornersComeFromTheHue) {
  creator.ArtistAlbum("The Quiet Tides\nHarbour Lights\n");
  creator.CreateFrontCover();
  const float h = 252;
  const RGB c0 = Bytes(HSVtoRGB(h, 0.8f, 0.75f)), c1 = Bytes(HSVtoRGB(h, 0.7f, 0.75f));
  const RGB c2 = Bytes(HSVtoRGB(h, 0.6f, 0.75f)), c3 = Bytes(HSVtoRGB(h, 0.5f, 0.85f));
  ASSERT_EQ(box.Cover()->Width(), 1024);
  ASSERT_EQ(box.Cover()->Height(), 1024);
  // c0 top left, c1 top right, c3 bottom right and c2 bottom left of the canvas; the case shows
  // the canvas upside down, so c3, the lightest, ends at the cover's top right.
  Corners cover = CornersOf(*box.Cover());
  EXPECT_TRUE(Near(cover.topLeft, c0, 3)) << cover.topLeft << " " << c0;
  EXPECT_TRUE(Near(cover.topRight, c1, 3)) << cover.topRight << " " << c1;
  EXPECT_TRUE(Near(cover.bottomRight, c3, 3)) << cover.bottomRight << " " << c3;
  EXPECT_TRUE(Near(cover.bottomLeft, c2, 3)) << cover.bottomLeft << " " << c2;

  // The back picture is the same gradient, 64 pixels square, without text.
  ASSERT_EQ(box.BackCover()->Width(), 64);
  Corners back = CornersOf(*box.BackCover());
  EXPECT_TRUE(Near(back.topLeft, c0, 4)) << back.topLeft;
  EXPECT_TRUE(Near(back.bottomRight, c3, 4)) << back.bottomRight;
  EXPECT_EQ(aglGetCurrentContext(), canvas->GLContext().Context());
}

struct PlainCase {
  const char* label;
  const char* text;
  RGB corner;
};

void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.label; }

class PlainCorners : public FrontCreator, public testing::WithParamInterface<PlainCase> {};

TEST_P(PlainCorners, AreOneColourEverywhere) {
  creator.ArtistAlbum(GetParam().text);
  creator.CreateFrontCover();
  Corners cover = CornersOf(*box.Cover());
  for (RGB c : {cover.bottomLeft, cover.bottomRight, cover.topLeft, cover.topRight})
    EXPECT_TRUE(Near(c, GetParam().corner, 2)) << c;
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainCorners,
                         testing::Values(PlainCase{"EmptyArtistAndAlbumArePaper", "\n\n", {217, 196, 171}},
                                         PlainCase{"HueMinus100IsBlack", "Ä\x0E\x0E\n", {0, 0, 0}}),
                         [](const testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.label); });

// The rows (of the grabbed cover, row 0 the canvas's bottom) and columns holding white text.
struct Ink {
  int row0 = 1 << 30, row1 = -1, col0 = 1 << 30, col1 = -1;
  std::vector<int> rows;  // the number of text pixels in each row
};

Ink InkOf(C_Texture& cover) {
  Ink ink;
  ink.rows.assign(std::size_t(cover.Height()), 0);
  for (int row = 0; row < cover.Height(); ++row)
    for (int x = 0; x < cover.Width(); ++x) {
      const RGB p = Grabbed(cover, x, row);
      if (p.r > 235 && p.g > 235 && p.b > 235) {
        ++ink.rows[std::size_t(row)];
        ink.row0 = std::min(ink.row0, row);
        ink.row1 = std::max(ink.row1, row);
        ink.col0 = std::min(ink.col0, x);
        ink.col1 = std::max(ink.col1, x);
      }
    }
  return ink;
}

TEST_F(FrontCreator, TextFillsTheWidthAndReadsUprightNearTheTop) {
  creator.ArtistAlbum("Kestrel Quartet\nWinter Songs\n");
  creator.CreateFrontCover();
  C_TextBlock& block = *creator.ArtistAlbum();
  // The size scales the lines but not the 70-pixel border, and fonts come in whole pixel
  // sizes: the block ends near the width, not on it.
  EXPECT_GT(block.Length(), 1024 * 0.75);
  EXPECT_LT(block.Length(), 1024 * 1.1);
  EXPECT_FLOAT_EQ(block.RenderSize(), block.NativeSize());
  const Ink ink = InkOf(*box.Cover());
  ASSERT_GE(ink.row1, 0) << "no text on the cover";
  EXPECT_GT(ink.col1 - ink.col0, 700);
  EXPECT_LT(ink.col1 - ink.col0, 1024);
  EXPECT_NEAR((ink.col0 + ink.col1) / 2.0, 512, 20) << "centred";
  // Drawn upside down 10 % above the canvas's bottom, so on the case it starts 10 % below the
  // cover's top and reads upright: the artist, 1.7 times as large, comes first.
  EXPECT_GE(ink.row0, 102);
  EXPECT_LT(ink.row0, 102 + 80);
  int gap = -1;
  for (int row = ink.row0; row <= ink.row1; ++row)
    if (ink.rows[std::size_t(row)] == 0) {
      gap = row;
      break;
    }
  ASSERT_GT(gap, 0) << "two lines with a gap between them";
  int next = gap;
  while (next <= ink.row1 && ink.rows[std::size_t(next)] == 0) ++next;
  EXPECT_GT(gap - ink.row0, ink.row1 - next) << "the first line is the larger";
}

TEST_F(FrontCreator, LongTextShrinksAndShortTextGrowsToTheWidth) {
  creator.ArtistAlbum("An Exceedingly Long Name For An Ensemble Of Players\n\n");
  creator.CreateFrontCover();
  EXPECT_LT(creator.ArtistAlbum()->NativeSize(), 42);
  EXPECT_GT(creator.ArtistAlbum()->Length(), 1024 * 0.75);
  EXPECT_LT(creator.ArtistAlbum()->Length(), 1024 * 1.1);
  creator.ArtistAlbum("Ensemble\n\n");
  creator.CreateFrontCover();
  EXPECT_GT(creator.ArtistAlbum()->NativeSize(), 42);
  EXPECT_GT(creator.ArtistAlbum()->Length(), 1024 * 0.75);
  EXPECT_LT(creator.ArtistAlbum()->Length(), 1024 * 1.1);
}

TEST_F(FrontCreator, AVeryLongArtistStaysOnTheCover) {
  // Forty capital Ws: long enough that scaling by the block's length alone would push the
  // line's end past the cover's right edge, large enough to see.
  const std::string text = std::string(40, 'W') + "\nAlbum\n";
  creator.ArtistAlbum(text.c_str());
  creator.CreateFrontCover();
  EXPECT_LE(creator.ArtistAlbum()->Length(), 1024 + 4);
  const Ink ink = InkOf(*box.Cover());
  ASSERT_GE(ink.row1, 0);
  EXPECT_GE(ink.col0, 60);
  EXPECT_LE(ink.col1, 1024 - 60);
}

TEST_F(FrontCreator, TheGlowIsTheTextBlurredOnceWithTheSizesKernel) {
  creator.ArtistAlbum("Orla Finch\nNorth Light\n");
  C_Texture& text = *creator.ArtistAlbum()->Texture();
  creator.BlurText(false);
  creator.CreateFrontCover();
  auto whitePixels = [&] {
    const Ink ink = InkOf(*box.Cover());
    int n = 0;
    for (int count : ink.rows) n += count;
    return n;
  };
  const int sharpWhite = whitePixels();
  C_Image expected;
  expected.Init(1024, 1024);
  std::memcpy(expected.ImageBuffer(), text.ImageBuffer(), 1024 * 1024 * 4);
  const int kernel = C_BackCreator::BlurKernel(creator.ArtistAlbum()->NativeSize());
  ASSERT_GT(kernel, 0);
  expected.Blur(1, kernel);
  creator.BlurText(true);
  creator.CreateFrontCover();
  EXPECT_TRUE(std::memcmp(expected.ImageBuffer(), text.ImageBuffer(), 1024 * 1024 * 4) == 0)
      << "size " << creator.ArtistAlbum()->NativeSize() << ", kernel " << kernel;
  // The glow reaches the cover: its text is softer, so far fewer pixels are near white.
  EXPECT_LT(whitePixels(), sharpWhite / 2);
}

TEST_F(FrontCreator, TheSameTextGivesTheSameCover) {
  creator.ArtistAlbum("Mira Holm\nGlass Orchard\n");
  creator.CreateFrontCover();
  C_Texture& cover = *box.Cover();
  const std::vector<unsigned char> first(cover.ImageBuffer(), cover.ImageBuffer() + 1024 * 1024 * 4);
  creator.ArtistAlbum("Orla Finch\nNorth Light\n");
  creator.CreateFrontCover();
  creator.ArtistAlbum("Mira Holm\nGlass Orchard\n");
  creator.CreateFrontCover();
  EXPECT_TRUE(first == std::vector<unsigned char>(cover.ImageBuffer(), cover.ImageBuffer() + 1024 * 1024 * 4));
}

}  // namespace
