// The installer's window flow in this process, on the virtual clock, with the real installer
// bundle, script runner and player: the install click shows the progress before the copy, the
// sheets follow whether a player runs and lead to quitting it, the demonstration or the end; a
// failed copy says why in the window and the program's status; a broken bundle stops at start-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <string>

#include "installer/C_MarlivoInstaller.h"
#include "tests/installer/InstallerHome.h"
#include "tests/support/TestSupport.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Timing.h"

namespace {

using installertest::CarriedBundle;
using installertest::Exists;
using installertest::InstallerHome;
using installertest::WriteFile;

class WindowFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(home.valid());
    // The installer finds its bundle by identifier, as it does inside it.
    const std::string app = installertest::InstallerApp();
    CFStringRef path = CFStringCreateWithCString(nullptr, app.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    ASSERT_NE(CFBundleCreate(nullptr, url), nullptr);
    CFRelease(url);
    CFRelease(path);
    toolbox::UseVirtualClock(0);
  }

  void Start() {
    installer.Go();
    ASSERT_NE(installer.MainWindow(), nullptr);
    QCoreApplication::processEvents();
  }

  // One tick of the installer's 0.2 s timer.
  void Tick() {
    toolbox::AdvanceVirtualClock(200000);
    QCoreApplication::processEvents();
  }
  // Ticks until the installation has run (the progress is hidden again), at most three seconds' worth.
  void TickUntilInstalled() {
    for (int i = 0; i < 15 && IsControlVisible(Control("PROG")); ++i) Tick();
    EXPECT_FALSE(IsControlVisible(Control("PROG"))) << "the installation ran";
  }

  ControlRef Control(const char (&signature)[5]) {
    ControlID id = {FOUR_CHAR_CODE(signature), 0};
    ControlRef control = nullptr;
    GetControlByID(installer.MainWindow(), &id, &control);
    return control;
  }
  static std::string Text(ControlRef control) {
    CFStringRef text = nullptr;
    if (!control ||
        GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, Size(sizeof text), &text,
                       nullptr) != noErr ||
        !text)
      return {};
    char buffer[2048];
    const bool ok = CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(text);
    return ok ? buffer : "";
  }
  // Clicks a button of the sheet now shown (or of the main window), as the user would.
  void Click(const char* buttonName) {
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->findChild<QPushButton*>(buttonName)) top = w;
    ASSERT_NE(top, nullptr) << "no visible window has the button " << buttonName;
    top->findChild<QPushButton*>(buttonName)->click();
    QCoreApplication::processEvents();
  }

  InstallerHome home;
  C_MarlivoInstaller installer;
};

TEST_F(WindowFlow, InstallClickShowsTheProgressBeforeTheCopyStarts) {
  Start();
  EXPECT_TRUE(IsWindowVisible(installer.MainWindow()));
  EXPECT_EQ(Text(Control("DEST")), home.installed()) << "the window says where the plug-in goes";
  EXPECT_EQ(Text(Control("STAT")), "Nothing has been changed yet.");
  EXPECT_TRUE(IsControlVisible(Control("INSL")));
  EXPECT_FALSE(IsControlVisible(Control("PROG")));
  // The banner's text is drawn white on the dark banner.
  const QImage banner = toolbox::WindowWidget(installer.MainWindow())->grab().toImage().copy(0, 0, 480, 64);
  int white = 0;
  for (int y = 0; y < banner.height(); ++y)
    for (int x = 0; x < banner.width(); ++x) white += qGray(banner.pixel(x, y)) > 240;
  EXPECT_GT(white, 500) << "white banner text";

  Click("install");
  EXPECT_FALSE(IsControlVisible(Control("INSL")));
  EXPECT_EQ(Text(Control("INSL")), "Installing...");
  EXPECT_TRUE(IsControlVisible(Control("PROG")));
  EXPECT_NE(Text(Control("STAT")).find("Copying Marlivo to " + home.installed()), std::string::npos);
  Tick();
  // The window has been drawn with the progress, and nothing is copied yet.
  EXPECT_TRUE(IsControlVisible(Control("PROG")));
  EXPECT_FALSE(Exists(home.installed()));

  TickUntilInstalled();
  EXPECT_TRUE(installertest::SameTree(home.installed(), CarriedBundle()));
  EXPECT_FALSE(IsControlVisible(Control("PROG")));
  EXPECT_EQ(Text(Control("STAT")), "Marlivo is installed in " + home.installed() + ".");
  EXPECT_EQ(installer.SheetName(), "DemoMarlivo") << "no player is running";
  EXPECT_EQ(installer.ExitStatus(), 0);

  Click("demoNo");
  EXPECT_TRUE(installer.Ended());
  EXPECT_EQ(installer.SheetName(), "");
}

// With a player running: quit it from the sheet, then start the demonstration.
TEST_F(WindowFlow, RunningPlayerIsQuitAndTheDemonstrationStarted) {
  QProcess* player = home.StartPlayer();
  ASSERT_TRUE(home.WaitForPlayer(true));
  const long firstPid = home.PlayerPid();
  Start();
  Click("install");
  TickUntilInstalled();
  ASSERT_EQ(installer.SheetName(), "iTunesRunning");

  Click("runningQuit");
  EXPECT_EQ(installer.SheetName(), "Remember");
  // The quit script runs in the background; the player ends as from its Quit item.
  ASSERT_TRUE(player->waitForFinished(30000));
  EXPECT_EQ(player->exitCode(), 0);

  Click("rememberGo");
  EXPECT_EQ(installer.SheetName(), "");
  EXPECT_EQ(Text(Control("STAT")), "The demonstration starts in marlivo-player.");
  ASSERT_TRUE(home.WaitForPlayer(true)) << "the demonstration's player answers";
  EXPECT_NE(home.PlayerPid(), firstPid);
  EXPECT_FALSE(installer.Ended());
}

TEST_F(WindowFlow, NotNowLeavesThePlayerRunningUntilNextTime) {
  home.StartPlayer();
  ASSERT_TRUE(home.WaitForPlayer(true));
  Start();
  Click("install");
  TickUntilInstalled();
  ASSERT_EQ(installer.SheetName(), "iTunesRunning");
  Click("runningNope");
  EXPECT_EQ(installer.SheetName(), "NextTime");
  Click("nextDone");
  EXPECT_TRUE(installer.Ended());
  EXPECT_EQ(installer.ExitStatus(), 0);
  EXPECT_NE(home.PlayerPid(), 0) << "the player was not asked to quit";
}

// When the control socket cannot be believed (another user's), the window says it cannot tell
// whether the player runs and offers neither quitting nor the demonstration.
TEST_F(WindowFlow, AnUnknownPlayerStateIsShown) {
  std::string why;
  if (!home.StartForeignSocket(&why)) GTEST_SKIP() << why;
  Start();
  Click("install");
  TickUntilInstalled();
  EXPECT_EQ(Text(Control("STAT")), "Marlivo is installed in " + home.installed() +
                                       ". Whether marlivo-player is running could not be told: if it is, quit it "
                                       "and start it again.");
  EXPECT_EQ(installer.SheetName(), "");
  EXPECT_EQ(installer.ExitStatus(), 0);
}

// A copy that fails says why in the window and in the exit status, and can be tried again.
TEST_F(WindowFlow, FailedCopyIsShownAndCanBeTriedAgain) {
  const std::string blocker = home.home() + "/.local/share/marlivo-player";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home.home() + "/.local/share")));
  WriteFile(blocker, "a file where the player's folder belongs");
  Start();
  Click("install");
  TickUntilInstalled();
  const std::string status = Text(Control("STAT"));
  EXPECT_EQ(status.rfind("Marlivo was not installed: ", 0), 0u) << status;
  EXPECT_NE(status.find(blocker), std::string::npos) << status;
  EXPECT_EQ(installer.ExitStatus(), 1);
  EXPECT_EQ(installer.SheetName(), "");
  EXPECT_FALSE(IsControlVisible(Control("PROG")));
  EXPECT_TRUE(IsControlVisible(Control("INSL")));
  EXPECT_EQ(Text(Control("INSL")), "Try Again");

  ASSERT_EQ(std::remove(blocker.c_str()), 0);
  Click("install");
  TickUntilInstalled();
  EXPECT_EQ(installer.ExitStatus(), 0);
  EXPECT_TRUE(installertest::SameTree(home.installed(), CarriedBundle()));
  EXPECT_EQ(installer.SheetName(), "DemoMarlivo");
}

TEST_F(WindowFlow, QuitCommandEndsTheProgramOtherCommandsPassOn) {
  Start();
  HICommand other{0, FOUR_CHAR_CODE("abcd"), {nullptr, 0}};
  EXPECT_EQ(ProcessHICommand(&other), eventNotHandledErr);
  EXPECT_FALSE(installer.Ended());
  HICommand quit{0, FOUR_CHAR_CODE("quit"), {nullptr, 0}};
  EXPECT_EQ(ProcessHICommand(&quit), noErr);
  EXPECT_TRUE(installer.Ended());
  EXPECT_FALSE(Exists(home.installed())) << "quitting installs nothing";
}

// The menu bar of the window file lies along the top of the main window, above the content
// the port covers, and its Quit item ends the program.
TEST_F(WindowFlow, MenuBarShowsAboveTheWindowAndItsQuitItemEndsTheProgram) {
  Start();
  QWidget* top = toolbox::WindowWidget(installer.MainWindow());
  ASSERT_NE(top, nullptr);
  QMenuBar* bar = top->findChild<QMenuBar*>("MenuBar");
  ASSERT_NE(bar, nullptr) << "the installer's menu bar is in its window";
  ASSERT_EQ(bar->actions().size(), 1);
  QMenu* menu = bar->actions().first()->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title().toStdString(), "Marlivo Installer");
  Rect port{};
  GetWindowBounds(installer.MainWindow(), kWindowGlobalPortRgn, &port);
  EXPECT_EQ(port.bottom - port.top, 330) << "the menu bar takes nothing from the content";
  EXPECT_GE(bar->geometry().bottom() + 1, 1);
  EXPECT_LE(bar->geometry().bottom() + 1, top->findChild<QWidget*>("MainWindow")->geometry().top());

  ASSERT_FALSE(menu->actions().isEmpty());
  QAction* quitItem = menu->actions().first();
  EXPECT_EQ(quitItem->text().toStdString(), "Quit Marlivo Installer");
  quitItem->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(installer.Ended());
}

TEST_F(WindowFlow, CloseBoxEndsTheProgram) {
  Start();
  toolbox::WindowWidget(installer.MainWindow())->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(installer.Ended());
}

// An installer bundle (found by the installer's identifier) with only the given window file.
void MakeBrokenInstallerBundle(const std::string& root, const char* windowFile) {
  const std::string contents = root + "/MarlivoInstaller.app/Contents";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(contents + "/Resources")));
  WriteFile(contents + "/Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>" MARLIVO_INSTALLER_BUNDLE_ID
                                      "</string></dict></plist>");
  if (windowFile) WriteFile(contents + "/Resources/main.ui", windowFile);
  CFStringRef path =
      CFStringCreateWithCString(nullptr, (root + "/MarlivoInstaller.app").c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(path);
}

struct Broken {
  const char* name;
  const char* windowFile;  // null: none at all
  const char* said;        // what standard error shows before the assertion
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class BrokenInstallerBundle : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenInstallerBundle, StopsAtStartUpWithTheFailedAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the build tree, not a temporary folder: the dying child could not remove one.
  const std::string root = testsupport::BuildDir() + "/test-output/broken-installer/" + GetParam().name;
  EXPECT_DEATH(
      {
        testsupport::EnsureApplication();
        MakeBrokenInstallerBundle(root, GetParam().windowFile);
        C_MarlivoInstaller installer;
        installer.Go();
      },
      std::string(GetParam().said) + "C_MarlivoInstaller\\.cpp:[0-9]+: failed assertion `err == noErr'");
}

INSTANTIATE_TEST_SUITE_P(Installer, BrokenInstallerBundle,
                         ::testing::Values(Broken{"NoWindowFile", nullptr, ""},
                                           Broken{"NoMenuBar",
                                                  "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"main\">"
                                                  "<widget class=\"QWidget\" name=\"MainWindow\"/></widget></ui>",
                                                  "has no menu bar \"MenuBar\".*"},
                                           Broken{"NoMainWindow",
                                                  "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"main\">"
                                                  "<widget class=\"QMenuBar\" name=\"MenuBar\"/>"
                                                  "<widget class=\"QWidget\" name=\"Other\"/></widget></ui>",
                                                  "has no window \"MainWindow\".*"}),
                         [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

}  // namespace
