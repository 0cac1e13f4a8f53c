// Shared helpers for the tests: a GUI application for GL and window tests, paths of the
// build tree, and running the real player.
#pragma once

#include <QImage>
#include <QStringList>
#include <string>
#include <vector>

class QProcess;

namespace testsupport {

// Makes the process's QApplication once (GL contexts need one, and an X display).
void EnsureApplication();

std::string BuildDir();
std::string SourceDir();
std::string DataDir();

struct ProcessResult {
  int exitCode = -1;
  bool crashed = false;
  std::string out, err;
};

// Waits at most timeoutMs for a process started with QProcess::start to end (killing it after
// that) and gathers its status and output; `name` names it in the error of a failed start or a
// time-out.
ProcessResult FinishProcess(QProcess& process, const std::string& name, int timeoutMs);

// Runs marlivo-player from the build tree with these arguments; waits at most timeoutMs (a guard
// against a hang, not a speed limit: a run of a few hundred frames with captures can take two
// minutes on a machine loaded many times over, and ctest's own limit is 300 s).  The
// run's home folder (HOME, and XDG_CONFIG_HOME inside it) is `home`, or a fresh one when empty;
// give the same folder to two runs for a restart.
ProcessResult RunPlayer(const QStringList& arguments, int timeoutMs = 240000, const std::string& home = "");
// A fresh home folder for RunPlayer, and the player's settings file in it.
std::string FreshPlayerHome();
std::string PlayerSettingsFile(const std::string& home);

// A fresh empty folder under the build tree's test output; inside a test, a folder of that test's
// own below NAME.
std::string FreshDir(const std::string& name);

// A parameterised test's name made from a text of its case: ASCII letters and digits are kept,
// a minus sign before a digit becomes "minus", a byte above 127 "xNN" in hex, and every other
// run of characters one underscore ("wait -3" gives "wait_minus3", "" gives "empty").  Names stay the same in every
// build folder, so -R and --rerun-failed find them.
std::string ParamName(const std::string& text);

// The lines of a text, without their line ends; a last line without one counts too.
std::vector<std::string> Lines(const std::string& text);

}  // namespace testsupport
