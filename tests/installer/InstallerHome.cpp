#include "tests/installer/InstallerHome.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "player/app/RemoteControl.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Unprivileged.h"

namespace installertest {
namespace {

constexpr int kWaitMs = 60000;

void Describe(const std::string& root, const std::string& rel, std::map<std::string, std::string>* out) {
  const std::string path = rel.empty() ? root : root + "/" + rel;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    (*out)[rel] = "link " + std::string(target, std::size_t(n > 0 ? n : 0));
  } else if (S_ISDIR(st.st_mode)) {
    (*out)[rel] = "folder";
    const QStringList names = QDir(QString::fromStdString(path))
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
      Describe(root, rel.empty() ? name.toStdString() : rel + "/" + name.toStdString(), out);
  } else {
    (*out)[rel] = "file " + ReadFile(path);
  }
}

}  // namespace

std::string InstallerApp() { return testsupport::BuildDir() + "/MarlivoInstaller.app"; }
std::string CarriedBundle() { return InstallerApp() + "/Contents/Resources/Marlivo.bundle"; }
std::string ScriptPath(const std::string& name) { return InstallerApp() + "/Contents/Resources/" + name; }
std::string ScriptRunner() { return InstallerApp() + "/Contents/Linux/marlivo-script-runner"; }

std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> out;
  Describe(root, "", &out);
  return out;
}

::testing::AssertionResult SameTree(const std::string& actual, const std::string& expected) {
  const auto a = Tree(actual), e = Tree(expected);
  std::string differ;
  for (const auto& [path, what] : e) {
    const auto it = a.find(path);
    if (it == a.end())
      differ += " missing: " + path + ";";
    else if (it->second != what)
      differ += " different: " + path + ";";
  }
  for (const auto& [path, what] : a)
    if (!e.count(path)) differ += " extra: " + path + ";";
  if (e.empty()) differ += " " + expected + " is empty;";
  if (differ.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not like " << expected << ":" << differ;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

InstallerHome::InstallerHome() : m_Dir(QDir::tempPath() + "/marlivo it's \"q\" Ü-XXXXXX") {
  if (!m_Dir.isValid()) return;
  m_Root = m_Dir.path().toStdString();
  m_Home = m_Root + "/home of \"Ann\" O'Neil";
  m_Runtime = m_Root + "/run";
  if (!QDir().mkpath(QString::fromStdString(m_Home)) || ::mkdir(m_Runtime.c_str(), 0700) != 0) return;
  const std::map<std::string, std::string> environment = {
      {"HOME", m_Home},
      {"XDG_RUNTIME_DIR", m_Runtime},
      {"XDG_CONFIG_HOME", m_Home + "/.config"},
      {"XDG_DATA_HOME", ""},
  };
  for (const auto& [name, value] : environment) {
    const char* old = std::getenv(name.c_str());
    m_Saved[name] = {old != nullptr, old ? old : ""};
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  m_Valid = true;
}

InstallerHome::~InstallerHome() {
  if (m_Foreign > 0) {
    ::kill(m_Foreign, SIGKILL);
    ::waitpid(m_Foreign, nullptr, 0);
  }
  for (auto& player : m_Players) {
    if (player->state() == QProcess::NotRunning) continue;
    player->terminate();
    if (!player->waitForFinished(10000)) {
      player->kill();
      player->waitForFinished(5000);
    }
  }
  // A player started by a script is not this process's child; it is stopped by its number.
  if (const long pid = m_Valid ? PlayerPid() : 0) ::kill(pid_t(pid), SIGTERM);
  for (const auto& [name, saved] : m_Saved) {
    if (saved.first)
      setenv(name.c_str(), saved.second.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // Folders a test made read-only must be writable again to be removed.
  QProcess::execute("chmod", {"-R", "u+rwX", QString::fromStdString(m_Root)});
}

bool InstallerHome::StartForeignSocket(std::string* why) {
  if (::geteuid() != 0) {
    *why = "only root can listen as another user";
    return false;
  }
  const std::string path = m_Runtime + "/marlivo-player.socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    *why = "the runtime folder's path is too long for a socket";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    *why = std::string("cannot make the socket: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // The peer's credentials are those of the process that listens: nobody's.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 8) != 0) ::_exit(1);
    for (;;) {
      const int peer = ::accept(fd, nullptr, nullptr);
      if (peer < 0) continue;
      char request[128];
      if (::read(peer, request, sizeof request) > 0) {
        const char answer[] = "running 1\n";
        if (::write(peer, answer, sizeof answer - 1) < 0) {
        }
      }
      ::close(peer);
    }
  }
  ::close(fd);
  if (child < 0) {
    *why = std::string("cannot fork: ") + std::strerror(errno);
    return false;
  }
  m_Foreign = child;
  return true;
}

Result InstallerHome::Run(const std::string& program, const QStringList& arguments, bool unprivileged) const {
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(arguments);
  if (unprivileged) process.setChildProcessModifier([] { testsupport::DropCapabilitiesForExec(); });
  process.start();
  return testsupport::FinishProcess(process, program, 120000);
}

Result InstallerHome::RunInstaller(const QStringList& arguments, bool unprivileged) const {
  return Run(testsupport::BuildDir() + "/marlivo-installer", arguments, unprivileged);
}

Result InstallerHome::RunScript(const std::string& scriptName) const {
  return Run(ScriptRunner(), {QString::fromStdString(ScriptPath(scriptName))});
}

QProcess* InstallerHome::StartPlayer(const QStringList& arguments) {
  auto process = std::make_unique<QProcess>();
  process->setProgram(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"));
  process->setArguments(QStringList{"--size", "160x120"} + arguments);
  process->start();
  process->waitForStarted(10000);
  m_Players.push_back(std::move(process));
  return m_Players.back().get();
}

bool InstallerHome::WaitForPlayer(bool running) const {
  for (int waited = 0; waited < kWaitMs; waited += 100) {
    if ((PlayerPid() != 0) == running) return true;
    QThread::msleep(100);
  }
  return false;
}

long InstallerHome::PlayerPid() const {
  const std::string answer = player::AskPlayer("status", 2000);
  if (answer.rfind("running ", 0) != 0) return 0;
  return std::atol(answer.c_str() + 8);
}

}  // namespace installertest
