// The settings file reader: any bytes as the preferences file of the running program, read as a
// fresh start reads it (the plug-in's settings through C_Preferences, as numbers and as text),
// then saved with one change and read again.  Whatever the file held, what was read from it
// must come back unchanged after the save, and the change must be there: a save never loses or
// alters a setting.
#include "plugin/platform/C_Preferences.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/Preferences.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_file;

// The plug-in's keys (without their "Marlivo:" prefix) and a few short ones the dictionary uses.
const char* const kKeys[] = {"Version", "CDSize", "Stability", "EscapeKey", "AfterMarlivo", "OptionsWindow_X"};
const char* const kPlainKeys[] = {"a", "k", ""};

// A value as text that tells kinds apart: what a reader of the store sees of it.
std::string Describe(CFTypeRef value) {
  if (!value) return "none";
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFBooleanGetTypeID()) return CFBooleanGetValue(value) ? "true" : "false";
  if (type == CFNumberGetTypeID()) {
    SInt64 integer = 0;
    if (CFNumberGetValue(value, kCFNumberSInt64Type, &integer)) return "integer " + std::to_string(integer);
    double real = 0;
    CFNumberGetValue(value, kCFNumberDoubleType, &real);
    char text[64];
    std::snprintf(text, sizeof text, "real %.17g", real);
    return text;
  }
  if (type == CFStringGetTypeID()) {
    std::string utf8(std::size_t(CFStringGetLength(value)) * 4 + 1, '\0');
    if (!CFStringGetCString(value, utf8.data(), CFIndex(utf8.size()), kCFStringEncodingUTF8)) return "string?";
    return "string " + std::string(utf8.c_str());
  }
  return "other";
}

std::string DescribeKey(const std::string& key) {
  CFStringRef name = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
  CFPropertyListRef value = CFPreferencesCopyAppValue(name, kCFPreferencesCurrentApplication);
  std::string text = Describe(value);
  if (value) CFRelease(value);
  CFRelease(name);
  return text;
}

// Everything a reader can see of the keys above.
std::vector<std::string> Snapshot() {
  std::vector<std::string> seen;
  for (const char* key : kKeys) seen.push_back(DescribeKey(std::string("Marlivo:") + key));
  for (const char* key : kPlainKeys) seen.push_back(DescribeKey(key));
  return seen;
}

void Require(bool promise) {
  if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed when there is a /dev/shm, so that a million files cost little.
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
  std::string folder = base + "/marlivo-fuzz-preferences-XXXXXX";
  if (!mkdtemp(folder.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  g_file = toolbox::PreferencesFile(kCFPreferencesCurrentApplication);
  const std::string domain = g_file.substr(0, g_file.rfind('/'));
  if (mkdir(domain.c_str(), 0700) != 0) {
    std::perror("mkdir");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(g_file.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::remove((g_file + ".damaged").c_str());
  toolbox::ForgetPreferences();

  // The plug-in's reads, as numbers and as text (in a buffer too small for most).
  C_Preferences preferences;
  for (const char* key : kKeys) {
    preferences.Read(key, true);
    char tiny[4];
    preferences.Read(key, tiny, sizeof tiny, true);
  }
  const std::vector<std::string> before = Snapshot();

  // A save with one change, then a fresh start.
  preferences.Write("FuzzMarker", 7, true);
  preferences.Save();
  toolbox::ForgetPreferences();
  Require(preferences.Read("FuzzMarker", true) == 7);
  preferences.Remove("FuzzMarker", true);
  Require(Snapshot() == before);
  toolbox::ForgetPreferences();
  return 0;
}
