// marlivo-script-runner SCRIPT.scpt: runs the "run" handler of a compiled script in a process
// of its own and writes the result, as AppleScript source text, on one line of standard output
// (nothing for a handler that returns nothing).  It stands in for osascript: the installer
// starts it with the script's path as its only argument, never through a shell.
//
// The script reaches the user's player through three handlers, called as player.NAME():
//   is_running()  true when a marlivo-player answers on the user's remote-control socket
//   quit()        asks that player to quit and waits (up to 10 s) until it has gone; false when
//                 no player was running
//   launch()      starts marlivo-player in the background with its defaults: the installed
//                 Marlivo and the demo library
//
// Exit status: 0 when the handler ran; 1 when the script cannot be read or loaded, has no run
// handler or fails (the reason on standard error); 2 for a wrong command line.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/app/RemoteControl.h"
#include "toolbox/AppleEvents.h"
#include "toolbox/host/HostScripting.h"
#include "toolbox/Launch.h"
#include "toolbox/OpenScripting.h"

namespace {

using toolbox::HostScriptValue;

constexpr std::size_t kLargestScript = std::size_t(4) << 20;
constexpr int kAskTimeoutMs = 2000;
constexpr int kQuitWaitMs = 10000;

const char* g_scriptPath = "";

int Fail(const std::string& message) {
  std::fprintf(stderr, "marlivo-script-runner: %s: %s\n", g_scriptPath, message.c_str());
  return 1;
}

bool IsProgram(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FolderOfThisProgram() {
  char exe[PATH_MAX] = {0};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string path(exe, std::size_t(n));
  return path.substr(0, path.find_last_of('/'));
}

// The player: beside this program, else the one installed with it (this program lies in the
// installer's bundle under PREFIX/lib/marlivo-player, the player in PREFIX/bin), else on the
// PATH, else the one of the build tree this program was built in.
std::string FindPlayer() {
  const std::string beside = FolderOfThisProgram() + "/marlivo-player";
  if (IsProgram(beside)) return beside;
  const std::string installed = FolderOfThisProgram() + "/" MARLIVO_BINDIR_FROM_APP "/marlivo-player";
  if (IsProgram(installed)) return installed;
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    std::size_t at = 0;
    while (at <= list.size()) {
      std::size_t end = list.find(':', at);
      if (end == std::string::npos) end = list.size();
      const std::string folder = list.substr(at, end - at);
      at = end + 1;
      // An empty or relative entry would run whatever lies in the current folder.
      if (folder.empty() || folder[0] != '/') continue;
      if (IsProgram(folder + "/marlivo-player")) return folder + "/marlivo-player";
    }
  }
  const std::string built = std::string(MARLIVO_BUILD_DIR) + "/marlivo-player";
  if (IsProgram(built)) return built;
  return {};
}

bool PlayerRunning() { return player::AskPlayer("status", kAskTimeoutMs).rfind("running", 0) == 0; }

// True or false when the socket tells; an error when it cannot (another user's control folder
// or socket, a player that does not answer), so that the script fails and its caller knows it
// cannot tell rather than taking the player for stopped.
HostScriptValue IsRunning() {
  std::string why;
  player::NoAnswer noAnswer = player::NoAnswer::NoPlayer;
  const std::string answer = player::AskPlayer("status", kAskTimeoutMs, &why, &noAnswer);
  if (answer.rfind("running", 0) == 0) return HostScriptValue::Boolean(true);
  if (answer.empty() && noAnswer == player::NoAnswer::CannotTell)
    return HostScriptValue::Error("whether marlivo-player is running cannot be told: " + why);
  return HostScriptValue::Boolean(false);
}

void RegisterPlayerHandlers() {
  toolbox::RegisterHostScriptHandler("is_running", [](const std::vector<HostScriptValue>&) { return IsRunning(); });
  toolbox::RegisterHostScriptHandler("quit", [](const std::vector<HostScriptValue>&) {
    if (player::AskPlayer("quit", kAskTimeoutMs) != "quitting") return HostScriptValue::Boolean(false);
    // Done when the player no longer answers, so that a player started next takes its place.
    for (int waited = 0; waited < kQuitWaitMs && PlayerRunning(); waited += 100) QThread::msleep(100);
    return HostScriptValue::Boolean(true);
  });
  toolbox::RegisterHostScriptHandler("launch", [](const std::vector<HostScriptValue>&) {
    const std::string program = FindPlayer();
    if (program.empty()) return HostScriptValue::Error("marlivo-player is not installed (not on the PATH)");
    std::string why;
    if (!toolbox::LaunchProcess(program, {}, &why)) return HostScriptValue::Error(why);
    return HostScriptValue::Boolean(true);
  });
}

std::string DescText(const AEDesc& desc) {
  if (!desc.dataHandle) return {};
  return std::string(*desc.dataHandle, std::size_t(AEGetDescDataSize(&desc)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: marlivo-script-runner SCRIPT.scpt\n");
    return 2;
  }
  g_scriptPath = argv[1];
  QCoreApplication app(argc, argv);

  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail("cannot be read");
  std::string data;
  data.resize(kLargestScript + 1);
  in.read(&data[0], std::streamsize(data.size()));
  if (in.bad()) return Fail("cannot be read");
  data.resize(std::size_t(in.gcount()));
  if (data.size() > kLargestScript) return Fail("too large for a compiled script");

  RegisterPlayerHandlers();
  ComponentInstance component = OpenDefaultComponent(kOSAComponentType, kAppleScriptSubtype);
  if (!component) return Fail("no scripting component");
  AEDesc script{typeNull, nullptr};
  OSErr err = AECreateDesc(typeOSAGenericStorage, data.data(), Size(data.size()), &script);
  if (err != noErr) return Fail("cannot be held in memory");
  OSAID scriptID = kOSANullScript, resultID = kOSANullScript;
  err = OSALoad(component, &script, kOSAModeNull, &scriptID);
  AEDisposeDesc(&script);
  if (err != noErr) {
    CloseComponent(component);
    return Fail("is not a compiled script that can be loaded (status " + std::to_string(err) + ")");
  }

  ProcessSerialNumber self = {0, kCurrentProcess};
  AppleEvent event{typeNull, nullptr};
  char handler[] = "run";
  err = OSErr(AEBuildAppleEvent(kASAppleScriptSuite, kASSubroutineEvent, typeProcessSerialNumber, &self, sizeof self,
                                kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, "'snam':TEXT(@)", handler));
  if (err == noErr) err = OSAExecuteEvent(component, &event, scriptID, kOSAModeNull, &resultID);
  AEDisposeDesc(&event);

  int status = 0;
  if (err == errOSAScriptError) {
    AEDesc message{typeNull, nullptr};
    OSAScriptError(component, kOSAErrorMessage, typeUTF8Text, &message);
    status = Fail("script error: " + DescText(message));
    AEDisposeDesc(&message);
  } else if (err == errAEEventNotHandled) {
    status = Fail("has no run handler");
  } else if (err != noErr) {
    status = Fail("cannot be run (status " + std::to_string(err) + ")");
  } else if (resultID != kOSANullScript) {
    AEDesc text{typeNull, nullptr};
    if (OSADisplay(component, resultID, typeUTF8Text, kOSAModeNull, &text) == noErr) {
      const std::string shown = DescText(text);
      std::printf("%s\n", shown.c_str());
    } else {
      status = Fail("its result cannot be shown as text");
    }
    AEDisposeDesc(&text);
  }
  if (resultID != kOSANullScript) OSADispose(component, resultID);
  OSADispose(component, scriptID);
  CloseComponent(component);
  return status;
}
