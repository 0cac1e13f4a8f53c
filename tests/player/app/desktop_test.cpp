// The windowed player on today's desktops: at device pixels on a scaled X desktop (1, 2, 1.5),
// native under a Wayland compositor (weston's headless backend), full screen in and out under
// a real window manager, and bad input from the desktop: scale factors Qt cannot use, a screen
// of 1 x 1, no screen, a compositor that goes away.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QThread>
#include <cmath>
#include <memory>
#include <string>

#include "tests/player/app/desktop_support.h"
#include "tests/player/app/ui_e2e_support.h"
#include "tests/support/TestSupport.h"

namespace {

using desktop::kPlayerTitle;
using desktop::PrivateCompositor;
using desktop::PrivateDisplay;
using desktop::ShownWindow;
using desktop::WindowedPlayer;

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
// The logo intro, still at this frame.
const char* const kCaptureLogo = "wait 90\ncapture logo.png\nquit\n";
const QStringList kArea = {"--no-audio", "--size", "640x360"};

// `image` scaled to `size` with a box filter (a mean over each target pixel's source pixels):
// what the eye sees of a finer picture at the coarser size.
QImage Reduced(const QImage& image, QSize size) {
  return image.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How much of a picture is lost going down by 2 and back up pixel for pixel (the mean
// difference per channel over every pixel): nothing for a picture that was drawn at half its
// size and doubled.
double LostInRoundTrip(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const QImage half = image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const QImage back = half.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y), q = back.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * image.width() * image.height());
}

class Desktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display = new PrivateDisplay;
    if (!display->Start(&why, kScreenWidth, kScreenHeight)) {
      delete display;
      display = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete display;
    display = nullptr;
  }
  void SetUp() override {
    if (!display) GTEST_FAIL() << why;
  }
  static QProcessEnvironment At(double scale) {
    QProcessEnvironment environment = display->Environment();
    environment.insert("QT_SCALE_FACTOR", QString::number(scale));
    environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    return environment;
  }
  static PrivateDisplay* display;
  static std::string why;
};
PrivateDisplay* Desktop::display = nullptr;
std::string Desktop::why;

struct Scaled {
  QImage logo;
  ShownWindow window;
};

// The player at `scale` with its window shown, the logo captured.
Scaled RunAt(PrivateDisplay& display, const QProcessEnvironment& environment, const std::string& name) {
  Scaled out;
  const uie2e::Folders f = uie2e::MakeFolders("desktop_" + name);
  WindowedPlayer run(environment, f, std::string("wait 30\n") + kCaptureLogo, "run", kArea);
  EXPECT_TRUE(display.WaitUntil(
      kPlayerTitle, [](const ShownWindow&) { return true; }, &out.window))
      << run.Output();
  EXPECT_EQ(run.Finish(), 0) << run.Output();
  out.logo = uie2e::Capture(f, "logo.png");
  EXPECT_FALSE(out.logo.isNull()) << name << "\n" << run.Output();
  return out;
}

// At scale 2 the picture has twice the pixels each way and holds detail a picture drawn at
// scale 1 cannot; at 1.5 it has 1.5 times; either, brought down to scale 1's size, is scale
// 1's picture; and the window keeps its physical size and fits the screen.
TEST_F(Desktop, TheVisualizerDrawsAtTheScreensDevicePixels) {
  const Scaled one = RunAt(*display, At(1), "scale1");
  const Scaled two = RunAt(*display, At(2), "scale2");
  const Scaled oneAndAHalf = RunAt(*display, At(1.5), "scale1.5");
  ASSERT_EQ(one.logo.size(), QSize(640, 360));
  ASSERT_EQ(two.logo.size(), QSize(1280, 720));
  ASSERT_EQ(oneAndAHalf.logo.size(), QSize(960, 540));
  EXPECT_LT(uie2e::Difference(Reduced(two.logo, one.logo.size()), one.logo.convertToFormat(QImage::Format_RGB32)), 4.0);
  EXPECT_LT(
      uie2e::Difference(Reduced(oneAndAHalf.logo, one.logo.size()), one.logo.convertToFormat(QImage::Format_RGB32)),
      4.0);
  // Pixel-doubled, the scale 2 frame would lose nothing; drawn at its pixels, it loses its
  // finer edges.
  EXPECT_GT(LostInRoundTrip(two.logo), 0.5);
  // The window's content in screen pixels grows with the scale (the same size to the eye).
  EXPECT_NEAR(two.window.client.width(), 2 * one.window.client.width(), 4);
  EXPECT_NEAR(oneAndAHalf.window.client.width(), 1.5 * one.window.client.width(), 4);
}

// At scale 2 the first window (800 x 500 area by default: 1600 pixels wide and over 1100 tall)
// is made to fit the screen, frame and all.
TEST_F(Desktop, TheFirstWindowFitsTheScreenItOpensOn) {
  const uie2e::Folders f = uie2e::MakeFolders("desktop_first_window");
  WindowedPlayer run(At(2), f, "wait 30\nquit\n", "run", {"--no-audio"});
  ShownWindow w;
  ASSERT_TRUE(display->WaitUntil(
      kPlayerTitle, [](const ShownWindow&) { return true; }, &w))
      << run.Output();
  EXPECT_TRUE(QRect(0, 0, kScreenWidth, kScreenHeight).contains(w.frame))
      << w.frame.x() << "," << w.frame.y() << " " << w.frame.width() << "x" << w.frame.height();
  EXPECT_EQ(run.Finish(), 0) << run.Output();
}

// Full screen from the menu's key, a double click on the top bar and Escape, under openbox:
// the window covers the screen, then comes back to its place and size.
TEST_F(Desktop, FullScreenComesBackToTheWindowsPlaceAndSize) {
  const uie2e::Folders f = uie2e::MakeFolders("desktop_full_screen");
  WindowedPlayer run(At(1), f, "wait 1000000\n", "run", kArea);
  ShownWindow before;
  ASSERT_TRUE(display->WaitUntil(
      kPlayerTitle, [](const ShownWindow&) { return true; }, &before))
      << run.Output();
  QThread::msleep(500);
  ASSERT_TRUE(display->Find(kPlayerTitle, &before));
  const QRect screen(0, 0, kScreenWidth, kScreenHeight);
  const auto full = [&screen](const ShownWindow& w) { return w.client == screen; };
  const auto back = [&before](const ShownWindow& w) { return w.client == before.client; };
  ShownWindow now;

  display->TypeKeys("ctrl+f");
  EXPECT_TRUE(display->WaitUntil(kPlayerTitle, full, &now))
      << "ctrl+f: " << now.client.width() << "x" << now.client.height() << "\n"
      << run.Output();
  display->TypeKeys("Escape");
  EXPECT_TRUE(display->WaitUntil(kPlayerTitle, back, &now))
      << "Escape: at " << now.client.x() << "," << now.client.y() << " " << now.client.width() << "x"
      << now.client.height() << ", was at " << before.client.x() << "," << before.client.y() << " "
      << before.client.width() << "x" << before.client.height();

  // A double click on the top bar, over the track's text, and one in the full screen picture.
  display->DoubleClick(before.client.left() + before.client.width() / 2, before.client.top() + 24 + 6);
  EXPECT_TRUE(display->WaitUntil(kPlayerTitle, full, &now)) << "double click on the bar\n" << run.Output();
  display->DoubleClick(kScreenWidth / 2, kScreenHeight / 2);
  EXPECT_TRUE(display->WaitUntil(kPlayerTitle, back, &now)) << "double click in full screen";

  display->TypeQuitKey();
  EXPECT_EQ(run.Finish(), 0) << run.Output();
}

struct BadScale {
  const char* name;
  const char* value;
};

class BadScaleFactors : public Desktop, public ::testing::WithParamInterface<BadScale> {};

// A scale factor Qt cannot lay a window out with: one line, the screen's own scale, a picture,
// and the settings saved at the end as always.
TEST_P(BadScaleFactors, AreSaidAndTheScreensOwnScaleIsUsed) {
  const uie2e::Folders f = uie2e::MakeFolders(std::string("desktop_bad_scale_") + GetParam().name);
  QProcessEnvironment environment = At(1);
  environment.insert("QT_SCALE_FACTOR", GetParam().value);
  WindowedPlayer run(environment, f, "wait 30\nmenu \"Marlivo>Options…\"\nwait 20\n" + std::string(kCaptureLogo), "run",
                     kArea);
  ASSERT_EQ(run.Finish(), 0) << run.Output();
  EXPECT_NE(run.Output().find(std::string("QT_SCALE_FACTOR=\"") + GetParam().value + "\" is not a scale factor"),
            std::string::npos)
      << run.Output();
  EXPECT_EQ(uie2e::Capture(f, "logo.png").size(), QSize(640, 360));
  EXPECT_EQ(uie2e::StoredSetting(f.config, "OptionsShow"), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, BadScaleFactors,
                         ::testing::Values(BadScale{"Zero", "0"}, BadScale{"Negative", "-2"},
                                           BadScale{"Huge", "100000"}, BadScale{"NotANumber", "abc"},
                                           BadScale{"Infinite", "inf"}),
                         [](const ::testing::TestParamInfo<BadScale>& info) { return std::string(info.param.name); });

// A screen of 1 x 1: the window cannot fit, which is said; the picture is still drawn.
TEST(TinyScreen, TheWindowOpensAtItsSmallestWithALine) {
  PrivateDisplay display;
  std::string why;
  ASSERT_TRUE(display.Start(&why, 1, 1)) << why;
  const uie2e::Folders f = uie2e::MakeFolders("desktop_tiny_screen");
  QProcessEnvironment environment = display.Environment();
  environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
  WindowedPlayer run(environment, f, kCaptureLogo, "run", kArea);
  ASSERT_EQ(run.Finish(), 0) << run.Output();
  EXPECT_NE(run.Output().find("is smaller than the smallest window"), std::string::npos) << run.Output();
  EXPECT_FALSE(uie2e::Capture(f, "logo.png").isNull());
}

// Under Wayland the player runs on Qt's Wayland platform, with the picture it has under X; at
// an output scale of 2 it draws twice the pixels.
struct WaylandCase {
  const char* name;
  int scale;
};

class Wayland : public ::testing::TestWithParam<WaylandCase> {};

TEST_P(Wayland, TheWindowShowsThePictureItShowsUnderX) {
  const WaylandCase& c = GetParam();
  const uie2e::Folders f = uie2e::MakeFolders(std::string("desktop_wayland_") + c.name);
  PrivateCompositor compositor;
  std::string why;
  ASSERT_TRUE(compositor.Start(&why, 1280, 800, {QString("--scale=%1").arg(c.scale)})) << why;
  QProcessEnvironment environment = compositor.Environment();
  environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
  WindowedPlayer run(environment, f, kCaptureLogo, "run", kArea);
  ASSERT_EQ(run.Finish(), 0) << run.Output() << compositor.Log();
  EXPECT_EQ(run.Output().find("xcb"), std::string::npos) << "on X, not Wayland: " << run.Output();
  const QImage logo = uie2e::Capture(f, "logo.png");
  ASSERT_EQ(logo.size(), QSize(640, 360) * c.scale) << run.Output();
  // The same picture as the headless player's (which draws it as the X window does).
  const uie2e::Folders h = uie2e::MakeFolders(std::string("desktop_wayland_headless_") + c.name);
  const testsupport::ProcessResult headless =
      uie2e::RunScenario(h, kCaptureLogo, testsupport::BuildDir() + "/Marlivo.bundle", 640, 360);
  ASSERT_EQ(headless.exitCode, 0) << headless.out << headless.err;
  const QImage reference = uie2e::Capture(h, "logo.png");
  EXPECT_LT(uie2e::Difference(Reduced(logo, reference.size()), reference.convertToFormat(QImage::Format_RGB32)), 4.0);
  EXPECT_TRUE(uie2e::LitBox(logo).width() > logo.width() / 2) << "the case is shown";
}

INSTANTIATE_TEST_SUITE_P(Scales, Wayland, ::testing::Values(WaylandCase{"Scale1", 1}, WaylandCase{"Scale2", 2}),
                         [](const ::testing::TestParamInfo<WaylandCase>& info) {
                           return std::string(info.param.name);
                         });

// Full screen under Wayland: the area becomes the output's, and Escape brings it back.
TEST(WaylandFullScreen, FillsTheOutputAndComesBack) {
  const uie2e::Folders f = uie2e::MakeFolders("desktop_wayland_full_screen");
  PrivateCompositor compositor;
  std::string why;
  ASSERT_TRUE(compositor.Start(&why, 1280, 800)) << why;
  QProcessEnvironment environment = compositor.Environment();
  environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
  WindowedPlayer run(environment, f,
                     "wait 60\nmenu \"Visualizer>Full Screen\"\nwait 60\ncapture full.png\nkey escape\nwait 60\n"
                     "capture back.png\nquit\n",
                     "run", kArea);
  ASSERT_EQ(run.Finish(), 0) << run.Output() << compositor.Log();
  EXPECT_EQ(uie2e::Capture(f, "full.png").size(), QSize(1280, 800)) << run.Output();
  EXPECT_EQ(uie2e::Capture(f, "back.png").size(), QSize(640, 360)) << run.Output();
}

// No output at all: the player says so and draws its picture at the size it was asked for.
TEST(WaylandWithoutOutputs, ThePlayerSaysSoAndDraws) {
  const uie2e::Folders f = uie2e::MakeFolders("desktop_wayland_no_outputs");
  PrivateCompositor compositor;
  std::string why;
  ASSERT_TRUE(compositor.Start(&why, 1280, 800, {"--no-outputs"})) << why;
  QProcessEnvironment environment = compositor.Environment();
  environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
  WindowedPlayer run(environment, f, kCaptureLogo, "run", kArea);
  ASSERT_EQ(run.Finish(), 0) << run.Output() << compositor.Log();
  EXPECT_NE(run.Output().find("no screen"), std::string::npos) << run.Output();
  EXPECT_EQ(uie2e::Capture(f, "logo.png").size(), QSize(640, 360)) << run.Output();
}

// The compositor goes away while the player runs: one line, the process ends, and what the
// run changed is saved (an options panel opened in it is open the next time).
TEST(WaylandCompositorGone, ThePlayerEndsWithALineAndSaves) {
  const uie2e::Folders f = uie2e::MakeFolders("desktop_wayland_gone");
  PrivateCompositor compositor;
  std::string why;
  ASSERT_TRUE(compositor.Start(&why, 1280, 800)) << why;
  QProcessEnvironment environment = compositor.Environment();
  environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
  WindowedPlayer run(environment, f, "wait 30\nmenu \"Marlivo>Options…\"\nwait 30\ncapture up.png\nwait 1000000\n",
                     "run", kArea);
  for (int i = 0; i < 900 && !QFileInfo::exists(QString::fromStdString(f.captures + "/up.png")); ++i)
    QThread::msleep(100);
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(f.captures + "/up.png"))) << run.Output();
  compositor.Stop();
  const int status = run.Finish();
  EXPECT_NE(status, -1) << "ended by itself, without a crash\n" << run.Output();
  EXPECT_NE(run.Output().find("the window system went away"), std::string::npos) << run.Output();
  EXPECT_EQ(uie2e::StoredSetting(f.config, "OptionsShow"), 1) << run.Output();
}

}  // namespace
