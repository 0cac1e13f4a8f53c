// The real player, headless, with real bundles: the OpenGL level's square turns 2 degrees a
// frame in the captured frames, runs are deterministic, and broken bundles are refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>

#include "tests/support/TestSupport.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Where the square's left and right edges cross the middle row of an area kWidth x kHeight,
// for the square turned by `degrees`: 3 units wide each side, 20 units away, 20 degree view.
void PredictedEdges(double degrees, double* left, double* right) {
  const double a = degrees * M_PI / 180.0, aspect = double(kWidth) / kHeight;
  const double k = std::tan(10.0 * M_PI / 180.0) * aspect;
  auto project = [&](double x, double z) { return kWidth / 2.0 * (1.0 + x / (-z * k)); };
  const double x1 = project(3 * std::cos(a), -20 + 3 * std::sin(a));
  const double x2 = project(-3 * std::cos(a), -20 - 3 * std::sin(a));
  *left = std::min(x1, x2);
  *right = std::max(x1, x2);
}

bool MeasuredEdges(const QImage& frame, double* left, double* right) {
  const int y = kHeight / 2;
  int first = -1, last = -1;
  for (int x = 0; x < frame.width(); ++x)
    if (qRed(frame.pixel(x, y)) > 128) {
      if (first < 0) first = x;
      last = x;
    }
  if (first < 0) return false;
  *left = first;
  *right = last + 1;
  return true;
}

// The turn, from 0 to 90 degrees, that best explains the frame.
double AngleOf(const QImage& frame) {
  double left = 0, right = 0;
  if (!MeasuredEdges(frame, &left, &right)) return -1;
  double best = -1, bestError = 1e9;
  for (int tenth = 0; tenth <= 900; ++tenth) {
    double pl = 0, pr = 0;
    PredictedEdges(tenth / 10.0, &pl, &pr);
    const double error = std::fabs(pl - left) + std::fabs(pr - right);
    if (error < bestError) {
      bestError = error;
      best = tenth / 10.0;
    }
  }
  return best;
}

QImage Frame(const std::string& dir, int n) {
  return QImage(QString::fromStdString(dir) + QString::asprintf("/frame-%06d.png", n));
}

TEST(HeadlessPlayerTest, TheSquareTurnsTwoDegreesAFrame) {
  const std::string dir = testsupport::FreshDir("square");
  const auto result = testsupport::RunPlayer(
      {"--headless", "--plugin", QString::fromStdString(testsupport::BuildDir() + "/MarlivoGLTest.bundle"), "--frames",
       "40", "--size", "320x240", "--capture", QString::fromStdString(dir)});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("wrote 40 frames"), std::string::npos) << result.out;
  ASSERT_EQ(QDir(QString::fromStdString(dir)).entryList({"*.png"}).size(), 40);

  const QImage first = Frame(dir, 1);
  ASSERT_EQ(first.size(), QSize(kWidth, kHeight));
  EXPECT_EQ(qRed(first.pixel(kWidth / 2, kHeight / 2)), 255) << "the square is drawn in the middle";
  EXPECT_EQ(qRed(first.pixel(1, 1)), 0) << "on black";
  // Showing the area draws one frame at once, so captured frame n is the square's render n + 1.
  // Between 20 and 80 degrees the edges move several pixels a degree: the turn is read well.
  std::vector<double> angles;
  for (int n = 10; n <= 38; n += 4) {
    angles.push_back(AngleOf(Frame(dir, n)));
    EXPECT_NEAR(angles.back(), 2.0 * (n + 1), 0.5) << "frame " << n;
  }
  for (std::size_t i = 1; i < angles.size(); ++i) EXPECT_NEAR(angles[i] - angles[i - 1], 8.0, 1.0);
}

TEST(HeadlessPlayerTest, TheSameRunGivesTheSameFrames) {
  const std::string a = testsupport::FreshDir("same-a"), b = testsupport::FreshDir("same-b");
  for (const std::string& dir : {a, b}) {
    const auto result = testsupport::RunPlayer({"--headless", "--frames", "12", "--capture-every", "4", "--size",
                                                "200x150", "--capture", QString::fromStdString(dir)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  for (int n : {4, 8, 12}) {
    const QImage fa = Frame(a, n), fb = Frame(b, n);
    ASSERT_FALSE(fa.isNull());
    EXPECT_EQ(fa, fb) << "frame " << n;
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(a) + "/frame-000003.png")) << "only every 4th frame";
}

struct RefusalCase {
  const char* plugin;  // relative to the build tree
  const char* message;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, BrokenBundlesGiveOneLineAndAFailingExit) {
  const auto result =
      testsupport::RunPlayer({"--headless", "--frames", "2", "--plugin",
                              QString::fromStdString(testsupport::BuildDir() + "/" + GetParam().plugin)});
  EXPECT_FALSE(result.crashed);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, RefusalTest,
    ::testing::Values(RefusalCase{"no-such.bundle", "does not exist"},
                      RefusalCase{"test-fixtures/NoEntry.bundle", "has no entry point"},
                      RefusalCase{"test-fixtures/FailingEntry.bundle", "refused to start"},
                      RefusalCase{"test-fixtures/OldRegistration.bundle", "registration record of version 9.1"},
                      RefusalCase{"test-fixtures/ShortRegistration.bundle", "registration record of 100 bytes"},
                      RefusalCase{"test-fixtures/NoHandlerRegistration.bundle", "registered without a message handler"},
                      RefusalCase{"toolbox", "has no executable"},
                      RefusalCase{"test-fixtures/Garbage.bundle", "not a loadable shared object"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return testsupport::ParamName(info.param.plugin); });

TEST(HeadlessPlayerTest, BadCommandLineGivesUsageAndExitTwo) {
  const auto result = testsupport::RunPlayer({"--size", "huge"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("--size wants"), std::string::npos);
}

}  // namespace
