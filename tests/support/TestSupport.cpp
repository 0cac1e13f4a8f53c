#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <gtest/gtest.h>

#include "player/app/DisplayConnection.h"

namespace testsupport {

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "marlivo-tests";
  static char* argv[] = {name, nullptr};
  // An X server refuses connections while it resets (when its last client has left): the
  // connection is tried again, and held until Qt, which aborts on the first refusal, has its own.
  player::DisplayConnection display;
  display.Wait("marlivo-tests");
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  new QApplication(argc, argv);
}

std::string BuildDir() { return MARLIVO_BUILD_DIR; }
std::string SourceDir() { return MARLIVO_SOURCE_DIR; }
std::string DataDir() { return MARLIVO_TEST_DATA_DIR; }

std::string FreshPlayerHome() {
  static int s_Count = 0;
  return FreshDir("player-home/" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                  std::to_string(++s_Count));
}

std::string PlayerSettingsFile(const std::string& home) { return home + "/.config/marlivo-player/Preferences.plist"; }

ProcessResult RunPlayer(const QStringList& arguments, int timeoutMs, const std::string& home) {
  QProcess process;
  // The player's and the plug-in's settings go to a home folder of the run's own, never to the
  // real one: no run sees another's settings (runs go side by side).  Its data folder is empty,
  // which keeps a bundle installed for the real user out of the tests (the player looks in the
  // user's plug-in folder before the build tree).
  const QString folder = QString::fromStdString(home.empty() ? FreshPlayerHome() : home);
  QDir().mkpath(folder + "/.config");
  QDir().mkpath(folder + "/.local/share");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", folder);
  environment.insert("XDG_CONFIG_HOME", folder + "/.config");
  environment.insert("XDG_DATA_HOME", folder + "/.local/share");
  // A player in a window offers itself on the session bus: never on the tester's own (the MPRIS
  // tests start a bus of their own).
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(BuildDir() + "/marlivo-player"), arguments);
  return FinishProcess(process, "marlivo-player", timeoutMs);
}

ProcessResult FinishProcess(QProcess& process, const std::string& name, int timeoutMs) {
  ProcessResult result;
  if (!process.waitForStarted(10000)) {
    result.err = "could not start " + name;
    return result;
  }
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    result.err = name + " timed out";
    result.crashed = true;
    return result;
  }
  result.crashed = process.exitStatus() == QProcess::CrashExit;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  return result;
}

std::string FreshDir(const std::string& name) {
  // ctest runs every test in a process of its own, side by side with the others of its suite:
  // inside a test the folder is that test's own, so one test's set-up never wipes another's files.
  std::string path = BuildDir() + "/test-output/" + name;
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    std::string own = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(own.begin(), own.end(), '/', '_');
    path += "/" + own;
  }
  QDir dir(QString::fromStdString(path));
  dir.removeRecursively();
  QDir().mkpath(dir.path());
  return dir.path().toStdString();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0, end;
  while ((end = text.find('\n', at)) != std::string::npos) {
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

std::string ParamName(const std::string& text) {
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isalnum(c) && c < 0x80) {
      name.push_back(char(c));
    } else if (c >= 0x80) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "x%02X", c);
      name += hex;
    } else if (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      if (!name.empty() && name.back() != '_') name.push_back('_');
      name += "minus";
    } else if (!name.empty() && name.back() != '_') {
      name.push_back('_');
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

}  // namespace testsupport
