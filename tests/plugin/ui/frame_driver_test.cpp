// The frame and idle driver on the real bundle: the logo's intro frame by frame, the screen
// text's lines, the size slider's actual-size detent and the menu's actual-size mark, the text
// size beside lyrics, the frame timer put back by idles, and the case returning to its actual
// size after full screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/plugin/ui/ui_support.h"

namespace {

using uitest::UIHost;

constexpr int kWidth = 480, kHeight = 360;

TEST(FrameDriver, TheLogoTurnsToItsBackThenToItsFrontAndTheWaitingAlbumComesIn) {
  UIHost host("intro", kWidth, kHeight);
  uitest::UIProbe& ui = *host.probe;
  host.host->Init();
  // A track is announced before the view is shown: it waits for the intro.
  host.host->Play(*scenetest::DemoAlbum("Night Trains"), 0);
  EXPECT_EQ(ui.m_AlbumChangePending, 1);
  EXPECT_EQ(ui.m_ExchangeState, 0);
  host.host->Show();
  ASSERT_GE(ui.rendersAtLogo, 0);
  EXPECT_EQ(ui.m_LogoCountdown, 59) << "showing the view drew one frame";

  int stageAt[4] = {-1, -1, -1, -1};
  float angleBeforeStage2 = 0;
  for (int frame = 0; frame < 400 && ui.m_StartUpStage < 3; ++frame) {
    const int stage = ui.m_StartUpStage;
    if (ui.m_StartUpStage == 1) angleBeforeStage2 = ui.m_Angle;
    host.Frame();
    if (ui.m_StartUpStage != stage) stageAt[ui.m_StartUpStage] = ui.renders - ui.rendersAtLogo;
    if (ui.m_StartUpStage == 1 && stage == 0) {
      EXPECT_EQ(ui.m_SpinStopState, 3) << "on to the back";
      EXPECT_FLOAT_EQ(ui.m_SpinSpeed, 100);
    }
    if (ui.m_StartUpStage == 2 && stage == 1) {
      EXPECT_EQ(ui.m_SpinStopState, 1) << "round to the front";
      EXPECT_FLOAT_EQ(std::fabs(ui.m_SpinSpeed), 100);
    }
  }
  // 61 frames of the logo (its countdown from 60 to -1), and 61 more for each turn.
  EXPECT_EQ(stageAt[1], 61);
  EXPECT_EQ(stageAt[2], 122);
  EXPECT_EQ(stageAt[3], 183);
  EXPECT_NEAR(std::fabs(angleBeforeStage2), 180, 1) << "the logo case showed its back";
  EXPECT_EQ(ui.m_ExchangeState, 2) << "the waiting album's exchange starts";
  EXPECT_LT(ui.m_SpinSpeed, 0) << "a playing track spins the case backwards";
  host.PastIntro();
  EXPECT_EQ(ui.m_CaseExchanges, 1);
  EXPECT_STREQ(ui.m_Track.Album(), "Night Trains");
  // The case grew from nothing to about its size, which the layout beside the text holds to
  // what the area leaves it (the slider follows the layout's limit).
  EXPECT_GT(ui.m_CurrentCDSize, 0.8f * ui.m_CDSize);
  EXPECT_LE(ui.m_CDSize, kHeight);
  EXPECT_EQ(ui.m_ScreenLayout.TitleLines(), 3) << "song, artist and album";
}

TEST(FrameDriver, WithNothingAnnouncedTheIntroEndsWithTheLogoTurningSlowly) {
  UIHost host("intro_idle", kWidth, kHeight);
  host.Start();
  for (int i = 0; i < 400 && host.probe->m_StartUpStage < 4; ++i) host.Frame();
  EXPECT_EQ(host.probe->m_StartUpStage, 4);
  EXPECT_EQ(host.probe->m_ExchangeState, 0);
  EXPECT_EQ(host.probe->m_CaseExchanges, 0);
}

// The screen text's lines from one track and the options' checkboxes.
struct TextCase {
  const char* name;
  const char* song;
  const char* composer;
  const char* artist;
  const char* album;
  const char* year;
  const char* genre;
  const char* lyrics;
  int song_, composer_, artist_, album_, year_, lyrics_;  // the checkboxes
  int classicalOnly;
  const char* text;
  int titleLines;
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.name; }

class ScreenText : public ::testing::TestWithParam<TextCase> {
 protected:
  static void SetUpTestSuite() {
    s_Host = new UIHost("screen_text", kWidth, kHeight);
    s_Host->Start();
  }
  static void TearDownTestSuite() {
    delete s_Host;
    s_Host = nullptr;
  }
  static UIHost* s_Host;
};
UIHost* ScreenText::s_Host = nullptr;

TEST_P(ScreenText, HasTheLinesOfItsCheckboxes) {
  const TextCase& c = GetParam();
  uitest::UIProbe& ui = *s_Host->probe;
  C_Track& t = ui.m_Track;
  std::strcpy(t.Song(), c.song);
  std::strcpy(t.Composer(), c.composer);
  std::strcpy(t.Artist(), c.artist);
  std::strcpy(t.Album(), c.album);
  std::strcpy(t.Year(), c.year);
  std::strcpy(t.Genre(), c.genre);
  std::strcpy(ui.m_Lyrics, c.lyrics);
  ui.m_SONG.SetValue(c.song_);
  ui.m_COMP.SetValue(c.composer_);
  ui.m_ARTS.SetValue(c.artist_);
  ui.m_ALBM.SetValue(c.album_);
  ui.m_YEAR.SetValue(c.year_);
  ui.m_LYRC.SetValue(c.lyrics_);
  ui.m_ComposerClassicalOnly = c.classicalOnly;
  ui.UpdateScreenText();
  // The block keeps the text as lines (numbered from 1), each ended by its line feed.
  C_TextBlock* block = ui.m_ScreenLayout.SongArtistAlbum();
  std::string shown;
  for (int i = 1; i <= block->NumLines(); ++i) shown += std::string(block->Line(i)->Text()) + "\n";
  EXPECT_EQ(shown, c.text);
  EXPECT_EQ(ui.m_ScreenLayout.TitleLines(), c.titleLines);
}

INSTANTIATE_TEST_SUITE_P(
    FrameDriver, ScreenText,
    ::testing::Values(TextCase{"SongArtistAlbum", "Song", "", "Artist", "Album", "0", "Pop", "", 1, 1, 1, 1, 1, 1, 0,
                               "Song\nArtist\nAlbum\n", 3},
                      TextCase{"YearShown", "Song", "", "Artist", "Album", "2004", "Pop", "", 1, 0, 1, 1, 1, 0, 0,
                               "Song\nArtist\nAlbum\n2004\n", 4},
                      TextCase{"ComposerBeforeTheArtist", "Song", "Bach", "Artist", "Album", "0", "Pop", "", 1, 1, 1, 1,
                               0, 0, 0, "Song\nBach\nArtist\nAlbum\n", 4},
                      TextCase{"ComposerWhoIsTheArtistOnce", "Song", "Artist", "Artist", "Album", "0", "Pop", "", 1, 1,
                               1, 1, 0, 0, 0, "Song\nArtist\nAlbum\n", 3},
                      TextCase{"ComposerWhoIsTheArtistWithoutArtistLine", "Song", "Artist", "Artist", "Album", "0",
                               "Pop", "", 1, 1, 0, 1, 0, 0, 0, "Song\nArtist\nAlbum\n", 3},
                      TextCase{"ComposerOnlyForClassical", "Song", "Bach", "Artist", "Album", "0", "Jazz", "", 1, 1, 1,
                               1, 0, 0, 1, "Song\nArtist\nAlbum\n", 3},
                      TextCase{"ComposerOfAClassicalTrack", "Song", "Bach", "Artist", "Album", "0", "Classical", "", 1,
                               1, 1, 1, 0, 0, 1, "Song\nBach\nArtist\nAlbum\n", 4},
                      TextCase{"LyricsAfterTheTitleLines", "Song", "", "Artist", "Album", "0", "Pop", "\nla la\n", 1, 0,
                               1, 1, 0, 1, 0, "Song\nArtist\nAlbum\n\nla la\n\n", 3},
                      TextCase{"BlankLyricsAreNoLine", "Song", "", "Artist", "Album", "0", "Pop", "\n  \r\n \n", 1, 0,
                               1, 1, 0, 1, 0, "Song\nArtist\nAlbum\n", 3},
                      TextCase{"LyricsSwitchedOff", "Song", "", "Artist", "", "0", "Pop", "\nla la\n", 1, 0, 1, 1, 0, 0,
                               0, "Song\nArtist\n", 2},
                      TextCase{"EmptyFieldsLeaveNoLines", "", "", "", "", "0", "", "", 1, 1, 1, 1, 1, 1, 0, "", 0},
                      TextCase{"NothingChecked", "Song", "Bach", "Artist", "Album", "2004", "Classical", "\nla\n", 0, 0,
                               0, 0, 0, 0, 0, "", 0}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

class Sizes : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<UIHost>("sizes", kWidth, kHeight);
    host->Start();
    host->Frame(2);
  }
  // The case size near which the slider snaps to its actual-size value 500.
  float Actual() const { return 500.0f * host->probe->m_DPIScale; }
  std::unique_ptr<UIHost> host;
};

TEST_F(Sizes, TheSliderSnapsToTheActualSizeWithinTenUnitsAndTheMenuMarksIt) {
  uitest::UIProbe& ui = *host->probe;
  ASSERT_NE(ui.m_CDSZ.CtrlRef(), nullptr);
  // No layout limit in the logo's corner layout: the slider follows the case size.
  ui.CDSize(200);
  ui.m_CurrentCDSize = 200;
  host->Frame();
  EXPECT_EQ(ui.m_CDSZ.Value(), int(200 / ui.m_DPIScale));
  CharParameter mark = 1;
  GetItemMark(ui.m_PluginMenu, 12, &mark);
  EXPECT_EQ(mark, noMark);

  ui.CDSize(std::trunc(Actual() + 8));
  host->Frame();
  EXPECT_EQ(ui.m_CDSZ.Value(), 500);
  EXPECT_EQ(ui.m_CDSize, std::trunc(Actual() + 0.5f));
  // Marked once the drawn case has eased down to it.
  for (int i = 0; i < 200 && ui.m_CurrentCDSize >= 503; ++i) host->Frame();
  host->Frame();
  GetItemMark(ui.m_PluginMenu, 12, &mark);
  EXPECT_EQ(mark, checkMark);

  ui.CDSize(std::trunc(Actual() + 12));
  host->Frame();
  EXPECT_EQ(ui.m_CDSZ.Value(), int(std::trunc(Actual() + 12) / ui.m_DPIScale));
}

TEST_F(Sizes, TextBesideLyricsHasItsOwnSize) {
  uitest::UIProbe& ui = *host->probe;
  ui.m_TextFollowsCase = 1;
  ui.m_LYRC.SetValue(1);
  ui.m_LyricsAvailable = 1;
  ui.AdjustTextSize();
  EXPECT_FLOAT_EQ(ui.m_TextSize, 23);
  ui.m_LyricsAvailable = 0;
  ui.AdjustTextSize();
  EXPECT_FLOAT_EQ(ui.m_TextSize, float(ui.m_CDFrontRect.height) * 0.1f);
  ui.m_TextFollowsCase = 0;
  ui.m_TextSize = 40;
  ui.AdjustTextSize();
  EXPECT_FLOAT_EQ(ui.m_TextSize, 40) << "a text that does not follow the case keeps its size";
}

TEST_F(Sizes, LeavingFullScreenReturnsTheCaseToItsActualSizeOnTheNextFrame) {
  uitest::UIProbe& ui = *host->probe;
  ui.CDSize(250);
  ui.ExitFullScreen();
  EXPECT_EQ(ui.m_PostExitCountdown, 1);
  // The host shows the view again in its window.
  host->host->Show();
  host->Frame();
  EXPECT_NEAR(ui.m_CDSize, ui.m_ScreenDPI * 500.0f / 86.46f, 1.0f);
  EXPECT_EQ(ui.m_PostExitCountdown, 0);
}

TEST_F(Sizes, IdlesPutBackAFrameTimerThatWent) {
  uitest::UIProbe& ui = *host->probe;
  host->Frame(60);
  ASSERT_EQ(ui.m_TimerInstalled, 1);
  ui.RemoveTimer();
  EXPECT_EQ(ui.m_TimerInstalled, 0);
  host->host->Send(kVisualPluginIdleMessage, nullptr);
  EXPECT_EQ(ui.m_TimerInstalled, 1);
  // Not while the host's preferences are open.
  ui.iTunesPrefs();
  EXPECT_EQ(ui.m_TimerInstalled, 0);
  host->host->Send(kVisualPluginIdleMessage, nullptr);
  EXPECT_EQ(ui.m_TimerInstalled, 0);
  ui.iTunesPrefsClose();
  EXPECT_EQ(ui.m_TimerInstalled, 1);
}

TEST_F(Sizes, ThePerformanceReadOutsShowTheRateAndTheExchanges) {
  uitest::UIProbe& ui = *host->probe;
  host->host->Play(*scenetest::DemoAlbum("Night Trains"), 0);
  host->PastIntro();
  host->Frame(31);
  char text[256];
  ui.m_FPS.GetString(text);
  EXPECT_GT(std::atoi(text), 0) << text;
  ui.m_CONT.GetString(text);
  EXPECT_STREQ(text, "1");
}

}  // namespace
