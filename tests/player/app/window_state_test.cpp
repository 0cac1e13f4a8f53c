// The real player with the real bundle in a window, on an X server of the test's own with a
// real window manager (openbox): the plug-in's windows open beside the player's window and all on
// the screen; a quit (Ctrl+Q, the Quit item, a terminate signal) saves which of them were open;
// and they reopen, run after run, exactly where they were left.  The windows are read from the
// X server as the window manager shows them (xdotool, xwininfo, xprop).
#include <gtest/gtest.h>

#include <sys/types.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/player/app/desktop_support.h"
#include "tests/player/app/ui_e2e_support.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kScreenWidth = 1600, kScreenHeight = 900;

// The windows the tests look at, by their titles.
const char* const kPlayer = desktop::kPlayerTitle;
const char* const kToolbar = "Marlivo Toolbar";
const char* const kOptions = "Marlivo Options";
const char* const kAbout = "About Marlivo";
const char* const kPerformance = "Marlivo Performance";

using desktop::PrivateDisplay;
using desktop::ShownWindow;
using Player = desktop::WindowedPlayer;

// Waits (ten seconds at most) until the toolbar's left edge is the player's content's, reading
// both windows again each time; `shown` holds what was read last.
void WaitForToolbarUnder(const PrivateDisplay& display, std::map<std::string, ShownWindow>* shown) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 10000) {
    ShownWindow player, toolbar;
    if (display.Find(kPlayer, &player) && display.Find(kToolbar, &toolbar)) {
      (*shown)[kPlayer] = player;
      (*shown)[kToolbar] = toolbar;
      if (toolbar.client.left() == player.client.left()) return;
    }
    QThread::msleep(250);
  }
}

// Opens the toolbar, the options panel, the About window and the performance window (through
// the preferences, which it closes again) as a user does, from the menus.
const char* const kOpenWindows = R"(wait 120
menu "Marlivo>Options…"
wait 20
menu "Marlivo>Toolbar"
wait 20
menu "Marlivo>About Marlivo"
wait 20
plugin-menu "Marlivo Preferences…"
wait 20
control PMNT 0 1
wait 20
plugin-menu "Marlivo Preferences…"
wait 20
)";

const std::vector<const char*> kOpened = {kPlayer, kToolbar, kOptions, kAbout, kPerformance};

class WindowState : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    std::string why;
    ASSERT_TRUE(display.Start(&why)) << why;
  }
  PrivateDisplay display;
};

// Every window of the plug-in that a first launch opens, as the window manager shows it: all of
// it on the screen, title bar included, never over the player's menu bar, and beside the
// player's window or over its content.
void ExpectASensibleFirstPlace(const std::map<std::string, ShownWindow>& shown, const char* title) {
  SCOPED_TRACE(title);
  const ShownWindow& player = shown.at(kPlayer);
  const ShownWindow& w = shown.at(title);
  const QRect screen(0, 0, kScreenWidth, kScreenHeight);
  EXPECT_TRUE(screen.contains(w.frame)) << "frame " << w.frame.x() << "," << w.frame.y() << " " << w.frame.width()
                                        << "x" << w.frame.height();
  EXPECT_GT(w.client.top(), w.frame.top()) << "it has a title bar";
  // The player's menu bar lies along the top of its own area, below its title bar.
  const QRect menuBar(player.client.left(), player.client.top(), player.client.width(), 20);
  EXPECT_FALSE(w.frame.intersects(menuBar)) << "over the player's menu bar";
  const bool beside = w.frame.left() > player.frame.right() || w.frame.right() < player.frame.left();
  const bool over = player.client.contains(w.frame.topLeft());
  EXPECT_TRUE(beside || over);
}

TEST_F(WindowState, WindowsOpenBesideThePlayerAndReopenWhereTheyWereLeftRunAfterRun) {
  const uie2e::Folders f = uie2e::MakeFolders("window_state_restarts");
  std::map<std::string, ShownWindow> first;
  {
    Player run(display, f,
               std::string(kOpenWindows) +
                   "plugin-menu \"Marlivo Preferences…\"\nwait 20\ncontrol ADVN 0 1\nwait 20\n"
                   "control DBUG 0 1\nwait 20\ncontrol unin 0 1\nwait 20\n",
               "first");
    std::map<std::string, ShownWindow> shown;
    ASSERT_TRUE(display.WaitFor({kPlayer, kToolbar, kOptions, kAbout, kPerformance, "Marlivo Preferences",
                                 "Marlivo Debug", "Uninstall Marlivo"},
                                &shown))
        << run.Output();
    for (const char* title : {kOptions, kAbout, kPerformance, "Marlivo Preferences", "Marlivo Debug"})
      ExpectASensibleFirstPlace(shown, title);
    // The uninstall sheet hangs from the preferences window, all of it on the screen.
    EXPECT_TRUE(QRect(0, 0, kScreenWidth, kScreenHeight).contains(shown.at("Uninstall Marlivo").frame));
    // The toolbar lies along the bottom of the player's area.
    WaitForToolbarUnder(display, &shown);
    EXPECT_EQ(shown.at(kToolbar).client.left(), shown.at(kPlayer).client.left());
    first = shown;
    display.TypeQuitKey();
    ASSERT_EQ(run.Finish(), 0) << run.Output();
  }
  for (const char* key : {"ToolbarShow", "OptionsShow", "AboutShow", "MonitorShow"})
    EXPECT_EQ(uie2e::StoredSetting(f.config, key), 1) << key;

  for (int restart = 1; restart <= 3; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    Player run(display, f, "wait 1\n", "restart" + std::to_string(restart));
    std::map<std::string, ShownWindow> shown;
    ASSERT_TRUE(display.WaitFor(kOpened, &shown)) << "they reopen\n" << run.Output();
    for (const char* title : {kOptions, kAbout, kPerformance}) {
      EXPECT_EQ(shown.at(title).client, first.at(title).client)
          << title << " at " << shown.at(title).client.x() << "," << shown.at(title).client.y() << ", left at "
          << first.at(title).client.x() << "," << first.at(title).client.y();
      EXPECT_GE(shown.at(title).frame.top(), 0) << title << ": its title bar on the screen";
    }
    // The toolbar is placed from the player's window, wherever that is this time; the window
    // manager may still move the player's window after it is shown, and the toolbar follows.
    WaitForToolbarUnder(display, &shown);
    const ShownWindow& toolbar = shown.at(kToolbar);
    EXPECT_EQ(toolbar.client.left(), shown.at(kPlayer).client.left());
    EXPECT_TRUE(shown.at(kPlayer).client.contains(toolbar.client.center()));
    display.TypeQuitKey();
    ASSERT_EQ(run.Finish(), 0) << run.Output();
    EXPECT_EQ(uie2e::StoredSetting(f.config, "OptionsWindow_X"), first.at(kOptions).client.x());
    EXPECT_EQ(uie2e::StoredSetting(f.config, "OptionsWindow_Y"), first.at(kOptions).client.y());
  }
}

struct QuitWay {
  const char* name;
  const char* lastSteps;  // scenario steps after the windows are open
  bool terminate;         // ended by SIGTERM once the windows are shown
  bool quitKey;           // ended by Ctrl+Q once the windows are shown
};

class WindowStateQuits : public WindowState, public ::testing::WithParamInterface<QuitWay> {};

// However the user quits, what was open is saved as open.
TEST_P(WindowStateQuits, SaveTheWindowsThatWereOpen) {
  const QuitWay& c = GetParam();
  const uie2e::Folders f = uie2e::MakeFolders(std::string("window_state_quit_") + c.name);
  Player run(display, f, std::string(kOpenWindows) + c.lastSteps, "run");
  if (c.terminate || c.quitKey) {
    std::map<std::string, ShownWindow> shown;
    ASSERT_TRUE(display.WaitFor(kOpened, &shown)) << run.Output();
    if (c.terminate)
      run.process().terminate();
    else
      display.TypeQuitKey();
  }
  ASSERT_EQ(run.Finish(120000), 0) << run.Output();
  for (const char* key : {"ToolbarShow", "OptionsShow", "AboutShow", "MonitorShow"})
    EXPECT_EQ(uie2e::StoredSetting(f.config, key), 1) << key;
  bool present = false;
  uie2e::StoredSetting(f.config, "OptionsWindow_X", &present);
  EXPECT_TRUE(present);
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowStateQuits,
                         ::testing::Values(QuitWay{"QuitMenuItem", "menu \"Player>Quit\"\n", false, false},
                                           QuitWay{"Terminate", "wait 1\n", true, false},
                                           QuitWay{"CtrlQ", "wait 1\n", false, true}),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

}  // namespace
