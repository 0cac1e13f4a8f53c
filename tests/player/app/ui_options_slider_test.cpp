// The real player with the real bundle, headless: the toolbar shown from the plug-in's menu and
// its CD-size slider dragged; the case follows the slider, snaps to its actual size near it,
// and the size is stored; in full screen the toolbar makes way for the picture and comes back
// with the window.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>

#include "tests/player/app/ui_e2e_support.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

const char* const kScenario = R"(# the toolbar's slider
play album 1 track 1
wait 420
plugin-menu "Screen Layout>No Text"
plugin-menu Toolbar
wait 200
capture actual-1.png
wait 60
capture actual-2.png
wait 60
capture actual-3.png
wait 60
capture actual-4.png
wait 60
capture actual-5.png
wait 60
capture actual-6.png
control CDSZ 0 250
wait 200
capture small-1.png
wait 60
capture small-2.png
wait 60
capture small-3.png
wait 60
capture small-4.png
wait 60
capture small-5.png
wait 60
capture small-6.png
control CDSZ 0 495
wait 200
capture snapped-1.png
wait 60
capture snapped-2.png
wait 60
capture snapped-3.png
wait 60
capture snapped-4.png
wait 60
capture snapped-5.png
wait 60
capture snapped-6.png
quit
)";

TEST(SliderEndToEnd, TheSliderDraggedAndItsSizeStored) {
  // One run of the player for all the checks.
  const uie2e::Folders folders = uie2e::MakeFolders("slider");
  const auto result =
      uie2e::RunScenario(folders, kScenario, testsupport::BuildDir() + "/Marlivo.bundle", kWidth, kHeight);

  {
    SCOPED_TRACE("the case follows the slider and snaps to its actual size");
    ASSERT_FALSE(result.crashed) << result.err;
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("scenario.txt:"), std::string::npos) << result.err;
    // The case turns, and its drawn height with it: the tallest of six frames half a second
    // apart (half a turn) stands for each size.
    const auto tallest = [&folders](const std::string& name) {
      int most = 0;
      for (int i = 1; i <= 6; ++i)
        most = std::max(most, uie2e::LitBox(uie2e::Capture(folders, name + "-" + std::to_string(i) + ".png")).height());
      return double(most);
    };
    const double actual = tallest("actual"), small = tallest("small"), snapped = tallest("snapped");
    ASSERT_GT(actual, 100);
    // Half the slider, half the case.
    EXPECT_NEAR(small / actual, 0.5, 0.08);
    // 495 is within the detent: the case is back at the size it had.
    EXPECT_NEAR(snapped / actual, 1.0, 0.04);
  }

  {
    SCOPED_TRACE("the snapped size is stored");
    bool present = false;
    const int stored = uie2e::StoredSetting(folders.config, "CDSize", &present);
    ASSERT_TRUE(present);
    EXPECT_GT(stored, 0);
    // The first launch stores the same actual size: a run that changes nothing.
    uie2e::Folders fresh = uie2e::MakeFolders("slider-fresh");
    const auto plain =
        uie2e::RunScenario(fresh, "wait 30\nquit\n", testsupport::BuildDir() + "/Marlivo.bundle", kWidth, kHeight);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(stored, uie2e::StoredSetting(fresh.config, "CDSize"));
    EXPECT_EQ(uie2e::StoredSetting(folders.config, "ToolbarShow"), 1);
  }
}

// Line 9 operates the slider in full screen, line 12 after it.
const char* const kFullScreenScenario = R"(# the toolbar and full screen
play album 1 track 1
wait 300
plugin-menu Toolbar
wait 60
fullscreen on
wait 60
capture full.png
control CDSZ 0 300
fullscreen off
wait 60
control CDSZ 0 300
wait 10
quit
)";

TEST(SliderEndToEnd, TheToolbarMakesWayForFullScreenAndComesBackAfterIt) {
  const uie2e::Folders folders = uie2e::MakeFolders("slider-full-screen");
  const auto result =
      uie2e::RunScenario(folders, kFullScreenScenario, testsupport::BuildDir() + "/Marlivo.bundle", kWidth, kHeight);
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_FALSE(uie2e::Capture(folders, "full.png").isNull());

  {
    SCOPED_TRACE("the slider is out of reach in full screen and back after it");
    const std::size_t refused = result.err.find("scenario.txt:9:");
    ASSERT_NE(refused, std::string::npos) << result.err;
    EXPECT_NE(result.err.find("no open window", refused), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("scenario.txt:12:"), std::string::npos) << result.err;
    EXPECT_EQ(uie2e::StoredSetting(folders.config, "ToolbarShow"), 1);
  }

  {
    SCOPED_TRACE("a first run clears the settings once");
    std::size_t clears = 0;
    for (std::size_t at = result.out.find("ClearAllPreferences"); at != std::string::npos;
         at = result.out.find("ClearAllPreferences", at + 1))
      ++clears;
    EXPECT_EQ(clears, 1u) << result.out;
  }
}

}  // namespace
