// QuickDraw over 32-bit offscreen worlds: the current port, erasing and framing, text boxes
// that hold every pixel the text draws, and the 1:1 copy onto a window port.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "toolbox/Fonts.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/QuickDraw.h"

namespace {

// An offscreen world over its own buffer, made current for the test's life.
class World {
 public:
  World(int width, int height, unsigned char fill = 0) : m_Width(width), pixels(std::size_t(width) * height * 4, fill) {
    const Rect bounds{0, 0, SInt16(height), SInt16(width)};
    EXPECT_EQ(NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0,
                               reinterpret_cast<Ptr>(pixels.data()), 4 * width),
              noErr);
    GetGWorld(&previous, nullptr);
    SetGWorld(world, nullptr);
  }
  ~World() {
    SetGWorld(previous, nullptr);
    DisposeGWorld(world);
  }
  const unsigned char* At(int x, int y) const { return &pixels[(std::size_t(y) * m_Width + x) * 4]; }

  int m_Width;
  std::vector<unsigned char> pixels;
  GWorldPtr world = nullptr;
  CGrafPtr previous = nullptr;
};

TEST(QuickDraw, WorldsAreMadeOnlyFor32BitBuffersThatFit) {
  std::vector<unsigned char> buffer(64);
  GWorldPtr world = reinterpret_cast<GWorldPtr>(1);
  const Rect bounds{0, 0, 2, 8};
  EXPECT_EQ(NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0,
                             reinterpret_cast<Ptr>(buffer.data()), 16),
            paramErr);  // rows of 8 pixels need 32 bytes
  EXPECT_EQ(world, nullptr);
  EXPECT_EQ(NewGWorldFromPtr(&world, 8, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(buffer.data()), 32),
            paramErr);
  EXPECT_EQ(NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, nullptr, 32), paramErr);
  ASSERT_EQ(NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0,
                             reinterpret_cast<Ptr>(buffer.data()), 32),
            noErr);
  DisposeGWorld(world);
}

TEST(QuickDraw, CurrentPortIsSavedRestoredAndFallsBackToTheScreenPort) {
  CGrafPtr screen = nullptr;
  GetGWorld(&screen, nullptr);
  ASSERT_NE(screen, nullptr);
  {
    World world(4, 4);
    CGrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, world.world);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    RGBColor read{};
    GetForeColor(&read);
    EXPECT_EQ(read.red, 0xFFFF);
    // Disposing of the current world leaves the screen port current, not a dangling one.
    DisposeGWorld(world.world);
    GetPort(&current);
    EXPECT_EQ(current, screen);
    world.world = nullptr;
  }
  // A window port that goes away while current hands over to the screen port too.
  CGrafPtr window = toolbox::NewWindowPort(8, 8);
  SetPort(window);
  toolbox::PortDisposed(window);
  toolbox::DisposeWindowPort(window);
  CGrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, screen);
  // Drawing on the screen port does nothing and does not crash.
  const Rect r{0, 0, 10, 10};
  EraseRect(&r);
  FrameRect(&r);
  DrawText("x", 0, 1);
}

TEST(QuickDraw, EraseFillsWithTheBackgroundColourOpaqueAndClipped) {
  World world(6, 4, 0x11);
  const RGBColor colour{0x8000, 0x4000, 0xFFFF};
  RGBBackColor(&colour);
  const Rect r{1, 2, 10, 10};  // reaches past the port
  EraseRect(&r);
  const unsigned char inside[4] = {0xFF, 0x80, 0x40, 0xFF};
  EXPECT_EQ(std::memcmp(world.At(2, 1), inside, 4), 0);
  EXPECT_EQ(std::memcmp(world.At(5, 3), inside, 4), 0);
  EXPECT_EQ(world.At(1, 1)[1], 0x11);
  EXPECT_EQ(world.At(2, 0)[1], 0x11);
}

TEST(QuickDraw, FrameRectDrawsOnePixelInsideTheRectangle) {
  World world(8, 8);
  const RGBColor green{0, 0xFFFF, 0};
  RGBForeColor(&green);
  const Rect r{1, 1, 5, 6};
  FrameRect(&r);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool onFrame = (x >= 1 && x <= 5 && (y == 1 || y == 4)) || (y >= 1 && y <= 4 && (x == 1 || x == 5));
      EXPECT_EQ(world.At(x, y)[2], onFrame ? 0xFF : 0x00) << x << "," << y;
    }
}

struct TextCase {
  const char* family;
  const char* text;
  int size;
};

class TextBoxes : public testing::TestWithParam<TextCase> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

// Every pixel DrawText changes lies inside the QDTextBounds box at the pen, the box is tight
// (ink on each of its edges' rows or columns), and the pen advances.
TEST_P(TextBoxes, DrawnPixelsLieInsideTheGlyphBox) {
  const TextCase c = GetParam();
  Str255 name;
  CopyCStringToPascal(c.family, name);
  SInt16 id = 0;
  GetFNum(name, &id);
  ASSERT_NE(id, 0);
  World world(400, 160);
  TextFont(id);
  TextSize(SInt16(c.size));
  const SInt16 length = SInt16(std::strlen(c.text));
  Rect box;
  ASSERT_EQ(QDTextBounds(length, c.text, &box), noErr);
  ASSERT_LT(box.top, 0);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  const int penX = 20, penY = 100;
  MoveTo(penX, penY);
  DrawText(c.text, 0, length);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, penX + TextWidth(c.text, 0, length));
  EXPECT_GT(pen.h, penX);

  int inkTop = 1000, inkLeft = 1000, inkBottom = -1000, inkRight = -1000;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 400; ++x)
      if (world.At(x, y)[1] != 0) {
        inkTop = std::min(inkTop, y - penY);
        inkLeft = std::min(inkLeft, x - penX);
        inkBottom = std::max(inkBottom, y - penY + 1);
        inkRight = std::max(inkRight, x - penX + 1);
      }
  ASSERT_LT(inkTop, inkBottom) << "nothing drawn";
  EXPECT_GE(inkTop, box.top);
  EXPECT_GE(inkLeft, box.left);
  EXPECT_LE(inkBottom, box.bottom);
  EXPECT_LE(inkRight, box.right);
  // Tight up to the anti-aliasing fringe of one pixel.
  EXPECT_LE(inkTop - box.top, 1);
  EXPECT_LE(inkLeft - box.left, 1);
  EXPECT_LE(box.bottom - inkBottom, 1);
  EXPECT_LE(box.right - inkRight, 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextBoxes,
                         testing::Values(TextCase{"Gill Sans Light", "Agency gjq", 42},
                                         TextCase{"Impact", "TRACK 07", 30},
                                         TextCase{"Century Gothic",
                                                  "\x83"
                                                  "cole fa\x8D"
                                                  "ade",
                                                  42},  // École façade
                                         TextCase{"Zapfino", "Jazz", 29}, TextCase{"Times", "f", 12},
                                         TextCase{"Helvetica Neue", "\xA5 Bullet \xD2quoted\xD3", 24}),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                           return testsupport::ParamName(std::string(info.param.family) + " " +
                                                         std::to_string(info.param.size));
                         });

TEST(QuickDrawText, TextWithoutInkHasAnEmptyBoxAndAdvances) {
  testsupport::EnsureApplication();
  World world(50, 20);
  TextSize(20);
  Rect box{1, 1, 1, 1};
  QDTextBounds(3, "   ", &box);
  EXPECT_EQ(box.left, box.right);
  EXPECT_EQ(box.top, box.bottom);
  QDTextBounds(0, "", &box);
  EXPECT_EQ(box.right - box.left, 0);
  EXPECT_GT(TextWidth("   ", 0, 3), 0);
}

TEST(QuickDrawText, Utf8BytesDrawTheirCharacters) {
  testsupport::EnsureApplication();
  // é and e differ only by the accent, which reaches higher; the bullet (U+2022) stays low and
  // narrower than the yen sign (U+00A5, the byte the bullet had in Mac OS Roman).
  World world(10, 10);
  TextSize(40);
  Rect plain, accented, upper, bullet, yen;
  QDTextBounds(1, "e", &plain);
  QDTextBounds(2, "\xC3\xA9", &accented);
  QDTextBounds(2, "\xC3\x89", &upper);  // É
  QDTextBounds(3, "\xE2\x80\xA2", &bullet);
  QDTextBounds(2, "\xC2\xA5", &yen);
  EXPECT_LT(accented.top, plain.top);
  EXPECT_EQ(accented.bottom, plain.bottom);
  EXPECT_LT(upper.top, accented.top);
  EXPECT_GT(bullet.top, yen.top);
  EXPECT_LT(bullet.right - bullet.left, yen.right - yen.left);
}

TEST(QuickDraw, CopyBitsCopiesOneToOneOntoAWindowPort) {
  std::vector<unsigned char> pixels(4 * 3 * 2);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 0xFF;
    pixels[i + 1] = UInt8(i * 10);
    pixels[i + 2] = 0x22;
    pixels[i + 3] = 0x33;
  }
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 2, 3};
  ASSERT_EQ(NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0,
                             reinterpret_cast<Ptr>(pixels.data()), 12),
            noErr);
  CGrafPtr window = toolbox::NewWindowPort(10, 8);
  int flushed = 0;
  toolbox::SetPortPresentedCallback(window, [&] { ++flushed; });
  const Rect destination{5, 8, 7, 11};  // partly outside the window: clipped
  CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(window), &bounds, &destination, srcCopy, nullptr);
  QDFlushPortBuffer(window, nullptr);
  EXPECT_EQ(flushed, 1);
  const QImage& image = toolbox::PortImage(window);
  EXPECT_EQ(image.pixel(8, 5), qRgb(0, 0x22, 0x33));
  EXPECT_EQ(image.pixel(9, 6), qRgb(UInt8(16 * 10), 0x22, 0x33));
  EXPECT_EQ(image.pixel(7, 5), qRgb(0, 0, 0));
  DisposeGWorld(world);
  toolbox::DisposeWindowPort(window);
}

}  // namespace
