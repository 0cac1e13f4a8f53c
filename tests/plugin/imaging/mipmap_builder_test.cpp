// The software mipmap builder against GLU's own on a real GL context: every level of every
// layout and size the textures use (square, wide strips, tall blocks, down to one row or
// column) holds the same bytes, for RGBA and luminance textures; and C_Texture's software path
// still draws the average of its picture at the smallest level.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plugin/imaging/C_Texture.h"
#include "plugin/imaging/GLNames.h"
#include "plugin/imaging/MipMapBuilder.h"
#include "tests/plugin/imaging/GLTestContext.h"

namespace {

struct BuildCase {
  const char* name;
  int width, height;
  GLenum format, type;
  GLint internalFormat;
};

// Every level of the bound texture, as R, G, B, A bytes (luminance as one byte).
std::vector<std::vector<unsigned char>> Levels(GLint internalFormat) {
  std::vector<std::vector<unsigned char>> levels;
  for (int level = 0;; ++level) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    if (w <= 0 || h <= 0) break;
    const bool luminance = internalFormat == GL_LUMINANCE;
    std::vector<unsigned char> bytes(std::size_t(w) * std::size_t(h) * (luminance ? 1 : 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, luminance ? GL_LUMINANCE : GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    levels.push_back(std::move(bytes));
    if (w == 1 && h == 1) break;
  }
  return levels;
}

class MipMapBuilderTest : public testing::TestWithParam<BuildCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(gl.ok()); }
  imagingtest::GLTestContext gl{16, 16};
};

TEST_P(MipMapBuilderTest, EveryLevelHoldsWhatGLUBuilds) {
  const BuildCase& c = GetParam();
  // Noise, with runs of equal and of extreme bytes, where rounding differences would show.
  std::mt19937 random(std::uint32_t(c.width * 131 + c.height));
  std::vector<unsigned char> pixels(std::size_t(c.width) * std::size_t(c.height) * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const unsigned r = random() % 8;
    pixels[i] = r == 0 ? 0 : r == 1 ? 255 : r == 2 ? 128 : static_cast<unsigned char>(random());
  }
  GLuint names[2] = {0, 0};
  glGenTextures(2, names);
  glBindTexture(GL_TEXTURE_2D, names[0]);
  imaging::BuildMipMapsWithGLU(c.internalFormat, c.width, c.height, c.format, c.type, pixels.data());
  const auto expected = Levels(c.internalFormat);
  glBindTexture(GL_TEXTURE_2D, names[1]);
  imaging::BuildMipMaps(c.internalFormat, c.width, c.height, c.format, c.type, pixels.data());
  const auto built = Levels(c.internalFormat);
  glDeleteTextures(2, names);

  ASSERT_EQ(built.size(), expected.size()) << "levels";
  for (std::size_t level = 0; level < expected.size(); ++level) {
    ASSERT_EQ(built[level].size(), expected[level].size()) << "level " << level;
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < expected[level].size(); ++i)
      if (built[level][i] != expected[level][i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "level " << level << ", first at byte " << first << ": " << int(built[level][first])
                          << " instead of " << int(expected[level][first]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MipMapBuilderTest,
    testing::Values(BuildCase{"ArgbSquare", 256, 256, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA},
                    BuildCase{"ArgbSpineStrip", 2048, 64, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA},
                    BuildCase{"ArgbTallBlock", 64, 512, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA},
                    BuildCase{"ArgbOneRow", 32, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA},
                    BuildCase{"ArgbOneColumn", 1, 16, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA},
                    BuildCase{"ArgbLuminance", 128, 32, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_LUMINANCE},
                    BuildCase{"RgbaGrabbedSquare", 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA},
                    BuildCase{"RgbaWide", 256, 8, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA},
                    BuildCase{"RgbaOneRow", 8, 1, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA},
                    BuildCase{"RgbaOneColumn", 1, 8, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA},
                    BuildCase{"OnePixel", 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA},
                    // Not a power of two: GLU rescales, and builds it itself.
                    BuildCase{"NotAPowerOfTwo", 100, 60, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA}),
    [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(SoftwareMipMaps, TheSmallestLevelOfAStripIsItsAverage) {
  imagingtest::GLTestContext gl{16, 16};
  ASSERT_TRUE(gl.ok());
  C_Texture::SoftMipMap(true);
  C_Texture texture;
  texture.Init(256, 16);
  // Left half (0, 200, 40), right half (100, 0, 240): the average is (50, 100, 140).
  unsigned char* p = texture.ImageBuffer();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 256; ++x, p += 4) {
      p[0] = 0xFF;
      p[1] = x < 128 ? 0 : 100;
      p[2] = x < 128 ? 200 : 0;
      p[3] = x < 128 ? 40 : 240;
    }
  texture.CalcColor(true);
  texture.Upload();
  EXPECT_EQ(texture.Quality(), 4);
  EXPECT_EQ(texture.ColorLevel(), 8);
  EXPECT_NEAR(texture.Color().x, 50 / 255.0f, 1.5f / 255);
  EXPECT_NEAR(texture.Color().y, 100 / 255.0f, 1.5f / 255);
  EXPECT_NEAR(texture.Color().z, 140 / 255.0f, 1.5f / 255);
  texture.DeleteIf();
}

}  // namespace
