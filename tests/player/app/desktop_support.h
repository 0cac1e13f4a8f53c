// Desktops of a test's own for the real player in a window: an X server (Xvfb) with a real
// window manager (openbox), whose windows are read back as the window manager shows them
// (xdotool, xwininfo, xprop), and a Wayland compositor (weston's headless backend); and the
// player running a scenario on either, its output in a file.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <string>
#include <vector>

#include "tests/player/app/ui_e2e_support.h"
#include "tests/support/TestSupport.h"

namespace desktop {

// The title of the player's main window.
inline const char* const kPlayerTitle = "Marlivo Player";

// One window as the X server has it: its own area (the content) and its frame (the window
// manager's title bar and borders around it).
struct ShownWindow {
  QRect client, frame;
};

inline void StopProcess(QProcess* p) {
  if (p->state() == QProcess::NotRunning) return;
  p->terminate();
  if (!p->waitForFinished(5000)) {
    p->kill();
    p->waitForFinished();
  }
}

// An X server (Xvfb) of the test's own, on a free display, and openbox managing its windows.
class PrivateDisplay {
 public:
  bool Start(std::string* why, int width = 1600, int height = 900) {
    m_Width = width;
    m_Height = height;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        return *why = std::string(tool) + " is missing (scripts/debian-packages.txt lists it)", false;
    // The server picks a free display and writes its number on standard output.
    m_Server.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(width).arg(height), "-nolisten",
                            "tcp", "-noreset"});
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
    StopProcess(&m_WindowManager);
    StopProcess(&m_Server);
  }
  int width() const { return m_Width; }
  int height() const { return m_Height; }
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_Display);
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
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
  // Waits until the window titled `title` is shown and `test` holds for it; false after a
  // minute and a half, with the window as last seen in *out.
  template <typename Test>
  bool WaitUntil(const char* title, Test test, ShownWindow* out) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000) {
      if (Find(title, out) && test(*out)) return true;
      QThread::msleep(200);
    }
    return false;
  }
  // Keys typed into the player's window, as the user types them ("ctrl+q", "Escape").  The
  // window is made the active one first, and the keys wait until it is: a window of the
  // plug-in's that was mapped just before can still be given the focus by the window manager
  // after the player's was activated.
  void TypeKeys(const QString& keys) const {
    const QString id = Run("xdotool", {"search", "--onlyvisible", "--name", QString("^%1$").arg(kPlayerTitle)})
                           .section('\n', 0, 0)
                           .trimmed();
    QElapsedTimer clock;
    clock.start();
    do {
      Run("xdotool", {"windowactivate", "--sync", id});
      QThread::msleep(100);
    } while (Run("xdotool", {"getactivewindow"}).trimmed() != id && clock.elapsed() < 20000);
    Run("xdotool", {"key", "--clearmodifiers", keys});
  }
  // A double click of the left button at (x, y) on the screen.
  void DoubleClick(int x, int y) const {
    Run("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y), "click", "--repeat", "2", "--delay",
                    "80", "1"});
  }
  // Ctrl+Q typed into the player's window.
  void TypeQuitKey() const { TypeKeys("ctrl+q"); }

 private:
  QProcess m_Server, m_WindowManager;
  QString m_Display;
  int m_Width = 0, m_Height = 0;
};

// A Wayland compositor of the test's own: weston on its headless backend (an output in memory,
// drawn by its CPU renderer), with the desktop shell, listening on a socket in a runtime folder
// of its own.
class PrivateCompositor {
 public:
  // `extra`: more options for weston ("--scale=2", "--no-outputs").
  bool Start(std::string* why, int width = 1280, int height = 800, const QStringList& extra = {}) {
    if (QStandardPaths::findExecutable("weston").isEmpty())
      return *why = "weston is missing (scripts/debian-packages.txt lists it)", false;
    // A socket's path has room for 107 bytes: the runtime folder is a short one in /tmp.
    if (!m_Folder.isValid()) return *why = "no temporary folder for the compositor", false;
    m_Runtime = m_Folder.path();
    QFile::setPermissions(m_Runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", m_Runtime);
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    m_Compositor.setProcessEnvironment(environment);
    m_Compositor.setProcessChannelMode(QProcess::MergedChannels);
    m_Compositor.setStandardOutputFile(m_Runtime + "/weston.log");
    QStringList arguments = {"--backend=headless-backend.so",
                             "--socket=" + m_Socket,
                             "--use-pixman",
                             "--idle-time=0",
                             QString("--width=%1").arg(width),
                             QString("--height=%1").arg(height)};
    arguments << extra;
    m_Compositor.start("weston", arguments);
    if (!m_Compositor.waitForStarted(10000)) return *why = "weston did not start", false;
    // It is there once its socket is.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
      if (QFileInfo::exists(m_Runtime + "/" + m_Socket) && m_Compositor.state() == QProcess::Running) {
        QThread::msleep(300);
        return true;
      }
      if (m_Compositor.state() == QProcess::NotRunning) break;
      QThread::msleep(100);
    }
    return *why = "weston did not listen: " + Log(), false;
  }
  ~PrivateCompositor() { Stop(); }
  // The compositor goes away (killed, as a crash would end it).
  void Stop() {
    if (m_Compositor.state() == QProcess::NotRunning) return;
    m_Compositor.kill();
    m_Compositor.waitForFinished();
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", m_Runtime);
    environment.insert("WAYLAND_DISPLAY", m_Socket);
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.remove("DISPLAY");
    return environment;
  }
  std::string Log() const {
    QFile in(m_Runtime + "/weston.log");
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
  }

 private:
  QTemporaryDir m_Folder{QDir::tempPath() + "/marlivo-wl-XXXXXX"};
  QProcess m_Compositor;
  QString m_Runtime;
  QString m_Socket = "marlivo-test-wayland";
};

// The player in a window with a home folder of the test's own, running `scenario` (the text of a
// scenario file) with `arguments` added; its output goes into a file (a pipe nobody reads while
// the test waits could fill and stop the player).
class WindowedPlayer {
 public:
  WindowedPlayer(const QProcessEnvironment& base, const uie2e::Folders& f, const std::string& scenario,
                 const std::string& log, const QStringList& arguments = {"--size", "640x360"}) {
    const std::string file = f.root + "/" + log + ".txt";
    QFile out(QString::fromStdString(file));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(scenario.data(), qint64(scenario.size()));
    out.close();
    QProcessEnvironment environment = base;
    environment.insert("HOME", QString::fromStdString(f.home));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(f.config));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(f.data));
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    m_Process.setProcessEnvironment(environment);
    m_Output = f.root + "/" + log + ".out";
    // One file for both (two handles on it would write over each other).
    m_Process.setProcessChannelMode(QProcess::MergedChannels);
    m_Process.setStandardOutputFile(QString::fromStdString(m_Output));
    QStringList all = arguments;
    all << "--plugin" << QString::fromStdString(testsupport::BuildDir() + "/Marlivo.bundle") << "--url-log"
        << QString::fromStdString(f.urlLog) << "--capture" << QString::fromStdString(f.captures) << "--scenario"
        << QString::fromStdString(file);
    m_Process.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"), all);
  }
  WindowedPlayer(const PrivateDisplay& display, const uie2e::Folders& f, const std::string& scenario,
                 const std::string& log)
      : WindowedPlayer(display.Environment(), f, scenario, log) {}
  ~WindowedPlayer() {
    if (m_Process.state() != QProcess::NotRunning) {
      m_Process.kill();
      m_Process.waitForFinished();
    }
  }
  QProcess& process() { return m_Process; }
  // Waits for the player to end by itself; its exit status, or -1 when it did not end or
  // crashed.
  int Finish(int timeoutMs = 60000) {
    if (!m_Process.waitForFinished(timeoutMs)) return -1;
    return m_Process.exitStatus() == QProcess::NormalExit ? m_Process.exitCode() : -1;
  }
  std::string Output() const {
    QFile in(QString::fromStdString(m_Output));
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
  }
  // Waits until the output holds `text`; false after `timeoutMs`.
  bool WaitForOutput(const std::string& text, int timeoutMs = 90000) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      if (Output().find(text) != std::string::npos) return true;
      QThread::msleep(100);
    }
    return false;
  }

 private:
  QProcess m_Process;
  std::string m_Output;
};

}  // namespace desktop
