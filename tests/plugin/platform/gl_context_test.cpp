// GL contexts on a real X server: sharing, attaching and detaching, screen space, swap interval.
#include <gtest/gtest.h>

#include "plugin/platform/C_GLContext.h"
#include "tests/support/TestSupport.h"
#include "toolbox/host/HostPort.h"

namespace {

class GLContextTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_F(GLContextTest, EveryContextSharesWithTheFirst) {
  C_GLContext first, second, third;
  first.SetUp();
  second.SetUp();
  third.SetUp();
  ASSERT_NE(first.Context(), nullptr);
  EXPECT_NE(C_GLContext::SharedContext(), nullptr);
  EXPECT_TRUE(toolbox::ContextsShare(second.Context(), C_GLContext::SharedContext()));
  EXPECT_TRUE(toolbox::ContextsShare(third.Context(), second.Context()));
  // A texture made in one context can be bound in another.
  CGrafPtr port = toolbox::NewWindowPort(64, 64);
  second.SetUp(port);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const UInt32 red = 0xFF0000FF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &red);
  third.GrafPort(port);
  third.MakeCurrent();
  EXPECT_TRUE(glIsTexture(texture));
  toolbox::DisposeWindowPort(port);
}

TEST_F(GLContextTest, DetachingAndAttachingAgainMakesTheContextCurrent) {
  C_GLContext context;
  context.SetUp();
  EXPECT_FALSE(context.IsSetUp());
  CGrafPtr port = toolbox::NewWindowPort(32, 32);
  context.GrafPort(port);
  EXPECT_TRUE(context.IsSetUp());
  context.GrafPort(nullptr);
  EXPECT_FALSE(context.IsSetUp());
  aglSetCurrentContext(nullptr);
  context.GrafPort(port);
  EXPECT_TRUE(context.IsSetUp());
  EXPECT_EQ(aglGetCurrentContext(), context.Context());
  toolbox::DisposeWindowPort(port);
}

TEST_F(GLContextTest, ScreenSpaceMapsPixelsOfTheBounds) {
  CGrafPtr port = toolbox::NewWindowPort(400, 300);
  C_GLContext context;
  context.SetUp(port);
  context.GLBounds(GLRect{0, 0, 400, 300});
  glClearColor(0, 0, 0, 1);
  context.Clear();
  context.ScreenSpacePush();
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);  // a 10 x 10 square at the bottom-left pixel corner
  glVertex2f(0, 0);
  glVertex2f(10, 0);
  glVertex2f(10, 10);
  glVertex2f(0, 10);
  glEnd();
  glColor3f(1, 0, 0);
  glBegin(GL_QUADS);  // and one reaching the top-right corner (400, 300)
  glVertex2f(390, 290);
  glVertex2f(400, 290);
  glVertex2f(400, 300);
  glVertex2f(390, 300);
  glEnd();
  context.ScreenSpacePop();
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  context.SwapBuffers();
  const QImage& image = toolbox::PortImage(port);
  EXPECT_EQ(image.pixel(0, 299), 0xFFFFFFFFu) << "bottom-left";
  EXPECT_EQ(image.pixel(9, 290), 0xFFFFFFFFu);
  EXPECT_EQ(image.pixel(11, 288), 0xFF000000u);
  EXPECT_EQ(image.pixel(399, 0), 0xFFFF0000u) << "top-right";
  toolbox::DisposeWindowPort(port);
}

TEST_F(GLContextTest, BufferRectanglePlacesTheDrawingInThePort) {
  CGrafPtr port = toolbox::NewWindowPort(200, 176);
  C_GLContext context;
  context.SetUp(port);
  context.GLBounds(GLRect{0, 0, 200, 100});  // the bottom 100 rows
  glClearColor(0, 0, 1, 1);
  context.Clear();
  context.SwapBuffers();
  const QImage& image = toolbox::PortImage(port);
  EXPECT_EQ(image.pixel(100, 175), 0xFF0000FFu);
  EXPECT_EQ(image.pixel(100, 76), 0xFF0000FFu);
  EXPECT_EQ(image.pixel(100, 75), 0xFF000000u) << "the top 76 rows are not the context's";
  toolbox::DisposeWindowPort(port);
}

TEST_F(GLContextTest, VSyncOffSetsSwapIntervalZero) {
  C_GLContext context;
  context.SetUp();
  EXPECT_TRUE(context.VSyncOn());
  context.VSyncOn(false);
  EXPECT_FALSE(context.VSyncOn());
  GLint interval = -1;
  aglGetInteger(context.Context(), AGL_SWAP_INTERVAL, &interval);
  EXPECT_EQ(interval, 0);
}

}  // namespace
