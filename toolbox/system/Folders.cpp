// The user's Mac folders mapped to XDG base directories, and the per-user runtime folder.
#include "toolbox/Folders.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace toolbox {
namespace {

// An environment variable that holds an absolute path, without trailing slashes; empty when
// it is unset, empty or relative (relative XDG paths are invalid and must be ignored).
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return {};
  std::string path = value;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string DataHome() {
  std::string data = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (!data.empty()) return data;
  const std::string home = AbsoluteFromEnvironment("HOME");
  if (home.empty()) return {};
  return (home == "/" ? std::string() : home) + "/.local/share";
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

struct Mapping {
  std::vector<std::string> mac;  // components under the home folder
  const char* below;             // under the data folder ("" for the data folder itself)
};

// Longest first, so that a path is mapped by its innermost folder.
const std::vector<Mapping>& Mappings() {
  static const std::vector<Mapping> table = {
      {Components(kPlugInsFolderName), "/marlivo-player/plug-ins"},
      {Components(kApplicationSupportFolderName), ""},
  };
  return table;
}

// The path with "~/" or the home folder taken off the front; false for another absolute path.
bool RelativeToHome(std::string path, std::string* relative) {
  if (path == "~" || path.rfind("~/", 0) == 0) {
    *relative = path.substr(path.size() > 1 ? 2 : 1);
    return true;
  }
  if (!path.empty() && path[0] == '/') {
    const std::string home = AbsoluteFromEnvironment("HOME");
    if (home.empty() || home == "/") return false;
    if (path != home && path.rfind(home + "/", 0) != 0) return false;
    *relative = path.substr(home.size());
    return true;
  }
  *relative = path;
  return true;
}

bool IsPrivateFolder(const std::string& path, std::string* why) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (why) *why = path + " is not a folder";
    return false;
  }
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    if (why) *why = path + " is not a folder of this user's alone";
    return false;
  }
  return true;
}

}  // namespace

std::string UserFolderPath(const std::string& macPath) {
  std::string relative;
  if (!RelativeToHome(macPath, &relative)) return {};
  const std::vector<std::string> parts = Components(relative);
  for (const std::string& part : parts)
    if (part == "." || part == "..") return {};
  for (const Mapping& m : Mappings()) {
    if (parts.size() < m.mac.size() || !std::equal(m.mac.begin(), m.mac.end(), parts.begin())) continue;
    const std::string data = DataHome();
    if (data.empty()) return {};
    std::string path = (data == "/" ? std::string() : data) + m.below;
    for (std::size_t i = m.mac.size(); i < parts.size(); ++i) path += "/" + parts[i];
    return path.empty() ? "/" : path;
  }
  return {};
}

bool UserFolderPath(const char* macPath, char* path, std::size_t pathSize) {
  if (!path || pathSize == 0) return false;
  path[0] = '\0';
  if (!macPath) return false;
  const std::string mapped = UserFolderPath(std::string(macPath));
  if (mapped.empty() || mapped.size() >= pathSize) return false;
  std::memcpy(path, mapped.c_str(), mapped.size() + 1);
  return true;
}

std::string UserRuntimeFolder(std::string* why) {
  const std::string xdg = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
  if (!xdg.empty() && IsPrivateFolder(xdg, nullptr)) return xdg;
  // The XDG rules ask for a replacement with the same guarantees: this user's own folder.
  const std::string fallback = "/tmp/marlivo-" + std::to_string(::geteuid());
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
    if (why) *why = fallback + ": " + std::strerror(errno);
    return {};
  }
  if (!IsPrivateFolder(fallback, why)) return {};
  return fallback;
}

std::string UserDocumentsFolder() {
  if (AbsoluteFromEnvironment("HOME").empty()) return {};
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return folder.toStdString();
}

}  // namespace toolbox
