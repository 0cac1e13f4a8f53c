// The script container loader: any bytes as compiled script data, loaded, and when they load
// (a container with a matching checksum), the handler "h" run and its result shown.
#include "toolbox/OpenScripting.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A runaway input costs milliseconds, not a second.
  OSASetScriptLimits(5, std::size_t(16) << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ComponentInstance component = OpenDefaultComponent(kOSAComponentType, kAppleScriptSubtype);
  if (!component) return 0;
  AEDesc script;
  if (AECreateDesc(typeOSAGenericStorage, data, Size(size), &script) == noErr) {
    OSAID scriptID = kOSANullScript;
    if (OSALoad(component, &script, kOSAModeNull, &scriptID) == noErr) {
      ProcessSerialNumber psn = {0, kCurrentProcess};
      AppleEvent event;
      if (AEBuildAppleEvent(kASAppleScriptSuite, kASSubroutineEvent, typeProcessSerialNumber, &psn, sizeof psn,
                            kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, "'snam':TEXT(@)",
                            "h") == noErr) {
        OSAID resultID = kOSANullScript;
        if (OSAExecuteEvent(component, &event, scriptID, kOSAModeNull, &resultID) == noErr && resultID) {
          AEDesc text;
          OSADisplay(component, resultID, typeChar, kOSAModeNull, &text);
          AEDisposeDesc(&text);
          OSADispose(component, resultID);
        }
        AEDisposeDesc(&event);
      }
      OSADispose(component, scriptID);
    }
    AEDisposeDesc(&script);
  }
  CloseComponent(component);
  return 0;
}
