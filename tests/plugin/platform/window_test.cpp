// C_Window and C_GLWindow on real toolbox windows: event routing, the close box, the view area
// and GL bounds, the strict content test, fades, and drawing into the hidden windows' buffers.
#include <gtest/gtest.h>

#include <QApplication>

#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "plugin/platform/C_GLWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/Events.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"

namespace {

// Records the operations the event routing reaches.
class RecordingWindow : public C_GLWindow {
 public:
  void MouseDown(Point p) override {
    calls.push_back("MouseDown " + std::to_string(p.h) + "," + std::to_string(p.v));
    C_GLWindow::MouseDown(p);
  }
  void Modifiers(unsigned long m) override { calls.push_back("Modifiers " + std::to_string(m)); }
  void Resize() override {
    calls.push_back("Resize");
    C_GLWindow::Resize();
  }
  void Hide() override {
    calls.push_back("Hide");
    C_GLWindow::Hide();
  }
  std::vector<std::string> calls;
};

testsupport::NibFile TestNib(const char* name) { return {testsupport::WindowsBundlePath(), name}; }
testsupport::NibFile ProductNib(const char* name) { return {testsupport::ProductBundlePath(), name}; }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

struct Routed {
  const char* label;
  UInt32 eventClass, kind;
  bool withPart;
  WindowPartCode part;
  OSStatus result;
  std::vector<std::string> calls;
  bool hidden;
};

class EventRouting : public WindowTest, public ::testing::WithParamInterface<Routed> {};

TEST_P(EventRouting, ReachesTheVirtualOperations) {
  const Routed& c = GetParam();
  RecordingWindow window;
  window.LoadFromNib(TestNib("Plain"), "Plain");
  ASSERT_NE(window.WinRef(), nullptr);
  window.Show();
  window.calls.clear();
  EventRef event = nullptr;
  CreateEvent(nullptr, c.eventClass, c.kind, 0, 0, &event);
  if (c.withPart) SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof c.part, &c.part);
  const HIPoint location{10.7, 20.9};
  SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof location, &location);
  const UInt32 modifiers = controlKey;
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window.WinRef())), c.result);
  ReleaseEvent(event);
  EXPECT_EQ(window.calls, c.calls);
  EXPECT_EQ(window.IsHidden(), c.hidden);
  EXPECT_EQ(IsWindowVisible(window.WinRef()) != 0, !c.hidden);
  DisposeWindow(window.WinRef());
}

const std::string kControl = "Modifiers " + std::to_string(controlKey);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Events, EventRouting,
    ::testing::Values(
        Routed{"CloseBoxHidesAndIsHandled", kEventClassMouse, kEventMouseDown, true, inGoAway, noErr,
               {kControl, "Hide"}, true},
        // Truncated to whole pixels: (10.7, 20.9) is h 10, v 20.
        Routed{"ContentPressIsNotHandled", kEventClassMouse, kEventMouseDown, true, inContent, eventNotHandledErr,
               {kControl, "MouseDown 10,20"}, false},
        Routed{"PressWithoutPartDoesNothing", kEventClassMouse, kEventMouseDown, false, 0, eventNotHandledErr, {}, false},
        Routed{"BoundsChangedResizes", kEventClassWindow, kEventWindowBoundsChanged, false, 0, eventNotHandledErr,
               {"Resize"}, false},
        // Only presses and bounds changes are registered.
        Routed{"ReleaseIsNotRegistered", kEventClassMouse, kEventMouseUp, true, inContent, eventNotHandledErr, {}, false}),
    [](const ::testing::TestParamInfo<Routed>& info) { return std::string(info.param.label); });
// clang-format on

// Qt's closing of every window (what a quit does first) reaches every window: one that the
// close box hid does not stop it at the first.
TEST_F(WindowTest, ClosingEveryWindowClosesThemAll) {
  C_Window first, second;
  first.LoadFromNib(TestNib("Plain"), "Plain");
  second.LoadFromNib(TestNib("Plain"), "Plain");
  for (C_Window* w : {&first, &second}) {
    w->Show();
    testsupport::ShowAndWait(w->WinRef());
  }
  QApplication::closeAllWindows();
  EXPECT_TRUE(first.IsHidden());
  EXPECT_TRUE(second.IsHidden());
  EXPECT_FALSE(IsWindowVisible(first.WinRef()));
  EXPECT_FALSE(IsWindowVisible(second.WinRef()));
  DisposeWindow(first.WinRef());
  DisposeWindow(second.WinRef());
}

TEST_F(WindowTest, TheWindowSystemsCloseBoxHidesTheWindow) {
  C_Window window;
  window.LoadFromNib(TestNib("Plain"), "Plain");
  window.Show();
  testsupport::ShowAndWait(window.WinRef());
  QWidget* widget = toolbox::WindowWidget(window.WinRef());
  ASSERT_NE(widget, nullptr);
  // The press on the close box is handled by hiding the window: closed, as Qt hears it, so
  // that closing every window (a quit) goes on to the next.
  EXPECT_TRUE(widget->close());
  EXPECT_TRUE(window.IsHidden());
  EXPECT_FALSE(widget->isVisible());
  DisposeWindow(window.WinRef());
}

TEST_F(WindowTest, AWindowWithoutViewUsesItsWholePort) {
  C_GLWindow window;
  window.LoadFromNib(TestNib("Plain"), "Plain");
  ASSERT_NE(window.WinRef(), nullptr);
  const Rect view = window.ViewBounds();
  const Rect port = window.WindowBounds();
  EXPECT_EQ(view.top, port.top);
  EXPECT_EQ(view.left, port.left);
  EXPECT_EQ(view.bottom, 200);
  EXPECT_EQ(view.right, 320);
  GLRect gl = window.GLContext().GLBounds();
  EXPECT_EQ(gl.x, 0);
  EXPECT_EQ(gl.y, 0);
  EXPECT_EQ(gl.width, 320);
  EXPECT_EQ(gl.height, 200);
  // Sizing the window reaches Resize through its bounds-changed event.
  window.Size(500, 300);
  gl = window.GLContext().GLBounds();
  EXPECT_EQ(gl.width, 500);
  EXPECT_EQ(gl.height, 300);
  EXPECT_EQ(window.Width(), 500);
  EXPECT_EQ(window.Height(), 300);
  EXPECT_EQ(window.WindowBounds().right, 500);
  // ViewBounds(r) with no view changes nothing and gives r back.
  const Rect r{1, 2, 3, 4};
  EXPECT_EQ(window.ViewBounds(r).right, 4);
  EXPECT_EQ(window.ViewBounds().right, 500);
  DisposeWindow(window.WinRef());
}

TEST_F(WindowTest, GLDrawsIntoTheViewAreaCountedFromTheBottom) {
  C_GLWindow window;
  window.LoadFromNib(TestNib("Viewed"), "Viewed");
  ASSERT_TRUE(window.GLContext().IsSetUp());
  const GLRect gl = window.CalcGLBounds();
  EXPECT_EQ(gl.x, 20);
  EXPECT_EQ(gl.y, 300 - 130);
  EXPECT_EQ(gl.width, 200);
  EXPECT_EQ(gl.height, 100);
  window.GLContext().MakeCurrent();
  glClearColor(1, 0, 0, 1);
  window.GLContext().Clear();
  window.GLContext().SwapBuffers();
  const QImage& picture = toolbox::PortImage(window.Port());
  ASSERT_EQ(picture.size(), QSize(400, 300));
  for (const QPoint p : {QPoint(20, 30), QPoint(219, 129), QPoint(100, 80)})
    EXPECT_EQ(picture.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(19, 30), QPoint(220, 129), QPoint(100, 29), QPoint(100, 130), QPoint(390, 290)})
    EXPECT_EQ(picture.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
  // A moved view moves the GL area with it once the window resizes.
  window.ViewBounds(Rect{0, 0, 50, 60});
  window.Resize();
  EXPECT_EQ(window.Width(), 60);
  EXPECT_EQ(window.GLContext().GLBounds().y, 250);
  DisposeWindow(window.WinRef());
}

// A shown window shows what its context presented, in its view area only; the rest of the
// window looks as its file draws it.
TEST_F(WindowTest, AShownWindowShowsWhatWasPresentedInItsView) {
  C_GLWindow window;
  window.LoadFromNib(TestNib("Viewed"), "Viewed");
  window.Show();
  testsupport::ShowAndWait(window.WinRef());
  QWidget* widget = toolbox::WindowWidget(window.WinRef());
  const QColor background = widget->grab().toImage().pixelColor(300, 250);
  window.GLContext().MakeCurrent();
  glClearColor(0, 0, 1, 1);
  window.GLContext().Clear();
  window.GLContext().SwapBuffers();
  const QImage shown = widget->grab().toImage();
  EXPECT_EQ(shown.pixelColor(100, 80), QColor(0, 0, 255));
  EXPECT_EQ(shown.pixelColor(20, 30), QColor(0, 0, 255));
  EXPECT_EQ(shown.pixelColor(300, 250), background);  // outside the view
  EXPECT_EQ(shown.pixelColor(10, 10), background);
  DisposeWindow(window.WinRef());
}

struct ContentPoint {
  const char* label;
  int h, v;  // relative to the content's top-left corner
  bool inside;
};

class InContent : public WindowTest, public ::testing::WithParamInterface<ContentPoint> {};

// The view is (left 20, top 30, right 220, bottom 130); the window sits at (500, 400), so
// global points are converted before the test.
TEST_P(InContent, IsStrictlyInsideTheView) {
  const ContentPoint& c = GetParam();
  C_GLWindow window;
  window.LoadFromNib(TestNib("Viewed"), "Viewed");
  const Rect at{400, 500, 700, 900};
  SetWindowBounds(window.WinRef(), kWindowContentRgn, &at);
  EXPECT_EQ(window.IsInContent(Point{SInt16(400 + c.v), SInt16(500 + c.h)}), c.inside);
  DisposeWindow(window.WinRef());
}

INSTANTIATE_TEST_SUITE_P(
    Points, InContent,
    ::testing::Values(ContentPoint{"Inside", 100, 80, true}, ContentPoint{"JustInsideTopLeft", 21, 31, true},
                      ContentPoint{"JustInsideBottomRight", 219, 129, true}, ContentPoint{"LeftBorder", 20, 80, false},
                      ContentPoint{"RightBorder", 220, 80, false}, ContentPoint{"TopBorder", 100, 30, false},
                      ContentPoint{"BottomBorder", 100, 130, false}, ContentPoint{"OutsideTheView", 300, 200, false},
                      // The same point taken as global would be inside: it must not count.
                      ContentPoint{"GlobalCoordinatesOfTheView", -400, -300, false}),
    [](const ::testing::TestParamInfo<ContentPoint>& info) { return std::string(info.param.label); });

class Fades : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window.LoadFromNib(TestNib("Plain"), "Plain");
    ASSERT_NE(window.WinRef(), nullptr);
    toolbox::SetWindowAlphaObserver([this](WindowRef w, float alpha) {
      if (w == window.WinRef()) alphas.push_back(alpha);
    });
  }
  void TearDown() override {
    toolbox::SetWindowAlphaObserver(nullptr);
    DisposeWindow(window.WinRef());
  }
  // The steps between the opening and the closing alpha.
  std::vector<float> Steps() const { return std::vector<float>(alphas.begin() + 1, alphas.end() - 1); }
  C_Window window;
  std::vector<float> alphas;
};

TEST_F(Fades, FadeSpeedOneTakesTenSteps) {
  window.Show();
  testsupport::ShowAndWait(window.WinRef());
  window.FadeSpeed(1.0f);
  window.FadeOut();
  ASSERT_EQ(alphas.size(), 12u);
  EXPECT_EQ(alphas.front(), 1.0f);
  EXPECT_EQ(alphas.back(), 0.0f);
  std::vector<float> steps = Steps();
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_FLOAT_EQ(steps.front(), 1.0f);
  EXPECT_NEAR(steps.back(), 0.1f, 1e-6);
  alphas.clear();
  window.FadeIn();
  steps = Steps();
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_FLOAT_EQ(steps.front(), 0.0f);
  EXPECT_NEAR(steps.back(), 0.9f, 1e-6);
  EXPECT_EQ(alphas.back(), 1.0f);
}

TEST_F(Fades, TheInitialStepTakesTenThousand) {
  window.FadeIn();
  EXPECT_EQ(Steps().size(), 10000u);
}

TEST_F(Fades, HideLeavesAlphaOneEvenAfterAFadeOut) {
  window.Show();
  window.FadeSpeed(2.5f);
  window.FadeOut();
  float alpha = -1;
  GetWindowAlpha(window.WinRef(), &alpha);
  EXPECT_EQ(alpha, 0.0f);
  window.Hide();
  GetWindowAlpha(window.WinRef(), &alpha);
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_TRUE(window.IsHidden());
  window.Show();
  EXPECT_FALSE(window.IsHidden());
  GetWindowAlpha(window.WinRef(), &alpha);
  EXPECT_EQ(alpha, 1.0f);
}

struct Offscreen {
  const char* nib;
  int width, height;  // the back buffer the scene relies on
  int readWidth, readHeight;
};

class OffscreenWindows : public WindowTest, public ::testing::WithParamInterface<Offscreen> {};

// The hidden windows compose textures: what is drawn is read back from their buffer without a
// swap and without ever showing them.
TEST_P(OffscreenWindows, KeepAReadableBackBufferWhileHidden) {
  const Offscreen& c = GetParam();
  C_GLWindow window;
  window.LoadFromNib(ProductNib(c.nib), c.nib);
  ASSERT_NE(window.WinRef(), nullptr);
  ASSERT_TRUE(window.GLContext().IsSetUp()) << "no GL context (is there an X display?)";
  window.Size(c.width, c.height);
  EXPECT_EQ(window.Width(), c.width);
  EXPECT_EQ(window.Height(), c.height);
  EXPECT_TRUE(window.IsHidden());
  EXPECT_FALSE(IsWindowVisible(window.WinRef()));

  window.GLContext().MakeCurrent();
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  window.GLContext().Clear();
  window.GLContext().ScreenSpacePush();
  glColor3f(0, 1, 0);
  glBegin(GL_QUADS);  // a green block at the far right of the rows read back
  glVertex2f(float(c.readWidth - 48), 8);
  glVertex2f(float(c.readWidth - 8), 8);
  glVertex2f(float(c.readWidth - 8), float(c.readHeight - 8));
  glVertex2f(float(c.readWidth - 48), float(c.readHeight - 8));
  glEnd();
  window.GLContext().ScreenSpacePop();
  std::vector<unsigned char> rgba(std::size_t(c.readWidth) * c.readHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, c.readWidth, c.readHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  auto green = [&](int x, int y) { return rgba[(std::size_t(y) * c.readWidth + x) * 4 + 1]; };
  EXPECT_EQ(green(c.readWidth - 28, c.readHeight / 2), 255);
  EXPECT_EQ(green(c.readWidth - 48, 8), 255);
  EXPECT_EQ(green(c.readWidth - 49, 8), 0);
  EXPECT_EQ(green(c.readWidth - 8, 8), 0);
  EXPECT_EQ(green(0, 0), 0);
  EXPECT_EQ(toolbox::PortSwapCount(window.Port()), 0u);
  DisposeWindow(window.WinRef());
}

INSTANTIATE_TEST_SUITE_P(Bundle, OffscreenWindows,
                         ::testing::Values(Offscreen{"Text", 2048, 1024, 2048, 64},
                                           Offscreen{"Canvas", 1024, 1024, 1024, 1024}),
                         [](const ::testing::TestParamInfo<Offscreen>& info) { return std::string(info.param.nib); });

TEST_F(WindowTest, TitlesPositionsAndPoints) {
  C_GLWindow window;
  window.LoadFromNib(TestNib("Viewed"), "Viewed");
  window.Title("Caf\u00e9 \u6771\u4eac");
  EXPECT_EQ(toolbox::WindowWidget(window.WinRef())->windowTitle().toStdString(), "Caf\u00e9 \u6771\u4eac");
  window.WindowPos(120, 80);
  const Point pos = window.WindowPos();
  EXPECT_EQ(pos.h, 120);
  EXPECT_EQ(pos.v, 80);
  // A hidden window has no frame: its content starts where its structure does.
  const Point local = window.LocalWindowPoint(Point{90, 125});
  EXPECT_EQ(local.h, 5);
  EXPECT_EQ(local.v, 10);
  // GL points count up from the bottom of the GL bounds (200 x 100).
  const Vec2 gl = window.LocalGLPoint(Point{25, 50});
  EXPECT_EQ(gl.x, 50.0f);
  EXPECT_EQ(gl.y, 75.0f);
  const Vec2 norm = window.NormGLPoint(Point{25, 50});
  EXPECT_FLOAT_EQ(norm.x, 0.25f);
  EXPECT_FLOAT_EQ(norm.y, 0.75f);
  DisposeWindow(window.WinRef());
}

}  // namespace
