// How long a scan of the demo library takes (TagLib reading every file, artwork lookup and
// album grouping).  Run by hand: build-*/bench/library_scan_bench
#include <benchmark/benchmark.h>

#include "player/library/LibraryScanner.h"

namespace {

void BM_ScanDemoLibrary(benchmark::State& state) {
  std::size_t tracks = 0;
  for (auto _ : state) {
    player::Library library = player::ScanLibrary(MARLIVO_SOURCE_DIR "/demo");
    tracks = library.TrackCount();
    benchmark::DoNotOptimize(library);
  }
  state.counters["tracks"] = double(tracks);
}
BENCHMARK(BM_ScanDemoLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
