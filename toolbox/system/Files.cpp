// File references over POSIX paths, and data forks over file descriptors.
#include "toolbox/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Open forks by reference number; slot 0 stays unused so that 0 is never a valid number.
constexpr int kMaxForks = 64;
// Runs parallel to g_forkOpen. The flag at the same index decides whether an entry counts, because
// the table starts out filled with 0, which is itself a real descriptor number.
int g_forkFds[kMaxForks] = {};
bool g_forkOpen[kMaxForks] = {};

const char* RefPath(const FSRef* ref) { return reinterpret_cast<const char*>(ref->hidden); }

// The range test comes first, so a negative or too large number never indexes the tables.
bool ValidFork(FSIORefNum n) { return n > 0 && n < kMaxForks && g_forkOpen[n]; }

// UTF-16 units without a terminator. The array is 8 bytes long, exactly what FSOpenFork compares
// for a name of 4 units.
const UniChar kDataForkName[] = {'d', 'a', 't', 'a'};

}  // namespace

// realpath makes the path absolute and resolves links, so the FSRef names a link's target, not the
// link. The reference is written only after every check has passed; a failure leaves it as it was.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (!path || !ref) return paramErr;
  char resolved[PATH_MAX];
  if (!realpath(reinterpret_cast<const char*>(path), resolved)) return fnfErr;
  std::size_t length = std::strlen(resolved);
  if (length >= sizeof(ref->hidden)) return paramErr;
  struct stat info;
  if (stat(resolved, &info) != 0) return fnfErr;
  // The zero fill supplies the terminating NUL, since only the path's own bytes are copied. A path
  // of 1023 bytes still fits; one of 1024 was refused above.
  std::memset(ref->hidden, 0, sizeof(ref->hidden));
  std::memcpy(ref->hidden, resolved, length);
  if (isDirectory) *isDirectory = S_ISDIR(info.st_mode) ? 1 : 0;
  return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  if (!ref || !path || maxPathSize == 0) return paramErr;
  struct stat info;
  if (stat(RefPath(ref), &info) != 0) return fnfErr;
  std::size_t length = strnlen(RefPath(ref), sizeof(ref->hidden));
  // The NUL needs room too: "/tmp/a" has 6 bytes and needs a maxPathSize of at least 7.
  if (length + 1 > maxPathSize) return paramErr;
  std::memcpy(path, ref->hidden, length);
  path[length] = 0;
  return noErr;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref) {
  if (!url || !ref) return false;
  UInt8 path[sizeof(ref->hidden)];
  if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof(path))) return false;
  return FSPathMakeRef(path, ref, nullptr) == noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo, HFSUniStr255*,
                       void*, FSRef*) {
  if (!ref) return paramErr;
  struct stat info;
  if (stat(RefPath(ref), &info) != 0) return fnfErr;
  if (!catalogInfo) return noErr;
  if (whichInfo & kFSCatInfoNodeFlags) catalogInfo->nodeFlags = S_ISDIR(info.st_mode) ? kFSNodeIsDirectoryMask : 0;
  if (whichInfo & kFSCatInfoDataSizes) {
    catalogInfo->dataLogicalSize = S_ISDIR(info.st_mode) ? 0 : UInt64(info.st_size);
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks give
    // 4096 even when the logical size is 100.
    catalogInfo->dataPhysicalSize = UInt64(info.st_blocks) * 512u;
  }
  return noErr;
}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName) {
  if (!dataForkName) return paramErr;
  // FSOpenFork takes an empty name as the data fork. The characters are left unset, so callers
  // must go by the length.
  dataForkName->length = 0;
  return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum) {
  if (!ref || !forkRefNum) return paramErr;
  // The data fork is named by an empty name or by "data"; there are no other forks.
  if (forkNameLength != 0 &&
      (forkNameLength != 4 || !forkName || std::memcmp(forkName, kDataForkName, sizeof(kDataForkName)) != 0))
    return errFSBadForkName;
  // fsCurPerm, fsRdPerm and unlisted values all open for reading only.
  int flags = O_RDONLY;
  if (permissions == fsWrPerm) flags = O_WRONLY;
  if (permissions == fsRdWrPerm) flags = O_RDWR;
  struct stat info;
  if (stat(RefPath(ref), &info) != 0) return fnfErr;
  // Refused here because opening a folder with O_RDONLY would succeed.
  if (S_ISDIR(info.st_mode)) return permErr;
  // Takes the lowest free slot from 1 to 63. Closed numbers are handed out again, so a caller must
  // drop its number after FSCloseFork.
  int slot = 1;
  while (slot < kMaxForks && g_forkOpen[slot]) ++slot;
  if (slot == kMaxForks) return tmfoErr;
  int fd = open(RefPath(ref), flags | O_CLOEXEC);
  if (fd < 0) return permErr;
  g_forkFds[slot] = fd;
  g_forkOpen[slot] = true;
  *forkRefNum = FSIORefNum(slot);
  return noErr;
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount) {
  if (actualCount) *actualCount = 0;
  if (!ValidFork(forkRefNum)) return rfNumErr;
  if (!buffer && requestCount > 0) return paramErr;
  int fd = g_forkFds[forkRefNum];
  int whence = SEEK_CUR;
  switch (positionMode & 3) {
    case fsFromStart: whence = SEEK_SET; break;
    case fsFromLEOF: whence = SEEK_END; break;
    case fsFromMark: whence = SEEK_CUR; break;
    default:
      // fsAtMark ignores the caller's offset and reads on from where the last read ended, while
      // fsFromMark first moves by the offset.
      positionOffset = 0;
      whence = SEEK_CUR;
      break;
  }
  if (lseek(fd, off_t(positionOffset), whence) < 0) return ioErr;
  ByteCount done = 0;
  auto* out = static_cast<char*>(buffer);
  // One read may bring fewer bytes than asked for, so only 0 means the end. With 10 bytes in the
  // file, offset 8 from the start and a request for 5, done ends at 2 and the result is eofErr.
  while (done < requestCount) {
    ssize_t n = read(fd, out + done, requestCount - done);
    if (n < 0) return ioErr;
    if (n == 0) break;
    done += ByteCount(n);
  }
  if (actualCount) *actualCount = done;
  return done < requestCount ? OSErr(eofErr) : OSErr(noErr);
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize) {
  if (!ValidFork(forkRefNum) || !forkSize) return rfNumErr;
  struct stat info;
  if (fstat(g_forkFds[forkRefNum], &info) != 0) return ioErr;
  *forkSize = SInt64(info.st_size);
  return noErr;
}

OSErr FSCloseFork(FSIORefNum forkRefNum) {
  if (!ValidFork(forkRefNum)) return rfNumErr;
  close(g_forkFds[forkRefNum]);
  g_forkOpen[forkRefNum] = false;
  g_forkFds[forkRefNum] = -1;
  return noErr;
}
