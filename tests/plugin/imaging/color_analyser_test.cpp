// Colour analysis: HSV conversions with their edge hues, the light test, dominant colours of
// segments and the border colour of small pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "plugin/imaging/C_ColorAnalyser.h"

#include "tests/support/TestSupport.h"

namespace {

struct HsvCase {
  Vec3 rgb, hsv;
};

class RgbToHsv : public testing::TestWithParam<HsvCase> {};

TEST_P(RgbToHsv, Converts) {
  const HsvCase c = GetParam();
  const Vec3 hsv = RGBtoHSV(c.rgb.x, c.rgb.y, c.rgb.z);
  EXPECT_NEAR(hsv.x, c.hsv.x, 1e-4);
  EXPECT_NEAR(hsv.y, c.hsv.y, 1e-6);
  EXPECT_NEAR(hsv.z, c.hsv.z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Colours, RgbToHsv,
                         testing::Values(HsvCase{{1, 0, 0}, {360, 1, 1}}, HsvCase{{1, 0.5f, 0}, {30, 1, 1}},
                                         HsvCase{{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}}, HsvCase{{0, 0, 0}, {0, 0, 0}},
                                         HsvCase{{0, 1, 0}, {120, 1, 1}}, HsvCase{{0, 0, 1}, {240, 1, 1}},
                                         HsvCase{{1, 0, 1}, {300, 1, 1}}, HsvCase{{0, 0.5f, 1}, {210, 1, 1}}),
                         [](const ::testing::TestParamInfo<HsvCase>& info) {
                           char text[64];
                           std::snprintf(text, sizeof text, "r%g g%g b%g", info.param.rgb.x, info.param.rgb.y,
                                         info.param.rgb.z);
                           return testsupport::ParamName(text);
                         });

class HsvToRgb : public testing::TestWithParam<HsvCase> {};

TEST_P(HsvToRgb, Converts) {
  const HsvCase c = GetParam();
  const Vec3 rgb = HSVtoRGB(c.hsv.x, c.hsv.y, c.hsv.z);
  EXPECT_NEAR(rgb.x, c.rgb.x, 1e-5);
  EXPECT_NEAR(rgb.y, c.rgb.y, 1e-5);
  EXPECT_NEAR(rgb.z, c.rgb.z, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Hues, HsvToRgb,
                         testing::Values(HsvCase{{1, 0, 0}, {360, 1, 1}}, HsvCase{{0, 0, 0}, {-90, 1, 1}},
                                         HsvCase{{1, -0.5f, 0}, {-30, 1, 1}},
                                         HsvCase{{0.3f, 0.3f, 0.3f}, {77, 0, 0.3f}}, HsvCase{{0, 0, 0}, {720, 1, 1}},
                                         HsvCase{{1, 0.5f, 0}, {30, 1, 1}}, HsvCase{{0.5f, 0, 1}, {270, 1, 1}},
                                         HsvCase{{0, 0, 0}, {1e30f, 1, 1}}),
                         [](const ::testing::TestParamInfo<HsvCase>& info) {
                           char text[64];
                           std::snprintf(text, sizeof text, "h%g s%g v%g", info.param.hsv.x, info.param.hsv.y,
                                         info.param.hsv.z);
                           return testsupport::ParamName(text);
                         });

TEST(IsCloserToWhite, ComparesTheLargestComponentStrictly) {
  EXPECT_TRUE(IsCloserToWhite(Vec3(0.6f, 0.6f, 0.6f), 0.5f));
  EXPECT_FALSE(IsCloserToWhite(Vec3(0.6f, 0.6f, 0.6f), 0.6f));
  EXPECT_TRUE(IsCloserToWhite(Vec3(1, 0, 0), 0.99f));
  EXPECT_FALSE(IsCloserToWhite(Vec3(0, 0, 0), 0.0f));
}

// A picture built from a list of pixel values (R x 65536 + G x 256 + B).
class Picture {
 public:
  Picture(int width, int height, UInt32 fill) {
    image.PowTwo(false);
    image.Init(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, fill);
  }
  void Set(int x, int y, UInt32 value) {
    unsigned char* p = image.ImageBuffer() + (y * image.Width() + x) * 4;
    p[0] = 0x11;  // alpha plays no part
    p[1] = UInt8(value >> 16);
    p[2] = UInt8(value >> 8);
    p[3] = UInt8(value);
  }
  C_Image image;
};

Vec3 ColourOf(UInt32 v) { return Vec3(((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f); }

void ExpectColour(Vec3 got, UInt32 want) {
  const Vec3 w = ColourOf(want);
  EXPECT_FLOAT_EQ(got.x, w.x);
  EXPECT_FLOAT_EQ(got.y, w.y);
  EXPECT_FLOAT_EQ(got.z, w.z);
}

TEST(Segments, TheLongestRunWinsAndTiesGoToTheSmallestValue) {
  const UInt32 A = 0x102030, B = 0x405060, C = 0xA0B0C0;
  Picture row(6, 2, 0);
  const UInt32 values[6] = {C, A, B, A, C, A};  // 3 x A, 1 x B, 2 x C
  for (int x = 0; x < 6; ++x) row.Set(x, 1, values[x]);
  C_ColorAnalyser analyser;
  analyser.Image(&row.image);
  ExpectColour(analyser.AnalyseHorizontal(1, 0, -1), A);
  const UInt32 tie[4] = {C, A, C, A};
  for (int x = 0; x < 4; ++x) row.Set(x, 1, tie[x]);
  ExpectColour(analyser.AnalyseHorizontal(1, 0, 4), A);
  // Column 0 holds black above C, one of each: the smaller value, black.
  ExpectColour(analyser.AnalyseVertical(0, 0, -1), 0);
}

TEST(Segments, AverageDifferenceIsHalfTheMeanDistance) {
  Picture picture(2, 1, 0);
  picture.Set(1, 0, 0xFFFFFF);
  C_ColorAnalyser analyser;
  analyser.Image(&picture.image);
  analyser.AnalyseHorizontal(0, 0, -1);
  // Each pixel lies sqrt(3)/2 from the mean grey; the sum over 2 x 2.
  EXPECT_NEAR(analyser.AvgDif(), 2 * (std::sqrt(3.0f) / 2) / 4, 1e-6);
  Picture plain(5, 5, 0x336699);
  analyser.Image(&plain.image);
  analyser.AnalyseVertical(2, 0, -1);
  EXPECT_EQ(analyser.AvgDif(), 0.0f);
}

TEST(Border, APlainFrameGivesItsColour) {
  const UInt32 darkBlue = 0x101060;
  Picture picture(32, 32, darkBlue);
  for (int y = 6; y < 26; ++y)
    for (int x = 6; x < 26; ++x) picture.Set(x, y, UInt32((x * 37 + y * 91) * 2654435761u) & 0xFFFFFF);
  C_ColorAnalyser analyser;
  analyser.Image(&picture.image);
  ExpectColour(analyser.AnalyseBorder(), darkBlue);
  ExpectColour(analyser.Color(), darkBlue);
}

TEST(Border, BusyEdgesGiveBlackOrWhiteByTheCalmestSegment) {
  for (UInt32 base : {0xE0E0E0u, 0x202020u}) {
    Picture picture(32, 32, 0);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) picture.Set(x, y, ((x + y) % 4) ? base : (base ^ 0xFFFFFF));
    C_ColorAnalyser analyser;
    analyser.Image(&picture.image);
    const Vec3 result = analyser.AnalyseBorder();
    const float want = base == 0xE0E0E0u ? 1.0f : 0.0f;
    EXPECT_EQ(result.x, want);
    EXPECT_EQ(result.z, want);
    ExpectColour(analyser.Color(), 0);  // unchanged: nothing uniform was found
  }
}

// A picture of seeded noise, busy along every border segment.
void FillNoise(Picture& picture, int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.Set(x, y, UInt32(random()) & 0xFFFFFF);
}

constexpr int kNoiseWidth = 40, kNoiseHeight = 30;
constexpr int W = kNoiseWidth, H = kNoiseHeight;  // as the segments are named

struct LineCase {
  const char* name;
  bool vertical;  // a column (else a row)
  int line, start, end;
  bool counts;  // the border analysis looks at exactly these pixels
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

class BorderSegments : public testing::TestWithParam<LineCase> {};

// Only one line of a noisy picture is plain: the border colour is that line's colour when it
// is one of the eight segments, and black or white otherwise.
TEST_P(BorderSegments, OnlyTheEightSegmentsAreLookedAt) {
  const LineCase c = GetParam();
  const UInt32 plain = 0x2A7FD0;
  Picture picture(kNoiseWidth, kNoiseHeight, 0);
  FillNoise(picture, kNoiseWidth, kNoiseHeight, 5);
  for (int i = c.start; i < c.end; ++i) picture.Set(c.vertical ? c.line : i, c.vertical ? i : c.line, plain);
  C_ColorAnalyser analyser;
  analyser.Image(&picture.image);
  const Vec3 border = analyser.AnalyseBorder();
  if (c.counts) {
    ExpectColour(border, plain);
    ExpectColour(analyser.Color(), plain);
  } else {
    EXPECT_TRUE((border.x == 0 && border.y == 0 && border.z == 0) || (border.x == 1 && border.y == 1 && border.z == 1));
    ExpectColour(analyser.Color(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BorderSegments,
    testing::Values(LineCase{"column 3, top half", true, 3, 0, H / 2, true},
                    LineCase{"column 3, bottom half", true, 3, H / 2, H, true},
                    LineCase{"column W-3, top half", true, W - 3, 0, H / 2, true},
                    LineCase{"column W-3, bottom half", true, W - 3, H / 2, H, true},
                    LineCase{"row 3, left half", false, 3, 0, W / 2, true},
                    LineCase{"row 3, right half", false, 3, W / 2, W, true},
                    LineCase{"row H-3, left half", false, H - 3, 0, W / 2, true},
                    LineCase{"row H-3, right half", false, H - 3, W / 2, W, true},
                    // The lines beside the segments are not looked at.
                    LineCase{"column 2", true, 2, 0, H, false}, LineCase{"column 4", true, 4, 0, H, false},
                    LineCase{"column W-4", true, W - 4, 0, H, false}, LineCase{"column W-2", true, W - 2, 0, H, false},
                    LineCase{"row 2", false, 2, 0, W, false}, LineCase{"row H-4", false, H - 4, 0, W, false},
                    LineCase{"row H-2", false, H - 2, 0, W, false}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return testsupport::ParamName(info.param.name); });

TEST(Border, OfTwoPlainSegmentsTheFirstInOrderWins) {
  const UInt32 first = 0x0000C0, later = 0x00C000;  // column W-3's top half comes before row H-3
  for (bool laterPaintedFirst : {true, false}) {
    Picture picture(kNoiseWidth, kNoiseHeight, 0);
    FillNoise(picture, kNoiseWidth, kNoiseHeight, 9);
    auto paintLater = [&] {
      for (int x = W / 2; x < W; ++x) picture.Set(x, H - 3, later);
    };
    if (laterPaintedFirst) paintLater();
    for (int y = 0; y < H / 2; ++y) picture.Set(W - 3, y, first);
    if (!laterPaintedFirst) paintLater();
    C_ColorAnalyser analyser;
    analyser.Image(&picture.image);
    ExpectColour(analyser.AnalyseBorder(), first);
  }
}

struct ThresholdCase {
  int step;      // grey step between the segment's two halves
  bool uniform;  // its average difference is at most 0.14
};

class BorderThreshold : public testing::TestWithParam<ThresholdCase> {};

// Half of column 3's top segment is grey 40, half grey 40 + step: the average difference is
// step / 255 x sqrt(3) / 4, so steps 82 and 83 fall either side of 0.14.
TEST_P(BorderThreshold, AtMostPointFourteenIsUniform) {
  const ThresholdCase c = GetParam();
  const UInt32 dark = 0x282828, light = UInt32(40 + c.step) * 0x010101;
  Picture picture(kNoiseWidth, 40, 0);
  FillNoise(picture, kNoiseWidth, 40, 13);
  for (int y = 0; y < 20; ++y) picture.Set(3, y, y % 2 ? light : dark);
  C_ColorAnalyser analyser;
  analyser.Image(&picture.image);
  const Vec3 border = analyser.AnalyseBorder();
  analyser.AnalyseVertical(3, 0, 20);
  EXPECT_NEAR(analyser.AvgDif(), c.step / 255.0f * std::sqrt(3.0f) / 4, 1e-5);
  // The dominant colour of a 10 : 10 segment is the smaller value, the dark grey.
  ExpectColour(border, c.uniform ? dark : 0);
  ExpectColour(analyser.Color(), c.uniform ? dark : 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, BorderThreshold,
                         testing::Values(ThresholdCase{82, true}, ThresholdCase{83, false}, ThresholdCase{0, true},
                                         ThresholdCase{200, false}),
                         [](const ::testing::TestParamInfo<ThresholdCase>& info) {
                           return "step" + std::to_string(info.param.step);
                         });

TEST(Border, MissingOrTinyPicturesDoNotCrash) {
  C_ColorAnalyser analyser;
  ExpectColour(analyser.AnalyseHorizontal(3, 0, -1), 0);
  ExpectColour(analyser.AnalyseVertical(3, 0, -1), 0);
  ExpectColour(analyser.AnalyseBorder(), 0);
  C_Image empty;
  analyser.Image(&empty);
  ExpectColour(analyser.AnalyseBorder(), 0);
  Picture tiny(2, 2, 0xFFFFFF);  // rows and columns 3 lie outside
  analyser.Image(&tiny.image);
  ExpectColour(analyser.AnalyseBorder(), 0);
  ExpectColour(analyser.AnalyseHorizontal(0, 5, 1), 0);
}

}  // namespace
