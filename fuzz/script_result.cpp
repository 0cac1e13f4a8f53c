// Scripts and their results: the input is a script's source text, made into a container and
// loaded; its handlers "h" and "g" and those of the bundle scripts run, with host handlers to
// call (a few of our own and the player's whole scripting interface), and each result is shown
// as Mac OS Roman and as UTF-8 text, or its error message read.  This reaches the sandbox's
// limits, the conversion of values between scripts and the host, and result formatting.
#include "player/scripting/ScriptingInterface.h"
#include "toolbox/host/HostScripting.h"
#include "toolbox/OpenScripting.h"
#include "toolbox/OpenScriptingStorage.h"

#include <cstdint>
#include <string>

namespace {

using toolbox::HostScriptValue;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

player::Track AwkwardTrack(const std::string& title, unsigned number, unsigned duration_ms) {
  player::Track t;
  t.title = title;
  t.artist = "Anselm \"Sel\" Vidal";
  t.album = "Low Tide";
  t.composer = "Vidal, A. \\ Ostrander";
  t.lyrics = "line one\r\nline \"two\" \\\r\n" + Repeat("\xEF\xAC\xAC", 50);
  t.trackNumber = number;
  t.trackCount = 4;
  t.duration_ms = duration_ms;
  return t;
}

// A player whose album holds names that grow in Mac OS Roman, escapes, control characters, a
// very long name and times at both ends; its switches do nothing.
class AwkwardPlayer : public player::ScriptablePlayer {
 public:
  AwkwardPlayer() {
    m_Album.title = "Low Tide";
    m_Album.tracks = {AwkwardTrack("Low Tide, \"Overture\"", 1, 225000),
                      AwkwardTrack(Repeat("\xEF\xAC\xAC", 254), 2, 0),
                      AwkwardTrack("Back\\slash\tTab\x01 e\xCC\x81", 3, 4294967295u),
                      AwkwardTrack(Repeat("Harbour Lights ", 40), 0, 61000)};
  }
  const player::Track* ScriptCurrentTrack() const override { return &m_Album.tracks[1]; }
  const player::Album* ScriptCurrentAlbum() const override { return &m_Album; }
  bool ScriptFullScreenTarget() const override { return true; }
  void ScriptSetVisualizer(bool) override {}
  void ScriptSetFullScreen(bool) override {}
  void ScriptSetSmallWindow(bool) override {}
  void ScriptNextTrack() override {}
  void ScriptEscapeKey() override {}
  void ScriptSafeView() override {}

 private:
  player::Album m_Album;
};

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
  // Host handlers of our own: one that answers with what it was given inside a record, one that
  // fails, one that answers with a text.
  toolbox::RegisterHostScriptHandler("echo", [](const std::vector<HostScriptValue>& args) {
    HostScriptValue record = HostScriptValue::Record();
    record.Field("count", HostScriptValue::Integer(long(args.size())));
    record.Field("args", HostScriptValue::List(args));
    return record;
  });
  toolbox::RegisterHostScriptHandler(
      "fail", [](const std::vector<HostScriptValue>&) { return HostScriptValue::Error("busy"); });
  toolbox::RegisterHostScriptHandler("name", [](const std::vector<HostScriptValue>&) {
    return HostScriptValue::Text(
        "\xC3\x89"
        "cole \"du\" Soir e\xCC\x81\xEF\xAC\xAC");
  });
  // The player's own scripting interface, over an album of awkward names.
  static AwkwardPlayer awkward;
  player::RegisterScriptingInterface(awkward);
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
      for (const char* handler : {"h", "g", "tracksforcurrent", "compilationflag", "lyrics", "composer",
                                  "fullscreentarget", "minimize", "cfsafe", "nexttrack"})
        RunHandler(component, scriptID, handler);
      OSADispose(component, scriptID);
    }
    AEDisposeDesc(&script);
  }
  CloseComponent(component);
  return 0;
}
