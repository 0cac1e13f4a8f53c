// The installation itself: the carried bundle copied into the user's plug-in folder, the check
// whether the player runs, the scripts run by the script runner, and the unattended mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer/C_MarlivoInstaller.h"
#include "toolbox/Folders.h"
#include "toolbox/Launch.h"

namespace {

// The script runner stands in for osascript; the installer's bundle carries it.
const char kScriptRunner[] = "marlivo-script-runner";
// The check script answers at once; a player that does not answer at all is given this long.
constexpr double kCheckTimeoutSeconds = 20;

std::string UrlPath(CFURLRef url) {
  if (!url) return {};
  UInt8 buffer[4096];
  std::string path;
  if (CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) path = reinterpret_cast<char*>(buffer);
  CFRelease(url);
  return path;
}

std::string FirstWord(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t start = text.find_first_not_of(blanks);
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_first_of(blanks, start) - start);
}

}  // namespace

void C_MarlivoInstaller::AssertFailed(const char* file, unsigned line, const char* condition) {
  std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", file, line, condition);
  std::abort();
}

CFBundleRef C_MarlivoInstaller::OwnBundle() {
  if (!m_Bundle) m_Bundle = CFBundleGetBundleWithIdentifier(CFSTR(MARLIVO_INSTALLER_BUNDLE_ID));
  return m_Bundle;
}

// Paths are the file system's own bytes, so that letters beyond ASCII name the same file.
std::string C_MarlivoInstaller::ResourcePath(const char* name) {
  CFBundleRef bundle = OwnBundle();
  if (!bundle) return {};
  CFStringRef resource = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  const std::string path = UrlPath(CFBundleCopyResourceURL(bundle, resource, nullptr, nullptr));
  CFRelease(resource);
  return path;
}

std::string C_MarlivoInstaller::Destination() {
  return toolbox::UserFolderPath(std::string(toolbox::kPlugInsFolderName) + "/Marlivo.bundle");
}

bool C_MarlivoInstaller::CopyPlugIn(std::string* why) {
  if (!OwnBundle()) {
    *why = "the installer's own bundle (" MARLIVO_INSTALLER_BUNDLE_ID
           ") is not there; run the program inside "
           "MarlivoInstaller.app";
    return false;
  }
  const std::string source = ResourcePath("Marlivo.bundle");
  if (source.empty()) {
    *why = "the installer carries no Marlivo.bundle among its resources";
    return false;
  }
  const std::string destination = Destination();
  if (destination.empty()) {
    *why = "there is no home folder to install into (HOME is not set, nor XDG_DATA_HOME)";
    return false;
  }
  return toolbox::CopyBundle(source, destination, why);
}

bool C_MarlivoInstaller::RunScript(const char* scriptName, bool wait, std::string* output) {
  if (output) output->clear();
  CFBundleRef bundle = OwnBundle();
  std::string runner;
  if (bundle) {
    CFStringRef name = CFStringCreateWithCString(nullptr, kScriptRunner, kCFStringEncodingUTF8);
    runner = UrlPath(CFBundleCopyAuxiliaryExecutableURL(bundle, name));
    CFRelease(name);
  }
  const std::string script = ResourcePath(scriptName);
  if (runner.empty() || script.empty()) {
    std::fprintf(stderr, "marlivo-installer: %s cannot be run: the installer carries no %s\n", scriptName,
                 runner.empty() ? kScriptRunner : scriptName);
    return false;
  }
  std::string why;
  bool ok = false;
  if (wait) {
    int status = 0;
    ok = toolbox::RunProcess(runner, {script}, kCheckTimeoutSeconds, output, &status, &why);
    if (ok && status != 0) {
      why = "it ended with status " + std::to_string(status);
      ok = false;
    }
  } else {
    ok = toolbox::LaunchProcess(runner, {script}, &why);
  }
  if (!ok) std::fprintf(stderr, "marlivo-installer: %s: %s\n", scriptName, why.c_str());
  return ok;
}

C_MarlivoInstaller::PlayerState C_MarlivoInstaller::CheckPlayer() {
  std::string output;
  if (!RunScript("iTunesCheck.scpt", true, &output)) return kPlayerUnknown;
  const std::string word = FirstWord(output);
  if (word.empty()) return kPlayerUnknown;
  return word == "true" ? kPlayerRunning : kPlayerNotRunning;
}

void C_MarlivoInstaller::Install() {
  std::string why;
  if (!CopyPlugIn(&why)) {
    // The old bundle, if any, is still in place and working; say so instead of going on.
    m_ExitStatus = 1;
    std::fprintf(stderr, "marlivo-installer: Marlivo was not installed: %s\n", why.c_str());
    Status("Marlivo was not installed: " + why + ".");
    ShowProgress(false);
    InstallButton("Try Again", true);
    return;
  }
  m_ExitStatus = 0;
  ShowProgress(false);
  Status("Marlivo is installed in " + Destination() + ".");
  switch (CheckPlayer()) {
    case kPlayerRunning: iTunesRunning(); break;
    case kPlayerNotRunning: iTunesNot(); break;
    case kPlayerUnknown:
      Status("Marlivo is installed in " + Destination() +
             ". Whether marlivo-player is running could not be told: if it is, quit it and start it again.");
      break;
  }
}

int C_MarlivoInstaller::InstallUnattended() {
  std::string why;
  if (!CopyPlugIn(&why)) {
    std::fprintf(stderr, "marlivo-installer: Marlivo was not installed: %s\n", why.c_str());
    return 1;
  }
  const char* player = "";
  switch (CheckPlayer()) {
    case kPlayerRunning: player = "; marlivo-player is running: quit it and start it again to load it"; break;
    case kPlayerNotRunning: player = "; marlivo-player loads it when it starts"; break;
    case kPlayerUnknown: player = "; whether marlivo-player is running could not be told"; break;
  }
  std::printf("marlivo-installer: installed Marlivo in %s%s\n", Destination().c_str(), player);
  return 0;
}
