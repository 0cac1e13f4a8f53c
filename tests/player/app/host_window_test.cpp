// The player's window as the plug-in sees it in a headless run: a toolbox window behind the
// visualizer's port, scenario mouse, wheel and key steps arriving as its window events, its
// view buttons clicked by synthetic events, and the host's commands passed to the plug-in's
// handlers before the player carries them out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "player/app/HeadlessWindow.h"
#include "player/app/MainWindow.h"
#include "player/host/PluginHost.h"
#include "player/host/Visualizer.h"
#include "player/app/WindowInput.h"
#include "player/library/LibraryScanner.h"
#include "player/playback/PlayerSession.h"
#include "player/scenario/PlayerScenarioTarget.h"
#include "tests/support/TestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/CoreGraphics.h"
#include "toolbox/host/HostWindow.h"

namespace {

struct Seen {
  UInt32 eventClass, kind;
  HIPoint location;
  SInt32 wheel;
  char character;
  UInt32 modifiers;
};

OSStatus Look(EventHandlerCallRef, EventRef event, void* data) {
  Seen s{GetEventClass(event), GetEventKind(event), {-1, -1}, 0, 0, 0};
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof s.location, nullptr, &s.location);
  GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof s.wheel, nullptr, &s.wheel);
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &s.character);
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof s.modifiers, nullptr, &s.modifiers);
  static_cast<std::vector<Seen>*>(data)->push_back(s);
  return eventNotHandledErr;
}

class HeadlessHostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    visualizer.SetAreaSize(320, 240);
    window = std::make_unique<player::HeadlessWindow>(session, visualizer, target);
    // The mouse part on the window, moves and the wheel on the application, as the plug-in
    // installs them.
    const EventTypeSpec onWindow[] = {{kEventClassMouse, kEventMouseDown},
                                      {kEventClassMouse, kEventMouseUp},
                                      {kEventClassKeyboard, kEventRawKeyDown}};
    InstallWindowEventHandler(window->toolboxWindow(), Look, 3, onWindow, &windowSeen, &windowHandler);
    const EventTypeSpec onApp[] = {{kEventClassMouse, kEventMouseMoved}, {kEventClassMouse, kEventMouseWheelMoved}};
    InstallApplicationEventHandler(Look, 2, onApp, &appSeen, &appHandler);
  }
  void TearDown() override {
    RemoveEventHandler(windowHandler);
    RemoveEventHandler(appHandler);
    window.reset();
  }
  Rect Content() {
    Rect r;
    GetWindowBounds(window->toolboxWindow(), kWindowGlobalPortRgn, &r);
    return r;
  }
  player::PluginHost host;
  player::Visualizer visualizer{host};
  player::Library library;
  player::PlayerSession session{host, visualizer, library};
  player::PlayerScenarioTarget target{session, host, visualizer};
  std::unique_ptr<player::HeadlessWindow> window;
  std::vector<Seen> windowSeen, appSeen;
  EventHandlerRef windowHandler = nullptr, appHandler = nullptr;
};

TEST_F(HeadlessHostWindow, IsTheWindowBehindTheVisualizersPort) {
  WindowRef w = window->toolboxWindow();
  EXPECT_EQ(GetWindowFromPort(visualizer.windowPort()), w);
  EXPECT_EQ(FrontNonFloatingWindow(), w);
  EXPECT_TRUE(IsWindowVisible(w));
  const Rect r = Content();
  EXPECT_EQ(r.right - r.left, 320);
  EXPECT_EQ(r.bottom - r.top, 240 + player::kTopBarHeight);
  // A resize step resizes the window with the area.
  target.Resize(500, 300);
  const Rect resized = Content();
  EXPECT_EQ(resized.right - resized.left, 500);
  EXPECT_EQ(resized.bottom - resized.top, 300 + player::kTopBarHeight);
}

TEST_F(HeadlessHostWindow, ScenarioInputArrivesAsItsWindowEvents) {
  target.MouseEvent(player::ScenarioTarget::Mouse::Move, 30, 40, 1);
  target.MouseEvent(player::ScenarioTarget::Mouse::Down, 30, 40, 1);
  target.MouseEvent(player::ScenarioTarget::Mouse::Up, 30, 40, 1);
  target.Wheel(30, 40, -3);
  target.Key("x", player::kScenarioControl);
  const Rect r = Content();
  ASSERT_EQ(windowSeen.size(), 3u);
  EXPECT_EQ(windowSeen[0].kind, kEventMouseDown);
  // Area coordinates lie below the 76-pixel bar of the window's content.
  EXPECT_DOUBLE_EQ(windowSeen[0].location.x, r.left + 30);
  EXPECT_DOUBLE_EQ(windowSeen[0].location.y, r.top + player::kTopBarHeight + 40);
  EXPECT_EQ(windowSeen[1].kind, kEventMouseUp);
  EXPECT_EQ(windowSeen[2].eventClass, kEventClassKeyboard);
  EXPECT_EQ(windowSeen[2].character, 'x');
  EXPECT_EQ(windowSeen[2].modifiers, UInt32(controlKey));
  ASSERT_EQ(appSeen.size(), 2u);  // passed on from the window to the application
  EXPECT_EQ(appSeen[0].kind, kEventMouseMoved);
  EXPECT_EQ(appSeen[1].kind, kEventMouseWheelMoved);
  EXPECT_EQ(appSeen[1].wheel, -3);
}

TEST_F(HeadlessHostWindow, SyntheticClicksPressItsViewButtons) {
  const Rect r = Content();
  for (int view : {3, 2, 1}) {
    const int x = r.left + player::MainWindow::ViewButtonX(r.right - r.left, view);
    const CGPoint at{double(x), double(r.top + 20)};
    CGPostMouseEvent(at, false, 1, true);
    CGPostMouseEvent(at, false, 1, false);
    // A stray release one pixel lower, as the plug-in posts, clicks nothing more.
    CGPostMouseEvent(CGPoint{at.x, at.y + 1}, false, 1, false);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(session.view(), view);
  }
}

OSStatus TakeFull(EventHandlerCallRef, EventRef event, void*) {
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  return command.commandID == FOUR_CHAR_CODE("full") ? noErr : eventNotHandledErr;
}

TEST_F(HeadlessHostWindow, HostCommandsReachThePlugInFirst) {
  std::vector<UInt32> carriedOut;
  toolbox::SetCommandFallback([&](const HICommand& c) { carriedOut.push_back(c.commandID); });
  const EventTypeSpec type{kEventClassCommand, kEventCommandProcess};
  EventHandlerRef taker = nullptr;
  InstallApplicationEventHandler(TakeFull, 1, &type, nullptr, &taker);
  player::ProcessHostCommand(FOUR_CHAR_CODE("full"));  // taken by the plug-in
  player::ProcessHostCommand(FOUR_CHAR_CODE("quit"));  // left to the host
  RemoveEventHandler(taker);
  toolbox::SetCommandFallback(nullptr);
  EXPECT_EQ(carriedOut, (std::vector<UInt32>{FOUR_CHAR_CODE("quit")}));
}

}  // namespace
