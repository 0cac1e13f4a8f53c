// C_Texture on a real GL context: names, class limits, the mipmap path and its quality, the
// byte layouts of uploads and read-backs, average colours and grabbing the frame buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/imaging/C_Texture.h"
#include "tests/plugin/imaging/GLTestContext.h"
#include "tests/support/TestSupport.h"

namespace {

// Fills the image with one colour in the A, R, G, B layout.
void Fill(C_Texture& texture, unsigned char r, unsigned char g, unsigned char b) {
  unsigned char* p = texture.ImageBuffer();
  for (int i = 0; i < texture.Width() * texture.Height(); ++i, p += 4) {
    p[0] = 0xFF;
    p[1] = r;
    p[2] = g;
    p[3] = b;
  }
}

class TextureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    C_Texture::MaxTextureSize(2048);
    C_Texture::SoftMipMap(true);
  }
  void TearDown() override {
    C_Texture::MaxTextureSize(2048);
    C_Texture::SoftMipMap(true);
  }
  imagingtest::GLTestContext gl{64, 64};
};

TEST(TextureNames, CountUpInOrderOfConstructionAndAreNeverReused) {
  const int before = C_Texture::s_TextureCount;
  unsigned third;
  {
    C_Texture a, b, c;
    EXPECT_EQ(a.Name(), unsigned(before + 1));
    EXPECT_EQ(b.Name(), unsigned(before + 2));
    third = c.Name();
    EXPECT_EQ(third, unsigned(before + 3));
  }
  C_Texture d;
  EXPECT_EQ(d.Name(), third + 1);
}

TEST_F(TextureTest, InitClassTakesTheGLLimitUnlessVideoMemoryIsSmall) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  C_Texture::InitClass(16L * 1048576);
  EXPECT_EQ(C_Texture::VideoMemorySize(), 16);
  EXPECT_EQ(C_Texture::MaxTextureSize(), 512);
  EXPECT_EQ(C_Image::s_MaxSize, 512);
  C_Texture::InitClass();  // the assumed 64 MiB
  EXPECT_EQ(C_Texture::VideoMemorySize(), 64);
  EXPECT_EQ(C_Texture::MaxTextureSize(), largest);
  EXPECT_EQ(C_Image::s_MaxSize, largest);
}

struct MemoryCase {
  long bytes;
  int mebibytes;
  bool small;  // at most 16 MiB: the edge is 512 whatever OpenGL allows
};

class VideoMemory : public TextureTest, public testing::WithParamInterface<MemoryCase> {};

TEST_P(VideoMemory, DecidesTheLargestEdge) {
  const MemoryCase c = GetParam();
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  ASSERT_GT(largest, 512);
  C_Texture::InitClass(c.bytes);
  EXPECT_EQ(C_Texture::VideoMemorySize(), c.mebibytes);
  EXPECT_EQ(C_Texture::MaxTextureSize(), c.small ? 512 : int(largest));
  EXPECT_EQ(C_Image::s_MaxSize, C_Texture::MaxTextureSize());
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoMemory,
                         testing::Values(MemoryCase{16L * 1048576, 16, true}, MemoryCase{17L * 1048576 - 1, 16, true},
                                         MemoryCase{17L * 1048576, 17, false}, MemoryCase{0, 0, true},
                                         MemoryCase{256L * 1048576, 256, false}),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) {
                           return "bytes" + std::to_string(info.param.bytes);
                         });

struct PathCase {
  int width, height;
  bool softMipMap, calcColor, blackAndWhite;
  int quality;
};

class MipmapPath : public TextureTest, public testing::WithParamInterface<PathCase> {};

TEST_P(MipmapPath, RecordsWhoBuiltTheMipmaps) {
  const PathCase c = GetParam();
  C_Texture::SoftMipMap(c.softMipMap);
  C_Texture texture;
  texture.Init(c.width, c.height);
  Fill(texture, 10, 20, 30);
  texture.CalcColor(c.calcColor);
  texture.BlackAndWhite(c.blackAndWhite);
  texture.Quality(1);
  EXPECT_EQ(texture.Quality(), c.quality);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Paths, MipmapPath,
                         testing::Values(PathCase{512, 512, false, false, false, 3},
                                         PathCase{512, 512, false, true, false, 4},
                                         PathCase{512, 512, false, false, true, 4},
                                         PathCase{512, 512, true, false, false, 4},
                                         PathCase{512, 256, false, false, false, 4}),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                           const PathCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.softMipMap ? "_soft" : "") + (c.calcColor ? "_colour" : "") +
                                  (c.blackAndWhite ? "_bw" : "");
                         });

struct ColourCase {
  int width, height;
  bool softMipMap, blackAndWhite;
  int level;
};

class AverageColour : public TextureTest, public testing::WithParamInterface<ColourCase> {};

// A uniform picture's average is its colour: this checks the A, R, G, B upload layout and
// the read-back of the smallest level.
TEST_P(AverageColour, IsReadFromTheSmallestLevel) {
  const ColourCase c = GetParam();
  C_Texture::SoftMipMap(c.softMipMap);
  C_Texture texture;
  texture.Init(c.width, c.height);
  Fill(texture, 200, 100, 40);
  texture.BlackAndWhite(c.blackAndWhite);
  texture.CalcColor(true);
  texture.Upload();
  EXPECT_EQ(texture.ColorLevel(), c.level);
  const Vec3 colour = texture.Color();
  if (c.blackAndWhite) {
    EXPECT_EQ(colour.x, colour.y);
    EXPECT_EQ(colour.y, colour.z);
    EXPECT_GT(colour.x, 0.0f);
  } else {
    EXPECT_NEAR(colour.x, 200 / 255.0f, 1.5f / 255);
    EXPECT_NEAR(colour.y, 100 / 255.0f, 1.5f / 255);
    EXPECT_NEAR(colour.z, 40 / 255.0f, 1.5f / 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, AverageColour,
                         testing::Values(ColourCase{256, 64, true, false, 8}, ColourCase{1, 1, true, false, 0},
                                         ColourCase{64, 64, false, false, 6}, ColourCase{32, 128, true, true, 7}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                           const ColourCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.softMipMap ? "_soft" : "") + (c.blackAndWhite ? "_bw" : "");
                         });

TEST_F(TextureTest, HalfAndHalfAveragesBetweenTheHalves) {
  C_Texture texture;
  texture.Init(16, 16);
  unsigned char* p = texture.ImageBuffer();
  for (int i = 0; i < 256; ++i, p += 4) {
    p[0] = 0xFF;
    p[1] = (i % 16) < 8 ? 255 : 0;
    p[2] = 0;
    p[3] = (i % 16) < 8 ? 0 : 255;
  }
  texture.CalcColor(true);
  texture.Upload();
  EXPECT_NEAR(texture.Color().x, 0.5f, 0.02f);
  EXPECT_NEAR(texture.Color().z, 0.5f, 0.02f);
  EXPECT_NEAR(texture.Color().y, 0.0f, 0.01f);
}

TEST_F(TextureTest, NoObjectNoColourAndQualityIsAlwaysThreeOrFour) {
  C_Texture texture;
  texture.CalcColor();
  EXPECT_EQ(texture.Color().x, 0.0f);
  texture.Quality(1);  // uploads an image without pixels: nothing drawn, nothing broken
  EXPECT_EQ(texture.Quality(), 4);
  C_Texture::SoftMipMap(false);
  texture.Init(8, 8);
  texture.Quality(1);
  EXPECT_EQ(texture.Quality(), 3);
}

// Drawing the uploaded texture in screen space shows its colours the right way round: image
// row 0 at t = 0.
TEST_F(TextureTest, UploadedPixelsDrawWithTheirColoursAndRows) {
  C_Texture texture;
  texture.Init(4, 4);
  unsigned char* p = texture.ImageBuffer();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x, p += 4) {
      p[0] = 0xFF;
      p[1] = y < 2 ? 250 : 0;  // top rows red
      p[2] = 0;
      p[3] = y < 2 ? 0 : 250;  // bottom rows blue
    }
  texture.Upload();
  gl.ScreenSpace();
  glEnable(GL_TEXTURE_2D);
  texture.Bind();
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);  // t = 0 at the top of the quad
  glTexCoord2f(0, 0);
  glVertex2f(0, 64);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glTexCoord2f(1, 1);
  glVertex2f(64, 0);
  glTexCoord2f(1, 0);
  glVertex2f(64, 64);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  const std::vector<unsigned char> pixels = gl.Read();
  // Texel centres of rows 1 and 2, away from the clamped edges.
  const unsigned char* top = &pixels[(40 * 64 + 30) * 4];
  const unsigned char* bottom = &pixels[(24 * 64 + 30) * 4];
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 40);
  EXPECT_GT(bottom[2], 200);
  EXPECT_LT(bottom[0], 40);
}

TEST_F(TextureTest, GrabReadsTheFrameBufferInRGBAOrder) {
  gl.ScreenSpace();
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  C_Texture texture;
  texture.Init(16, 16);
  texture.CalcColor(true);
  texture.Grab();
  const unsigned char* p = texture.ImageBuffer();
  EXPECT_NEAR(p[0], 51, 1);
  EXPECT_NEAR(p[1], 102, 1);
  EXPECT_NEAR(p[2], 153, 1);
  EXPECT_EQ(p[3], 255);
  EXPECT_NEAR(texture.Color().x, 0.2f, 0.01f);
  EXPECT_NEAR(texture.Color().z, 0.6f, 0.01f);
  // A rectangle larger than the image reads only as many rows as fit.
  std::memset(texture.ImageBuffer(), 0, 16 * 16 * 4);
  texture.Grab(GLRect{0, 0, 32, 32});
  EXPECT_NEAR(texture.ImageBuffer()[16 * 16 * 4 - 2], 153, 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, BlurUploadsTheBlurredPicture) {
  C_Texture texture;
  texture.Init(8, 8);
  Fill(texture, 0, 0, 0);
  texture.ImageBuffer()[(4 * 8 + 4) * 4 + 1] = 255;
  texture.CalcColor(true);
  texture.Blur(1, 3);
  EXPECT_EQ(texture.ImageBuffer()[(4 * 8 + 4) * 4 + 1], 255 / 9);
  EXPECT_NEAR(texture.Color().x, 255.0f / 64 / 255, 0.01f);
}

}  // namespace

namespace {

// A black-and-white texture told to keep colour uploads a coloured picture (emoji in text) in
// colour and a grey one in grey; without being told, both in grey.
struct KeepColourCase {
  const char* name;
  bool keepColour;
  unsigned char r, g, b;
  bool colourKept;
};

class KeepColour : public TextureTest, public testing::WithParamInterface<KeepColourCase> {};

TEST_P(KeepColour, UploadsAColouredPictureInColourOnlyWhenAsked) {
  const KeepColourCase& c = GetParam();
  C_Texture::SoftMipMap(true);
  C_Texture texture;
  texture.Init(32, 32);
  Fill(texture, c.r, c.g, c.b);
  texture.BlackAndWhite(true);
  texture.KeepColour(c.keepColour);
  texture.CalcColor(true);
  texture.Upload();
  const Vec3 colour = texture.Color();
  if (c.colourKept) {
    EXPECT_NEAR(colour.x, c.r / 255.0f, 1.5f / 255);
    EXPECT_NEAR(colour.z, c.b / 255.0f, 1.5f / 255);
  } else {
    EXPECT_EQ(colour.x, colour.y);
    EXPECT_EQ(colour.y, colour.z);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, KeepColour,
                         testing::Values(KeepColourCase{"ColouredKept", true, 200, 100, 40, true},
                                         KeepColourCase{"ColouredNotAsked", false, 200, 100, 40, false},
                                         KeepColourCase{"GreyStaysGrey", true, 90, 90, 90, false}),
                         [](const testing::TestParamInfo<KeepColourCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
