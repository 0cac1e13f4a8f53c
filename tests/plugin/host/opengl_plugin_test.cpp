// The OpenGL level on a real context (headless X server, software renderer): nothing drawn
// before a port arrives, the projection for each aspect, and the viewport on hide.
#include <gtest/gtest.h>

#include <cmath>

#include "plugin/host/C_OpenGLVisualPlugin.h"
#include "tests/support/TestSupport.h"
#include "toolbox/host/HostPort.h"

namespace {

class GLProbe : public C_OpenGLVisualPlugin {
 public:
  int renders = 0;
  void RenderGL() override {
    ++renders;
    C_OpenGLVisualPlugin::RenderGL();
  }
  void Start() {
    VisualPluginMessageInfo info{};
    InitVis(&info);
  }
  void Show(CGrafPtr port, Rect rect, bool full) {
    VisualPluginMessageInfo info{};
    info.u.showWindowMessage.port = port;
    info.u.showWindowMessage.drawRect = rect;
    info.u.showWindowMessage.options = full ? OptionBits(kWindowIsFullScreen) : OptionBits(0);
    ShowVisWindow(&info);
  }
};

// The vertical field of view the projection matrix holds, in degrees.
double VerticalAngle() {
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  return 2.0 * std::atan(1.0 / m[5]) * 180.0 / M_PI;
}

GLRect Viewport() {
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  return GLRect{v[0], v[1], v[2], v[3]};
}

class OpenGLPluginTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_F(OpenGLPluginTest, RenderBeforeAnyPortDrawsAndSwapsNothing) {
  GLProbe plugin;
  plugin.Start();
  plugin.Render();
  EXPECT_EQ(plugin.renders, 0);
  EXPECT_FALSE(plugin.GLContext().IsSetUp());
}

struct AspectCase {
  int width, height;
  double angle;
};

class FrustumTest : public OpenGLPluginTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(FrustumTest, VerticalAngleWidensForPortraitAreas) {
  const AspectCase& c = GetParam();
  CGrafPtr port = toolbox::NewWindowPort(c.width, c.height + 76);
  GLProbe plugin;
  plugin.Start();
  plugin.Show(port, Rect{76, 0, SInt16(c.height + 76), SInt16(c.width)}, false);
  EXPECT_NEAR(VerticalAngle(), c.angle, 0.01);
  const GLRect v = Viewport();
  EXPECT_EQ(v.width, c.width);
  EXPECT_EQ(v.height, c.height);
  EXPECT_EQ(plugin.renders, 1) << "showing draws a frame at once";
  EXPECT_EQ(toolbox::PortSwapCount(port), 1u);
  toolbox::DisposeWindowPort(port);
}

INSTANTIATE_TEST_SUITE_P(Aspects, FrustumTest,
                         ::testing::Values(AspectCase{300, 600, 40.0}, AspectCase{600, 300, 20.0},
                                           AspectCase{400, 400, 20.0}),
                         [](const ::testing::TestParamInfo<AspectCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(OpenGLPluginTest, HidingShrinksTheViewportOnlyOutsideFullScreen) {
  CGrafPtr port = toolbox::NewWindowPort(640, 556);
  GLProbe plugin;
  plugin.Start();
  plugin.Show(port, Rect{76, 0, 556, 640}, false);
  plugin.HideVisWindow();
  GLRect v = Viewport();
  EXPECT_EQ(v.width, 1);
  EXPECT_EQ(v.height, 1);

  CGrafPtr full = toolbox::NewWindowPort(800, 600);
  plugin.Show(full, Rect{0, 0, 600, 800}, true);
  ASSERT_TRUE(plugin.FullScreen());
  plugin.HideVisWindow();
  plugin.GLContext().MakeCurrent();
  v = Viewport();
  EXPECT_EQ(v.width, 800) << "full screen keeps its viewport";
  EXPECT_EQ(v.height, 600);
  EXPECT_FALSE(plugin.GLContext().IsSetUp()) << "leaving full screen detaches the port";
  toolbox::DisposeWindowPort(port);
  toolbox::DisposeWindowPort(full);
}

TEST_F(OpenGLPluginTest, TheSquareIsDrawnWhiteInTheMiddleOfTheArea) {
  CGrafPtr port = toolbox::NewWindowPort(320, 240 + 76);
  GLProbe plugin;
  plugin.Start();
  plugin.Show(port, Rect{76, 0, 316, 320}, false);
  const QImage& image = toolbox::PortImage(port);
  EXPECT_EQ(image.pixel(160, 76 + 120), 0xFFFFFFFFu) << "centre of the area";
  EXPECT_EQ(image.pixel(2, 76 + 2), 0xFF000000u) << "corner of the area stays clear";
  EXPECT_EQ(image.pixel(160, 10), 0xFF000000u) << "nothing is drawn over the top bar";
  toolbox::DisposeWindowPort(port);
}

}  // namespace
