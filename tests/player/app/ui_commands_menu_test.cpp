// The real player with the real bundle, headless: every item of the plug-in's menu chosen once,
// by number and by text, each effect in the captured frames, the links in the URL log, and the
// choices in the settings the next run reads.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/player/app/ui_e2e_support.h"

namespace {

constexpr int kWidth = 480, kHeight = 320;

// The layouts, fonts and song-list choices of the menu, each followed by a picture; the menu
// bar's own "menu" line once, as a person finds the item under the plug-in's title; the windows
// the menu opens proved open by operating one of their controls, which a closed window refuses.
const char* const kScenario = R"(# every item of the plug-in's menu, once
play album 1 track 1
wait 420
capture start.png
plugin-menu "Screen Layout>Text Left of the Case"
wait 100
capture layout-2.png
plugin-menu 4>3
wait 100
capture layout-3.png
plugin-menu 4>4
wait 100
capture layout-4.png
plugin-menu 4>5
wait 100
capture layout-5.png
plugin-menu 4>6
wait 100
capture layout-6.png
plugin-menu "Screen Layout>No Text"
wait 100
capture layout-7.png
plugin-menu 4>9
wait 100
capture layout-9.png
menu "Marlivo>Screen Layout>Text Right of the Case"
wait 100
capture layout-1.png
plugin-menu "Screen Font>All Capitals"
wait 60
capture screen-caps.png
plugin-menu "Screen Font>Times"
wait 60
capture screen-times.png
plugin-menu 7>1
plugin-menu "Spine Font>Impact"
plugin-menu 8>1
plugin-menu 8>5
plugin-menu "Song List>Current Song Only"
plugin-menu 10>3
wait 30
double-click 120 160
wait 200
capture back.png
plugin-menu "Song List>None"
wait 30
capture back-none.png
plugin-menu 10>1
plugin-menu "Song List>Songs of the Album"
wait 30
capture back-titles.png
double-click 120 160
wait 200
plugin-menu 10>2
wait 30
plugin-menu 5
wait 60
capture lyrics-toggled.png
plugin-menu Toolbar
wait 60
capture toolbar.png
control CDSZ 0 100
wait 200
capture small-1.png
wait 40
capture small-2.png
wait 40
capture small-3.png
plugin-menu 12
wait 200
capture actual-1.png
wait 40
capture actual-2.png
wait 40
capture actual-3.png
plugin-menu 2
control TIME 0 1
plugin-menu "Marlivo Preferences…"
control ADVN 0 1
plugin-menu 21
control "EGG " 0 1
plugin-menu "Marlivo Help"
plugin-menu 20
plugin-menu 14
wait 30
capture windows-open.png
plugin-menu 1
wait 60
capture hidden.png
plugin-menu 1
wait 120
capture shown-again.png
quit
)";

TEST(MenuEndToEnd, EveryItemOfThePluginMenu) {
  // One run of the player for all the checks: each check would otherwise run it again.
  const uie2e::Folders folders = uie2e::MakeFolders("menu");
  const auto result =
      uie2e::RunScenario(folders, kScenario, testsupport::BuildDir() + "/Marlivo.bundle", kWidth, kHeight);

  {
    SCOPED_TRACE("every item is chosen without a complaint");
    ASSERT_FALSE(result.crashed) << result.err;
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("plugin-menu"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("scenario.txt:"), std::string::npos) << result.err;
  }

  {
    SCOPED_TRACE("every layout looks different");
    std::vector<QImage> frames;
    for (const char* name : {"layout-1.png", "layout-2.png", "layout-3.png", "layout-4.png", "layout-5.png",
                             "layout-6.png", "layout-7.png"}) {
      frames.push_back(uie2e::Capture(folders, name));
      ASSERT_FALSE(frames.back().isNull()) << name;
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
      for (std::size_t j = i + 1; j < frames.size(); ++j)
        EXPECT_GT(uie2e::Difference(frames[i], frames[j]), 2.0) << "layouts " << i + 1 << " and " << j + 1;
    // Text to the right of the case and to its left: the case, most of the picture's light,
    // moves across.
    EXPECT_LT(uie2e::LitCentreX(frames[0]), kWidth * 0.5);
    EXPECT_GT(uie2e::LitCentreX(frames[1]), kWidth * 0.5);
  }

  {
    SCOPED_TRACE("fonts, song list and the back show");
    const QImage right = uie2e::Capture(folders, "layout-1.png");
    const QImage caps = uie2e::Capture(folders, "screen-caps.png");
    const QImage times = uie2e::Capture(folders, "screen-times.png");
    EXPECT_GT(uie2e::Difference(right, caps), 0.5);
    EXPECT_GT(uie2e::Difference(caps, times), 0.5);
    EXPECT_GT(uie2e::Difference(times, uie2e::Capture(folders, "back.png")), 5.0);
    // The back without a song list, and with the album's titles: the back's middle changes.
    const QRect middle(30, 130, 250, 70);
    const QImage back = uie2e::Capture(folders, "back.png").copy(middle);
    const QImage none = uie2e::Capture(folders, "back-none.png").copy(middle);
    const QImage titles = uie2e::Capture(folders, "back-titles.png").copy(middle);
    EXPECT_GT(uie2e::Difference(back, none), 2.0);
    EXPECT_GT(uie2e::Difference(none, titles), 2.0);
    EXPECT_GT(uie2e::Difference(back, titles), 2.0);
  }

  {
    SCOPED_TRACE("actual size brings the case back from the slider's small size");
    // The case lies left of the text: the tallest of three frames there stands for its size.
    const auto tallest = [&folders](const std::string& name) {
      int most = 0;
      for (int i = 1; i <= 3; ++i) {
        const QImage frame = uie2e::Capture(folders, name + "-" + std::to_string(i) + ".png");
        most = std::max(most, uie2e::LitBox(frame, QRect(0, 0, kWidth / 2, kHeight)).height());
      }
      return double(most);
    };
    const double small = tallest("small"), actual = tallest("actual");
    ASSERT_GT(small, 20);
    EXPECT_GT(actual / small, 1.8);
  }

  {
    SCOPED_TRACE("the toolbar takes the bottom strip and hiding shows nothing");
    const QImage toolbar = uie2e::Capture(folders, "toolbar.png");
    ASSERT_FALSE(toolbar.isNull());
    // The drawing area ends 26 pixels above the area's bottom: nothing is drawn below it.
    EXPECT_TRUE(uie2e::LitBox(toolbar, QRect(0, kHeight - 24, kWidth, 24)).isNull());
    EXPECT_FALSE(uie2e::LitBox(toolbar, QRect(0, 0, kWidth, kHeight - 30)).isNull());
    // Hidden, the view draws no frame: the area keeps its last picture; shown again, it turns on.
    const QImage before = uie2e::Capture(folders, "windows-open.png");
    EXPECT_LT(uie2e::Difference(before, uie2e::Capture(folders, "hidden.png")), 0.3);
    EXPECT_GT(uie2e::Difference(before, uie2e::Capture(folders, "shown-again.png")), 2.0);
  }

  {
    SCOPED_TRACE("the links reach the URL service");
    const std::vector<std::string> urls = uie2e::LoggedURLs(folders);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].rfind("file:///", 0), 0u) << urls[0];
    EXPECT_NE(urls[0].find("/Marlivo.bundle/Contents/Resources/help.html"), std::string::npos) << urls[0];
    EXPECT_EQ(urls[1], "https://www.quorvane.example/marlivo/");
  }

  {
    SCOPED_TRACE("the choices are stored for the next run");
    const std::string& c = folders.config;
    EXPECT_EQ(uie2e::StoredSetting(c, "Layout"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "ScreenFont"), 13);  // Times
    EXPECT_EQ(uie2e::StoredSetting(c, "ScreenCaps"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "SpineFont"), 9);  // Impact
    EXPECT_EQ(uie2e::StoredSetting(c, "SpineCaps"), 0);  // on at first, toggled once
    EXPECT_EQ(uie2e::StoredSetting(c, "BackFont"), 3);   // Courier New
    EXPECT_EQ(uie2e::StoredSetting(c, "BackCaps"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "SongList"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "Format"), 2);
    EXPECT_EQ(uie2e::StoredSetting(c, "Lyrics"), 0);  // on at first, toggled once
    EXPECT_EQ(uie2e::StoredSetting(c, "ToolbarShow"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "OptionsShow"), 1);
    EXPECT_EQ(uie2e::StoredSetting(c, "Version"), 220);
  }
}

}  // namespace
