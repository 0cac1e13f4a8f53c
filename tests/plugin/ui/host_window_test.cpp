// The host's window and full screen on the real bundle: the host window found and refused, its
// small form, the size box, the display it is on, the view shown and hidden, and the stability
// mode's synthetic clicks on the host's view buttons and its deferred steps.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plugin/ui/ui_support.h"
#include "toolbox/Displays.h"
#include "toolbox/Mouse.h"

namespace {

using uitest::UIHost;

// Presses that reach the host window, in global coordinates.
OSStatus RecordPress(EventHandlerCallRef, EventRef event, void* data) {
  HIPoint p{0, 0};
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof p, nullptr, &p);
  static_cast<std::vector<HIPoint>*>(data)->push_back(p);
  return eventNotHandledErr;
}

class HostWindow : public ::testing::Test {
 protected:
  // A host window whose content is `width` wide with its right edge at `right` and its top at
  // `top` (the area is the content less the 76-pixel bar).
  void Make(int width, int right, int top, int areaHeight = 400) {
    host = std::make_unique<UIHost>("host_window", width, areaHeight);
    host->window->setGeometry(right - width, top, width, areaHeight + scenetest::SceneHost::kTopBar);
    host->Start();
    const EventTypeSpec down{kEventClassMouse, kEventMouseDown};
    InstallWindowEventHandler(host->hostWindow, RecordPress, 1, &down, &presses, &recorder);
  }
  void TearDown() override {
    if (recorder) RemoveEventHandler(recorder);
    host.reset();
  }
  uitest::UIProbe& ui() { return *host->probe; }
  std::unique_ptr<UIHost> host;
  std::vector<HIPoint> presses;
  EventHandlerRef recorder = nullptr;
};

// Where a view button is clicked for a window width.
struct ViewCase {
  const char* name;
  int width, right, top, view;
  double x, y;
};

std::ostream& operator<<(std::ostream& os, const ViewCase& c) { return os << c.name; }

class ViewButtons : public HostWindow, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewButtons, AreClickedWhereTheHostDrawsThem) {
  const ViewCase& c = GetParam();
  Make(c.width, c.right, c.top);
  ASSERT_EQ(ui().m_HostWindow, host->hostWindow);
  ui().m_Stability = 1;
  ui().m_ShowHack = 0;
  ui().iTunesView(c.view);
  EXPECT_TRUE(presses.empty()) << "the clicks arrive later, from the event loop";
  host->Frame(2);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_DOUBLE_EQ(presses[0].x, c.x);
  EXPECT_DOUBLE_EQ(presses[0].y, c.y);
  // The press, its release, a release a pixel lower, and the mouse put back: the button is up.
  EXPECT_FALSE(StillDown());
}

INSTANTIATE_TEST_SUITE_P(HostWindow, ViewButtons,
                         ::testing::Values(ViewCase{"View1At700", 700, 900, 50, 1, 681, 70},
                                           ViewCase{"View2At700", 700, 900, 50, 2, 707, 70},
                                           ViewCase{"View3At700", 700, 900, 50, 3, 733, 70},
                                           // 137 pixels further left at 2560: 2600 - 26 + 26 - 356.
                                           ViewCase{"View1At2560", 2560, 2600, 50, 1, 2600 - 26 + 26 - 356, 70}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST_F(HostWindow, TheAfterViewThreeIsClickedAsViewOneAndNothingIsClickedWithoutTheStabilityMode) {
  Make(700, 900, 50);
  ui().m_AfterView = 3;
  EXPECT_EQ(ui().SafeView(), 1);
  ui().m_Stability = 0;
  ui().iTunesView(ui().SafeView());
  host->Frame(2);
  EXPECT_TRUE(presses.empty());
  ui().m_Stability = 1;
  ui().iTunesView(ui().SafeView());
  host->Frame(2);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_DOUBLE_EQ(presses[0].x, 681);
}

TEST_F(HostWindow, AWindowSixtyPixelsHighIsTheSmallFormAndSixtySevenIsNot) {
  Make(700, 900, 50);
  Rect small{100, 100, 160, 800};
  ui().iTunesResize(&small);
  EXPECT_EQ(ui().m_HostMinimized, 1);
  Rect taller{100, 100, 167, 800};
  ui().iTunesResize(&taller);
  EXPECT_EQ(ui().m_HostMinimized, 0);
  // Minimised, no view button is clicked.
  ui().iTunesResize(&small);
  ui().m_Stability = 1;
  ui().iTunesView(1);
  host->Frame(2);
  EXPECT_TRUE(presses.empty());
}

TEST_F(HostWindow, APressNearTheBottomRightCornerIsOnTheSizeBox) {
  Make(700, 900, 50);
  Rect b;
  GetWindowBounds(host->hostWindow, kWindowGlobalPortRgn, &b);
  ui().iTunesCheckResize(Point{SInt16(b.bottom - 10), SInt16(b.right - 10)});
  EXPECT_EQ(ui().m_HostWindowResizing, 1);
  host->Frame();  // the button is up: the frame driver ends the resizing
  EXPECT_EQ(ui().m_HostWindowResizing, 0);
  ui().iTunesCheckResize(Point{SInt16(b.bottom - 30), SInt16(b.right - 10)});
  EXPECT_EQ(ui().m_HostWindowResizing, 0);
}

TEST_F(HostWindow, OnlyAPlausibleFrontWindowIsTakenForTheHosts) {
  Make(700, 900, 50);
  ui().m_HostWindow = nullptr;
  // 200 pixels high: neither the small form nor a full window.
  host->window->resize(700, 200);
  ui().iTunesWindow();
  EXPECT_EQ(ui().m_HostWindow, nullptr);
  host->window->resize(700, 60);
  ui().iTunesWindow();
  EXPECT_EQ(ui().m_HostWindow, host->hostWindow);
  EXPECT_EQ(ui().m_HostMinimized, 1);
  // Parked far off the screen, it is forgotten again.
  host->window->move(-5000, 50);
  ui().iTunesWindow();
  EXPECT_EQ(ui().m_HostWindow, nullptr);
}

TEST_F(HostWindow, TheMonitorIsTheDisplayMostOfTheWindowIsOn) {
  std::vector<toolbox::DisplayDescription> displays(2);
  displays[0].widthPixels = 1920;
  displays[0].heightPixels = 1080;
  displays[1].x = 1920;
  displays[1].widthPixels = 1280;
  displays[1].heightPixels = 1024;
  toolbox::SetDisplaysForTesting(displays);
  Make(700, 900, 50);
  ui().WhichMonitor();
  EXPECT_EQ(ui().m_Monitor, 1);
  host->window->move(2100, 50);
  QCoreApplication::processEvents();
  ui().WhichMonitor();
  EXPECT_EQ(ui().m_Monitor, 2);
  toolbox::SetDisplaysForTesting({});
}

TEST_F(HostWindow, ThePluginMenuSaysWhetherTheViewIsShown) {
  Make(700, 900, 50);
  CFStringRef text = nullptr;
  char buffer[64];
  CopyMenuItemTextAsCFString(ui().m_PluginMenu, 1, &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(CStringForCFString(text, buffer), "Hide Marlivo");
  CFRelease(text);
  host->host->Hide();
  CopyMenuItemTextAsCFString(ui().m_PluginMenu, 1, &text);
  EXPECT_STREQ(CStringForCFString(text, buffer), "Show Marlivo");
  CFRelease(text);
}

TEST_F(HostWindow, TheStabilityModeShowsTheViewAfterAJiggleAViewClickAndThreeIdles) {
  Make(700, 900, 50);
  // The jiggle moves the mouse where it is; it is over the host window.
  host->Move(300, 200);
  host->host->Hide();
  ui().m_Stability = 1;
  ui().m_BeforeView = 0;
  ui().m_AfterView = 2;
  ui().ShowMarlivo_1();
  EXPECT_EQ(ui().m_LaunchAction, 3);
  EXPECT_EQ(ui().m_JiggleCounter, 1);
  // The next idle posts a jiggle; its move comes back to the plug-in, whose armed step clicks
  // the safe view's button and sets the launch countdown.
  host->Frame();
  host->Frame();
  EXPECT_EQ(ui().m_JiggleCounter, 0);
  EXPECT_EQ(ui().m_LaunchCountdown, 3) << "armed at 4, one idle has passed";
  host->Frame();
  ASSERT_FALSE(presses.empty());
  EXPECT_DOUBLE_EQ(presses.back().x, 707) << "view 2";
  EXPECT_EQ(ui().m_LaunchCountdown, 2);
  EXPECT_EQ(ui().launchScripts, 0);
  host->Frame();
  EXPECT_EQ(ui().m_LaunchCountdown, 1) << "the idle that reaches 1 runs the action";
  EXPECT_EQ(ui().launchScripts, 1);
  EXPECT_TRUE(ui().lastLaunchShow) << "the view is shown";
  host->Frame(3);
  EXPECT_EQ(ui().m_LaunchCountdown, 0);
  EXPECT_EQ(ui().launchScripts, 1) << "once";
}

TEST_F(HostWindow, DeactivatedTheHostRemembersTheOpenWindowsAndActivatedBringsThemBack) {
  Make(700, 900, 50);
  ui().m_OptionsWindow.Show();
  ui().m_ToolbarWindow.Hide();
  auto send = [this](UInt32 kind) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), 0, &event);
    WindowRef w = host->hostWindow;
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    SendEventToEventTarget(event, GetWindowEventTarget(w));
    ReleaseEvent(event);
  };
  ui().iTunesPrefs();
  EXPECT_EQ(ui().m_TimerInstalled, 0);
  send(kEventWindowDeactivated);
  EXPECT_EQ(ui().m_OptionsWanted, 1);
  EXPECT_EQ(ui().m_ToolbarWanted, 0);
  EXPECT_EQ(ui().m_ReopenOptions, 0);
  send(kEventWindowActivated);
  EXPECT_EQ(ui().m_ReopenOptions, 1) << "the frame driver reopens the options";
  EXPECT_EQ(ui().m_HostPrefsOpen, 0) << "the host's preferences have closed";
  EXPECT_EQ(ui().m_TimerInstalled, 1);
  // A second activation changes nothing.
  ui().m_ReopenOptions = 0;
  send(kEventWindowActivated);
  EXPECT_EQ(ui().m_ReopenOptions, 0);
}

TEST_F(HostWindow, TheEscapeKeyInTheStabilityModeWaitsForTheSafeViewBeforeItActs) {
  Make(700, 900, 50);
  ui().m_Stability = 1;
  ui().m_BeforeView = 0;
  ui().m_FullScreenTarget = 0;
  host->host->Hide();
  // Switched off, the escape key is the host's while the view is hidden.
  ui().m_EscapeKey = 0;
  EXPECT_EQ(ui().EscapeKeyPressed_1(), eventNotHandledErr);
  EXPECT_EQ(ui().m_LaunchAction, 0);
  // Switched on: the safe view's button is clicked, and the next step waits four idles.
  ui().m_EscapeKey = 1;
  ui().m_AfterView = 3;
  EXPECT_EQ(ui().EscapeKeyPressed_1(), noErr);
  EXPECT_EQ(ui().m_LaunchAction, 2);
  EXPECT_EQ(ui().m_LaunchCountdown, 4);
  host->Frame(2);
  ASSERT_FALSE(presses.empty());
  EXPECT_DOUBLE_EQ(presses.back().x, 681) << "view 3 is clicked as view 1";
  // On the third idle the countdown reaches 1: the second step runs and arms the last one.
  EXPECT_EQ(ui().m_LaunchCountdown, 2);
  host->Frame();
  EXPECT_EQ(ui().m_LaunchAction, 1);
  EXPECT_EQ(ui().m_LaunchCountdown, 4);
}

}  // namespace
