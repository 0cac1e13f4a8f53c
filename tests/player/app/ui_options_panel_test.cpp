// The real player with the real bundle, headless: the options panel's controls changed as a
// person changes them, each change in the frames, and the next run of the player starting with
// the layout, fonts and styles set.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "tests/player/app/ui_e2e_support.h"

namespace {

constexpr int kWidth = 560, kHeight = 360;

const char* const kChange = R"(# the options panel, every control once
play album 5 track 2
wait 420
capture before.png
plugin-menu "Options…"
wait 10
control LAYT 0 2
wait 60
capture layout.png
control FONT 0 12
control SFNT 0 3
control BFNT 0 16
control SPNE 0 2
control BSTL 0 3
control BSTL 0 5
control BBSL 0 5
control BSGL 0 2
control BFMT 0 3
control TIME 0 1
control YEAR 0 1
control COMP 0 1
control SONG 0 1
control ARTS 0 1
control ALBM 0 1
control FONT 0 1
wait 90
capture fonts.png
control LYRC 0 0
wait 90
capture no-lyrics.png
wait 200
capture changed.png
quit
)";

const char* const kRestart = R"(# the next run, with nothing changed
play album 5 track 2
wait 420
capture restart.png
quit
)";

TEST(OptionsEndToEnd, EveryControlAndARestart) {
  // Two runs of the player, the second on the first one's settings, for all the checks.
  const uie2e::Folders folders = uie2e::MakeFolders("options");
  const std::string bundle = testsupport::BuildDir() + "/Marlivo.bundle";
  const auto first = uie2e::RunScenario(folders, kChange, bundle, kWidth, kHeight);
  const auto second = uie2e::RunScenario(folders, kRestart, bundle, kWidth, kHeight);

  {
    SCOPED_TRACE("every control is operated without a complaint");
    ASSERT_FALSE(first.crashed) << first.err;
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err.find("control"), std::string::npos) << first.err;
    EXPECT_EQ(first.err.find("scenario.txt:"), std::string::npos) << first.err;
  }

  {
    SCOPED_TRACE("the changes show at once");
    const QImage before = uie2e::Capture(folders, "before.png");
    const QImage layout = uie2e::Capture(folders, "layout.png");
    const QImage fonts = uie2e::Capture(folders, "fonts.png");
    const QImage noLyrics = uie2e::Capture(folders, "no-lyrics.png");
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(uie2e::Difference(before, layout), 2.0);
    // Text to the left of the case: most of the picture's light is on the right, where the case is.
    EXPECT_GT(uie2e::LitCentreX(layout), kWidth * 0.5);
    EXPECT_GT(uie2e::Difference(layout, fonts), 1.0);
    EXPECT_GT(uie2e::Difference(fonts, noLyrics), 1.0);
  }

  {
    SCOPED_TRACE("the settings are stored");
    const std::string& c = folders.config;
    EXPECT_EQ(uie2e::StoredSetting(c, "Layout"), 2);
    EXPECT_EQ(uie2e::StoredSetting(c, "ScreenFont"), 10);
    EXPECT_EQ(uie2e::StoredSetting(c, "ScreenCaps"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "SpineFont"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "BackFont"), 14);
    EXPECT_EQ(uie2e::StoredSetting(c, "SpineStyle"), 2);
    EXPECT_EQ(uie2e::StoredSetting(c, "BackStyle"), 3);
    EXPECT_EQ(uie2e::StoredSetting(c, "ReverseBack"), 0);  // on at first, toggled by item 5
    EXPECT_EQ(uie2e::StoredSetting(c, "BlurBack"), 5);
    EXPECT_EQ(uie2e::StoredSetting(c, "SongList"), 2);
    EXPECT_EQ(uie2e::StoredSetting(c, "Format"), 3);
    EXPECT_EQ(uie2e::StoredSetting(c, "Time"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "Year"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "Composer"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "Lyrics"), 0);
    EXPECT_EQ(uie2e::StoredSetting(c, "OptionsShow"), 1);
  }

  {
    SCOPED_TRACE("the next run starts with them");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const QImage restart = uie2e::Capture(folders, "restart.png");
    ASSERT_FALSE(restart.isNull());
    // Still the layout with the text on the left, and not the first run's start.
    EXPECT_GT(uie2e::LitCentreX(restart), kWidth * 0.5);
    EXPECT_GT(uie2e::Difference(restart, uie2e::Capture(folders, "before.png")), 2.0);
    // Nothing was changed, and nothing was lost on the way.
    const std::string& c = folders.config;
    EXPECT_EQ(uie2e::StoredSetting(c, "Layout"), 2);
    EXPECT_EQ(uie2e::StoredSetting(c, "ScreenFont"), 10);
    EXPECT_EQ(uie2e::StoredSetting(c, "SpineStyle"), 2);
    EXPECT_EQ(uie2e::StoredSetting(c, "BackStyle"), 3);
    EXPECT_EQ(uie2e::StoredSetting(c, "ReverseBack"), 0);
    EXPECT_EQ(uie2e::StoredSetting(c, "Lyrics"), 0);
  }
}

}  // namespace
