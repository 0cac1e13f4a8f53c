// File references and data-fork access: an FSRef names an existing file by its path, catalogue
// information gives its data size, and a fork is opened, read and closed by reference number.
#pragma once

#include "toolbox/CoreFoundation.h"
#include "toolbox/MacTypes.h"

enum : OSErr {
  ioErr = -36,
  eofErr = -39,
  tmfoErr = -42,  // too many forks open
  fnfErr = -43,
  rfNumErr = -51,
  permErr = -54,
};

using FSIORefNum = SInt16;
using ByteCount = unsigned long;
using UniChar = UInt16;
using UniCharCount = unsigned long;
using FSCatalogInfoBitmap = UInt32;

// A reference to an existing file or folder.  Opaque to callers; here it holds the absolute
// path as NUL-terminated UTF-8, so an FSRef stays valid while the file is not moved.
struct FSRef {
  UInt8 hidden[1024];
};

struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
};

enum : FSCatalogInfoBitmap {
  kFSCatInfoNone = 0,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoDataSizes = 0x00004000,
};

enum : UInt16 { kFSNodeIsDirectoryMask = 0x0010 };

struct FSCatalogInfo {
  UInt16 nodeFlags;
  UInt64 dataLogicalSize;
  UInt64 dataPhysicalSize;
};

// Fork permissions and read positions.
enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : UInt16 { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

// An FSRef for an existing path (UTF-8); fnfErr when nothing is there.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// The path an FSRef names, as NUL-terminated UTF-8; fnfErr when it no longer exists.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// An FSRef for a file URL; false when the URL names nothing that exists.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref);

// Only the bits of whichInfo are filled; outName, fsSpec and parentRef may be null (and are
// not filled here).  fnfErr when the file has gone.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, void* fsSpec, FSRef* parentRef);

// The name of the data fork, to pass to FSOpenFork.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
// Opens the data fork (the only fork here; any other name is refused with errFSBadForkName).
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum);
// Reads up to requestCount bytes; eofErr when fewer were there (actualCount says how many).
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSCloseFork(FSIORefNum forkRefNum);

enum : OSErr { errFSBadForkName = -1409 };
