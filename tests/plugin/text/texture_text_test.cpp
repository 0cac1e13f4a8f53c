// C_TextureText: render-size arithmetic, the text's place in its image, and the quad on a
// real GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>

#include "plugin/text/C_TextBlock.h"
#include "plugin/text/C_TextureText.h"
#include "tests/plugin/imaging/GLTestContext.h"
#include "tests/plugin/text/TextTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class TextureTextTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    G_LayoutLines = 0;
    font.FontNumber(1);
    text.Font(&font);
    text.Border(5);
    text.Text("Sugar Mountain");
  }
  void TearDown() override { G_LayoutLines = 0; }
  C_Font font;
  C_TextureText text;
};

TEST_F(TextureTextTest, RenderSizeScalesLengthAndHeight) {
  EXPECT_FLOAT_EQ(text.RenderSize(), 42.0f);
  text.RenderSize(21);
  EXPECT_FLOAT_EQ(text.ScaleFactor(), 0.5f);
  EXPECT_FLOAT_EQ(text.RenderLength(), text.Length() * 0.5f);
  EXPECT_FLOAT_EQ(text.RenderHeight(), text.Height() * 0.5f);

  text.RenderSize(42.0f * 200 / text.Length());
  EXPECT_NEAR(text.RenderLength(), 200, 1e-3);
  const float size = text.RenderSize();
  text.RenderLength(100);
  EXPECT_NEAR(text.RenderSize(), size / 2, 1e-4);
  text.RenderHeight(30);
  EXPECT_NEAR(text.RenderHeight(), 30, 1e-3);
  text.RenderLength(-5);
  EXPECT_EQ(text.RenderSize(), 0.0f);
  EXPECT_EQ(text.ScaleFactor(), 0.0f);
  text.RenderHeight(50);
  EXPECT_EQ(text.RenderSize(), 0.0f);
  text.RenderLength(50);  // nothing rendered: nothing to scale by
  EXPECT_EQ(text.RenderSize(), 0.0f);
  text.RenderSize(-3);
  EXPECT_EQ(text.ScaleFactor(), 0.0f);
}

struct PlaceCase {
  bool black;
  unsigned char background;
};

class Placement : public TextureTextTest, public testing::WithParamInterface<PlaceCase> {};

// The boundary box sits in the image's bottom-left corner: the ink starts one widening pixel
// plus the border in from the left and bottom edges.
TEST_P(Placement, BoundaryBoxTouchesTheLeftAndBottomEdges) {
  text.Black(GetParam().black);
  text.Texture()->Init(512, 64);
  CGrafPtr before = nullptr;
  GetGWorld(&before, nullptr);
  text.UpgradeToTexture(false);
  CGrafPtr after = nullptr;
  GetGWorld(&after, nullptr);
  EXPECT_EQ(after, before);
  C_Image& image = *text.Texture()->Image();
  const texttest::Ink ink = texttest::InkOf(image, GetParam().background);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.x0, 5 + 1);
  EXPECT_LE(ink.x0, 5 + 2);
  EXPECT_LE(ink.y1, 64 - 5 - 1);
  EXPECT_GE(ink.y1, 64 - 5 - 2);
  EXPECT_LE(ink.x1, text.Length() - 5 - 1);
  EXPECT_GE(ink.y0, 64 - text.Height() + 5 + 1);
  // Every pixel is grey: white text on black or black text on white.
  for (int i = 0; i < 512 * 64; ++i) {
    const unsigned char* p = image.ImageBuffer() + i * 4;
    ASSERT_TRUE(p[1] == p[2] && p[2] == p[3]);
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, Placement, testing::Values(PlaceCase{false, 0}, PlaceCase{true, 255}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                           return std::string(info.param.black ? "black" : "white") + "_on_" +
                                  std::to_string(info.param.background);
                         });

TEST_F(TextureTextTest, TheBoundaryFrameLiesOnTheImageEdges) {
  G_LayoutLines = 1;
  text.Texture()->Init(512, 64);
  text.UpgradeToTexture(false);
  const unsigned char* p = text.Texture()->ImageBuffer();
  // Blue boundary guide: column 0 and row 63.
  EXPECT_EQ(p[(32 * 512 + 0) * 4 + 3], 0xFF);
  EXPECT_EQ(p[(32 * 512 + 0) * 4 + 1], 0);
  EXPECT_EQ(p[(63 * 512 + 40) * 4 + 3], 0xFF);
}

TEST_F(TextureTextTest, TextLargerThanTheImageIsCutAtTheTopAndRight) {
  text.Text("gjgjgjgj");
  text.NativeSize(200);
  text.Texture()->Init(64, 32);
  text.UpgradeToTexture(false);
  const texttest::Ink ink = texttest::InkOf(*text.Texture()->Image(), 0);
  ASSERT_FALSE(ink.Empty());
  EXPECT_EQ(ink.y0, 0);   // cut at the top
  EXPECT_EQ(ink.x1, 64);  // and at the right
  EXPECT_LE(ink.y1, 32 - 5 - 1);
}

TEST_F(TextureTextTest, QuadSitsAtThePenScaledFromTheBoundaryCorner) {
  imagingtest::GLTestContext gl(512, 256);
  REQUIRE_GL(gl);
  text.Texture()->Init(512, 64);
  text.UpgradeToTexture(false);
  // A white image shows the whole quad.
  std::fill(text.Texture()->ImageBuffer(), text.Texture()->ImageBuffer() + 512 * 64 * 4, 0xFF);
  text.Texture()->Upload();
  text.RenderSize(21);
  gl.ScreenSpace();
  glEnable(GL_TEXTURE_2D);
  text.Render(100, 50);
  const float s = text.ScaleFactor();
  const imagingtest::PixelBox box = imagingtest::LitBox(gl.Read(), 512, 256, 128);
  EXPECT_NEAR(box.x0, 100 + s * (text.Leading() - 5), 1);
  EXPECT_NEAR(box.y0, 50 - s * (text.Descent() + 5), 1);
  EXPECT_NEAR(box.x1 - box.x0, s * text.Length(), 1.5);
  EXPECT_NEAR(box.y1 - box.y0, s * text.Height(), 1.5);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(TextureTextTest, WhiteTextAddsAndTheBlackBackgroundLeavesThePicture) {
  imagingtest::GLTestContext gl(512, 128);
  REQUIRE_GL(gl);
  text.Texture()->Init(512, 64);
  text.UpgradeToTexture(true);
  gl.ScreenSpace();
  glClearColor(0.0f, 0.0f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  text.Render(20, 40);
  const std::vector<unsigned char> pixels = gl.Read();
  int lit = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] == 0) {
      ASSERT_NEAR(pixels[i + 2], 153, 1) << "off the glyphs the picture is kept";
    } else {
      ASSERT_GE(pixels[i + 2], 152) << "the glyphs add to the picture";
      if (pixels[i] > 200) ++lit;
    }
  }
  EXPECT_GT(lit, 100);
}

// The halo under light text over a white picture: the glyphs stay white, a dark band lies
// round them within the halo's reach (its blur spreads a little beyond it), and the picture
// farther out is untouched.  Dark text and a
// hidden text get none; a text block draws its halo as a texture text does.
struct HaloCase {
  const char* name;
  bool block, black;
  float opacity;
  bool halo;
};

std::ostream& operator<<(std::ostream& out, const HaloCase& c) { return out << c.name; }

class Halo : public testing::TestWithParam<HaloCase> {};

TEST_P(Halo, DarkensRoundTheGlyphsWithinItsReachOnly) {
  const HaloCase& c = GetParam();
  testsupport::EnsureApplication();
  imagingtest::GLTestContext gl(512, 160);
  REQUIRE_GL(gl);
  C_Font font;
  font.FontNumber(1);
  std::unique_ptr<C_TextureText> text(c.block ? new C_TextBlock : new C_TextureText);
  text->Font(&font);
  text->Border(5);
  text->Text(c.block ? "Sugar Mountain\n" : "Sugar Mountain");  // a block takes its lines by line feeds
  text->Black(c.black);
  text->Texture()->Init(512, 128);
  text->NativeSize(40);
  text->UpgradeToTexture(true);
  text->RenderSize(30);
  ASSERT_GT(text->Height(), 0);
  text->Opacity(c.opacity);
  gl.ScreenSpace();
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  text->RenderHalo(40, 50);
  // The state the next drawer relies on: no blending, the texture stage modulating, unbiased.
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FLOAT_EQ(text->HaloStrength(), 0) << "the halo's copies are over";
  GLint mode = 0;
  GLfloat scale = 0, bias = -1;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
  glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &bias);
  EXPECT_EQ(mode, GL_MODULATE);
  EXPECT_FLOAT_EQ(scale, 1);
  EXPECT_FLOAT_EQ(bias, 0);
  text->Render(40, 50);
  const std::vector<unsigned char> pixels = gl.Read();

  // The glyphs' box, from the same text drawn alone over black.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  text->Opacity(1);
  text->Black(false);
  text->UpgradeToTexture(true);
  text->Render(40, 50);
  const imagingtest::PixelBox glyphs = imagingtest::LitBox(gl.Read(), 512, 160, 128);
  ASSERT_GE(glyphs.x0, 0);
  const float reach = 3 * C_TextureText::kHaloRadius * 30 + 2;
  int dark = 0, darkBeyond = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 512; ++x) {
      const unsigned char* p = &pixels[(std::size_t(y) * 512 + std::size_t(x)) * 4];
      const bool beyond =
          x < glyphs.x0 - reach || x > glyphs.x1 + reach || y < glyphs.y0 - reach || y > glyphs.y1 + reach;
      if (p[0] < 100) ++(beyond ? darkBeyond : dark);
    }
  EXPECT_EQ(darkBeyond, 0) << "the halo reaches no farther than its rings";
  if (c.halo) {
    EXPECT_GT(dark, 2000) << "a dark band round the glyphs";
  } else if (!c.black) {
    EXPECT_EQ(dark, 0) << "no halo";
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, Halo,
                         testing::Values(HaloCase{"LightText", false, false, 1.0f, true},
                                         HaloCase{"LightBlock", true, false, 1.0f, true},
                                         HaloCase{"HiddenText", false, false, 0.0f, false},
                                         HaloCase{"DarkTextHasNone", false, true, 1.0f, false},
                                         HaloCase{"DarkBlockHasNone", true, true, 1.0f, false}),
                         [](const ::testing::TestParamInfo<HaloCase>& info) { return std::string(info.param.name); });

struct NoImageCase {
  const char* name;
  bool block;
};

std::ostream& operator<<(std::ostream& out, const NoImageCase& c) { return out << c.name; }

class WithoutAnImage : public testing::TestWithParam<NoImageCase> {};

// A texture whose image was never made has no port to draw on: the text goes nowhere, and the
// port that was current (here another picture) is left as it was.
TEST_P(WithoutAnImage, NothingIsDrawnOnTheCurrentPort) {
  texttest::Canvas canvas(256, 64);
  C_Font font;
  font.FontNumber(1);
  std::unique_ptr<C_TextureText> text(GetParam().block ? new C_TextBlock : new C_TextureText);
  text->Font(&font);
  text->Text("Sugar Mountain\n");
  text->NativeSize(30);
  text->UpgradeToTexture(false);
  EXPECT_TRUE(texttest::InkOf(canvas.image, 0).Empty());
  CGrafPtr current = nullptr;
  GetGWorld(&current, nullptr);
  EXPECT_EQ(current, canvas.image.GWorld());
}

INSTANTIATE_TEST_SUITE_P(Texts, WithoutAnImage,
                         testing::Values(NoImageCase{"texture text", false}, NoImageCase{"text block", true}),
                         [](const ::testing::TestParamInfo<NoImageCase>& info) {
                           return testsupport::ParamName(info.param.name);
                         });

// A text whose Texture() names another texture than its own member: drawing, uploading and
// rendering all use the texture that Texture() gives.
template <typename Base>
class TextElsewhere : public Base {
 public:
  virtual C_Texture* Texture() override { return &elsewhere; }
  C_Texture& Own() { return this->m_Texture; }
  C_Texture elsewhere;
};

struct ElsewhereCase {
  const char* name;
  bool block;
  int renderLines;  // for a block: 0 Render, 1 RenderLines, 2 RenderSubHeight
};

std::ostream& operator<<(std::ostream& out, const ElsewhereCase& c) { return out << c.name; }

class TextureSlot : public testing::TestWithParam<ElsewhereCase> {};

TEST_P(TextureSlot, DrawingUploadingAndRenderingGoThroughTexture) {
  const ElsewhereCase c = GetParam();
  imagingtest::GLTestContext gl(256, 128);
  REQUIRE_GL(gl);
  C_Font font;
  font.FontNumber(1);
  TextElsewhere<C_TextureText> plain;
  TextElsewhere<C_TextBlock> block;
  C_TextureText& text = c.block ? static_cast<C_TextureText&>(block) : plain;
  C_Texture& own = c.block ? block.Own() : plain.Own();
  C_Texture& elsewhere = c.block ? block.elsewhere : plain.elsewhere;
  text.Font(&font);
  text.Text("Sugar Mountain\n");
  text.NativeSize(30);
  elsewhere.Init(256, 64);
  text.UpgradeToTexture(true);
  EXPECT_FALSE(texttest::InkOf(*elsewhere.Image(), 0).Empty());
  EXPECT_EQ(own.ImageBuffer(), nullptr);
  EXPECT_NE(elsewhere.GLName(), 0u);
  EXPECT_EQ(own.GLName(), 0u);

  gl.ScreenSpace();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!c.block || c.renderLines == 0)
    text.Render(10, 10);
  else if (c.renderLines == 1)
    block.RenderLines(10, 10, 0, 0);
  else
    block.RenderSubHeight(10, 10, 0, 1);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), elsewhere.GLName());
  const imagingtest::PixelBox lit = imagingtest::LitBox(gl.Read(), 256, 128);
  EXPECT_GE(lit.x0, 0) << "the text was shown";
}

INSTANTIATE_TEST_SUITE_P(Texts, TextureSlot,
                         testing::Values(ElsewhereCase{"texture text", false, 0}, ElsewhereCase{"block", true, 0},
                                         ElsewhereCase{"block lines", true, 1}, ElsewhereCase{"block band", true, 2}),
                         [](const ::testing::TestParamInfo<ElsewhereCase>& info) {
                           return testsupport::ParamName(info.param.name);
                         });

}  // namespace
