// A fresh home for one installer test: a temporary folder whose path holds spaces, quotes and
// letters beyond ASCII, set as HOME (with its own XDG folders and a private runtime folder) for
// this process and every program it starts, and put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace installertest {

using Result = testsupport::ProcessResult;

class InstallerHome {
 public:
  InstallerHome();
  ~InstallerHome();
  InstallerHome(const InstallerHome&) = delete;
  InstallerHome& operator=(const InstallerHome&) = delete;

  bool valid() const { return m_Valid; }
  const std::string& home() const { return m_Home; }
  const std::string& root() const { return m_Root; }
  // Where the installer puts the plug-in in this home.
  std::string plugInsFolder() const { return m_Home + "/.local/share/marlivo-player/plug-ins"; }
  std::string installed() const { return plugInsFolder() + "/Marlivo.bundle"; }

  // Runs a program and waits for it (at most two minutes).  `unprivileged` drops the
  // super-user's capabilities, so that read-only folders stop it as they stop anyone.
  Result Run(const std::string& program, const QStringList& arguments, bool unprivileged = false) const;
  Result RunInstaller(const QStringList& arguments, bool unprivileged = false) const;
  Result RunScript(const std::string& scriptName) const;

  // A player in a window (the test's X server), started in the background; it answers on the
  // runtime folder's socket once WaitForPlayer says so.  Stopped, if still running, at the end.
  QProcess* StartPlayer(const QStringList& arguments = {});
  // Waits until a player answers (true) or the wait is over; `running` false waits until none does.
  bool WaitForPlayer(bool running) const;
  // The process number the running player gives, 0 when none answers.
  long PlayerPid() const;
  // A process of another user (nobody's) listening on the runtime folder's control socket and
  // answering as a player would: a socket this user must not believe.  False, with the reason,
  // when this process cannot switch users (not run as root).
  bool StartForeignSocket(std::string* why);

 private:
  QTemporaryDir m_Dir;
  bool m_Valid = false;
  std::string m_Root, m_Home, m_Runtime;
  std::map<std::string, std::pair<bool, std::string>> m_Saved;
  std::vector<std::unique_ptr<QProcess>> m_Players;
  int m_Foreign = 0;  // the foreign socket's process, 0 when none
};

// The build tree's installer bundle, its carried Marlivo.bundle and its scripts.
std::string InstallerApp();
std::string CarriedBundle();
std::string ScriptPath(const std::string& name);
std::string ScriptRunner();

// Every entry below `root` (relative paths), with its kind and, for files, their content.
std::map<std::string, std::string> Tree(const std::string& root);
// Whether two folders hold the same entries with the same content; the failure names the paths
// that differ rather than printing the files.
::testing::AssertionResult SameTree(const std::string& actual, const std::string& expected);
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

}  // namespace installertest
