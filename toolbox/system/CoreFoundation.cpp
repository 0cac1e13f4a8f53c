// Core Foundation objects as one reference-counted record with a type tag.
#include "toolbox/CoreFoundation.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "toolbox/TextEncoding.h"

// Represents strings, numbers, booleans, dictionaries, URLs and bundles with one record whose type
// tag tells which fields have meaning. A new record starts with one reference; CFRetain and
// CFRelease move the count, and the last release frees the record together with a dictionary's
// holds on its values. Immortal records ignore both calls, which serves the shared booleans, the
// constant strings and a main bundle that is just a folder. Bundles made from a path join a
// process-wide list under g_bundlesLock, which later requests for the same path or identifier
// search.
struct __CFObject {
  explicit __CFObject(CFTypeID t) : type(t) {}
  CFTypeID type;
  std::atomic<long> refs{1};
  // Set only while the record is still private to its maker, so it can be read later without a
  // lock.
  bool immortal = false;

  std::string text;  // strings: UTF-8; URLs: the POSIX path
  bool isDirectory = false;
  SInt64 integer = 0;  // numbers and booleans
  double real = 0;
  bool isReal = false;
  // Each value stored here holds a reference that CFRelease gives back with the dictionary. The
  // key's text is copied, so the key object itself is not retained.
  std::map<std::string, CFTypeRef> entries;  // dictionaries, keyed by the key string's text

  // Bundles.
  std::string identifier;
  std::string executable;
};

namespace {

// References are pointers to const, yet the count has to change through them.
__CFObject* Mutable(CFTypeRef object) { return const_cast<__CFObject*>(object); }

__CFObject* MakeImmortal(CFTypeID type) {
  auto* object = new __CFObject(type);
  object->immortal = true;
  return object;
}

CFStringRef NewString(std::string utf8) {
  auto* object = new __CFObject(kCFStringTypeID);
  object->text = std::move(utf8);
  return object;
}

CFURLRef NewURL(std::string path, bool isDirectory) {
  auto* object = new __CFObject(kCFURLTypeID);
  object->text = std::move(path);
  object->isDirectory = isDirectory;
  return object;
}

bool Exists(const std::string& path, bool* isDirectory = nullptr) {
  struct stat st {};
  // On failure *isDirectory is left as it was, so callers must look at the result first.
  if (::stat(path.c_str(), &st) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}

// The value of <key>name</key><string>value</string> in a property list; empty when absent.
std::string PlistString(const std::string& plist, const std::string& key) {
  const std::string tag = "<key>" + key + "</key>";
  std::size_t at = plist.find(tag);
  if (at == std::string::npos) return {};
  std::size_t open = plist.find("<string>", at + tag.size());
  if (open == std::string::npos) return {};
  // Skips the 8 characters of "<string>", so open stands on the first character of the value.
  open += 8;
  std::size_t close = plist.find("</string>", open);
  if (close == std::string::npos) return {};
  return plist.substr(open, close - open);
}

std::mutex g_bundlesLock;
// Never destroyed, like the bundles it keeps known: a list torn down at exit would leave them
// pointed to by nothing (a leak, to a leak checker) while code still running may look them up.
std::vector<__CFObject*>& Bundles() {
  static auto* bundles = new std::vector<__CFObject*>;
  return *bundles;
}

}  // namespace

// CFBooleanGetValue tests the integer, so true needs a 1 while false keeps the default 0.
const CFBooleanRef kCFBooleanTrue = [] {
  auto* o = MakeImmortal(kCFBooleanTypeID);
  o->integer = 1;
  return o;
}();
const CFBooleanRef kCFBooleanFalse = MakeImmortal(kCFBooleanTypeID);

CFTypeRef CFRetain(CFTypeRef object) {
  if (object && !object->immortal) Mutable(object)->refs.fetch_add(1);
  return object;
}

void CFRelease(CFTypeRef object) {
  if (!object || object->immortal) return;
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reference,
  // and just one thread can see it.
  if (Mutable(object)->refs.fetch_sub(1) == 1) {
    // A value that is itself a dictionary is taken apart by the same recursion; a null value is
    // ignored.
    for (auto& entry : object->entries) CFRelease(entry.second);
    delete object;
  }
}

CFTypeID CFGetTypeID(CFTypeRef object) { return object ? object->type : 0; }
CFTypeID CFStringGetTypeID() { return kCFStringTypeID; }
CFTypeID CFNumberGetTypeID() { return kCFNumberTypeID; }
CFTypeID CFBooleanGetTypeID() { return kCFBooleanTypeID; }
CFTypeID CFDictionaryGetTypeID() { return kCFDictionaryTypeID; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
  if (!text) return nullptr;
  // MacRoman is converted on the way in because the record keeps UTF-8. Any other encoding is read
  // as UTF-8.
  if (encoding == kCFStringEncodingMacRoman) return NewString(toolbox::MacRomanToUtf8(text, std::strlen(text)));
  return NewString(toolbox::CodePointsToUtf8(toolbox::Utf8ToCodePoints(text)));
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStringPtr text, CFStringEncoding encoding) {
  if (!text) return nullptr;
  // The first byte is the length, so the text has at most 255 bytes and needs no terminator: 3 'a'
  // 'b' 'c' gives "abc".
  std::string bytes(reinterpret_cast<const char*>(text + 1), text[0]);
  if (encoding == kCFStringEncodingMacRoman) return NewString(toolbox::MacRomanToUtf8(bytes));
  return NewString(bytes);
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  if (!string || !buffer || bufferSize <= 0) return false;
  std::string out;
  if (encoding == kCFStringEncodingMacRoman) {
    for (char32_t c : toolbox::Utf8ToCodePoints(string->text)) {
      int b = toolbox::UnicodeToMacRoman(c);
      // One character without a MacRoman code fails the whole call, and the buffer is left as an
      // empty string rather than a partial one.
      if (b < 0) {
        buffer[0] = 0;
        return false;
      }
      out += char(b);
    }
  } else {
    out = string->text;
  }
  // Equality fails too, because the terminating zero needs a byte: a text of 5 bytes takes a
  // buffer of 6. Nothing is truncated to fit.
  if (CFIndex(out.size()) >= bufferSize) {
    buffer[0] = 0;
    return false;
  }
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return true;
}

CFIndex CFStringGetLength(CFStringRef string) {
  if (!string) return 0;
  CFIndex units = 0;
  // Lengths count UTF-16 units, not characters or UTF-8 bytes. A code point above 0xFFFF takes a
  // surrogate pair, so "a" followed by U+1F600 has length 3.
  for (char32_t c : toolbox::Utf8ToCodePoints(string->text)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

CFStringRef __CFStringMakeConstantString(const char* utf8) {
  static std::mutex lock;
  // Never destroyed, like the strings it holds: a table torn down at exit would leave them
  // pointed to by nothing (a leak, to a leak checker) while code still running may use them.
  static auto* constants = new std::map<std::string, __CFObject*>;
  std::lock_guard<std::mutex> guard(lock);
  // Looking up a new text creates a null slot, filled below under the same lock. Equal texts
  // therefore share one pointer, even when two threads ask at once.
  auto& slot = (*constants)[utf8];
  if (!slot) {
    slot = MakeImmortal(kCFStringTypeID);
    slot->text = utf8;
  }
  return slot;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
  if (!value) return nullptr;
  auto* object = new __CFObject(kCFNumberTypeID);
  // The type decides how many bytes are read from value, so it must match what the caller's
  // pointer refers to. An unsupported type frees the new record and gives null.
  switch (type) {
    case kCFNumberSInt32Type:
    case kCFNumberIntType: object->integer = *static_cast<const SInt32*>(value); break;
    case kCFNumberSInt64Type:
    case kCFNumberLongType: object->integer = *static_cast<const SInt64*>(value); break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
      object->real = *static_cast<const double*>(value);
      object->isReal = true;
      break;
    default: delete object; return nullptr;
  }
  return object;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
  if (!number || !value || number->type != kCFNumberTypeID) return false;
  // A real beyond the integers (or not a number, as a settings file can hold) is held to the
  // nearest end rather than converted out of range.
  SInt64 integer = number->integer;
  if (number->isReal) {
    const double r = number->real;
    // Only a NaN differs from itself. It must be caught first, since both range comparisons below
    // are false for it.
    if (r != r)
      integer = 0;
    else if (r >= 9223372036854775808.0)
      integer = INT64_MAX;
    else if (r <= -9223372036854775808.0)
      integer = INT64_MIN;
    else
      integer = SInt64(r);
  }
  double real = number->isReal ? number->real : double(number->integer);
  switch (type) {
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      // Held to the 32-bit range too: a stored 2^32 is no small or negative number.
      *static_cast<SInt32*>(value) = integer > INT32_MAX   ? INT32_MAX
                                     : integer < INT32_MIN ? INT32_MIN
                                                           : SInt32(integer);
      // The clamped value is already written although the call reports failure: 5000000000 stores
      // 2147483647 and returns false.
      if (integer > INT32_MAX || integer < INT32_MIN) return false;
      break;
    case kCFNumberSInt64Type:
    case kCFNumberLongType: *static_cast<SInt64*>(value) = integer; break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: *static_cast<double*>(value) = real; break;
    default: return false;
  }
  // A real read as an integer type is stored but reported as inexact, even when it is whole: 3.7
  // stores 3 and returns false, and so does 3.0.
  return !number->isReal || type == kCFNumberFloat64Type || type == kCFNumberDoubleType;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) { return boolean && boolean->integer != 0; }

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const void*, const void*) {
  // The capacity and the callback arguments are ignored: keys always compare by their text, and
  // values are always retained.
  return new __CFObject(kCFDictionaryTypeID);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
  if (!dictionary || !key) return;
  auto keyObject = static_cast<CFTypeRef>(key);
  // The key must be a Core Foundation object with its text set, since that text alone identifies
  // the entry. A new key starts with a null slot, which CFRelease ignores.
  auto& slot = dictionary->entries[keyObject->text];
  // Retained before the old value is released: if both are the same object and the dictionary
  // holds its last reference, the other order would free it.
  CFRetain(static_cast<CFTypeRef>(value));
  CFRelease(slot);
  slot = static_cast<CFTypeRef>(value);
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
  if (!dictionary || !key || dictionary->type != kCFDictionaryTypeID) return nullptr;
  auto it = dictionary->entries.find(static_cast<CFTypeRef>(key)->text);
  // The value is borrowed from the dictionary. A caller that needs it after the entry is replaced
  // or the dictionary is freed must retain it.
  return it == dictionary->entries.end() ? nullptr : it->second;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  return dictionary ? CFIndex(dictionary->entries.size()) : 0;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, long, Boolean isDirectory) {
  if (!path) return nullptr;
  return NewURL(path->text, isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
  // As in CFStringGetCString, the size must leave room for the terminating zero; on failure the
  // buffer is not touched.
  if (!url || !buffer || CFIndex(url->text.size()) >= maxBufLen) return false;
  std::memcpy(buffer, url->text.c_str(), url->text.size() + 1);
  return true;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  if (!bundleURL) return nullptr;
  std::string path = bundleURL->text;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  {
    // The lock covers just the search, so it is not held while the disk is read below.
    std::lock_guard<std::mutex> guard(g_bundlesLock);
    for (auto* bundle : Bundles())
      if (bundle->text == path) {
        // The caller gets a reference of its own and releases it just as it would a newly made
        // bundle.
        CFRetain(bundle);
        return bundle;
      }
  }
  bool isDirectory = false;
  if (!Exists(path, &isDirectory) || !isDirectory) return nullptr;
  // A missing Info.plist is no failure: the text stays empty, and so do the identifier and the
  // executable.
  std::ifstream in(path + "/Contents/Info.plist");
  std::stringstream plist;
  plist << in.rdbuf();
  auto* bundle = new __CFObject(kCFBundleTypeID);
  bundle->text = path;
  bundle->identifier = PlistString(plist.str(), "CFBundleIdentifier");
  bundle->executable = PlistString(plist.str(), "CFBundleExecutable");
  // Bundles stay known for lookups by identifier for the life of the process.
  bundle->refs.fetch_add(1);
  std::lock_guard<std::mutex> guard(g_bundlesLock);
  Bundles().push_back(bundle);
  return bundle;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) {
  if (!identifier) return nullptr;
  // The program's own bundle is known by its identifier from the start.
  CFBundleGetMainBundle();
  std::lock_guard<std::mutex> guard(g_bundlesLock);
  // The bundle found is returned without a retain, so the caller must not release it.
  for (auto* bundle : Bundles())
    if (bundle->identifier == identifier->text) return bundle;
  return nullptr;
}

CFBundleRef CFBundleGetMainBundle() {
  // The initialiser runs once, even with several threads calling, and later calls return the same
  // pointer without a retain.
  static CFBundleRef main = [] {
    char exe[4096] = {0};
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, std::size_t(n)) : std::string(".");
    // Without a slash, find_last_of gives npos and the whole string is kept, so the fallback "."
    // stays ".".
    dir = dir.substr(0, dir.find_last_of('/'));
    // A program inside an application bundle (Name.app/Contents/Linux/program) has that bundle
    // as its main bundle; a plain program has its folder.
    const std::string tail = "/Contents/Linux";
    // The strict comparison demands something in front of the tail. For
    // /opt/Name.app/Contents/Linux, top becomes /opt/Name.app.
    if (dir.size() > tail.size() && dir.compare(dir.size() - tail.size(), tail.size(), tail) == 0) {
      const std::string top = dir.substr(0, dir.size() - tail.size());
      if (Exists(top + "/Contents/Info.plist")) {
        CFURLRef url = NewURL(top, true);
        CFBundleRef bundle = CFBundleCreate(nullptr, url);
        // The bundle has copied the path, so the URL is no longer needed.
        CFRelease(url);
        if (bundle) return bundle;
      }
    }
    // This record has no identifier and does not join the list, so a lookup by identifier does not
    // find it.
    auto* bundle = new __CFObject(kCFBundleTypeID);
    bundle->text = dir;
    bundle->immortal = true;
    return bundle;
  }();
  return main;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  if (!bundle || bundle->identifier.empty()) return nullptr;
  // A constant string lets the caller borrow the result without releasing it, and it stays valid
  // even after the bundle is gone.
  return __CFStringMakeConstantString(bundle->identifier.c_str());
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) { return bundle ? NewURL(bundle->text, true) : nullptr; }

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  if (!bundle || bundle->executable.empty()) return nullptr;
  // The path is only put together here; whether the file exists is not checked.
  return NewURL(bundle->text + "/Contents/Linux/" + bundle->executable, false);
}

CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName) {
  if (!bundle || !executableName) return nullptr;
  const std::string& name = executableName->text;
  // The name must be a single path component, so the result stays directly inside Contents/Linux.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return nullptr;
  const std::string path = bundle->text + "/Contents/Linux/" + name;
  bool isDirectory = true;
  // A folder with the requested name counts as not found.
  if (!Exists(path, &isDirectory) || isDirectory) return nullptr;
  return NewURL(path, false);
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  return bundle ? NewURL(bundle->text + "/Contents/Resources", true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
  if (!bundle || !resourceName) return nullptr;
  const std::string& name = resourceName->text;
  // A resource name never leads out of the bundle's resources.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return nullptr;
  std::string path = bundle->text + "/Contents/Resources/";
  if (subDirName && !subDirName->text.empty()) {
    // Any ".." is refused, even inside a longer name such as "a..b". Slashes are allowed, so "a/b"
    // reaches a nested folder.
    if (subDirName->text.find("..") != std::string::npos) return nullptr;
    path += subDirName->text + "/";
  }
  path += name;
  // Subfolder "images", name "icon" and type "png" give Contents/Resources/images/icon.png. An
  // empty or null type adds no dot.
  if (resourceType && !resourceType->text.empty()) path += "." + resourceType->text;
  bool isDirectory = false;
  // A resource may itself be a folder; the flag found here is passed on to the URL.
  if (!Exists(path, &isDirectory)) return nullptr;
  return NewURL(path, isDirectory);
}
