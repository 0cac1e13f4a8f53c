#include "plugin/platform/C_Preferences.h"

#include <cstdio>
#include <string>

#include "plugin/platform/Utilities.h"
#include "toolbox/Preferences.h"
#include "toolbox/Strings.h"
#include "toolbox/TextEncoding.h"

namespace {

// The stored key as a string the caller releases: the name itself, or "Marlivo:" and the name.
CFStringRef StoredKey(const char* key, bool prefix) {
  char name[1024];
  std::snprintf(name, sizeof name, prefix ? "Marlivo:%s" : "%s", key ? key : "");
  return CFStringForCString(name);
}

}  // namespace

C_Preferences::C_Preferences() {}

C_Preferences::~C_Preferences() {}

int C_Preferences::Read(const char* key, bool prefix) {
  CFStringRef name = StoredKey(key, prefix);
  CFPropertyListRef value = CFPreferencesCopyAppValue(name, kCFPreferencesCurrentApplication);
  CFRelease(name);
  if (!value) return 0;
  SInt32 result = 0;
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFNumberGetTypeID()) {
    CFNumberGetValue(value, kCFNumberIntType, &result);
  } else if (type == CFBooleanGetTypeID()) {
    result = CFBooleanGetValue(value) ? 1 : 0;
  }
  CFRelease(value);
  return result;
}

void C_Preferences::Read(const char* key, char* out, bool prefix) { Read(key, out, 256, prefix); }

void C_Preferences::Read(const char* key, char* out, std::size_t capacity, bool prefix) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  CFStringRef name = StoredKey(key, prefix);
  CFPropertyListRef value = CFPreferencesCopyAppValue(name, kCFPreferencesCurrentApplication);
  CFRelease(name);
  if (!value) return;
  if (CFGetTypeID(value) == CFStringGetTypeID()) {
    // Text longer than the buffer is cut to fit, where a character ends.
    std::string utf8(std::size_t(CFStringGetLength(value)) * 4 + 1, '\0');
    CFStringGetCString(value, utf8.data(), CFIndex(utf8.size()), kCFStringEncodingUTF8);
    CopyCStringBounded(utf8.c_str(), out, capacity);
  }
  CFRelease(value);
}

void C_Preferences::Write(const char* key, int value, bool prefix) {
  CFStringRef name = StoredKey(key, prefix);
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &value);
  CFPreferencesSetAppValue(name, number, kCFPreferencesCurrentApplication);
  CFRelease(number);
  CFRelease(name);
}

void C_Preferences::Write(const char* key, const char* text, bool prefix) {
  CFStringRef name = StoredKey(key, prefix);
  CFStringRef string = CFStringForCString(text ? text : "");
  CFPreferencesSetAppValue(name, string, kCFPreferencesCurrentApplication);
  if (string) CFRelease(string);
  CFRelease(name);
}

void C_Preferences::Remove(const char* key, bool prefix) {
  CFStringRef name = StoredKey(key, prefix);
  CFPreferencesSetAppValue(name, nullptr, kCFPreferencesCurrentApplication);
  CFRelease(name);
}

void C_Preferences::Save() { CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication); }
