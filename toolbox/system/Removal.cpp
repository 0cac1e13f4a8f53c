// Depth-first removal on directory handles (openat, unlinkat), which is how a removal keeps out
// of symbolic links even while the tree changes under it.
#include "toolbox/Removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Folders nested deeper than this are not entered; no bundle comes near it.
constexpr int kMaxDepth = 256;

void Note(std::string* why, const std::string& what, int error) {
  if (why && why->empty()) *why = what + ": " + std::strerror(error);
}

// Removes `name` inside the folder handle `at`; `shown` names it in messages.
bool RemoveAt(int at, const char* name, const std::string& shown, int depth, std::string* why) {
  struct stat st {};
  if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    Note(why, shown, errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(at, name, 0) == 0 || errno == ENOENT) return true;
    Note(why, shown, errno);
    return false;
  }
  if (depth >= kMaxDepth) {
    Note(why, shown, ELOOP);
    return false;
  }
  // O_NOFOLLOW: if the folder was swapped for a link since fstatat, the open fails rather than
  // entering the link's target.
  const int folder = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    if (errno == ENOENT) return true;
    if (errno == ELOOP || errno == ENOTDIR) {
      // It is a link or a file now: remove that instead.
      if (::unlinkat(at, name, 0) == 0 || errno == ENOENT) return true;
    }
    Note(why, shown, errno);
    return false;
  }
  DIR* list = ::fdopendir(folder);
  if (!list) {
    Note(why, shown, errno);
    ::close(folder);
    return false;
  }
  // The names are read first and removed afterwards, so that removing does not disturb the
  // listing.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(list)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  bool ok = true;
  for (const std::string& child : names)
    if (!RemoveAt(::dirfd(list), child.c_str(), shown + "/" + child, depth + 1, why)) ok = false;
  ::closedir(list);
  if (::unlinkat(at, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
    Note(why, shown, errno);
    return false;
  }
  return ok;
}

}  // namespace

namespace toolbox {

bool RemoveItem(const std::string& path, std::string* why) {
  if (why) why->clear();
  if (path.empty() || path[0] != '/') {
    if (why) *why = "not an absolute path: " + path;
    return false;
  }
  // The item's own name is removed from its parent folder, opened as it is (the folders above
  // belong to the caller, links among them included); the item itself is never followed.
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const std::size_t slash = parent.rfind('/');
  const std::string name = parent.substr(slash + 1);
  parent = slash == 0 ? std::string("/") : parent.substr(0, slash);
  if (name.empty() || name == "." || name == "..") {
    if (why) *why = "not a removable item: " + path;
    return false;
  }
  const int at = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) {
    // No folder above: nothing is there to remove.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    Note(why, parent, errno);
    return false;
  }
  const bool ok = RemoveAt(at, name.c_str(), path, 0, why);
  ::close(at);
  return ok;
}

bool RemoveItem(const char* path, char* why, std::size_t whyCapacity) {
  std::string reason;
  const bool ok = RemoveItem(std::string(path ? path : ""), &reason);
  if (why && whyCapacity) {
    const std::size_t n = reason.size() < whyCapacity - 1 ? reason.size() : whyCapacity - 1;
    std::memcpy(why, reason.data(), n);
    why[n] = 0;
  }
  return ok;
}

}  // namespace toolbox
