// Programs as processes on QProcess (argument lists, never a shell), the widget application
// for toolbox-only programs, and the bundle copy on POSIX calls that never follow a link
// inside what they copy or remove.
#include "toolbox/Launch.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace toolbox {
namespace {

// Cap on the output that RunProcess keeps, 1048576 bytes; what comes after it is read and dropped.
constexpr qint64 kLongestOutput = qint64(1) << 20;

// Each string stays one argument, so spaces and quotes in it need no escaping.
QStringList Arguments(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& a : arguments) list << QString::fromStdString(a);
  return list;
}

// Reads errno as it is now, so it has to run before another call can change it.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Closes a descriptor on every path out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_Fd(fd) {}
  ~Descriptor() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  // Not copyable, because two owners would close the same number twice, and by then it might
  // belong to another open file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_Fd; }
  // Closes now, so that a failed close (a write that did not reach the disk) is seen.
  bool Close() {
    const int fd = m_Fd;
    // Given up before the close, so the destructor does not close it again. An empty Descriptor
    // counts as closed successfully.
    m_Fd = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int m_Fd;
};

// write may take only part of the data: if it accepts 4096 of 65536 bytes, the loop goes on with
// the remaining 61440. An interrupted call is repeated; any other error ends the loop with errno
// still set for the caller's message.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Must come after the last change to the file or folder, since writing data or adding entries sets
// a new modification time. The result is not checked, so a copy without its old times still counts
// as good.
void KeepTimes(int fd, const struct stat& st) {
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(fd, times);
}

// Copies the folder open as `from` into the empty folder open as `to`; `where` names it for
// messages.
bool CopyFolder(int from, int to, const std::string& where, int depth, std::string* why) {
  // The folder given by CopyBundle has depth 0, so entries are copied down to depth 64. The limit
  // also bounds the recursion and the descriptors it holds open at each level.
  if (depth > 64) {
    *why = where + ": folders nested too deeply";
    return false;
  }
  // fdopendir takes over the descriptor it gets and closedir closes it. Listing through a
  // duplicate leaves `from` open for the calls below and for the caller that owns it.
  const int listFd = ::dup(from);
  if (listFd < 0) {
    *why = Errno(where);
    return false;
  }
  DIR* list = ::fdopendir(listFd);
  if (!list) {
    ::close(listFd);
    *why = Errno(where);
    return false;
  }
  bool ok = true;
  errno = 0;
  while (ok) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(list);
    if (!entry) {
      if (errno != 0) {
        *why = Errno(where);
        ok = false;
      }
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const std::string path = where + "/" + name;
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW a link would be reported as its target and copied as a file or
    // folder instead of as a link.
    if (::fstatat(from, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      *why = Errno(path);
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      // Open to the owner alone while it is being filled; the source's permissions follow once the
      // contents are in.
      if (::mkdirat(to, name, 0700) != 0) {
        *why = Errno(path);
        ok = false;
        break;
      }
      // The new folder is opened relative to its parent's descriptor, like everything here; the
      // joined path serves messages only. O_NOFOLLOW makes the open fail if the entry has become a
      // link since it was examined.
      Descriptor in(::openat(from, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      Descriptor out(::openat(to, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (in.get() < 0 || out.get() < 0) {
        *why = Errno(path);
        ok = false;
        break;
      }
      ok = CopyFolder(in.get(), out.get(), path, depth + 1, why);
      if (ok) {
        // Permissions last, so that a folder without write permission can still be filled.
        ::fsync(out.get());
        ::fchmod(out.get(), st.st_mode & 0777);
        KeepTimes(out.get(), st);
      }
    } else if (S_ISREG(st.st_mode)) {
      Descriptor in(::openat(from, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (in.get() < 0) {
        *why = Errno(path);
        ok = false;
        break;
      }
      // O_EXCL insists on a new file, and 0600 keeps it private until the final permissions are
      // set. The mask 0777 used for those drops the set-user-ID, set-group-ID and sticky bits.
      Descriptor out(::openat(to, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (out.get() < 0) {
        *why = Errno(path);
        ok = false;
        break;
      }
      char buffer[65536];
      for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !WriteAll(out.get(), buffer, std::size_t(n)))) {
          *why = Errno(path);
          ok = false;
          break;
        }
        if (n == 0) break;
      }
      // The rename that puts the copy in place must not reach the disk before the data does.
      if (ok && (::fsync(out.get()) != 0 || ::fchmod(out.get(), st.st_mode & 0777) != 0)) {
        *why = Errno(path);
        ok = false;
      }
      if (ok) KeepTimes(out.get(), st);
      // The close runs even after an earlier failure, but only a first failure writes the message,
      // so the original reason is kept.
      if (!out.Close() && ok) {
        *why = Errno(path);
        ok = false;
      }
    } else if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      // readlinkat adds no NUL, so one byte is held back for it. The link's text is copied
      // unchanged: a relative link inside the bundle then points into the copy, an absolute one
      // still to its old target.
      const ssize_t n = ::readlinkat(from, name, target, sizeof target - 1);
      if (n < 0) {
        *why = Errno(path);
        ok = false;
        break;
      }
      target[n] = '\0';
      if (::symlinkat(target, to, name) != 0) {
        *why = Errno(path);
        ok = false;
      }
    } else {
      *why = path + ": not a file, folder or link, which a bundle does not hold";
      ok = false;
    }
  }
  ::closedir(list);
  return ok;
}

// Removes `name` in the folder `at` and, for a folder, everything in it; links are removed,
// never followed.  Folders without permissions for their owner get them first.
bool RemoveAt(int at, const char* name, int depth) {
  struct stat st {};
  // Something already gone counts as removed, which lets callers clear a name without checking for
  // it first.
  if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(at, name, 0) == 0 || errno == ENOENT;
  if (depth > 256) return false;
  // The owner needs all three rights to list the folder and unlink what is in it: 0555 becomes
  // 0755. A failure here shows up in the calls that follow.
  if ((st.st_mode & S_IRWXU) != S_IRWXU) ::fchmodat(at, name, (st.st_mode & 07777) | S_IRWXU, 0);
  const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // From here the listing owns fd, so closedir closes it; only when fdopendir fails is it closed
  // by hand.
  DIR* list = ::fdopendir(fd);
  if (!list) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  while (const dirent* entry = ::readdir(list)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // Goes on after a failure so that as much as possible is removed; the folder itself then
    // reports the failure through ok.
    if (!RemoveAt(::dirfd(list), entry->d_name, depth + 1)) ok = false;
  }
  ::closedir(list);
  return ::unlinkat(at, name, AT_REMOVEDIR) == 0 && ok;
}

bool RemovePath(const std::string& path) { return RemoveAt(AT_FDCWD, path.c_str(), 0); }

// Makes the folder and those above it; existing ones may be links to folders.
bool MakeFolders(const std::string& path, std::string* why) {
  // Starts past the first character so that a leading slash is not taken as an empty name.
  // "/opt/a" is made as "/opt", then "/opt/a"; a doubled slash gives a prefix ending in a slash,
  // which is skipped.
  std::size_t at = 1;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string prefix = path.substr(0, end);
    at = end + 1;
    if (prefix.empty() || prefix.back() == '/') continue;
    if (::mkdir(prefix.c_str(), 0755) == 0) continue;
    // Kept because the stat below may overwrite errno. mkdir is tried first and the existing
    // folder checked afterwards, so a folder made by another process in between does no harm.
    const int error = errno;
    struct stat st {};
    if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // EEXIST would be misleading here: something exists under that name, but it is not a folder.
    errno = error == EEXIST ? ENOTDIR : error;
    *why = Errno("cannot make the folder " + prefix);
    return false;
  }
  return true;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Compares whole components by adding the slash: "/a/B/Contents" lies within "/a/B", but "/a/Bc"
// does not. Both paths should come from RealPath, since links and ".." are not resolved here.
bool Within(const std::string& path, const std::string& folder) {
  return !folder.empty() && (path == folder || path.rfind(folder + "/", 0) == 0);
}

// Flushes the folder's entries, so that a rename in it survives a power loss. It is an extra
// effort only: failures are not reported.
void SyncFolder(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

// Does nothing when an application object already exists, so it may be called repeatedly. Qt keeps
// references to argc and argv, so both must live as long as the application object, which is not
// deleted here.
bool StartApplication(int* argc, char** argv, const char* applicationName) {
  if (QCoreApplication::instance()) return true;
  // Checked beforehand because QApplication ends the whole process when it finds no display,
  // whereas this way the caller gets false and can go on without windows.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "%s: no display to show windows on (DISPLAY is not set)\n",
                 applicationName ? applicationName : "program");
    return false;
  }
  // Qt honours this attribute only when it is set before the application object is made.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  new QApplication(*argc, argv);
  if (applicationName) QApplication::setApplicationName(QString::fromUtf8(applicationName));
  return true;
}

// True means that the program ran to a normal exit, whatever its exit code; callers must look at
// exitStatus for that. It stays -1 when the program could not start, timed out or crashed. Output
// is also handed over after a crash, but not after a timeout.
bool RunProcess(const std::string& program, const std::vector<std::string>& arguments, double timeoutSeconds,
                std::string* output, int* exitStatus, std::string* why) {
  if (output) output->clear();
  if (exitStatus) *exitStatus = -1;
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(Arguments(arguments));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start();
  if (!process.waitForStarted(10000)) {
    if (why) *why = program + " cannot be started: " + process.errorString().toStdString();
    return false;
  }
  process.closeWriteChannel();
  QByteArray out;
  // 2.5 seconds become 2500 ms; zero or a negative value selects 30 seconds.
  const int timeoutMs = timeoutSeconds > 0 ? int(timeoutSeconds * 1000) : 30000;
  QElapsedTimer clock;
  clock.start();
  bool finished = false;
  while (!finished) {
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) break;
    // Waits in slices of at most 100 ms so that the output is collected while the program runs,
    // and the last slice is cut to the time left.
    finished = process.waitForFinished(int(std::min<qint64>(left, 100)));
    const QByteArray more = process.readAllStandardOutput();
    // With 1048000 bytes already kept, only 576 more are taken. Reading goes on past the cap so
    // that the excess does not pile up inside QProcess.
    if (out.size() < kLongestOutput) out += more.left(kLongestOutput - out.size());
    // waitForFinished also returns false for a process that had ended before the call, so the
    // state decides; otherwise a quick program would seem to time out.
    if (!finished && process.state() == QProcess::NotRunning) finished = true;
  }
  if (!finished) {
    process.kill();
    // Collects the killed process before the QProcess object is destroyed.
    process.waitForFinished(5000);
    if (why) *why = program + " did not finish within " + std::to_string(timeoutMs / 1000) + " s and was stopped";
    return false;
  }
  const QByteArray rest = process.readAllStandardOutput();
  if (out.size() < kLongestOutput) out += rest.left(kLongestOutput - out.size());
  if (output) *output = out.toStdString();
  if (process.exitStatus() == QProcess::CrashExit) {
    if (why) *why = program + " crashed";
    return false;
  }
  if (exitStatus) *exitStatus = process.exitCode();
  return true;
}

// The program runs detached and outlives the caller. Success says only that it started; its output
// and exit status are not seen.
bool LaunchProcess(const std::string& program, const std::vector<std::string>& arguments, std::string* why) {
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(Arguments(arguments));
  process.setStandardInputFile(QProcess::nullDevice());
  qint64 pid = 0;
  if (!process.startDetached(&pid)) {
    if (why) *why = program + " cannot be started: " + process.errorString().toStdString();
    return false;
  }
  return true;
}

// Builds a full copy under a hidden name beside the destination, then renames it into place, so a
// half-filled bundle never appears under the final name. The order is: check the names, make the
// parent, copy, swap, remove the old one.
bool CopyBundle(const std::string& source, const std::string& destination, std::string* why) {
  std::string scratch;
  if (!why) why = &scratch;
  why->clear();
  struct stat st {};
  // stat follows links, so the source itself may be a link to a bundle, although links inside it
  // are copied as links.
  if (source.empty() || ::stat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = "the bundle " + source + " to copy is not there";
    return false;
  }
  std::string target = destination;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  const std::size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // "/opt/x/Name.bundle" gives the parent "/opt/x", "/Name.bundle" gives "/" and a bare
  // "Name.bundle" gives ".".
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  if (name.empty() || name == "." || name == ".." || target == "/") {
    *why = "\"" + destination + "\" does not name a place for a bundle";
    return false;
  }
  if (!MakeFolders(parent, why)) return false;
  // Copying a bundle into itself would go on for ever.
  const std::string realSource = RealPath(source), realParent = RealPath(parent);
  // For a source "/a/B.bundle" the parent "/a/B.bundle/Contents" is refused. Real paths are
  // compared so that a link cannot hide the overlap; the parent had to be made first to have one.
  if (Within(realParent, realSource)) {
    *why = "cannot copy " + source + " into itself";
    return false;
  }

  // Kept in the same parent because rename cannot cross file systems. mkdtemp replaces the X's in
  // the string itself, so staging then holds the real name.
  std::string staging = (parent == "/" ? "" : parent) + "/." + name + ".installing-XXXXXX";
  if (!::mkdtemp(&staging[0])) {
    *why = Errno("cannot write in " + parent);
    return false;
  }
  {
    Descriptor from(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Descriptor to(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::string detail;
    bool ok = from.get() >= 0 && to.get() >= 0;
    if (!ok) detail = Errno(from.get() < 0 ? source : staging);
    if (ok) ok = CopyFolder(from.get(), to.get(), source, 0, &detail);
    if (ok) {
      ::fsync(to.get());
      ::fchmod(to.get(), st.st_mode & 0777);
      KeepTimes(to.get(), st);
    }
    if (!ok) {
      // The reason was saved in detail before this, as the removal may change errno.
      RemovePath(staging);
      *why = "the copy into " + parent + " failed (" + detail + "); nothing there was changed";
      return false;
    }
  }

  // One rename puts the copy in place: swapped with whatever is there, or moved into an empty
  // place.  A link at the destination is swapped as a link, never followed.
  struct stat old {};
  // lstat sees a link even when its target is missing, so a dangling link also counts as existing
  // and is exchanged.
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  int renamed = exists ? ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE)
                       : ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && (errno == EINVAL || errno == ENOSYS) && exists) {
    // A file system without exchange: the old one steps aside first and comes back when the
    // copy cannot take its place.
    const std::string aside = (parent == "/" ? "" : parent) + "/." + name + ".replaced-" + std::to_string(::getpid());
    // Clears what a former run with the same process number may have left, since it could block
    // the rename below.
    RemovePath(aside);
    if (::rename(target.c_str(), aside.c_str()) == 0) {
      renamed = ::rename(staging.c_str(), target.c_str());
      // Saved because putting the old bundle back or removing it may change errno, which the
      // failure message below reads.
      const int error = errno;
      if (renamed != 0)
        ::rename(aside.c_str(), target.c_str());
      else
        RemovePath(aside);
      errno = error;
    } else {
      renamed = -1;
    }
  } else if (renamed != 0 && !exists && (errno == EINVAL || errno == ENOSYS)) {
    renamed = ::rename(staging.c_str(), target.c_str());
  }
  if (renamed != 0) {
    *why = Errno("cannot put the copy in place at " + target) + "; nothing there was changed";
    RemovePath(staging);
    return false;
  }
  // Done after the rename and before the old bundle is removed, so the new entry is flushed first.
  SyncFolder(parent);
  // After an exchange the new folder's name holds what was at the destination.
  if (exists && !RemovePath(staging))
    std::fprintf(stderr, "CopyBundle: what was at %s before stays at %s: %s\n", target.c_str(), staging.c_str(),
                 std::strerror(errno));
  return true;
}

}  // namespace toolbox
