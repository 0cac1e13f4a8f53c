// The back cover creator on a real GL context: the song list scaled to fill the texture's
// width or 80 % of its height, centred lines, the cleared texture of an empty list, and the
// glow's blur kernel, checked against the unblurred picture blurred by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/artwork/C_BackCreator.h"
#include "tests/support/GLCanvas.h"
#include "tests/plugin/text/TextTestSupport.h"

namespace {

class BackCreator : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    C_Texture::MaxTextureSize(2048);
    font.FontNumber(1);
    creator.Init();
    creator.Font(font);
  }
  C_TextBlock& Block() { return *creator.SongList(); }
  std::vector<unsigned char> Pixels() {
    C_Texture* t = Block().Texture();
    return std::vector<unsigned char>(t->ImageBuffer(), t->ImageBuffer() + std::size_t(t->Width()) * t->Height() * 4);
  }

  testsupport::GLCanvas gl{16, 16};
  C_Font font;
  C_BackCreator creator;
};

TEST_F(BackCreator, TextureIs1024SquareWithA70PixelBorder) {
  EXPECT_EQ(Block().Texture()->Width(), 1024);
  EXPECT_EQ(Block().Texture()->Height(), 1024);
  EXPECT_EQ(Block().Border(), 70);
}

// The warm-up's upload of a picture with colour (what a list with an emoji uploads) goes into a
// texture of its own: the song list's texture, its picture and its GL object stay as they were.
TEST_F(BackCreator, TheWarmUpLeavesTheSongListsTextureAlone) {
  Block().Texture()->BlackAndWhite(true);
  Block().Texture()->KeepColour(true);
  creator.SongListText("1.  Harbour Lights  3:12\n2.  Tides  4:01\n");
  creator.CreateBackCover();
  const GLuint name = Block().Texture()->GLName();
  const unsigned long uploads = Block().Texture()->Uploads();
  const std::vector<unsigned char> pixels = Pixels();
  ASSERT_NE(name, 0u);
  for (int round = 0; round < 2; ++round) creator.WarmUp();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(Block().Texture()->GLName(), name);
  EXPECT_TRUE(glIsTexture(name));
  EXPECT_EQ(Block().Texture()->Uploads(), uploads);
  EXPECT_TRUE(Pixels() == pixels);
  // What it bound was its own texture, deleted again.
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_NE(GLuint(bound), name);
  EXPECT_FALSE(bound != 0 && glIsTexture(GLuint(bound)));
}

TEST_F(BackCreator, AnEmptyListClearsTheTextureToTheTextsBackground) {
  for (bool black : {false, true}) {
    Block().Black(black);
    creator.SongListText("");
    creator.CreateBackCover();
    const unsigned char level = black ? 255 : 0;
    texttest::Ink ink = texttest::InkOf(*Block().Texture()->Image(), level);
    EXPECT_TRUE(ink.Empty()) << (black ? "black text" : "white text");
    EXPECT_EQ(Block().Texture()->ImageBuffer()[1], level);
  }
}

TEST_F(BackCreator, ALongLineIsScaledToTheTexturesWidth) {
  creator.SongListText("1.  A Rather Long Song Title That Runs On And On  12:34\n");
  creator.CreateBackCover();
  // The font comes in whole pixel sizes, so the fit is close, not exact.
  EXPECT_NEAR(Block().Length(), 1024, 1024 * 0.06);
  EXPECT_LE(Block().Height(), 1024 * 0.8);
  texttest::Ink ink = texttest::InkOf(*Block().Texture()->Image(), 0);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.x1 - ink.x0, 1024 - 2 * 70 - 80);
}

TEST_F(BackCreator, TheLongestNameKeepsItsWholeLineInsideTheTexture) {
  // A 254-character name with its number and time: scaled by the block's length alone, the
  // unscaled border would push the line's end past the texture's right edge.
  const std::string line = "1.  " + std::string(254, 'm') + "  12:34\n";
  creator.SongListText(line.c_str());
  creator.CreateBackCover();
  EXPECT_LE(Block().Length(), 1024 + 4);
  texttest::Ink ink = texttest::InkOf(*Block().Texture()->Image(), 0);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.x0, 60);
  EXPECT_LE(ink.x1, 1024 - 60);
  // Fonts come in whole pixel sizes, so at this small size the line falls a little short.
  EXPECT_GT(ink.x1 - ink.x0, 690);
}

TEST_F(BackCreator, TwentyShortLinesFill80PercentOfTheHeight) {
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "Song " + std::to_string(i) + "\n";
  creator.SongListText(text.c_str());
  creator.CreateBackCover();
  // The size scales the lines but not the border, so the block ends a little above 80 %.
  EXPECT_GE(Block().Height(), 0.8 * 1024 - 10);
  EXPECT_LE(Block().Height(), 0.8 * 1024 + 2 * 70);
  EXPECT_LE(Block().Length(), 1024);
  EXPECT_GT(Block().NativeSize(), 0);
}

TEST_F(BackCreator, LinesAreCentred) {
  creator.SongListText("A much longer line of text here\nShort\n");
  creator.CreateBackCover();
  C_Image& image = *Block().Texture()->Image();
  const int length = Block().Length();
  // The ink of each line, found in its own band of rows.
  auto inkCentre = [&](int top, int bottom) {
    int x0 = 1 << 30, x1 = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < image.Width(); ++x)
        if (image.ImageBuffer()[(y * image.Width() + x) * 4 + 1] > 60) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
        }
    return (x0 + x1) / 2.0;
  };
  const int first = Block().HeightOfLines(0, 0) + 70;
  const double firstCentre = inkCentre(0, first - int(Block().Line(1)->Descent()) / 2);
  const double secondCentre = inkCentre(first + 10, Block().Height());
  EXPECT_NEAR(firstCentre, length / 2.0, 12);
  EXPECT_NEAR(secondCentre, length / 2.0, 12);
}

TEST_F(BackCreator, TheSelectedSongDoesNotChangeThePicture) {
  creator.SongListText("One\nTwo\nThree\n");
  creator.SelectedSong(1);
  creator.CreateBackCover();
  std::vector<unsigned char> first = Pixels();
  creator.SelectedSong(3);
  creator.CreateBackCover();
  EXPECT_TRUE(first == Pixels());
}

struct KernelCase {
  float size;
  int kernel;
};

class KernelTable : public testing::TestWithParam<KernelCase> {};

TEST_P(KernelTable, WidensWithTheTextSize) { EXPECT_EQ(C_BackCreator::BlurKernel(GetParam().size), GetParam().kernel); }

INSTANTIATE_TEST_SUITE_P(Sizes, KernelTable,
                         testing::Values(KernelCase{200, 13}, KernelCase{121, 13}, KernelCase{120, 11},
                                         KernelCase{100, 11}, KernelCase{60.5f, 11}, KernelCase{60, 9},
                                         KernelCase{31, 9}, KernelCase{30, 7}, KernelCase{16, 7}, KernelCase{15, 5},
                                         KernelCase{5.5f, 5}, KernelCase{5, 0}, KernelCase{0, 0}),
                         [](const testing::TestParamInfo<KernelCase>& info) {
                           std::string name = std::to_string(int(info.param.size * 10));
                           return "Size" + name + "Tenths";
                         });

TEST_F(BackCreator, TheGlowIsTheDrawnTextBlurredOnceWithTheSizesKernel) {
  // Three list lengths give three native sizes and different kernels.
  std::vector<int> kernels;
  for (const char* text : {"One\n", "One\nTwo\nThree\nFour\nFive\nSix\n",
                           "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n23\n24\n25\n"
                           "26\n27\n28\n29\n30\n"}) {
    creator.BlurText(false);
    creator.SongListText(text);
    creator.CreateBackCover();
    const std::vector<unsigned char> sharp = Pixels();
    const int kernel = C_BackCreator::BlurKernel(Block().NativeSize());
    if (std::find(kernels.begin(), kernels.end(), kernel) == kernels.end()) kernels.push_back(kernel);

    creator.BlurText(true);
    creator.CreateBackCover();
    const std::vector<unsigned char> glow = Pixels();

    C_Image expected;
    expected.Init(1024, 1024);
    std::memcpy(expected.ImageBuffer(), sharp.data(), sharp.size());
    if (kernel > 0) expected.Blur(1, kernel);
    EXPECT_TRUE(std::memcmp(expected.ImageBuffer(), glow.data(), glow.size()) == 0)
        << "size " << Block().NativeSize() << ", kernel " << kernel;
    if (kernel > 0) {
      EXPECT_FALSE(sharp == glow);
    }
  }
  EXPECT_EQ(kernels.size(), 3u);
}

}  // namespace
