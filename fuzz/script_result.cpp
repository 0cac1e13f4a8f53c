// Scripts and their results: the input is a script's source text, made into a container and
// loaded; its handlers "h" and "g" and those of the bundle scripts run, with host handlers to
// call, and each result is shown as Mac OS Roman and as UTF-8 text, or its error message read.  This reaches the sandbox's
// limits, the conversion of values between scripts and the host, and result formatting.
#include "toolbox/HostScripting.h"
#include "toolbox/OpenScripting.h"
#include "toolbox/OpenScriptingStorage.h"

#include <cstdint>
#include <string>

namespace {

using toolbox::HostScriptValue;

void RunHandler(ComponentInstance component, OSAID scriptID, const char* handler) {
  ProcessSerialNumber psn = {0, kCurrentProcess};
  AppleEvent event;
  if (AEBuildAppleEvent(kASAppleScriptSuite, kASSubroutineEvent, typeProcessSerialNumber, &psn, sizeof psn,
                        kAutoGenerateReturnID, kAnyTransactionID, &event, nullptr, "'snam':TEXT(@)", handler) != noErr)
    return;
  OSAID resultID = kOSANullScript;
  const OSAError status = OSAExecuteEvent(component, &event, scriptID, kOSAModeNull, &resultID);
  AEDesc text;
  if (status == noErr && resultID) {
    OSADisplay(component, resultID, typeChar, kOSAModeNull, &text);
    AEDisposeDesc(&text);
    OSADisplay(component, resultID, typeUTF8Text, kOSAModeNull, &text);
    AEDisposeDesc(&text);
    OSADispose(component, resultID);
  } else if (status == errOSAScriptError) {
    OSAScriptError(component, kOSAErrorMessage, typeChar, &text);
    AEDisposeDesc(&text);
  }
  AEDisposeDesc(&event);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A runaway input costs milliseconds, not a second.
  OSASetScriptLimits(5, std::size_t(16) << 20);
  // Host handlers like the player's: one that answers with what it was given inside a record,
  // one that fails, one that answers with a text.
  toolbox::RegisterHostScriptHandler("echo", [](const std::vector<HostScriptValue>& args) {
    HostScriptValue record = HostScriptValue::Record();
    record.Field("count", HostScriptValue::Integer(long(args.size())));
    record.Field("args", HostScriptValue::List(args));
    return record;
  });
  toolbox::RegisterHostScriptHandler("fail",
                                     [](const std::vector<HostScriptValue>&) { return HostScriptValue::Error("busy"); });
  toolbox::RegisterHostScriptHandler("name", [](const std::vector<HostScriptValue>&) {
    return HostScriptValue::Text("\xC3\x89" "cole \"du\" Soir e\xCC\x81\xEF\xAC\xAC");
  });
  // The player's own, answering as for an album of awkward names.
  auto track = [](const char* name, int number) {
    HostScriptValue r = HostScriptValue::Record();
    r.Field("name", HostScriptValue::Text(name))
        .Field("number", HostScriptValue::Integer(number))
        .Field("time", HostScriptValue::Text("3:45"))
        .Field("lyrics", HostScriptValue::Text("line one\nline \"two\" \\"))
        .Field("composer", HostScriptValue::Text("Anselm \"Sel\" Vidal"));
    return r;
  };
  toolbox::RegisterHostScriptHandler("album_tracks", [track](const std::vector<HostScriptValue>&) {
    return HostScriptValue::List({track("Low Tide, \"Overture\"", 1), track("\xEF\xAC\xAC\xEF\xAC\xAC e\xCC\x81", 2),
                                  track("Back\\slash\tTab", 3)});
  });
  toolbox::RegisterHostScriptHandler("current_track",
                                     [track](const std::vector<HostScriptValue>&) { return track("Now", 2); });
  toolbox::RegisterHostScriptHandler("is_compilation", [](const std::vector<HostScriptValue>&) {
    return HostScriptValue::Boolean(true);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  const std::string stored = toolbox::StoreScriptSource(source);
  ComponentInstance component = OpenDefaultComponent(kOSAComponentType, kAppleScriptSubtype);
  if (!component) return 0;
  AEDesc script;
  if (AECreateDesc(typeOSAGenericStorage, stored.data(), Size(stored.size()), &script) == noErr) {
    OSAID scriptID = kOSANullScript;
    if (OSALoad(component, &script, kOSAModeNull, &scriptID) == noErr) {
      for (const char* handler : {"h", "g", "tracksforcurrent", "lyrics", "composer"})
        RunHandler(component, scriptID, handler);
      OSADispose(component, scriptID);
    }
    AEDisposeDesc(&script);
  }
  CloseComponent(component);
  return 0;
}
