// The scene's camera and sizes: which angle of view an area gets, how the case's border widens
// it, the case's front rectangle in its viewport, the case size's lower bound, the screen's
// dots per inch, and the frame timer's installation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/GLCanvas.h"
#include "tests/plugin/scene/coverart_support.h"
#include "toolbox/Displays.h"
#include "toolbox/EventLoop.h"

namespace {

using scenetest::SceneProbe;

constexpr double kPi = 3.14159265358979323846;

struct Projection {
  double m[16];
  // The full vertical and horizontal angles of view, in degrees.
  double Vertical() const { return 2.0 * std::atan(1.0 / m[5]) * 180.0 / kPi; }
  double Horizontal() const { return 2.0 * std::atan(1.0 / m[0]) * 180.0 / kPi; }
  // The far plane from the depth terms of a perspective matrix.
  double Far() const { return m[14] / (m[10] + 1.0); }
  bool Finite() const {
    for (double v : m)
      if (!std::isfinite(v)) return false;
    return true;
  }
};

Projection CurrentProjection() {
  GLfloat f[16];
  glGetFloatv(GL_PROJECTION_MATRIX, f);
  Projection p;
  for (int i = 0; i < 16; ++i) p.m[i] = f[i];
  return p;
}

// The parameterised fixtures below name their parameter first: the scene is over a mebibyte, and
// the sanitizer build's check of a base class's type takes a base that far from the object's
// start for a broken object (UBSan's vptr check allows at most 1 MiB between them).
class Camera : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    REQUIRE_GL(gl);
  }
  void TearDown() override { toolbox::SetDisplaysForTesting({}); }
  testsupport::GLCanvas gl{64, 64};
  SceneProbe scene;
};

struct AreaCase {
  const char* name;
  int width, height;
  bool verticalFixed;  // else the horizontal angle is the fixed one
};

class AngleOfView : public ::testing::WithParamInterface<AreaCase>, public Camera {};

TEST_P(AngleOfView, WideAreasFixTheVerticalAngleAndNarrowOnesTheHorizontal) {
  const AreaCase& c = GetParam();
  scene.Frustum(GLRect{0, 0, c.width, c.height});
  const Projection p = CurrentProjection();
  if (c.verticalFixed) {
    EXPECT_NEAR(p.Vertical(), 16.5, 1e-3);
  } else {
    EXPECT_NEAR(p.Horizontal(), 18.8, 1e-3);
  }
  EXPECT_NEAR(p.m[5] / p.m[0], double(c.width) / c.height, 1e-4) << "square pixels";
  EXPECT_NEAR(p.Far(), 700, 0.5);

  // The case's own frustum widens the same fixed angle so that the case fills 1 / 1.18.
  scene.FrustumWithBorder(GLRect{0, 0, c.width, c.height}, 1.18f);
  const Projection q = CurrentProjection();
  const double half = (c.verticalFixed ? 16.5 : 18.8) / 2 * kPi / 180;
  const double widened = 2 * std::atan(1.18 * std::tan(half)) * 180 / kPi;
  if (c.verticalFixed) {
    EXPECT_NEAR(q.Vertical(), widened, 1e-3);
  } else {
    EXPECT_NEAR(q.Horizontal(), widened, 1e-3);
  }
  EXPECT_NEAR(q.Far(), 900, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Areas, AngleOfView,
                         ::testing::Values(AreaCase{"Landscape640x480", 640, 480, true},
                                           AreaCase{"Portrait480x640", 480, 640, false},
                                           // Exactly the case's 8 : 7 counts as wide.
                                           AreaCase{"Exactly8To7", 800, 700, true},
                                           AreaCase{"JustNarrowerThan8To7", 799, 700, false},
                                           AreaCase{"OnePixelHigh", 640, 1, true}),
                         [](const ::testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

TEST_F(Camera, CalcFOVIsTheAngleThatShowsRTimesAsMuch) {
  for (double fov : {0.1, 0.288, 0.5, 1.2})
    for (double r : {0.5, 1.0, 1.18, 3.0}) {
      EXPECT_NEAR(scene.CalcFOV(r * 100, 100, fov), 2 * std::atan(r * std::tan(fov / 2)), 1e-9) << fov << " " << r;
    }
}

TEST_F(Camera, AnEmptyOrNegativeViewportIsNeverDividedBy) {
  for (GLRect r : {GLRect{0, 0, 0, 0}, GLRect{0, 0, 640, 0}, GLRect{0, 0, 0, 480}, GLRect{5, 5, -120, -105}}) {
    scene.Frustum(r);
    EXPECT_TRUE(CurrentProjection().Finite()) << r.width << "x" << r.height;
    scene.FrustumWithBorder(r, 1.18f);
    EXPECT_TRUE(CurrentProjection().Finite()) << r.width << "x" << r.height;
    scene.RenderCDBounds(r);
    EXPECT_GE(scene.m_CDFrontRect.width, -200);
  }
  EXPECT_TRUE(std::isfinite(scene.CalcFOV(1, 0, 0.3)));
}

struct FrontCase {
  const char* name;
  GLRect viewport, front;
};

class FrontRectangle : public ::testing::WithParamInterface<FrontCase>, public Camera {};

TEST_P(FrontRectangle, IsTheLargest8To7BoxInsideTheBorderCentredInTheViewport) {
  const FrontCase& c = GetParam();
  scene.RenderCDBounds(c.viewport);
  const GLRect f = scene.m_CDFrontRect;
  EXPECT_EQ(f.x, c.front.x);
  EXPECT_EQ(f.y, c.front.y);
  EXPECT_EQ(f.width, c.front.width);
  EXPECT_EQ(f.height, c.front.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontRectangle,
                         ::testing::Values(FrontCase{"WideViewport", GLRect{10, 20, 590, 500},
                                                     GLRect{63, 59, 484, 423}},
                                           FrontCase{"TallViewport", GLRect{0, 0, 400, 600}, GLRect{31, 152, 338, 296}},
                                           FrontCase{"CaseSized", GLRect{0, 0, 572, 501}, GLRect{44, 38, 484, 424}}),
                         [](const ::testing::TestParamInfo<FrontCase>& info) { return std::string(info.param.name); });

TEST_F(Camera, TheTextFollowsTheCasesFrontUnlessToldOtherwise) {
  scene.RenderCDBounds(GLRect{0, 0, 572, 501});
  scene.TextSize(10);
  EXPECT_FLOAT_EQ(scene.m_TextSize, 42.4f) << "a tenth of the front's height";
  scene.m_TextFollowsCase = 0;
  scene.TextSize(10);
  EXPECT_FLOAT_EQ(scene.m_TextSize, 10);
}

TEST_F(Camera, TheCaseSizeIsAtLeastTwo) {
  for (float s : {1.5f, 2.0f, -40.0f, 0.0f, NAN}) {
    scene.CDSize(s);
    EXPECT_EQ(scene.m_CDSize, 2.0f) << s;
  }
  scene.CDSize(2.5f);
  EXPECT_EQ(scene.m_CDSize, 2.5f);
}

struct DisplayCase {
  const char* name;
  toolbox::DisplayDescription display;
  float dpi;
};

toolbox::DisplayDescription Display(int heightPixels, int heightMillimetres, bool information = true) {
  toolbox::DisplayDescription d;
  d.widthPixels = heightPixels * 16 / 9;
  d.heightPixels = heightPixels;
  d.widthMillimetres = heightMillimetres * 16 / 9;
  d.heightMillimetres = heightMillimetres;
  d.hasInformation = information;
  return d;
}

class ScreenResolution : public ::testing::WithParamInterface<DisplayCase>, public Camera {};

TEST_P(ScreenResolution, TheVerticalDotsPerInchOfTheMainDisplayOr72) {
  const DisplayCase& c = GetParam();
  toolbox::SetDisplaysForTesting({c.display});
  scene.ScreenDPI();
  EXPECT_NEAR(scene.m_ScreenDPI, c.dpi, 0.01);
  EXPECT_NEAR(scene.m_DPIScale, c.dpi / 86.46f, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenResolution,
                         ::testing::Values(DisplayCase{"NinetySix", Display(1080, 286), 1080 / (286 / 25.4f)},
                                           DisplayCase{"ZeroMillimetres", Display(1080, 0), 72},
                                           DisplayCase{"NoInformation", Display(1080, 300, false), 72}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Camera, InFullScreenAResizeSetsTheCaseToItsActualSize) {
  toolbox::SetDisplaysForTesting({Display(1080, 286)});
  SceneProbe plugin;
  // No port yet: ResizeGL only sizes the case.
  plugin.ResizeGL(GLRect{0, 0, 800, 600});
  EXPECT_EQ(plugin.m_CDSize, 501) << "a windowed resize keeps the case size";
  plugin.EnterFullScreen();
  plugin.ResizeGL(GLRect{0, 0, 800, 600});
  EXPECT_NEAR(plugin.m_CDSize, plugin.m_ScreenDPI * 500 / 86.46f, 0.01);
}

TEST_F(Camera, TheFrameTimerIsInstalledOnceRemovedOnceAndNotWhileTheHostsPreferencesAreOpen) {
  const int before = toolbox::InstalledTimerCount();
  scene.m_HostPrefsOpen = 1;
  scene.InstallTimer();
  EXPECT_EQ(toolbox::InstalledTimerCount(), before);
  EXPECT_EQ(scene.m_TimerInstalled, 0);
  scene.m_HostPrefsOpen = 0;
  scene.InstallTimer();
  scene.InstallTimer();
  EXPECT_EQ(toolbox::InstalledTimerCount(), before + 1);
  scene.CleanUp();
  scene.CleanUp();
  EXPECT_EQ(toolbox::InstalledTimerCount(), before);
  EXPECT_EQ(scene.m_TimerInstalled, 0);
}

}  // namespace
