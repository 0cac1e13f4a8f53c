// The script bridge: reads a compiled script file, builds a subroutine event naming the
// handler, and runs it in the default scripting component.
#include "plugin/platform/AppleScript.h"

#include "toolbox/Memory.h"
#include "toolbox/OpenScripting.h"
#include "toolbox/OpenScriptingStorage.h"

#include <algorithm>

OSErr RunAppleScript(FSRef* scriptFile, AEDesc* result, char* handlerName) {
  FSCatalogInfo info;
  OSErr err = FSGetCatalogInfo(scriptFile, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr);
  if (err != noErr) return err;

  HFSUniStr255 forkName;
  FSGetDataForkName(&forkName);
  FSIORefNum fork = 0;
  err = FSOpenFork(scriptFile, forkName.length, forkName.unicode, fsRdPerm, &fork);
  if (err != noErr) return err;

  // No compiled script is larger than the container's limit, so reading one byte more is
  // enough for the scripting component to refuse a bigger file; a huge file is never read
  // into memory whole.
  Size dataSize = Size(std::min<UInt64>(info.dataLogicalSize, toolbox::kLargestScriptFile + 1));
  Handle data = NewHandle(dataSize);
  if (!data) {
    FSCloseFork(fork);
    return memFullErr;
  }
  ByteCount actual = 0;
  HLock(data);
  err = FSReadFork(fork, fsFromStart, 0, ByteCount(dataSize), *data, &actual);
  FSCloseFork(fork);

  if (err == noErr) {
    ProcessSerialNumber psn = {0, kCurrentProcess};
    AppleEvent event;
    err = OSErr(AEBuildAppleEvent(kASAppleScriptSuite, kASSubroutineEvent, typeProcessSerialNumber, &psn, sizeof psn,
                                  kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, "'snam':TEXT(@)",
                                  handlerName));
    if (err == noErr) {
      AEDesc script;
      err = AECreateDesc(typeOSAGenericStorage, *data, dataSize, &script);
      if (err == noErr) {
        err = ExecuteCompiledAppleScriptEvent(&script, &event, result);
        AEDisposeDesc(&script);
      }
      AEDisposeDesc(&event);
    }
  }
  HUnlock(data);
  DisposeHandle(data);
  return err;
}

OSErr ExecuteCompiledAppleScriptEvent(AEDesc* scriptData, AEDesc* event, AEDesc* result) {
  OSAID scriptID = kOSANullScript;
  OSAID resultID = kOSANullScript;
  OSErr err = noErr;
  // The result is null unless a value or an error message is put into it below, so a failure
  // to load never leaves the caller's old contents behind.
  if (result) AEInitializeDesc(result);

  ComponentInstance component = OpenDefaultComponent(kOSAComponentType, kAppleScriptSubtype);
  if (!component) {
    err = paramErr;
  } else {
    err = OSALoad(component, scriptData, kOSAModeNull, &scriptID);
    if (err == noErr) {
      err = OSAExecuteEvent(component, event, scriptID, kOSAModeNull, &resultID);
      if (result) {
        if (err == errOSAScriptError) {
          OSAScriptError(component, kOSAErrorMessage, typeUTF8Text, result);
        } else if (err == noErr && resultID != kOSANullScript) {
          // As UTF-8 text, the encoding of every string the plug-in keeps.
          err = OSADisplay(component, resultID, typeUTF8Text, kOSAModeNull, result);
        }
      }
    }
    if (resultID != kOSANullScript) OSADispose(component, resultID);
    if (scriptID != kOSANullScript) OSADispose(component, scriptID);
    CloseComponent(component);
  }
  return err;
}
