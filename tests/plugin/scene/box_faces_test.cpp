// Which faces the case draws for an angle, in which order, and what each pass and back style
// puts on screen: the face selection recorded through the virtual slots, then checked in
// pixels with every face painted its own colour.
#include <gtest/gtest.h>

#include "plugin/text/C_Font.h"
#include "tests/plugin/scene/box_support.h"

namespace {

using boxtest::Near;
using boxtest::PixelAt;
using boxtest::RecordingBox;
using boxtest::RGB;
using Ops = std::vector<std::string>;

struct FaceCase {
  const char* label;
  float angle;
  bool flipped;
  bool horizontalSpin;
  Ops expected;
};

void PrintTo(const FaceCase& c, std::ostream* out) { *out << c.label; }

class FaceSelection : public testing::TestWithParam<FaceCase> {
 protected:
  testsupport::GLCanvas gl{64, 64};
};

TEST_P(FaceSelection, DrawsTheVisibleFacesBackToFront) {
  REQUIRE_GL(gl);
  const FaceCase& c = GetParam();
  RecordingBox box;
  box.AntiAlias(false);
  box.Angle(c.angle);
  box.Flipped(c.flipped);
  box.HorizontalSpin(c.horizontalSpin);
  box.Render();
  EXPECT_EQ(box.ops, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, FaceSelection,
    testing::Values(FaceCase{"Front", 0, false, false, {"BoxFront", "FrontCover"}},
                    FaceCase{"TurnedLeft30", 30, false, false, {"BoxFront", "LeftSpine", "FrontCover"}},
                    FaceCase{"TurnedRight30", -30, false, false, {"BoxFront", "RightSpine", "FrontCover"}},
                    FaceCase{"SpineMarginStillFront", 7, false, false, {"BoxFront", "FrontCover"}},
                    FaceCase{"JustPastTheSpineMargin", 7.5f, false, false, {"BoxFront", "LeftSpine", "FrontCover"}},
                    FaceCase{"FrontMarginEdgeOn", 89, false, false, {"LeftSpine"}},
                    FaceCase{"EdgeOn89_5", 89.5f, false, false, {"LeftSpine"}},
                    FaceCase{"EdgeOn90", 90, false, false, {"LeftSpine"}},
                    FaceCase{"JustPastEdgeOn", 90.5f, false, false, {"BoxBack", "LeftSpine", "BackCover", "SongList"}},
                    FaceCase{"Back180", 180, false, false, {"BoxBack", "BackCover", "SongList"}},
                    FaceCase{"BackMinus180", -180, false, false, {"BoxBack", "BackCover", "SongList"}},
                    FaceCase{"BackMinus178", -178, false, false, {"BoxBack", "RightSpine", "BackCover", "SongList"}},
                    FaceCase{"Back175NoSide", 175, false, false, {"BoxBack", "BackCover", "SongList"}},
                    FaceCase{"WrapsPast360", 390, false, false, {"BoxFront", "LeftSpine", "FrontCover"}},
                    FaceCase{"WrapsBelowMinus360", -690, false, false, {"BoxFront", "LeftSpine", "FrontCover"}},
                    FaceCase{"FlippedIsReversed", 30, true, false, {"BoxFront", "RightSpine", "FrontCover"}},
                    FaceCase{"FlippedBack", 150, true, false, {"BoxBack", "RightSpine", "BackCover", "SongList"}},
                    FaceCase{"HorizontalSpinTopEdge", 30, false, true, {"BoxFront", "TopEdge", "FrontCover"}},
                    FaceCase{"HorizontalSpinBottomEdge", -30, false, true, {"BoxFront", "BottomEdge", "FrontCover"}}),
    [](const testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.label); });

TEST(CaseOutline, TheOutlinePassDrawsTheSameFacesWithoutTheSongList) {
  testsupport::GLCanvas gl(64, 64);
  REQUIRE_GL(gl);
  RecordingBox box;
  box.Angle(180);
  box.Render();  // anti-aliasing is on by default
  EXPECT_EQ(box.ops, (Ops{"BoxBack", "BackCover", "SongList", "BoxBack", "BackCover"}));
  EXPECT_FALSE(box.OutlinePass());

  box.ops.clear();
  box.Angle(30);
  box.Render();
  EXPECT_EQ(box.ops, (Ops{"BoxFront", "LeftSpine", "FrontCover", "BoxFront", "LeftSpine", "FrontCover"}));
}

TEST(CaseOutline, LeavesFillModeAndBlendingAsDescribed) {
  testsupport::GLCanvas gl(64, 64);
  REQUIRE_GL(gl);
  RecordingBox box;
  box.Render();
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
  EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // Without the outline pass, a translucent case leaves blending on with the alpha factors.
  box.AntiAlias(false);
  box.Opacity(0.5f);
  box.Render();
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint source = 0, destination = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_TEXTURE);
  GLfloat texture[16];
  glGetFloatv(GL_TEXTURE_MATRIX, texture);
  EXPECT_EQ(texture[0], 1.0f) << "the back picture's texture matrix is undone";
}

// The case drawn with every face painted its own colour, at 320 x 280 pixels.
class PaintedCase : public testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 280;
  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    box.PaintFaces();
    box.draw = true;
    box.AntiAlias(false);
  }
  std::vector<unsigned char> Draw(float angle) {
    boxtest::CaseCamera(kWidth, kHeight);
    box.Angle(angle);
    box.Render();
    glFinish();
    return gl.Read();
  }
  RGB Centre(const std::vector<unsigned char>& rgba) { return PixelAt(rgba, kWidth, kWidth / 2 + 10, kHeight / 2); }

  testsupport::GLCanvas gl{kWidth, kHeight};
  RecordingBox box;
};

TEST_F(PaintedCase, FrontShowsTheCoverRightOfCentreAndPlasticOnTheLeft) {
  std::vector<unsigned char> rgba = Draw(0);
  EXPECT_TRUE(Near(Centre(rgba), {255, 0, 0}, 2)) << Centre(rgba);
  // The insert is shifted right: a strip of plastic stays uncovered on the left.
  int firstRed = -1, lastRed = -1, firstLit = -1;
  for (int x = 0; x < kWidth; ++x) {
    RGB p = PixelAt(rgba, kWidth, x, kHeight / 2);
    if (firstLit < 0 && p.r > 20) firstLit = x;
    if (Near(p, {255, 0, 0}, 8)) {
      if (firstRed < 0) firstRed = x;
      lastRed = x;
    }
  }
  ASSERT_GE(firstRed, 0);
  EXPECT_TRUE(Near(PixelAt(rgba, kWidth, (firstLit + firstRed) / 2, kHeight / 2), {128, 128, 128}, 3));
  int lastLit = kWidth - 1;
  while (lastLit > 0 && PixelAt(rgba, kWidth, lastLit, kHeight / 2).r <= 20) --lastLit;
  // The insert is 0.21 right of centre: about 0.62 units of plastic on the left, 0.2 on the right.
  EXPECT_GT(firstRed - firstLit, 2 * (lastLit - lastRed))
      << firstLit << " " << firstRed << " " << lastRed << " " << lastLit;
}

TEST_F(PaintedCase, TurnedLeftShowsTheLeftSpineInsertOnTheLeft) {
  std::vector<unsigned char> rgba = Draw(45);
  int blue = 0, yellow = 0, blueX = kWidth;
  for (int x = 0; x < kWidth; ++x) {
    RGB p = PixelAt(rgba, kWidth, x, kHeight / 2);
    if (Near(p, {0, 0, 255}, 8)) {
      ++blue;
      blueX = std::min(blueX, x);
    }
    if (Near(p, {255, 255, 0}, 8)) ++yellow;
  }
  EXPECT_GT(blue, 3);
  EXPECT_EQ(yellow, 0);
  EXPECT_LT(blueX, kWidth / 2);
}

TEST_F(PaintedCase, RightSpineShowsItsOwnInsertOnlyWithTheCombOver) {
  auto countColour = [&](const std::vector<unsigned char>& rgba, RGB colour) {
    int n = 0;
    for (int x = 0; x < kWidth; ++x)
      if (Near(PixelAt(rgba, kWidth, x, kHeight / 2), colour, 8)) ++n;
    return n;
  };
  box.SpineCombOver(true);
  std::vector<unsigned char> comb = Draw(-45);
  EXPECT_GT(countColour(comb, {255, 255, 0}), 3);
  EXPECT_EQ(countColour(comb, {0, 0, 255}), 0);
  box.SpineCombOver(false);
  std::vector<unsigned char> plain = Draw(-45);
  EXPECT_EQ(countColour(plain, {255, 255, 0}), 0);
  EXPECT_GT(countColour(plain, {0, 0, 255}), 3);
}

struct BackStyleCase {
  const char* label;
  int style;
  bool frontCreated;
  bool pictureShown;
};

void PrintTo(const BackStyleCase& c, std::ostream* out) { *out << c.label; }

class BackStyles : public PaintedCase, public testing::WithParamInterface<BackStyleCase> {};

TEST_P(BackStyles, ShowTheBackPictureUnlessStyle4) {
  const BackStyleCase& c = GetParam();
  box.BackStyle(c.style);
  box.FrontCreated(c.frontCreated);
  std::vector<unsigned char> rgba = Draw(180);
  EXPECT_EQ(box.ops, (Ops{"BoxBack", "BackCover", "SongList"}));
  // White song-list text (the block's default) darkens the picture to 0.87.
  const RGB centre = PixelAt(rgba, kWidth, kWidth / 2, kHeight / 2);
  if (c.pictureShown)
    EXPECT_TRUE(Near(centre, {0, 222, 0}, 3)) << centre;
  else
    EXPECT_TRUE(Near(centre, {128, 128, 128}, 3)) << centre;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, BackStyles,
    testing::Values(BackStyleCase{"Whole", 1, false, true}, BackStyleCase{"MiddleBand", 2, false, true},
                    BackStyleCase{"CentreDetail", 3, false, true}, BackStyleCase{"CaseOnly", 4, false, false},
                    BackStyleCase{"ComposedFrontShowsWhole", 4, true, true}),
    [](const testing::TestParamInfo<BackStyleCase>& info) { return std::string(info.param.label); });

TEST(CaseBackStyle, IsOneWhileTheFrontIsComposed) {
  C_MarlivoBox box;
  box.BackStyle(3);
  box.FrontCreated(true);
  EXPECT_EQ(box.BackStyle(), 1);
  box.BackStyle(4);
  EXPECT_EQ(box.BackStyle(), 1);
  box.FrontCreated(false);
  EXPECT_EQ(box.BackStyle(), 4);
}

TEST_F(PaintedCase, FlippedCaseIsUpsideDown) {
  // A cover whose top half is red and bottom half blue shows blue on top when flipped.
  C_Texture* cover = box.Cover();
  cover->Init(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned char* p = cover->ImageBuffer() + (y * 64 + x) * 4;
      p[0] = 0xFF;
      p[1] = y < 32 ? 255 : 0;
      p[2] = 0;
      p[3] = y < 32 ? 0 : 255;
    }
  cover->Upload();
  std::vector<unsigned char> upright = Draw(0);
  EXPECT_TRUE(Near(PixelAt(upright, kWidth, kWidth / 2, kHeight * 3 / 4), {255, 0, 0}, 3));
  EXPECT_TRUE(Near(PixelAt(upright, kWidth, kWidth / 2, kHeight / 4), {0, 0, 255}, 3));
  box.Flipped(true);
  std::vector<unsigned char> flipped = Draw(0);
  EXPECT_TRUE(Near(PixelAt(flipped, kWidth, kWidth / 2, kHeight * 3 / 4), {0, 0, 255}, 3));
  EXPECT_TRUE(Near(PixelAt(flipped, kWidth, kWidth / 2, kHeight / 4), {255, 0, 0}, 3));
}

TEST_F(PaintedCase, BackReverseMirrorsTheBackPicture) {
  // A back picture whose left half is red and right half green.
  C_Texture* back = box.BackCover();
  back->Init(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned char* p = back->ImageBuffer() + (y * 64 + x) * 4;
      p[0] = 0xFF;
      p[1] = x < 32 ? 255 : 0;
      p[2] = x < 32 ? 0 : 255;
      p[3] = 0;
    }
  back->Upload();
  box.SpineCombOver(false);
  box.BackStyle(1);
  // Seen from behind with back reverse on, the picture looks through the case: mirrored, so
  // its left half (red) shows on the viewer's right.
  std::vector<unsigned char> reversed = Draw(180);
  RGB right = PixelAt(reversed, kWidth, kWidth * 3 / 4, kHeight / 2);
  RGB left = PixelAt(reversed, kWidth, kWidth / 4, kHeight / 2);
  EXPECT_GT(right.r, 180) << right;
  EXPECT_GT(left.g, 180) << left;
  box.BackReverse(false);
  std::vector<unsigned char> readable = Draw(180);
  right = PixelAt(readable, kWidth, kWidth * 3 / 4, kHeight / 2);
  left = PixelAt(readable, kWidth, kWidth / 4, kHeight / 2);
  EXPECT_GT(left.r, 180) << left;
  EXPECT_GT(right.g, 180) << right;
}

}  // namespace
