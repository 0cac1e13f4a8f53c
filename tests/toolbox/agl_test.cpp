// AGL's buffer swap on a real X server: the read-back lands every pixel of the buffer at its
// place in the port's picture, opaque, at odd sizes and with buffer rectangles inside, across
// and beyond the port's edges; pixels outside the rectangle stay as they were; and a copy of
// the picture someone holds is not changed by later swaps; a depth buffer only for a pixel format
// that asks for one.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/TestSupport.h"
#include "toolbox/AGL.h"
#include "toolbox/host/HostPort.h"

namespace {

// The colour the pattern gives buffer pixel (x, y), y from the bottom; its alpha is never 255,
// so the picture's opacity comes from the swap.
QRgb PatternAt(int x, int y) { return qRgb((x * 7 + 3) & 0xFF, (y * 5 + 11) & 0xFF, (x + y) & 0xFF); }

class Context {
 public:
  // A depth size of 0 leaves AGL_DEPTH_SIZE out of the attributes.
  explicit Context(GLint depthSize = 16) {
    const GLint withDepth[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_DEPTH_SIZE, depthSize, AGL_NONE};
    const GLint withoutDepth[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_NONE};
    m_Format = aglChoosePixelFormat(nullptr, 0, depthSize > 0 ? withDepth : withoutDepth);
    m_Context = aglCreateContext(m_Format, nullptr);
  }
  ~Context() {
    aglDestroyContext(m_Context);
    aglDestroyPixelFormat(m_Format);
  }
  AGLContext get() const { return m_Context; }

  // Fills the context's whole buffer, width x height, with the pattern.
  void DrawPattern(int width, int height) {
    std::vector<UInt32> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const QRgb c = PatternAt(x, y);
        // R, G, B, A bytes in memory order.
        const UInt8 bytes[4] = {UInt8(qRed(c)), UInt8(qGreen(c)), UInt8(qBlue(c)), 0x40};
        std::memcpy(&pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)], bytes, 4);
      }
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glFinish();
  }

 private:
  AGLPixelFormat m_Format = nullptr;
  AGLContext m_Context = nullptr;
};

struct SwapCase {
  const char* name;
  int portWidth, portHeight;
  bool bufferRect;
  GLint rect[4];  // x, y from the port's bottom, width, height
};

class SwapTest : public ::testing::TestWithParam<SwapCase> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_P(SwapTest, EveryPixelOfTheBufferLandsAtItsPlaceInThePort) {
  const SwapCase& c = GetParam();
  CGrafPtr port = toolbox::NewWindowPort(c.portWidth, c.portHeight);
  Context context;
  ASSERT_NE(context.get(), nullptr);
  aglSetDrawable(context.get(), port);
  if (c.bufferRect) {
    aglEnable(context.get(), AGL_BUFFER_RECT);
    aglSetInteger(context.get(), AGL_BUFFER_RECT, c.rect);
  }
  ASSERT_TRUE(aglSetCurrentContext(context.get()));
  const int bx = c.bufferRect ? c.rect[0] : 0, by = c.bufferRect ? c.rect[1] : 0;
  const int bw = c.bufferRect ? c.rect[2] : c.portWidth, bh = c.bufferRect ? c.rect[3] : c.portHeight;
  context.DrawPattern(bw, bh);
  aglSwapBuffers(context.get());

  const QImage& picture = toolbox::PortImage(port);
  ASSERT_EQ(picture.size(), QSize(c.portWidth, c.portHeight));
  EXPECT_EQ(toolbox::PortSwapCount(port), 1u);
  int wrong = 0;
  std::string first;
  for (int row = 0; row < c.portHeight; ++row)
    for (int col = 0; col < c.portWidth; ++col) {
      // Buffer pixel under this port pixel; GL counts rows from the bottom.
      const int x = col - bx, y = (c.portHeight - 1 - row) - by;
      const bool inside = x >= 0 && x < bw && y >= 0 && y < bh;
      const QRgb expected = inside ? (PatternAt(x, y) | 0xFF000000u) : 0xFF000000u;
      const QRgb got = picture.pixel(col, row);
      if (got != expected && wrong++ == 0)
        first = "port pixel (" + std::to_string(col) + ", " + std::to_string(row) +
                "): " + QString::number(got, 16).toStdString() + " instead of " +
                QString::number(expected, 16).toStdString();
    }
  EXPECT_EQ(wrong, 0) << first;
  aglSetCurrentContext(nullptr);
  toolbox::DisposeWindowPort(port);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, SwapTest,
                         ::testing::Values(SwapCase{"WholeOddPort", 37, 23, false, {0, 0, 0, 0}},
                                           SwapCase{"OnePixelPort", 1, 1, false, {0, 0, 0, 0}},
                                           SwapCase{"WidePort", 1283, 5, false, {0, 0, 0, 0}},
                                           SwapCase{"BelowATopBar", 61, 47, true, {0, 0, 61, 30}},
                                           SwapCase{"InsideAtAnOddPlace", 61, 47, true, {5, 9, 33, 17}},
                                           SwapCase{"AcrossTheLeftAndBottomEdges", 40, 30, true, {-7, -5, 20, 15}},
                                           SwapCase{"AcrossTheRightAndTopEdges", 40, 30, true, {31, 22, 20, 15}},
                                           SwapCase{"LargerThanThePort", 21, 13, true, {-3, -2, 29, 19}},
                                           SwapCase{"WhollyOutside", 40, 30, true, {45, 0, 10, 10}}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

TEST(SwapPicture, ACopySomeoneHoldsIsNotChangedByLaterSwaps) {
  testsupport::EnsureApplication();
  CGrafPtr port = toolbox::NewWindowPort(16, 12);
  Context context;
  ASSERT_NE(context.get(), nullptr);
  aglSetDrawable(context.get(), port);
  ASSERT_TRUE(aglSetCurrentContext(context.get()));
  glViewport(0, 0, 16, 12);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  aglSwapBuffers(context.get());
  const QImage held = toolbox::PortImage(port);  // shares the picture's pixels
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  aglSwapBuffers(context.get());
  EXPECT_EQ(held.pixel(3, 3), 0xFFFF0000u) << "the copy keeps the first frame";
  EXPECT_EQ(toolbox::PortImage(port).pixel(3, 3), 0xFF0000FFu) << "the port shows the second";
  EXPECT_EQ(toolbox::PortImage(port).format(), QImage::Format_RGB32) << "the format the window paints fastest";
  aglSetCurrentContext(nullptr);
  toolbox::DisposeWindowPort(port);
}

struct DepthCase {
  const char* name;
  GLint depthSize;  // 0: not named
  GLint leastBits, mostBits;
};

class DepthBufferTest : public ::testing::TestWithParam<DepthCase> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

// The plug-in asks for no depth buffer, and its frames then clear none; a format that names a
// depth size still gets one that depth-tests.
TEST_P(DepthBufferTest, TheFramebufferHasTheDepthBufferThePixelFormatAskedFor) {
  const DepthCase& c = GetParam();
  CGrafPtr port = toolbox::NewWindowPort(8, 6);
  Context context(c.depthSize);
  ASSERT_NE(context.get(), nullptr);
  aglSetDrawable(context.get(), port);
  ASSERT_TRUE(aglSetCurrentContext(context.get()));
  GLint bits = -1;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  EXPECT_GE(bits, c.leastBits);
  EXPECT_LE(bits, c.mostBits);
  if (c.depthSize > 0) {
    // A nearer red quad, then a farther blue one (the eye looks down -z): with the depth test
    // the red stays.
    glViewport(0, 0, 8, 6);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    for (const auto& [z, r, b] : {std::tuple<float, float, float>{0.5f, 1, 0}, {-0.5f, 0, 1}}) {
      glColor3f(r, 0, b);
      glBegin(GL_QUADS);
      glVertex3f(-1, -1, z);
      glVertex3f(1, -1, z);
      glVertex3f(1, 1, z);
      glVertex3f(-1, 1, z);
      glEnd();
    }
    glDisable(GL_DEPTH_TEST);
    aglSwapBuffers(context.get());
    EXPECT_EQ(toolbox::PortImage(port).pixel(4, 3), 0xFFFF0000u);
  }
  aglSetCurrentContext(nullptr);
  toolbox::DisposeWindowPort(port);
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, DepthBufferTest,
                         ::testing::Values(DepthCase{"NoDepthSize", 0, 0, 0}, DepthCase{"Depth16", 16, 16, 32},
                                           DepthCase{"Depth24", 24, 24, 32}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

}  // namespace
