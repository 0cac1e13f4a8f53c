// Running a bundle script's handler for its effect.
#include "plugin/ui/BundleScripts.h"

#include <cstring>

#include "plugin/platform/AppleScript.h"
#include "plugin/platform/Utilities.h"

void RunBundleScriptHandler(CFBundleRef bundle, const char* file, const char* handler) {
  if (!bundle || !file || !handler) return;
  CFStringRef name = CFStringForCString(file);
  CFURLRef url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
  if (name) CFRelease(name);
  if (!url) return;
  FSRef ref;
  if (CFURLGetFSRef(url, &ref)) {
    AEDesc result;
    AEInitializeDesc(&result);
    char handlerName[64];
    std::strncpy(handlerName, handler, sizeof handlerName - 1);
    handlerName[sizeof handlerName - 1] = 0;
    RunAppleScript(&ref, &result, handlerName);
    AEDisposeDesc(&result);
  }
  CFRelease(url);
}
