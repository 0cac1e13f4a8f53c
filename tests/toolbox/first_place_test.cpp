// Where windows first open: a window with a title bar that nobody has placed opens beside the
// host's window (or over its content when the screen has no room beside it), all of it on the
// screen and clear of the host's menu bar and of the other windows opened; until it is shown it
// follows the host's window; a place the program gives it is kept; a sheet stays on the screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/MacWindows.h"

namespace {

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

QRect Frame(WindowRef w) {
  Rect r{0, 0, 0, 0};
  GetWindowBounds(w, kWindowStructureRgn, &r);
  return ToQRect(r);
}

QRect Content(WindowRef w) {
  Rect r{0, 0, 0, 0};
  GetWindowBounds(w, kWindowContentRgn, &r);
  return ToQRect(r);
}

// A host window like the player's, a menu bar over its content, where the test puts it; and the
// plug-in's windows from the product bundle.
class FirstPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    area = QGuiApplication::primaryScreen()->availableGeometry();
    main = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    central->setMinimumSize(64, 64);
    main->setCentralWidget(central);
    main->menuBar()->addMenu("File")->addAction("Quit");
    port = toolbox::NewWindowPort(400, 300);
    host = toolbox::NewHostWindow(main.get(), central, port);
  }
  void TearDown() override {
    for (WindowRef w : made) DisposeWindow(w);
    DisposeWindow(host);
    main.reset();
    toolbox::DisposeWindowPort(port);
  }
  void ShowHost(const QRect& geometry) {
    main->setGeometry(geometry);
    main->show();
    testsupport::ShowAndWait(host);
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  WindowRef Load(const char* nib, const char* name) {
    WindowRef w = testsupport::LoadWindow(testsupport::ProductBundlePath(), nib, name);
    if (w) made.push_back(w);
    return w;
  }
  // The host's menu bar: from the top of its frame down to its content.
  QRect MenuBarBand() {
    const QRect frame = Frame(host), content = Content(host);
    return QRect(frame.left(), frame.top(), frame.width(), content.top() - frame.top());
  }

  QRect area;
  std::unique_ptr<QMainWindow> main;
  CGrafPtr port = nullptr;
  WindowRef host = nullptr;
  std::vector<WindowRef> made;
};

struct HostPlace {
  const char* name;
  // The host's geometry as fractions of the screen's free area: left, top, width, height.
  double x, y, width, height;
  bool roomBeside;  // the windows fit beside it
};

class FirstPlaceAround : public FirstPlace, public ::testing::WithParamInterface<HostPlace> {};

// The plug-in's windows opened one after another, as a user opens them.
TEST_P(FirstPlaceAround, OpensBesideTheHostOrOverItsContentAllOnTheScreen) {
  const HostPlace& c = GetParam();
  ShowHost(QRect(area.left() + int(c.x * area.width()), area.top() + int(c.y * area.height()),
                 int(c.width * area.width()), int(c.height * area.height())));
  const struct {
    const char* nib;
    const char* window;
  } windows[] = {{"Options", "Options"},
                 {"About", "About"},
                 {"Preferences", "Preferences"},
                 {"Preferences", "Debug"},
                 {"Performance", "Performance"}};
  std::vector<QRect> opened;
  for (const auto& which : windows) {
    SCOPED_TRACE(which.window);
    WindowRef w = Load(which.nib, which.window);
    ASSERT_NE(w, nullptr);
    ShowWindow(w);
    Settle();
    const QRect frame = Frame(w), hostFrame = Frame(host), hostContent = Content(host);
    EXPECT_TRUE(area.contains(frame)) << "on the screen";
    EXPECT_FALSE(frame.intersects(MenuBarBand())) << "clear of the host's menu bar";
    const bool beside = frame.left() > hostFrame.right() || frame.right() < hostFrame.left();
    const bool over = hostContent.contains(frame.topLeft());
    EXPECT_TRUE(beside || over) << "beside the host or over its content";
    if (c.roomBeside) {
      EXPECT_TRUE(beside);
      for (const QRect& other : opened) EXPECT_FALSE(frame.intersects(other)) << "clear of the windows opened before";
    }
    for (const QRect& other : opened) EXPECT_NE(frame.topLeft(), other.topLeft()) << "not on top of another";
    opened.push_back(frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, FirstPlaceAround,
                         ::testing::Values(HostPlace{"Centre", 0.3, 0.25, 0.33, 0.4, true},
                                           HostPlace{"RightEdge", 0.67, 0.1, 0.33, 0.4, true},
                                           HostPlace{"LowOnTheLeftEdge", 0.0, 0.55, 0.33, 0.4, true},
                                           HostPlace{"FillingTheScreen", 0.0, 0.0, 1.0, 0.95, false}),
                         [](const ::testing::TestParamInfo<HostPlace>& info) { return std::string(info.param.name); });

TEST_F(FirstPlace, AWindowNotYetShownFollowsTheHostAndStaysOnceShown) {
  ShowHost(QRect(area.left() + 100, area.top() + 100, 500, 400));
  WindowRef options = Load("Options", "Options");
  ASSERT_NE(options, nullptr);
  const QRect before = Frame(options);
  EXPECT_EQ(before.left(), Frame(host).right() + 1 + 8) << "beside the host from the start";
  main->move(main->pos() + QPoint(60, 40));
  Settle();
  EXPECT_EQ(Frame(options).topLeft(), before.topLeft() + QPoint(60, 40)) << "it follows while hidden";
  ShowWindow(options);
  Settle();
  const QPoint shown = Frame(options).topLeft();
  main->move(main->pos() + QPoint(-50, 30));
  Settle();
  EXPECT_EQ(Frame(options).topLeft(), shown) << "once shown it is the user's";
  HideWindow(options);
  ShowWindow(options);
  EXPECT_EQ(Frame(options).topLeft(), shown) << "and opens again where it was";
}

TEST_F(FirstPlace, APlaceTheProgramGivesIsKeptButASizeIsNoPlace) {
  ShowHost(QRect(area.left() + 100, area.top() + 100, 500, 400));
  WindowRef about = Load("About", "About");
  WindowRef prefs = Load("Preferences", "Preferences");
  ASSERT_NE(about, nullptr);
  ASSERT_NE(prefs, nullptr);
  MoveWindow(about, SInt16(area.left() + 40), SInt16(area.top() + 700), false);
  SizeWindow(prefs, 395, 205, false);
  main->move(main->pos() + QPoint(30, 30));
  Settle();
  ShowWindow(about);
  ShowWindow(prefs);
  Settle();
  EXPECT_EQ(Content(about).topLeft(), QPoint(area.left() + 40, area.top() + 700));
  EXPECT_EQ(Frame(prefs).left(), Frame(host).right() + 1 + 8) << "resized, yet still placed beside the host";
  EXPECT_EQ(Content(prefs).height(), 205);
}

// The uninstall sheet hangs from the top of its parent, yet never below the screen's bottom.
TEST_F(FirstPlace, ASheetStaysOnTheScreen) {
  ShowHost(QRect(area.left() + 100, area.top() + 100, 500, 400));
  WindowRef prefs = Load("Preferences", "Preferences");
  WindowRef sheet = Load("Preferences", "UnInstall");
  ASSERT_NE(prefs, nullptr);
  ASSERT_NE(sheet, nullptr);
  MoveWindow(prefs, SInt16(area.left() + 200), SInt16(area.bottom() - 40), false);
  ShowWindow(prefs);
  ShowSheetWindow(sheet, prefs);
  Settle();
  EXPECT_TRUE(area.contains(Frame(sheet))) << "the sheet " << Frame(sheet).y() << "+" << Frame(sheet).height();
  HideSheetWindow(sheet);
  MoveWindow(prefs, SInt16(area.left() + 200), SInt16(area.top() + 200), false);
  ShowSheetWindow(sheet, prefs);
  Settle();
  EXPECT_EQ(Content(sheet).top(), Content(prefs).top()) << "at the top of its parent when there is room";
  EXPECT_NEAR(Content(sheet).center().x(), Content(prefs).center().x(), 1);
}

}  // namespace
