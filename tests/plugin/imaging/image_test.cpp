// C_Image: the sizing rule, erasing, importing artwork from handles and bundle images from the
// plug-in's bundle, bad pictures, and the copy onto a window.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <string>
#include <vector>

#include "plugin/imaging/C_Image.h"
#include "plugin/platform/Utilities.h"
#include "tests/support/TestSupport.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/Memory.h"

namespace {

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, format).write(image);
  return data;
}

// Left half red, right half blue.
QImage Halves(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  return image;
}

// The pixel's bytes A, R, G, B as one value.
UInt32 Pixel(C_Image& image, int x, int y) {
  const unsigned char* p = image.ImageBuffer() + (y * image.Width() + x) * 4;
  return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
}

class ImageTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    C_Image::MaxSize(2048);
  }
  void TearDown() override { C_Image::MaxSize(2048); }
};

struct SizingCase {
  int width, height, squareSize, maxSize;
  bool powTwo;
  int wantWidth, wantHeight;
};

class Sizing : public ImageTest, public testing::WithParamInterface<SizingCase> {};

TEST_P(Sizing, InitFollowsSquareClampAndPowerOfTwo) {
  const SizingCase c = GetParam();
  C_Image::MaxSize(c.maxSize);
  C_Image image;
  image.Size(c.squareSize);
  image.PowTwo(c.powTwo);
  image.Init(c.width, c.height);
  EXPECT_EQ(image.Width(), c.wantWidth);
  EXPECT_EQ(image.Height(), c.wantHeight);
  EXPECT_NE(image.ImageBuffer(), nullptr);
  EXPECT_NE(image.GWorld(), nullptr);
  EXPECT_FALSE(image.IsGood());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Sizing,
    testing::Values(SizingCase{600, 600, 0, 2048, true, 1024, 1024}, SizingCase{3000, 1500, 0, 2048, true, 2048, 2048},
                    SizingCase{600, 300, 128, 2048, true, 128, 128}, SizingCase{5000, 20, 0, 512, true, 512, 32},
                    SizingCase{1, 1, 0, 2048, true, 1, 1}, SizingCase{2048, 2049, 0, 4096, true, 2048, 4096},
                    // Without power-of-two rounding neither the square size nor the clamp applies.
                    SizingCase{600, 300, 128, 2048, false, 600, 300}, SizingCase{3000, 100, 0, 2048, false, 3000, 100}),
    [](const ::testing::TestParamInfo<SizingCase>& info) {
      const SizingCase& c = info.param;
      return std::to_string(c.width) + "x" + std::to_string(c.height) + "_square" + std::to_string(c.squareSize) +
             "_max" + std::to_string(c.maxSize) + (c.powTwo ? "_pow2" : "");
    });

TEST_F(ImageTest, NearestGreaterPowerOfTwo) {
  C_Image image;
  const std::pair<int, int> cases[] = {{1, 1},       {2, 2},       {3, 4}, {600, 1024}, {1024, 1024},
                                       {1025, 2048}, {2048, 2048}, {0, 1}, {-7, 1}};
  for (auto [n, want] : cases) EXPECT_EQ(image.NearestGreaterPOW2(n), want) << n;
}

TEST_F(ImageTest, EmptyOrNegativeSizesGiveNoBuffer) {
  C_Image image;
  image.PowTwo(false);
  image.Init(0, 10);
  EXPECT_EQ(image.ImageBuffer(), nullptr);
  EXPECT_EQ(image.Width(), 0);
  image.Erase(1.0f);  // nothing to erase, nothing to crash
  image.Blur(1, 3);
}

TEST_F(ImageTest, EraseGivesPureGreyLevels) {
  C_Image image;
  image.Init(4, 4);
  image.Erase(1.0f);
  EXPECT_EQ(Pixel(image, 3, 3), 0xFFFFFFFFu);
  image.Erase(0.0f);
  EXPECT_EQ(Pixel(image, 0, 0), 0xFF000000u);
  image.Erase(0.5f);
  EXPECT_EQ(Pixel(image, 1, 2), 0xFF7F7F7Fu);  // 32767 has the high byte 0x7F
  image.Erase(7.0f);                           // beyond white: white
  EXPECT_EQ(Pixel(image, 1, 2), 0xFFFFFFFFu);
}

TEST_F(ImageTest, EraseAndDrawToKeepTheCallersPortOrder) {
  C_Image image;
  image.Init(8, 8);
  CGrafPtr before = nullptr;
  GetGWorld(&before, nullptr);
  image.Erase(0.0f);
  CGrafPtr after = nullptr;
  GetGWorld(&after, nullptr);
  EXPECT_EQ(after, before);  // Erase restores the port
  image.DrawTo();
  GetGWorld(&after, nullptr);
  EXPECT_EQ(after, image.GWorld());
  SetGWorld(before, nullptr);
}

struct HandleImage {
  HandleImage(const QByteArray& bytes) { handle = NewHandleWithData(bytes.constData(), Size(bytes.size())); }
  ~HandleImage() { DisposeHandle(handle); }
  Handle handle;
};

TEST_F(ImageTest, ArtworkFromAHandleIsStretchedIntoItsPowerOfTwoBuffer) {
  HandleImage artwork(Encode(Halves(100, 50), "png"));
  C_Image image;
  image.Load(FOUR_CHAR_CODE("PNGf"), artwork.handle);
  ASSERT_TRUE(image.IsGood());
  EXPECT_EQ(image.Width(), 128);
  EXPECT_EQ(image.Height(), 64);
  EXPECT_EQ(Pixel(image, 10, 60), 0xFFFF0000u);  // stretched to the bottom: not letter-boxed
  EXPECT_EQ(Pixel(image, 120, 2), 0xFF0000FFu);

  image.Size(32);  // square: the 2:1 picture is squeezed, both halves still there
  image.Load(FOUR_CHAR_CODE("PNGf"), artwork.handle);
  ASSERT_TRUE(image.IsGood());
  EXPECT_EQ(image.Width(), 32);
  EXPECT_EQ(image.Height(), 32);
  EXPECT_EQ(Pixel(image, 2, 30), 0xFFFF0000u);
  EXPECT_EQ(Pixel(image, 30, 30), 0xFF0000FFu);
}

TEST_F(ImageTest, APictureWithPowerOfTwoOffKeepsItsNaturalSize) {
  C_Image::MaxSize(64);
  HandleImage artwork(Encode(Halves(100, 30), "jpeg"));
  C_Image image;
  image.PowTwo(false);
  image.Size(16);
  image.Load(FOUR_CHAR_CODE("JPEG"), artwork.handle);
  ASSERT_TRUE(image.IsGood());
  EXPECT_EQ(image.Width(), 100);
  EXPECT_EQ(image.Height(), 30);
}

// Artwork larger than the case can use, with the texture limit OpenGL reports here (16384):
// it is decoded scaled down to the largest edge the case can use (the texture limit, at most
// 2048) into a buffer of that size, and shows like any other picture; pictures beyond the
// import limits (an edge over 16384) are refused.  The left half is dark, the right half light.
struct LargeCase {
  const char* name;
  int width, height;
  const char* format;
  int maxSize;
  bool good;
  int wantWidth, wantHeight;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

QByteArray EncodeHalves(int width, int height, const char* format) {
  // One byte a pixel keeps the picture small while it is encoded.
  QImage image(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) row[x] = x < width / 2 ? 30 : 220;
  }
  return Encode(image, format);
}

class LargeArtwork : public ImageTest, public testing::WithParamInterface<LargeCase> {};

TEST_P(LargeArtwork, DecodesScaledDownToTheLargestEdgeTheCaseCanUse) {
  const LargeCase& c = GetParam();
  C_Image::MaxSize(c.maxSize);
  HandleImage artwork(EncodeHalves(c.width, c.height, c.format));
  C_Image image;
  image.Load(FOUR_CHAR_CODE(std::string(c.format) == "png" ? "PNGf" : "JPEG"), artwork.handle);
  ASSERT_EQ(image.IsGood(), c.good);
  EXPECT_LE(image.Width(), std::min(c.maxSize, 2048));
  EXPECT_LE(image.Height(), std::min(c.maxSize, 2048));
  if (!c.good) return;
  EXPECT_EQ(image.Width(), c.wantWidth);
  EXPECT_EQ(image.Height(), c.wantHeight);
  const int y = image.Height() / 2;
  EXPECT_LT((Pixel(image, image.Width() / 8, y) >> 16) & 0xFF, 60u) << "the dark half on the left";
  EXPECT_GT((Pixel(image, image.Width() * 7 / 8, y) >> 16) & 0xFF, 190u) << "the light half on the right";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeArtwork,
                         testing::Values(LargeCase{"Jpeg9000", 9000, 9000, "jpeg", 16384, true, 2048, 2048},
                                         LargeCase{"Jpeg9000SmallTextures", 9000, 9000, "jpeg", 512, true, 512, 512},
                                         LargeCase{"WideJpeg", 8200, 600, "jpeg", 16384, true, 2048, 1024},
                                         LargeCase{"TallPng", 300, 12000, "png", 16384, true, 512, 2048},
                                         LargeCase{"Jpeg3000", 3000, 3000, "jpeg", 16384, true, 2048, 2048},
                                         // Beyond the import limits: refused, as before.
                                         LargeCase{"Jpeg20000x300", 20000, 300, "jpeg", 16384, false, 0, 0}),
                         [](const testing::TestParamInfo<LargeCase>& info) { return std::string(info.param.name); });

// A header that claims the largest picture the importer takes, with its data cut short: the
// image gets no buffer larger than the case can use, and the picture is not good.
TEST_F(ImageTest, APictureThatClaimsToBeHugeGetsNoHugeBuffer) {
  C_Image::MaxSize(16384);
  QByteArray jpeg = EncodeHalves(64, 64, "jpeg");
  // The start-of-frame marker holds the height and the width, big-endian, after its length
  // and precision.
  const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(frame, 0);
  jpeg[frame + 5] = char(0x40);
  jpeg[frame + 6] = 0;
  jpeg[frame + 7] = char(0x40);
  jpeg[frame + 8] = 0;
  HandleImage artwork(jpeg);
  C_Image image;
  image.Load(FOUR_CHAR_CODE("JPEG"), artwork.handle);
  EXPECT_FALSE(image.IsGood());
  EXPECT_LE(image.Width(), 2048);
  EXPECT_LE(image.Height(), 2048);
}

// Drawn at its natural size (power of two off), a picture whose decode would exceed the
// importer's memory limit is refused before any buffer is made for it; the old picture stays.
TEST_F(ImageTest, ANaturalSizePictureBeyondTheDecodeLimitIsRefusedBeforeAllocating) {
  HandleImage small(Encode(Halves(16, 16), "png"));
  C_Image image;
  image.PowTwo(false);
  image.Load(FOUR_CHAR_CODE("PNGf"), small.handle);
  ASSERT_TRUE(image.IsGood());
  unsigned char* before = image.ImageBuffer();
  HandleImage huge(EncodeHalves(9000, 9000, "jpeg"));  // 9000 x 9000 x 4 bytes: 309 MiB
  image.Load(FOUR_CHAR_CODE("JPEG"), huge.handle);
  EXPECT_FALSE(image.IsGood());
  EXPECT_EQ(image.ImageBuffer(), before);
  EXPECT_EQ(image.Width(), 16);
}

TEST_F(ImageTest, BadArtworkIsNotGoodAndAFailedHeaderKeepsTheOldPicture) {
  HandleImage good(Encode(Halves(16, 16), "png"));
  C_Image image;
  image.Load(FOUR_CHAR_CODE("PNGf"), good.handle);
  ASSERT_TRUE(image.IsGood());
  unsigned char* before = image.ImageBuffer();

  HandleImage garbage(QByteArray(300, '\x42'));
  image.Load(FOUR_CHAR_CODE("PNGf"), garbage.handle);
  EXPECT_FALSE(image.IsGood());
  EXPECT_EQ(image.ImageBuffer(), before);  // the header did not read: nothing replaced
  EXPECT_EQ(Pixel(image, 1, 1), 0xFFFF0000u);

  HandleImage empty(QByteArray{});
  image.Load(FOUR_CHAR_CODE("JPEG"), empty.handle);
  EXPECT_FALSE(image.IsGood());
  image.Load(FOUR_CHAR_CODE("PNGf"), nullptr);
  EXPECT_FALSE(image.IsGood());

  // The header reads but the data stops short: not good either.
  QByteArray cut = Encode(Halves(64, 64), "jpeg");
  cut.truncate(cut.size() / 2);
  HandleImage truncated(cut);
  image.Load(FOUR_CHAR_CODE("JPEG"), truncated.handle);
  EXPECT_FALSE(image.IsGood());
}

// A bundle folder with one image, registered as the plug-in's bundle.
class BundleImages : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    // FreshDir gives each test a folder of its own: ctest runs tests side by side.
    const std::string dir = testsupport::FreshDir("image_bundle") + "/Test.bundle";
    QDir().mkpath(QString::fromStdString(dir + "/Contents/Resources"));
    QFile plist(QString::fromStdString(dir + "/Contents/Info.plist"));
    plist.open(QIODevice::WriteOnly);
    plist.write(
        "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key><string>org.marlivo.imagetest</string>"
        "<key>CFBundleExecutable</key><string>none.so</string></dict></plist>");
    plist.close();
    QFile image(QString::fromStdString(dir + "/Contents/Resources/CD.jpg"));
    image.open(QIODevice::WriteOnly);
    image.write(Encode(Halves(300, 300), "jpeg"));
    image.close();
    CFStringRef path = CFStringCreateWithCString(nullptr, dir.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    m_Bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(path);
    ASSERT_NE(m_Bundle, nullptr);
    C_Image::Bundle(m_Bundle);
  }
  void TearDown() override {
    C_Image::Bundle(nullptr);
    ImageTest::TearDown();
  }
  CFBundleRef m_Bundle = nullptr;
};

TEST_F(BundleImages, BundleImagesLoadByName) {
  C_Image image;
  image.Load(const_cast<char*>("CD.jpg"));
  ASSERT_TRUE(image.IsGood());
  EXPECT_EQ(image.Width(), 512);
  const unsigned char* p = image.ImageBuffer() + (10 * 512 + 10) * 4;
  EXPECT_GT(p[1], 200);
  EXPECT_LT(p[3], 60);
}

TEST_F(BundleImages, AMissingBundleImageLeavesNoPicture) {
  C_Image image;
  image.Load(const_cast<char*>("Missing.jpg"));
  EXPECT_FALSE(image.IsGood());
  EXPECT_EQ(image.ImageBuffer(), nullptr);
  C_Image::Bundle(nullptr);
  image.Load(const_cast<char*>("CD.jpg"));
  EXPECT_FALSE(image.IsGood());
}

TEST_F(ImageTest, DrawOnWindowCopiesTheWholeImageAtThePoint) {
  C_Image image;
  image.PowTwo(false);
  image.Init(3, 2);
  image.Erase(1.0f);
  image.ImageBuffer()[1] = 0x10;  // pixel (0, 0): red 0x10
  CGrafPtr window = toolbox::NewWindowPort(20, 10);
  int shown = 0;
  toolbox::SetPortPresentedCallback(window, [&] { ++shown; });
  CGrafPtr before = nullptr;
  GetGWorld(&before, nullptr);
  image.DrawOnWindow(window, Point{4, 7});
  CGrafPtr after = nullptr;
  GetGWorld(&after, nullptr);
  EXPECT_EQ(after, before);
  EXPECT_EQ(shown, 1);
  const QImage& picture = toolbox::PortImage(window);
  EXPECT_EQ(picture.pixel(7, 4), qRgb(0x10, 0xFF, 0xFF));
  EXPECT_EQ(picture.pixel(9, 5), qRgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(picture.pixel(10, 5), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(6, 4), qRgb(0, 0, 0));
  toolbox::DisposeWindowPort(window);
}

}  // namespace
