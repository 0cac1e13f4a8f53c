// One script handler call as the plug-in makes it on every track change: read the compiled
// script, open the scripting component, run the handler, show the result as text, close.  The
// handler must stay well inside the sandbox's 1 s of processor time even for the largest
// albums the song list takes.
// Run by hand: build-*/bench/script_call_bench
#include <benchmark/benchmark.h>

#include <string>

#include "player/scripting/ScriptingInterface.h"
#include "plugin/platform/AppleScript.h"

namespace {

class BenchPlayer : public player::QuietScriptablePlayer {
 public:
  player::Album album;
  const player::Track* ScriptCurrentTrack() const override { return &album.tracks[0]; }
  const player::Album* ScriptCurrentAlbum() const override { return &album; }
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Song names of every track: 0 ordinary, 1 300 letters, 2 300 letters with combining accents
// (which the conversion composes), 3 254 x U+FB2C (which it makes three characters each).
std::string Name(int kind, int i) {
  switch (kind) {
    case 1: return std::string(300, 'n');
    case 2: return Repeat("e\xCC\x81", 300);
    case 3: return Repeat("\xEF\xAC\xAC", 254);
    default: return "Track number " + std::to_string(i) + ", with a \"quoted\" word";
  }
}

void RunHandler(benchmark::State& state, const char* script, const char* handler) {
  BenchPlayer p;
  for (int i = 1; i <= state.range(0); ++i) {
    player::Track t;
    t.title = Name(int(state.range(1)), i);
    t.trackNumber = unsigned(i);
    t.duration_ms = 180000u + unsigned(i) * 1000u;
    t.lyrics = state.range(0) == 1 && state.range(1) == 2 ? Repeat("e\xCC\x81", 150000) : std::string(2000, 'l');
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
BENCHMARK(BM_SongList)
    ->Args({12, 0})
    ->Args({999, 0})
    ->Args({999, 1})
    ->Args({999, 2})
    ->Args({999, 3})
    ->Unit(benchmark::kMicrosecond);

// Lyrics of 2 000 letters, and of 150 000 accented letters that must be cut.
void BM_Lyrics(benchmark::State& state) { RunHandler(state, "iTunesControl.scpt", "lyrics"); }
BENCHMARK(BM_Lyrics)->Args({1, 0})->Args({1, 2})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
