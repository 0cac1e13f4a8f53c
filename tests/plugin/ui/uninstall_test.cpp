// The uninstaller on a home folder of the test's own, with spaces and quotes in its path: it
// removes the plug-in's bundle and its data folder and nothing else (not what a link planted in
// them points to, not a neighbouring plug-in), clears the settings for good, and asks the host
// to quit with Command-Q through the host's event queue.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/plugin/ui/ui_support.h"
#include "toolbox/Folders.h"
#include "toolbox/Preferences.h"
#include "toolbox/Removal.h"

namespace {

using uitest::UITest;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void Write(const std::string& path) { std::ofstream(path) << "x"; }

void MakePath(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_Name(name) {
    const char* old = std::getenv(name);
    m_HadOld = old != nullptr;
    if (old) m_Old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_HadOld)
      setenv(m_Name, m_Old.c_str(), 1);
    else
      unsetenv(m_Name);
  }

 private:
  const char* m_Name;
  std::string m_Old;
  bool m_HadOld = false;
};

// Counts the quit keystrokes that reach a window of the program.
class QuitKeys : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched)) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Q && (key->modifiers() & Qt::ControlModifier)) ++count;
    }
    return false;
  }
};

class Uninstall : public UITest {
 public:
  void SetUp() override {
    UITest::SetUp();
    // FreshDir gives each test a folder of its own: the tests of this file may run side by side.
    home = testsupport::FreshDir("uicmd-uninstall") + "/Ana's \"home\" folder";
    m_Home = std::make_unique<ScopedEnv>("HOME", home);
    m_Data = std::make_unique<ScopedEnv>("XDG_DATA_HOME", home + "/.local/share");
    plugins = toolbox::UserFolderPath(std::string(toolbox::kPlugInsFolderName));
    support = toolbox::UserFolderPath(std::string(toolbox::kApplicationSupportFolderName) + "/Marlivo");
    ASSERT_FALSE(plugins.empty());
    ASSERT_FALSE(support.empty());
    ASSERT_EQ(plugins.rfind(home, 0), 0u) << plugins;

    bundle = plugins + "/Marlivo.bundle";
    MakePath(bundle + "/Contents/Resources");
    Write(bundle + "/Contents/Info.plist");
    Write(bundle + "/Contents/Resources/help.html");
    MakePath(support + "/cache");
    Write(support + "/cache/covers.db");
    // Things that are not Marlivo's: a neighbouring plug-in, and a folder outside that links
    // inside Marlivo's folders point to.
    MakePath(plugins + "/Other.bundle");
    Write(plugins + "/Other.bundle/keep");
    outside = home + "/Music";
    MakePath(outside + "/Albums");
    Write(outside + "/Albums/song.flac");
    Write(outside + "/notes.txt");
    ASSERT_EQ(::symlink(outside.c_str(), (bundle + "/Contents/Resources/Music").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/notes.txt").c_str(), (support + "/notes").c_str()), 0);
    ASSERT_EQ(::symlink("../../..", (bundle + "/Contents/up").c_str()), 0);

    QCoreApplication::instance()->installEventFilter(&keys);
  }
  void TearDown() override {
    // A keystroke a test left in the queue is not the next test's.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&keys);
    m_Data.reset();
    m_Home.reset();
    UITest::TearDown();
  }

  std::string home, plugins, support, bundle, outside;
  QuitKeys keys;
  std::unique_ptr<ScopedEnv> m_Home, m_Data;
};

TEST_F(Uninstall, RemovesOnlyMarlivosFilesClearsTheSettingsAndQuits) {
  ui->m_Preferences.Write("Layout", 4, true);
  ui->m_Preferences.Write("ShowH", 1, true);
  ui->m_Preferences.Save();
  ASSERT_EQ(Send("mvpf"), noErr);
  ASSERT_EQ(Send("unin"), noErr);
  ASSERT_TRUE(IsWindowVisible(ui->m_UnInstallWindow.WinRef()));

  const int clears = ui->clearAllPreferences;
  ASSERT_EQ(Send("unok"), noErr);
  EXPECT_FALSE(IsWindowVisible(ui->m_UnInstallWindow.WinRef()));
  EXPECT_EQ(ui->clearAllPreferences, clears + 1);
  EXPECT_FALSE(Exists(bundle));
  EXPECT_FALSE(Exists(support));
  EXPECT_TRUE(Exists(plugins + "/Other.bundle/keep"));
  EXPECT_TRUE(Exists(outside + "/Albums/song.flac"));
  EXPECT_TRUE(Exists(outside + "/notes.txt"));
  EXPECT_TRUE(Exists(home + "/.local/share"));

  // The keystroke waits in the event queue: the host quits after the command has returned.
  EXPECT_EQ(keys.count, 0);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(keys.count, 1);

  // The quit's cleanup writes nothing back: the next run of the host finds no settings.
  ui->CleanUp();
  toolbox::ForgetPreferences();
  EXPECT_EQ(ui->m_Preferences.Read("Layout", true), 0);
  EXPECT_EQ(ui->m_Preferences.Read("Version", true), 0);
  EXPECT_EQ(ui->m_Preferences.Read("ShowH", true), 1);  // the one key a clear leaves
}

TEST_F(Uninstall, InAHostThatDoesNotQuitTheMenusWorkOnWithoutASecondSetUpOrSettings) {
  ASSERT_EQ(Send("mvpf"), noErr);
  ASSERT_EQ(Send("unin"), noErr);
  const int setUps = ui->lateSetUp;
  const WindowRef options = ui->m_OptionsWindow.WinRef(), toolbar = ui->m_ToolbarWindow.WinRef();
  ASSERT_EQ(Send("unok"), noErr);
  // The quit keystroke arrives, and this host goes on running.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(keys.count, 1);
  Frame(3);

  // The next choices from the menu and the windows use the windows the set-up made.
  ASSERT_EQ(Send("optn"), noErr);
  EXPECT_TRUE(IsWindowVisible(ui->m_OptionsWindow.WinRef()));
  ASSERT_EQ(Send("mvab"), noErr);
  EXPECT_TRUE(IsWindowVisible(ui->m_AboutWindow.WinRef()));
  ASSERT_EQ(Send("lyt2"), noErr);
  EXPECT_EQ(ui->m_LAYT.Value(), 2);
  ASSERT_EQ(Send("mvmn"), noErr);
  host->Show();
  Frame(3);
  EXPECT_EQ(ui->lateSetUp, setUps) << "the set-up ran again";
  EXPECT_EQ(ui->m_OptionsWindow.WinRef(), options);
  EXPECT_EQ(ui->m_ToolbarWindow.WinRef(), toolbar);

  // Nothing comes back into the settings the uninstall removed, not even the menu's own key.
  ui->CleanUp();
  toolbox::ForgetPreferences();
  EXPECT_EQ(ui->m_Preferences.Read("Version", true), 0);
  EXPECT_EQ(ui->m_Preferences.Read("Layout", true), 0);
  const CFStringRef key = CFSTR("Marlivo:MarlivoMenu");
  const CFPropertyListRef menu = CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication);
  EXPECT_EQ(menu, nullptr);
  if (menu) CFRelease(menu);
}

TEST_F(Uninstall, NothingInstalledIsNoFailure) {
  ASSERT_TRUE(toolbox::RemoveItem(bundle));
  ASSERT_TRUE(toolbox::RemoveItem(support));
  // Confirmed in the sheet of the preferences, as a person confirms it.
  ASSERT_EQ(Send("mvpf"), noErr);
  ASSERT_EQ(Send("unin"), noErr);
  testing::internal::CaptureStderr();
  ASSERT_EQ(Send("unok"), noErr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("uninstall:"), std::string::npos) << err;
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(keys.count, 1);  // the host is asked to quit in any case
}

TEST_F(Uninstall, TheBundleBeingALinkRemovesTheLinkOnly) {
  ASSERT_TRUE(toolbox::RemoveItem(bundle));
  MakePath(home + "/elsewhere/Marlivo.bundle/Contents");
  Write(home + "/elsewhere/Marlivo.bundle/Contents/Info.plist");
  ASSERT_EQ(::symlink((home + "/elsewhere/Marlivo.bundle").c_str(), bundle.c_str()), 0);
  ASSERT_EQ(Send("unok"), noErr);
  EXPECT_FALSE(Exists(bundle));
  EXPECT_TRUE(Exists(home + "/elsewhere/Marlivo.bundle/Contents/Info.plist"));
}

TEST_F(Uninstall, CancellingLeavesEverything) {
  const int clears = ui->clearAllPreferences;
  ASSERT_EQ(Send("mvpf"), noErr);
  ASSERT_EQ(Send("unin"), noErr);
  ASSERT_EQ(Send("cncl"), noErr);
  EXPECT_FALSE(IsWindowVisible(ui->m_UnInstallWindow.WinRef()));
  EXPECT_TRUE(Exists(bundle + "/Contents/Info.plist"));
  EXPECT_EQ(ui->clearAllPreferences, clears);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(keys.count, 0);
}

}  // namespace
