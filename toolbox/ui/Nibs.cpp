/*
 * Resolves a window file's name to a path in the bundle and keeps only that path, in a heap object
 * the caller must dispose of.
 */
#include "toolbox/Nibs.h"

#include <string>

struct OpaqueIBNibRef {
  std::string path;
};

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* outNibRef) {
  if (!outNibRef) return paramErr;
  *outNibRef = nullptr;
  CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("ui"), nullptr);
  if (!url) return resNotFound;
  UInt8 path[4096];
  Boolean ok = CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
  // Released before the check, so the failure return does not leak it.
  CFRelease(url);
  if (!ok) return resNotFound;
  *outNibRef = new OpaqueIBNibRef{reinterpret_cast<const char*>(path)};
  return noErr;
}

void DisposeNibReference(IBNibRef nibRef) { delete nibRef; }

namespace toolbox {
// The pointer is valid only until the reference is disposed of.
const char* NibPath(IBNibRef nibRef) { return nibRef ? nibRef->path.c_str() : ""; }
}  // namespace toolbox
