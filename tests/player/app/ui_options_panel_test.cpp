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

// What the changes store (the reversed back is on at first, and the back style's item 5 turns it
// off), read back from the settings file after the first run and again after the second, which
// changes nothing: nothing is lost on the way.
struct Stored {
  const char* key;
  int value;
};
const Stored kStored[] = {{"Layout", 2},    {"ScreenFont", 10}, {"ScreenCaps", 1}, {"SpineFont", 1},
                          {"BackFont", 14}, {"SpineStyle", 2},  {"BackStyle", 3},  {"ReverseBack", 0},
                          {"BlurBack", 5},  {"SongList", 2},    {"Format", 3},     {"Time", 1},
                          {"Year", 1},      {"Composer", 1},    {"Lyrics", 0},     {"OptionsShow", 1}};

void ExpectStored(const uie2e::Folders& folders) {
  for (const Stored& s : kStored) EXPECT_EQ(uie2e::StoredSetting(folders.config, s.key), s.value) << s.key;
}

TEST(OptionsEndToEnd, EveryControlAndARestart) {
  // Two runs of the player, the second on the first one's settings.
  const uie2e::Folders folders = uie2e::MakeFolders("options");
  const std::string bundle = testsupport::BuildDir() + "/Marlivo.bundle";
  const auto first = uie2e::RunScenario(folders, kChange, bundle, kWidth, kHeight);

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
    ExpectStored(folders);
  }

  const auto second = uie2e::RunScenario(folders, kRestart, bundle, kWidth, kHeight);
  {
    SCOPED_TRACE("the next run starts with them");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const QImage restart = uie2e::Capture(folders, "restart.png");
    ASSERT_FALSE(restart.isNull());
    // Still the layout with the text on the left, and not the first run's start.
    EXPECT_GT(uie2e::LitCentreX(restart), kWidth * 0.5);
    EXPECT_GT(uie2e::Difference(restart, uie2e::Capture(folders, "before.png")), 2.0);
    // Nothing was changed, and nothing was lost on the way.
    ExpectStored(folders);
  }
}

}  // namespace
