// Carbon events: parameters and their conversions, the order handlers run in and how an event
// is passed on, and window-system input on a toolbox window turned into mouse and window
// events whose "not handled" lets Qt's own handling run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/Controls.h"
#include "toolbox/Events.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Mouse.h"

namespace {

EventRef NewEvent(UInt32 eventClass, UInt32 kind) {
  EventRef event = nullptr;
  CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
  return event;
}

TEST(EventParameters, ConvertBetweenTheirKinds) {
  EventRef e = NewEvent(kEventClassMouse, kEventMouseDown);
  const HIPoint location{10.75, 20.25};
  const WindowPartCode part = inGoAway;
  const UInt32 modifiers = controlKey | shiftKey;
  SetEventParameter(e, kEventParamMouseLocation, typeHIPoint, sizeof location, &location);
  SetEventParameter(e, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
  SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);

  HIPoint hi{0, 0};
  EventParamType actual = 0;
  UInt32 size = 0;
  ASSERT_EQ(GetEventParameter(e, kEventParamMouseLocation, typeHIPoint, &actual, sizeof hi, &size, &hi), noErr);
  EXPECT_EQ(actual, typeHIPoint);
  EXPECT_EQ(size, sizeof hi);
  EXPECT_EQ(hi.x, 10.75);
  Point qd{0, 0};
  ASSERT_EQ(GetEventParameter(e, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof qd, nullptr, &qd), noErr);
  EXPECT_EQ(qd.h, 10);
  EXPECT_EQ(qd.v, 20);
  SInt32 wide = 0;
  ASSERT_EQ(GetEventParameter(e, kEventParamWindowPartCode, typeSInt32, nullptr, sizeof wide, nullptr, &wide), noErr);
  EXPECT_EQ(wide, inGoAway);
  UInt16 narrow = 0;
  ASSERT_EQ(GetEventParameter(e, kEventParamKeyModifiers, typeUInt16, nullptr, sizeof narrow, nullptr, &narrow), noErr);
  EXPECT_EQ(narrow, controlKey | shiftKey);

  // Missing, unconvertible and too small for the buffer.
  EXPECT_EQ(GetEventParameter(e, kEventParamMouseButton, typeMouseButton, nullptr, 2, nullptr, &narrow),
            eventParameterNotFoundErr);
  EXPECT_EQ(GetEventParameter(e, kEventParamMouseLocation, typeUInt32, nullptr, 4, nullptr, &wide), errAECoercionFail);
  EXPECT_EQ(GetEventParameter(e, kEventParamMouseLocation, typeHIPoint, nullptr, 4, nullptr, &wide), paramErr);
  EXPECT_EQ(GetEventClass(e), kEventClassMouse);
  EXPECT_EQ(GetEventKind(e), kEventMouseDown);
  ReleaseEvent(e);
}

// Handlers record their name; each answers as its entry says.
struct Step {
  std::string name;
  OSStatus answer;
  bool callNext = false;
};

struct Recorder {
  std::vector<std::string>* trace;
  Step step;
};

OSStatus Record(EventHandlerCallRef next, EventRef event, void* data) {
  auto* r = static_cast<Recorder*>(data);
  r->trace->push_back(r->step.name);
  if (r->step.callNext) {
    const OSStatus below = CallNextEventHandler(next, event);
    r->trace->push_back(r->step.name + " after " + std::to_string(below));
  }
  return r->step.answer;
}

class HandlerChain : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    window = testsupport::LoadWindow(testsupport::WindowsBundlePath(), "Plain", "Plain");
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    for (EventHandlerRef h : installed) RemoveEventHandler(h);
    DisposeWindow(window);
  }
  void Install(EventTargetRef target, Step step, UInt32 kind = kEventMouseDown) {
    recorders.push_back(std::make_unique<Recorder>(Recorder{&trace, step}));
    const EventTypeSpec type{kEventClassMouse, kind};
    EventHandlerRef ref = nullptr;
    ASSERT_EQ(InstallEventHandler(target, Record, 1, &type, recorders.back().get(), &ref), noErr);
    installed.push_back(ref);
  }
  OSStatus SendDown() {
    EventRef e = NewEvent(kEventClassMouse, kEventMouseDown);
    const OSStatus status = SendEventToEventTarget(e, GetWindowEventTarget(window));
    ReleaseEvent(e);
    return status;
  }
  WindowRef window = nullptr;
  std::vector<std::string> trace;
  std::vector<std::unique_ptr<Recorder>> recorders;
  std::vector<EventHandlerRef> installed;
};

TEST_F(HandlerChain, LatestFirstThenTheApplication) {
  Install(GetApplicationEventTarget(), {"app", eventNotHandledErr});
  Install(GetWindowEventTarget(window), {"first", eventNotHandledErr});
  Install(GetWindowEventTarget(window), {"second", eventNotHandledErr});
  Install(GetWindowEventTarget(window), {"other kind", noErr}, kEventMouseUp);
  EXPECT_EQ(SendDown(), eventNotHandledErr);
  EXPECT_EQ(trace, (std::vector<std::string>{"second", "first", "app"}));
}

TEST_F(HandlerChain, AHandledEventStopsThere) {
  Install(GetApplicationEventTarget(), {"app", eventNotHandledErr});
  Install(GetWindowEventTarget(window), {"taker", noErr});
  Install(GetWindowEventTarget(window), {"passer", eventNotHandledErr});
  EXPECT_EQ(SendDown(), noErr);
  EXPECT_EQ(trace, (std::vector<std::string>{"passer", "taker"}));
}

TEST_F(HandlerChain, CallingTheNextHandlerRunsTheRestOnce) {
  Install(GetApplicationEventTarget(), {"app", noErr});
  Install(GetWindowEventTarget(window), {"wrapper", eventNotHandledErr, true});
  // The wrapper's own answer is the result; the app handler ran inside it, not again.
  EXPECT_EQ(SendDown(), eventNotHandledErr);
  EXPECT_EQ(trace, (std::vector<std::string>{"wrapper", "app", "wrapper after 0"}));
}

OSStatus RemoveItself(EventHandlerCallRef, EventRef, void* data) {
  RemoveEventHandler(*static_cast<EventHandlerRef*>(data));
  return eventNotHandledErr;
}

TEST_F(HandlerChain, AHandlerMayRemoveItselfWhileItRuns) {
  Install(GetWindowEventTarget(window), {"stays", eventNotHandledErr});
  EventHandlerRef self = nullptr;
  const EventTypeSpec type{kEventClassMouse, kEventMouseDown};
  ASSERT_EQ(InstallWindowEventHandler(window, RemoveItself, 1, &type, &self, &self), noErr);
  EXPECT_EQ(SendDown(), eventNotHandledErr);
  EXPECT_EQ(SendDown(), eventNotHandledErr);
  EXPECT_EQ(trace, (std::vector<std::string>{"stays", "stays"}));
}

TEST_F(HandlerChain, PostedEventsWaitForTheEventLoop) {
  Install(GetApplicationEventTarget(), {"app", noErr});
  EventRef e = NewEvent(kEventClassMouse, kEventMouseDown);
  ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard), noErr);
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard), eventAlreadyPostedErr);
  ReleaseEvent(e);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
  QCoreApplication::processEvents();
  EXPECT_EQ(trace, (std::vector<std::string>{"app"}));
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
}

// What the window's handler saw of one event.
struct Seen {
  UInt32 eventClass = 0, kind = 0;
  WindowPartCode part = -1;
  HIPoint location{-1, -1};
  UInt32 modifiers = 0;
  EventMouseButton button = 0;
  UInt32 clicks = 0;
};

struct Watch {
  std::vector<Seen> seen;
  OSStatus answer = eventNotHandledErr;
};

OSStatus Look(EventHandlerCallRef, EventRef event, void* data) {
  auto* watch = static_cast<Watch*>(data);
  Seen s;
  s.eventClass = GetEventClass(event);
  s.kind = GetEventKind(event);
  GetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, nullptr, sizeof s.part, nullptr, &s.part);
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof s.location, nullptr, &s.location);
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof s.modifiers, nullptr, &s.modifiers);
  GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof s.button, nullptr, &s.button);
  GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof s.clicks, nullptr, &s.clicks);
  watch->seen.push_back(s);
  return watch->answer;
}

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    window = testsupport::LoadWindow(testsupport::WindowsBundlePath(), "Plain", "Plain");
    ASSERT_NE(window, nullptr);
    const Rect at{100, 300, 300, 620};
    SetWindowBounds(window, kWindowContentRgn, &at);
    const EventTypeSpec types[] = {{kEventClassMouse, kEventMouseDown},    {kEventClassMouse, kEventMouseUp},
                                   {kEventClassMouse, kEventMouseMoved},   {kEventClassMouse, kEventMouseDragged},
                                   {kEventClassWindow, kEventWindowClose}, {kEventClassWindow, kEventWindowActivated}};
    InstallWindowEventHandler(window, Look, 6, types, &watch, &handler);
    testsupport::ShowAndWait(window);
    ASSERT_TRUE(IsWindowVisible(window));
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    origin = QPointF(content.left, content.top);
  }
  void TearDown() override {
    RemoveEventHandler(handler);
    DisposeWindow(window);
  }
  QPushButton* Button() { return toolbox::WindowWidget(window)->findChild<QPushButton*>("button"); }
  WindowRef window = nullptr;
  EventHandlerRef handler = nullptr;
  Watch watch;
  QPointF origin;
};

TEST_F(WindowInput, MouseInputBecomesMouseEventsInGlobalCoordinates) {
  const QPointF at = origin + QPointF(150.5, 20.25);
  testsupport::SendMouseMove(window, at);
  testsupport::SendMousePress(window, at, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
  testsupport::SendMouseMove(window, at + QPointF(3, 4), Qt::LeftButton);
  testsupport::SendMouseRelease(window, at + QPointF(3, 4));
  testsupport::SendMousePress(window, at + QPointF(3, 4), Qt::RightButton);
  ASSERT_EQ(watch.seen.size(), 5u);
  const UInt32 kinds[] = {kEventMouseMoved, kEventMouseDown, kEventMouseDragged, kEventMouseUp, kEventMouseDown};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(watch.seen[i].kind, kinds[i]) << i;
    EXPECT_EQ(watch.seen[i].part, inContent) << i;
  }
  EXPECT_DOUBLE_EQ(watch.seen[1].location.x, at.x());
  EXPECT_DOUBLE_EQ(watch.seen[1].location.y, at.y());
  EXPECT_EQ(watch.seen[1].modifiers, UInt32(controlKey | optionKey));
  EXPECT_EQ(watch.seen[1].button, kEventMouseButtonPrimary);
  EXPECT_EQ(watch.seen[1].clicks, 1u);
  EXPECT_EQ(watch.seen[2].button, kEventMouseButtonPrimary);
  EXPECT_DOUBLE_EQ(watch.seen[3].location.x, at.x() + 3);
  EXPECT_EQ(watch.seen[4].button, kEventMouseButtonSecondary);
}

TEST_F(WindowInput, AHandledPressNeverReachesTheWidget) {
  int clicks = 0;
  QObject::connect(Button(), &QPushButton::clicked, [&] { ++clicks; });
  const QPointF onButton = origin + QPointF(40, 20);
  // Not handled: the button gets the press and clicks.
  testsupport::SendMousePress(window, onButton);
  testsupport::SendMouseRelease(window, onButton);
  EXPECT_EQ(clicks, 1);
  // Handled: the button never saw the press, so the release does not click it.
  watch.answer = noErr;
  testsupport::SendMousePress(window, onButton + QPointF(0, 1));
  testsupport::SendMouseRelease(window, onButton + QPointF(0, 1));
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInput, TheButtonStateFollowsTheEvents) {
  // The toolbox's Button(), not the fixture's widget of that name.
  const QPointF at = origin + QPointF(200, 100);
  testsupport::SendMousePress(window, at);
  EXPECT_TRUE(StillDown());
  EXPECT_TRUE(::Button());
  testsupport::SendMouseRelease(window, at);
  EXPECT_FALSE(StillDown());
  EXPECT_FALSE(::Button());
  // Button() is the primary button; StillDown() any of them.
  testsupport::SendMousePress(window, at, Qt::RightButton);
  EXPECT_TRUE(StillDown());
  EXPECT_FALSE(::Button());
  testsupport::SendMouseRelease(window, at, Qt::RightButton);
  EXPECT_FALSE(StillDown());
  EXPECT_FALSE(::Button());
}

TEST_F(WindowInput, TheCloseBoxIsAPressOnItsPartThenAClose) {
  // Not handled: both events are seen and Qt closes (hides) the window.
  EXPECT_TRUE(toolbox::WindowWidget(window)->close());
  EXPECT_FALSE(IsWindowVisible(window));
  ASSERT_EQ(watch.seen.size(), 2u);
  EXPECT_EQ(watch.seen[0].eventClass, kEventClassMouse);
  EXPECT_EQ(watch.seen[0].kind, kEventMouseDown);
  EXPECT_EQ(watch.seen[0].part, inGoAway);
  EXPECT_EQ(watch.seen[1].eventClass, kEventClassWindow);
  EXPECT_EQ(watch.seen[1].kind, kEventWindowClose);
}

TEST_F(WindowInput, AHandledCloseBoxKeepsTheWindow) {
  watch.answer = noErr;
  EXPECT_FALSE(toolbox::WindowWidget(window)->close());
  EXPECT_TRUE(IsWindowVisible(window));
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_EQ(watch.seen[0].part, inGoAway);
}

OSStatus DisposeOwnWindow(EventHandlerCallRef, EventRef event, void*) {
  WindowRef w = nullptr;
  GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof w, nullptr, &w);
  DisposeWindow(w);
  return noErr;
}

TEST_F(WindowInput, AWindowMayGoFromItsOwnHandler) {
  const EventTypeSpec type{kEventClassMouse, kEventMouseDown};
  EventHandlerRef disposer = nullptr;
  InstallWindowEventHandler(window, DisposeOwnWindow, 1, &type, nullptr, &disposer);
  testsupport::SendMousePress(window, origin + QPointF(200, 100));
  EXPECT_EQ(GetWindowPort(window), nullptr);  // gone
  QCoreApplication::processEvents();
  testsupport::SendMouseRelease(window, origin + QPointF(200, 100));  // to a window that is no more
  EXPECT_EQ(RemoveEventHandler(disposer), paramErr);                  // its handlers went with it
}

TEST_F(WindowInput, ActivationIsAWindowEvent) {
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(toolbox::WindowWidget(window), &activate);
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_EQ(watch.seen[0].eventClass, kEventClassWindow);
  EXPECT_EQ(watch.seen[0].kind, kEventWindowActivated);
}

}  // namespace
