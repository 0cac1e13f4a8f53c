// The host's own window as a toolbox window, synthetic mouse and key events posted into the
// program's queue, the mouse state, the cursor and the display under a window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/CoreGraphics.h"
#include "toolbox/Displays.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Mouse.h"
#include "toolbox/QuickDraw.h"

namespace {

SInt16 Clamp(int v) { return SInt16(v); }

struct Seen {
  UInt32 eventClass, kind;
  HIPoint location;
  EventMouseButton button;
  char character;
};

OSStatus Look(EventHandlerCallRef, EventRef event, void* data) {
  Seen s{GetEventClass(event), GetEventKind(event), {-1, -1}, 0, 0};
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof s.location, nullptr, &s.location);
  GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof s.button, nullptr, &s.button);
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &s.character);
  static_cast<std::vector<Seen>*>(data)->push_back(s);
  return eventNotHandledErr;
}

// A host window like the player's: a menu bar above a content of a 76-pixel bar and a view.
class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    main = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    button = new QPushButton("View", central);
    button->setFixedSize(24, 20);
    layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
    main->setCentralWidget(central);
    quit = main->menuBar()->addMenu("File")->addAction("Quit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    main->setGeometry(100, 100, 400, 300);
    port = toolbox::NewWindowPort(400, 300);
    window = toolbox::NewHostWindow(main.get(), central, port);
    ASSERT_NE(window, nullptr);
    const EventTypeSpec types[] = {{kEventClassMouse, kEventMouseDown},
                                   {kEventClassMouse, kEventMouseUp},
                                   {kEventClassMouse, kEventMouseMoved},
                                   {kEventClassKeyboard, kEventRawKeyDown},
                                   {kEventClassWindow, kEventWindowBoundsChanged}};
    InstallWindowEventHandler(window, Look, 5, types, &seen, &handler);
  }
  void TearDown() override {
    RemoveEventHandler(handler);
    DisposeWindow(window);
    main.reset();
    toolbox::DisposeWindowPort(port);
    toolbox::SetMouseFromEventsOnly(false);
  }
  QPoint ButtonCentre() { return button->mapToGlobal(button->rect().center()); }
  void RunEventLoop() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  std::unique_ptr<QMainWindow> main;
  QPushButton* button = nullptr;
  QAction* quit = nullptr;
  CGrafPtr port = nullptr;
  WindowRef window = nullptr;
  EventHandlerRef handler = nullptr;
  std::vector<Seen> seen;
};

TEST_F(HostWindow, ItsPortBoundsAreItsContent) {
  main->show();
  testsupport::ShowAndWait(window);
  EXPECT_EQ(GetWindowPort(window), port);
  EXPECT_EQ(GetWindowFromPort(port), window);
  EXPECT_EQ(toolbox::WindowOfWidget(button), window);
  Rect content;
  GetWindowBounds(window, kWindowGlobalPortRgn, &content);
  const QPoint origin = main->centralWidget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(content.left, origin.x());
  EXPECT_EQ(content.top, origin.y());  // below the menu bar
  EXPECT_GT(content.top, main->geometry().top());
  EXPECT_EQ(content.right - content.left, main->centralWidget()->width());
  EXPECT_EQ(FrontNonFloatingWindow(), window);
  // Moving the content moves the whole window with it.
  const Rect moved{Clamp(content.top + 40), Clamp(content.left + 30), Clamp(content.bottom + 40),
                   Clamp(content.right + 30)};
  SetWindowBounds(window, kWindowGlobalPortRgn, &moved);
  GetWindowBounds(window, kWindowGlobalPortRgn, &content);
  EXPECT_EQ(content.left, moved.left);
  EXPECT_EQ(content.top, moved.top);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().kind, kEventWindowBoundsChanged);
}

TEST_F(HostWindow, APostedClickArrivesLaterThroughTheHandlersAndClicksTheButton) {
  main->show();
  testsupport::ShowAndWait(window);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  const QPoint at = ButtonCentre();
  const QPoint cursor = QCursor::pos();
  const CGPoint p{double(at.x()), double(at.y())};
  RunEventLoop();
  seen.clear();
  CGPostMouseEvent(p, false, 1, true);
  CGPostMouseEvent(p, false, 1, false);
  EXPECT_TRUE(seen.empty());  // nothing happens inside the call
  RunEventLoop();
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, kEventMouseDown);
  EXPECT_EQ(seen[0].button, kEventMouseButtonPrimary);
  EXPECT_DOUBLE_EQ(seen[0].location.x, at.x());
  EXPECT_EQ(seen[1].kind, kEventMouseUp);
  EXPECT_EQ(QCursor::pos(), cursor);  // the visible cursor stayed
  // A move with no button changed is a move.
  CGPostMouseEvent(CGPoint{p.x + 5, p.y}, false, 1, false);
  RunEventLoop();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].kind, kEventMouseMoved);
}

TEST_F(HostWindow, AHeadlessHostWindowTakesInputWithoutBeingShown) {
  toolbox::SetWindowShownOffscreen(window, true);
  toolbox::SetMouseFromEventsOnly(true);
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(FrontNonFloatingWindow(), window);
  main->layout()->activate();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  const QPoint at = ButtonCentre();
  CGPostMouseEvent(CGPoint{double(at.x()), double(at.y())}, false, 1, true);
  RunEventLoop();
  EXPECT_TRUE(StillDown());
  Point mouse;
  GetGlobalMouse(&mouse);
  EXPECT_EQ(mouse.h, at.x());
  EXPECT_EQ(mouse.v, at.y());
  // GetMouse is local to the current port's window.
  CGrafPtr previous = nullptr;
  GetPort(&previous);
  SetPort(port);
  GetMouse(&mouse);
  SetPort(previous);
  Rect content;
  GetWindowBounds(window, kWindowGlobalPortRgn, &content);
  EXPECT_EQ(mouse.h, at.x() - content.left);
  EXPECT_EQ(mouse.v, at.y() - content.top);
  CGPostMouseEvent(CGPoint{double(at.x()), double(at.y())}, false, 1, false);
  RunEventLoop();
  EXPECT_FALSE(StillDown());
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(seen.size(), 2u);
}

TEST_F(HostWindow, CommandQTriggersTheQuitShortcutLater) {
  main->show();
  testsupport::ShowAndWait(window);
  main->activateWindow();
  int quits = 0;
  QObject::connect(quit, &QAction::triggered, [&] { ++quits; });
  CGPostKeyboardEvent(0, 55, true);
  CGPostKeyboardEvent('Q', 12, true);
  CGPostKeyboardEvent('Q', 12, false);
  CGPostKeyboardEvent(0, 55, false);
  EXPECT_EQ(quits, 0);
  RunEventLoop();
  EXPECT_EQ(quits, 1);
}

TEST_F(HostWindow, APostedKeyIsAKeyboardEventOfTheWindow) {
  toolbox::SetWindowShownOffscreen(window, true);
  CGPostKeyboardEvent('a', 0, true);
  RunEventLoop();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].eventClass, kEventClassKeyboard);
  EXPECT_EQ(seen[0].character, 'a');
}

TEST_F(HostWindow, PointsGoBetweenGlobalAndTheCurrentPort) {
  Rect content;
  GetWindowBounds(window, kWindowGlobalPortRgn, &content);
  CGrafPtr previous = nullptr;
  GetPort(&previous);
  SetPort(port);
  Point p{SInt16(content.top + 7), SInt16(content.left + 9)};
  GlobalToLocal(&p);
  EXPECT_EQ(p.v, 7);
  EXPECT_EQ(p.h, 9);
  LocalToGlobal(&p);
  EXPECT_EQ(p.v, content.top + 7);
  SetPort(previous);
  // Top and left edges are inside, bottom and right ones outside.
  const Rect r{10, 20, 30, 40};
  EXPECT_TRUE(PtInRect(Point{10, 20}, &r));
  EXPECT_FALSE(PtInRect(Point{30, 20}, &r));
  EXPECT_FALSE(PtInRect(Point{10, 40}, &r));
  EXPECT_TRUE(PtInRect(Point{29, 39}, &r));
  EXPECT_FALSE(PtInRect(Point{15, 25}, nullptr));
}

TEST_F(HostWindow, TheCursorHidesAndShows) {
  HideCursor();
  EXPECT_TRUE(toolbox::IsCursorHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  HideCursor();  // calls do not nest
  InitCursor();
  EXPECT_FALSE(toolbox::IsCursorHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(HostWindow, TheDisplayShowingMostOfTheWindowIsItsDevice) {
  toolbox::DisplayDescription left, right;
  left.widthPixels = 1000;
  left.heightPixels = 800;
  right.x = 1000;
  right.widthPixels = 1280;
  right.heightPixels = 1024;
  toolbox::SetDisplaysForTesting({left, right});
  main->setGeometry(1100, 100, 300, 200);
  GDHandle device = nullptr, first = nullptr;
  Rect r;
  ASSERT_EQ(GetWindowGreatestAreaDevice(window, kWindowGlobalPortRgn, &device, &r), noErr);
  EXPECT_EQ(r.left, 1000);
  EXPECT_EQ(r.right, 2280);
  main->setGeometry(900, 100, 300, 200);  // more of it on the second display still
  GetWindowGreatestAreaDevice(window, kWindowGlobalPortRgn, &first, &r);
  EXPECT_EQ(first, device);
  main->setGeometry(50, 50, 300, 200);
  GetWindowGreatestAreaDevice(window, kWindowGlobalPortRgn, &device, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_NE(device, first);
  toolbox::SetDisplaysForTesting({});
}

}  // namespace
