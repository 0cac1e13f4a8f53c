// The player's main window as the plug-in sees it: the toolbox window behind the visualizer's
// port with its content below the menu bar, the menu bar as the root menu, view buttons that
// synthetic clicks press, host commands carried out when the plug-in leaves them, and keys that
// reach the plug-in as the same characters through the player's key message and through the
// window's keyboard events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWindow>

#include <string>
#include <vector>

#include "player/app/MainWindow.h"
#include "player/app/PlayerApp.h"
#include "player/app/WindowInput.h"
#include "tests/support/ConfigFolder.h"
#include "tests/support/TestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/CoreGraphics.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    player::Options options;
    options.plugin = testsupport::BuildDir() + "/MarlivoGLTest.bundle";
    options.library = testsupport::FreshDir("main_window_library");
    options.width = 640;
    options.height = 360;
    app = std::make_unique<player::PlayerApp>(options);
    ASSERT_TRUE(app->Start()) << app->error();
    window = std::make_unique<player::MainWindow>(*app);
    window->show();
    QElapsedTimer clock;
    clock.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Settle();
  }
  void TearDown() override {
    window.reset();
    app.reset();
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // The plug-in's settings stay out of the real home folder.
  testsupport::ScopedConfigFolder config{"main_window"};
  std::unique_ptr<player::PlayerApp> app;
  std::unique_ptr<player::MainWindow> window;
};

TEST_F(MainWindowTest, IsAToolboxWindowWhosePortIsTheVisualizers) {
  WindowRef w = window->toolboxWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetWindowFromPort(app->visualizer().windowPort()), w);
  EXPECT_EQ(FrontNonFloatingWindow(), w);
  Rect content;
  GetWindowBounds(w, kWindowGlobalPortRgn, &content);
  const QPoint origin = window->centralWidget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(content.left, origin.x());
  EXPECT_EQ(content.top, origin.y());
  // The port is the content: the 76-pixel bar and the visualizer area.
  Rect port;
  GetWindowPortBounds(w, &port);
  EXPECT_EQ(port.bottom, app->visualizer().areaHeight() + player::kTopBarHeight);
  EXPECT_EQ(port.right, app->visualizer().areaWidth());
}

TEST_F(MainWindowTest, ItsMenuBarIsTheRootMenu) {
  MenuRef root = AcquireRootMenu();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(CountMenuItems(root), window->menuBar()->actions().size());
  ReleaseMenu(root);
}

TEST_F(MainWindowTest, SyntheticClicksPressTheViewButtons) {
  Rect content;
  GetWindowBounds(window->toolboxWindow(), kWindowGlobalPortRgn, &content);
  const int width = content.right - content.left;
  for (int view : {2, 3, 1}) {
    const CGPoint at{double(content.left + player::MainWindow::ViewButtonX(width, view)), double(content.top + 20)};
    CGPostMouseEvent(at, false, 1, true);
    CGPostMouseEvent(at, false, 1, false);
    Settle();
    EXPECT_EQ(app->session().view(), view);
  }
}

TEST_F(MainWindowTest, HostCommandsTheMenusSendAreCarriedOutWhenLeft) {
  ASSERT_FALSE(app->visualizer().fullScreen());
  player::ProcessHostCommand(FOUR_CHAR_CODE("full"));
  Settle();
  EXPECT_TRUE(app->visualizer().fullScreen());
  player::ProcessHostCommand(FOUR_CHAR_CODE("escp"));
  Settle();
  EXPECT_FALSE(app->visualizer().fullScreen());
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  const char* text;  // what a synthetic press carries; the named keys often carry none
  int character;
};

class MainWindowKeys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

OSStatus NoteKeyboardCharacter(EventHandlerCallRef, EventRef event, void* data) {
  char c = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
  static_cast<std::vector<int>*>(data)->push_back(int(UInt8(c)));
  return eventNotHandledErr;
}

// One press typed into the player's window, as the window system delivers it: the plug-in hears
// it twice, as the host's key message and as the window's keyboard event, and both carry the
// same character.
TEST_P(MainWindowKeys, ReachThePluginAsOneCharacterBothWays) {
  const KeyCase& c = GetParam();
  std::vector<int> fromWindow;
  EventHandlerRef handler = nullptr;
  const EventTypeSpec keyDown{kEventClassKeyboard, kEventRawKeyDown};
  ASSERT_EQ(
      InstallWindowEventHandler(window->toolboxWindow(), NoteKeyboardCharacter, 1, &keyDown, &fromWindow, &handler),
      noErr);
  app->host().SetTrace(true);
  testing::internal::CaptureStderr();
  QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
  QCoreApplication::sendEvent(window->windowHandle(), &press);
  QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
  QCoreApplication::sendEvent(window->windowHandle(), &release);
  Settle();
  const std::string trace = testing::internal::GetCapturedStderr();
  app->host().SetTrace(false);
  RemoveEventHandler(handler);

  ASSERT_EQ(fromWindow.size(), 1u);
  EXPECT_EQ(fromWindow[0], c.character) << "the window's keyboard event";
  const std::string message = "vevt what 3 message " + std::to_string(c.character) + "\n";
  EXPECT_NE(trace.find(message), std::string::npos) << "the host's key message; the trace was:\n" << trace;
}

INSTANTIATE_TEST_SUITE_P(Keys, MainWindowKeys,
                         ::testing::Values(KeyCase{"Backspace", Qt::Key_Backspace, "", 8},
                                           KeyCase{"Delete", Qt::Key_Delete, "", 127},
                                           KeyCase{"UpArrow", Qt::Key_Up, "", 30},
                                           KeyCase{"Return", Qt::Key_Return, "\r", 13},
                                           KeyCase{"LetterA", Qt::Key_A, "a", 'a'}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
