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

#include "tests/player/app/ui_e2e_support.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kScreenWidth = 1600, kScreenHeight = 900;

// The windows the tests look at, by their titles.
const char* const kPlayer = "Marlivo Player";
const char* const kToolbar = "Marlivo Toolbar";
const char* const kOptions = "Marlivo Options";
const char* const kAbout = "About Marlivo";
const char* const kPerformance = "Marlivo Performance";

// One window as the X server has it: its own area (the content) and its frame (the window
// manager's title bar and borders around it).
struct ShownWindow {
  QRect client, frame;
};

// An X server (Xvfb) of the test's own, on a free display, and openbox managing its windows.
class PrivateDisplay {
 public:
  bool Start(std::string* why) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        return *why = std::string(tool) + " is missing (scripts/debian-packages.txt lists it)", false;
    // The server picks a free display and writes its number on standard output.
    m_Server.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                            "-nolisten", "tcp", "-noreset"});
    if (!m_Server.waitForStarted(10000)) return *why = "Xvfb did not start", false;
    QElapsedTimer clock;
    clock.start();
    QByteArray number;
    while (!number.contains('\n') && clock.elapsed() < 20000) {
      m_Server.waitForReadyRead(200);
      number += m_Server.readAllStandardOutput();
    }
    if (!number.contains('\n')) return *why = "Xvfb gave no display number", false;
    m_Display = ":" + QString::fromLatin1(number.trimmed());
    m_WindowManager.setProcessEnvironment(Environment());
    m_WindowManager.start("openbox", {});
    if (!m_WindowManager.waitForStarted(10000)) return *why = "openbox did not start", false;
    // The window manager is there once it has announced itself on the root window.
    while (clock.elapsed() < 30000) {
      if (Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")) return true;
      QThread::msleep(100);
    }
    return *why = "openbox did not take the display", false;
  }
  ~PrivateDisplay() {
    for (QProcess* p : {&m_WindowManager, &m_Server}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished();
      }
    }
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_Display);
    environment.remove("WAYLAND_DISPLAY");
    return environment;
  }
  // The standard output of a tool run on this display.
  QString Run(const QString& tool, const QStringList& arguments) const {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(tool, arguments);
    if (!p.waitForFinished(20000)) {
      p.kill();
      p.waitForFinished();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
  }
  // The shown window titled `title`, or none.
  bool Find(const char* title, ShownWindow* out) const {
    const QString ids = Run("xdotool", {"search", "--onlyvisible", "--name", QString("^%1$").arg(title)});
    const QString id = ids.section('\n', 0, 0).trimmed();
    if (id.isEmpty()) return false;
    const QString info = Run("xwininfo", {"-id", id});
    auto number = [&info](const char* label) {
      const QRegularExpressionMatch m = QRegularExpression(QString("%1:\\s+(-?\\d+)").arg(label)).match(info);
      return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    out->client =
        QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QString extents = Run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"});
    const QRegularExpressionMatch m = QRegularExpression("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)").match(extents);
    out->frame = m.hasMatch() ? out->client.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(),
                                                     m.captured(2).toInt(), m.captured(4).toInt())
                              : out->client;
    return out->client.width() > 0;
  }
  // Waits until every window of `titles` is shown; false after a minute and a half.
  bool WaitFor(const std::vector<const char*>& titles, std::map<std::string, ShownWindow>* out) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000) {
      out->clear();
      bool all = true;
      for (const char* t : titles) {
        ShownWindow w;
        if (Find(t, &w))
          (*out)[t] = w;
        else
          all = false;
      }
      if (all) return true;
      QThread::msleep(250);
    }
    return false;
  }
  // Waits (ten seconds at most) until the toolbar's left edge is the player's content's, reading
  // both windows again each time; `shown` holds what was read last.
  void WaitForToolbarUnder(std::map<std::string, ShownWindow>* shown) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      ShownWindow player, toolbar;
      if (Find(kPlayer, &player) && Find(kToolbar, &toolbar)) {
        (*shown)[kPlayer] = player;
        (*shown)[kToolbar] = toolbar;
        if (toolbar.client.left() == player.client.left()) return;
      }
      QThread::msleep(250);
    }
  }
  // Ctrl+Q typed into the player's window, as the user types it.
  void TypeQuitKey() const {
    const QString id =
        Run("xdotool", {"search", "--onlyvisible", "--name", QString("^%1$").arg(kPlayer)}).section('\n', 0, 0);
    Run("xdotool", {"windowactivate", "--sync", id.trimmed(), "key", "ctrl+q"});
  }

 private:
  QProcess m_Server, m_WindowManager;
  QString m_Display;
};

// The player in a window on the private display, with a home folder of the test's own; a
// scenario opens the plug-in's windows and leaves the player running.
class Player {
 public:
  Player(const PrivateDisplay& display, const uie2e::Folders& f, const std::string& scenario, const std::string& log) {
    const std::string file = f.root + "/" + log + ".txt";
    QFile out(QString::fromStdString(file));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(scenario.data(), qint64(scenario.size()));
    out.close();
    QProcessEnvironment environment = display.Environment();
    environment.insert("HOME", QString::fromStdString(f.home));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(f.config));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(f.data));
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    m_Process.setProcessEnvironment(environment);
    // Into files: a pipe nobody reads while the test waits could fill and stop the player.
    m_Output = f.root + "/" + log + ".out";
    m_Process.setStandardOutputFile(QString::fromStdString(m_Output));
    m_Process.setStandardErrorFile(QString::fromStdString(m_Output), QIODevice::Append);
    m_Process.start(
        QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"),
        {"--size", "640x360", "--plugin", QString::fromStdString(testsupport::BuildDir() + "/Marlivo.bundle"),
         "--url-log", QString::fromStdString(f.urlLog), "--scenario", QString::fromStdString(file)});
  }
  ~Player() {
    if (m_Process.state() != QProcess::NotRunning) {
      m_Process.kill();
      m_Process.waitForFinished();
    }
  }
  QProcess& process() { return m_Process; }
  // Waits for the player to end by itself; its exit status, or -1 when it did not end.
  int Finish(int timeoutMs = 60000) {
    if (!m_Process.waitForFinished(timeoutMs)) return -1;
    return m_Process.exitStatus() == QProcess::NormalExit ? m_Process.exitCode() : -1;
  }
  std::string Output() const {
    QFile in(QString::fromStdString(m_Output));
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
  }

 private:
  QProcess m_Process;
  std::string m_Output;
};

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
    display.WaitForToolbarUnder(&shown);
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
    display.WaitForToolbarUnder(&shown);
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
