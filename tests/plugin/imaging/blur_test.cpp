// The box blur against a direct implementation of its definition: every average a plain sum
// over the window's samples, every half-pass reading only the picture before it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "plugin/imaging/C_Image.h"

#include "tests/support/TestSupport.h"

namespace {

// One byte's average, straight from the definition: k samples one step apart starting half
// steps back, those outside the buffer left out.
unsigned char ReferenceAverage(const std::vector<unsigned char>& in, long index, int kernel, long step) {
  const long size = long(in.size());
  const long half = (kernel - 1) / 2;
  long sum = 0, count = 0;
  for (int j = 0; j < kernel; ++j) {
    const long position = index - step * half + step * j;
    if (position < 0 || position >= size) continue;
    sum += in[std::size_t(position)];
    ++count;
  }
  return static_cast<unsigned char>(sum / count);
}

std::vector<unsigned char> ReferenceBlur(std::vector<unsigned char> pixels, int width, int passes, int kernel) {
  const long row = 4L * width;
  std::vector<unsigned char> scratch(pixels.size());
  for (int pass = 0; pass < passes; ++pass) {
    for (long i = 0; i < long(pixels.size()); ++i) scratch[std::size_t(i)] = ReferenceAverage(pixels, i, kernel, 4);
    pixels = scratch;
    for (long i = 0; i < long(pixels.size()); ++i) scratch[std::size_t(i)] = ReferenceAverage(pixels, i, kernel, row);
    pixels = scratch;
  }
  return pixels;
}

// An image of the given size without power-of-two rounding, filled with seeded noise.
void FillNoise(C_Image& image, int width, int height, unsigned seed) {
  image.PowTwo(false);
  image.Init(width, height);
  std::mt19937 random(seed);
  for (int i = 0; i < width * height * 4; ++i) image.ImageBuffer()[i] = static_cast<unsigned char>(random());
}

std::vector<unsigned char> Bytes(C_Image& image) {
  return std::vector<unsigned char>(image.ImageBuffer(), image.ImageBuffer() + image.Width() * image.Height() * 4);
}

struct BlurCase {
  int width, height, passes, kernel;
};

class BlurMatchesDefinition : public testing::TestWithParam<BlurCase> {};

TEST_P(BlurMatchesDefinition, SameBytesAsTheDirectAlgorithm) {
  const BlurCase c = GetParam();
  C_Image image;
  FillNoise(image, c.width, c.height, unsigned(c.width * 31 + c.kernel));
  const std::vector<unsigned char> expected = ReferenceBlur(Bytes(image), c.width, c.passes, c.kernel);
  image.Blur(c.passes, c.kernel);
  EXPECT_EQ(Bytes(image), expected);
}

INSTANTIATE_TEST_SUITE_P(Kernels, BlurMatchesDefinition,
                         testing::Values(BlurCase{16, 16, 1, 1}, BlurCase{16, 16, 1, 2}, BlurCase{16, 16, 2, 3},
                                         BlurCase{32, 32, 3, 15}, BlurCase{32, 32, 2, 16},  // even: one more ahead
                                         BlurCase{17, 5, 2, 7},                             // odd sizes, short columns
                                         BlurCase{5, 3, 1, 41},  // window wider than the buffer
                                         BlurCase{1, 1, 2, 15}, BlurCase{64, 8, 1, 4}, BlurCase{128, 128, 8, 15}),
                         [](const ::testing::TestParamInfo<BlurCase>& info) {
                           const BlurCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) + "_passes" +
                                  std::to_string(c.passes) + "_kernel" + std::to_string(c.kernel);
                         });

TEST(Blur, NoPassesOrUnitKernelOrUniformPictureChangeNothing) {
  C_Image image;
  FillNoise(image, 20, 10, 7);
  const std::vector<unsigned char> before = Bytes(image);
  image.Blur(0, 15);
  EXPECT_EQ(Bytes(image), before);
  image.Blur(3, 1);
  EXPECT_EQ(Bytes(image), before);

  std::memset(image.ImageBuffer(), 0x5A, before.size());
  image.Blur(4, 9);
  EXPECT_EQ(Bytes(image), std::vector<unsigned char>(before.size(), 0x5A));
}

TEST(Blur, KernelsWithoutSamplesLeaveThePictureAlone) {
  // A kernel of 0 or less has no sample to divide by; the picture stays as it was.
  C_Image image;
  FillNoise(image, 8, 8, 3);
  const std::vector<unsigned char> before = Bytes(image);
  image.Blur(1, 0);
  image.Blur(1, -5);
  EXPECT_EQ(Bytes(image), before);
  C_Image empty;
  empty.Blur(2, 15);  // no buffer: nothing to do, nothing to crash
  EXPECT_EQ(empty.ImageBuffer(), nullptr);
}

TEST(Blur, WindowsRunAcrossRowEndsAndStopAtTheBufferEnds) {
  C_Image image;
  image.PowTwo(false);
  image.Init(4, 2);
  unsigned char* p = image.ImageBuffer();
  std::memset(p, 0, 32);
  p[1] = 90;        // red of pixel 0
  p[4 + 1] = 30;    // red of pixel 1
  p[12 + 1] = 200;  // red of pixel 3, the end of row 1
  p[16 + 1] = 100;  // red of pixel 4, the start of row 2
  // Kernel 3: the first byte has two samples, itself and the next pixel's.
  EXPECT_EQ(image.BlurAverage(1, 3, false), (90 + 30) / 2);
  // The first pixel of row 2 averages with the last pixel of row 1.
  EXPECT_EQ(image.BlurAverage(17, 3, false), (200 + 100 + 0) / 3);
  // Vertically, row 1 has only row 2 below it.
  EXPECT_EQ(image.BlurAverage(1, 3, true), (90 + 100) / 2);
}

TEST(Blur, ScratchBufferFollowsTheLargestImage) {
  for (int size : {128, 64, 256}) {
    C_Image image;
    FillNoise(image, size, size, unsigned(size));
    const std::vector<unsigned char> expected = ReferenceBlur(Bytes(image), size, 1, 5);
    image.Blur(1, 5);
    EXPECT_EQ(Bytes(image), expected) << size;
  }
}

TEST(Blur, BlurAverageIsTheDefinition) {
  C_Image image;
  FillNoise(image, 9, 7, 11);
  const std::vector<unsigned char> bytes = Bytes(image);
  for (int kernel : {1, 2, 3, 8, 15, 100})
    for (int index = 0; index < int(bytes.size()); index += 5) {
      ASSERT_EQ(image.BlurAverage(index, kernel, false), ReferenceAverage(bytes, index, kernel, 4));
      ASSERT_EQ(image.BlurAverage(index, kernel, true), ReferenceAverage(bytes, index, kernel, 36));
    }
}

}  // namespace
