// One script handler call as the plug-in makes it on every track change: read the compiled
// script, open the scripting component, run the handler, show the result as text, close.
// Run by hand: build-*/bench/script_call_bench
#include <benchmark/benchmark.h>

#include <string>

#include "player/scripting/ScriptingInterface.h"
#include "plugin/platform/AppleScript.h"

namespace {

class BenchPlayer : public player::ScriptablePlayer {
 public:
  player::Album album;
  const player::Track* ScriptCurrentTrack() const override { return &album.tracks[0]; }
  const player::Album* ScriptCurrentAlbum() const override { return &album; }
  bool ScriptFullScreenTarget() const override { return false; }
  void ScriptSetVisualizer(bool) override {}
  void ScriptSetFullScreen(bool) override {}
  void ScriptSetSmallWindow(bool) override {}
  void ScriptNextTrack() override {}
  void ScriptEscapeKey() override {}
  void ScriptSafeView() override {}
};

void RunHandler(benchmark::State& state, const char* script, const char* handler) {
  BenchPlayer p;
  for (int i = 1; i <= state.range(0); ++i) {
    player::Track t;
    t.title = "Track number " + std::to_string(i) + ", with a \"quoted\" word";
    t.trackNumber = unsigned(i);
    t.duration_ms = 180000u + unsigned(i) * 1000u;
    t.lyrics = std::string(2000, 'l');
    p.album.tracks.push_back(t);
  }
  player::RegisterScriptingInterface(p);
  const std::string path = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle/Contents/Resources/" + script;
  FSRef ref;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) {
    state.SkipWithError("the bundle's script is missing; build Marlivo first");
    return;
  }
  for (auto _ : state) {
    AEDesc result;
    AEInitializeDesc(&result);
    RunAppleScript(&ref, &result, const_cast<char*>(handler));
    benchmark::DoNotOptimize(AEGetDescDataSize(&result));
    AEDisposeDesc(&result);
  }
  player::UnregisterScriptingInterface();
}

void BM_SongList(benchmark::State& state) { RunHandler(state, "Songlist.scpt", "tracksforcurrent"); }
BENCHMARK(BM_SongList)->Arg(12)->Arg(999)->Unit(benchmark::kMicrosecond);

void BM_Lyrics(benchmark::State& state) { RunHandler(state, "iTunesControl.scpt", "lyrics"); }
BENCHMARK(BM_Lyrics)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
