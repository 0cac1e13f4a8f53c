// The scene's own costs, in process and headless, on the demo library's albums:
//   BM_SpinningCase      one frame of the spinning case with anti-aliasing (animate, draw,
//                        swap), as the frame timer renders it; fps and CPU time per frame.
//                        /0 is the picture as it is; /1 without the anti-aliasing pass and
//                        /2 without the screen text show what those cost; /3 draws no case
//                        (the clear, the text and the swap alone).
//   BM_Exchange          one whole album exchange (leave, swap, arrival); the case swap's own
//                        time, its steps (the scene's profile times) and the longest frame;
//                        /0 with software mipmaps, /1 with the hardware mipmaps the user
//                        interface's default setting asks for
//   BM_SwapSteps         each step of a case swap alone, as the swap makes it: the song-list
//                        script, the artwork into the case (with the blurred back picture),
//                        the screen text, the back cover, the spines, a composed front;
//                        on the first album, or on the N-th with SCENE_BENCH_ALBUM=N
//   BM_ExchangeMemory    200 exchanges; the process's resident size after the 10th and the
//                        200th, and its peak
// Run under an X server, held to two cores:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/scene_bench
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "plugin/imaging/C_Texture.h"
#include "tools/standin-host/StandInHost.h"
#include "toolbox/Memory.h"

namespace {

// The scene started by the stand-in host, and its times in reach.
class BenchScene : public standin::StandInScene {
 public:
  // As the user interface's profiling start: the swap's steps are measured from here.
  void ProfilerStart() override { m_ProfileTimes[3] = float(Now()); }
  float Profile(int slot) const { return m_ProfileTimes[slot]; }
  void SwapCD() override {
    const auto start = std::chrono::steady_clock::now();
    C_CoverArt::SwapCD();
    lastSwap_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  double lastSwap_ms = 0;

  // The frame's drawing alone, finished, apart from the clear and the buffer swap around it.
  void RenderGL() override {
    const auto start = std::chrono::steady_clock::now();
    C_CoverArt::RenderGL();
    glFinish();
    draw_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  double draw_ms = 0;

  // The steps of a case swap, one at a time, on the current album; returns milliseconds.
  template <typename Step>
  static double Time(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  double SongListStep() {
    return Time([this] { FindSongList(); });
  }
  double ArtworkStep(const player::Artwork& art) {
    return Time([&] { m_Case.Load(art.format, NewHandleWithData(art.bytes.data(), Size(art.bytes.size()))); });
  }
  double ScreenTextStep() {
    return Time([this] { UpdateScreenText(); });
  }
  double BackCoverStep() {
    return Time([this] {
      m_TextWindow.GLContext().MakeCurrent();
      m_BackCreator.SongListText(m_SongListText);
      m_BackCreator.CreateBackCover();
    });
  }
  double SpinesStep() {
    return Time([this] { m_SpineCreator.CreateSpines(); });
  }
  double FrontStep() {
    return Time([this] { m_FrontCreator.CreateFrontCover(); });
  }
  void Current() { m_GLContext.MakeCurrent(); }
  // For the split of the frame's cost: the outline pass and the screen text off.
  void Variant(bool antiAlias, bool text, bool caseDrawn = true) {
    m_Case.AntiAlias(antiAlias);
    m_LayoutOn = text ? 1 : 0;
    // A case of negative size is not drawn: what is left is the frame around it.
    if (!caseDrawn)
      m_CurrentCDSize = m_CDSize = -1;
    else if (m_CDSize < 0)
      m_CurrentCDSize = m_CDSize = 501;
  }
};

// One scene for the whole run, as in the host: made once, shown at 1280 x 720.  Like the host's
// plug-in object, the scene and its host live until the process ends.
struct Stage {
  player::Library library;
  BenchScene* scene = nullptr;
  standin::StandInHost* host = nullptr;
  std::size_t next = 0;
  bool ok = false;

  Stage() {
    library = player::ScanLibrary(std::string(MARLIVO_SOURCE_DIR) + "/demo");
    if (!standin::RegisterBundle(std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle") || library.albums.empty()) return;
    host = new standin::StandInHost(1280, 720);
    scene = new BenchScene;
    host->Start(scene);
    ok = true;
  }
  void Frame() { host->Render(); }
  // Plays the next album's first track and runs frames until its case has arrived; returns the
  // longest frame in milliseconds.
  double Exchange() {
    host->Play(library.albums[next++ % library.albums.size()]);
    double longest = 0;
    for (int frame = 0; frame < 1000 && scene->Exchanging(); ++frame) {
      const auto start = std::chrono::steady_clock::now();
      Frame();
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return longest;
  }
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

long ResidentKiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_SpinningCase(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.ok) {
    state.SkipWithError("no bundle or no demo library");
    return;
  }
  if (stage.next == 0) stage.Exchange();
  stage.scene->Variant(state.range(0) != 1, state.range(0) != 2, state.range(0) != 3);
  for (int i = 0; i < 120; ++i) stage.Frame();  // settle into the steady spin
  stage.scene->draw_ms = 0;
  for (auto _ : state) {
    stage.Frame();
    glFinish();
  }
  stage.scene->Variant(true, true);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // What the frame's drawing takes; the rest is the clear and the swap with its read-back.
  state.counters["draw_ms"] = stage.scene->draw_ms / double(state.iterations());
}
// CPU time is the whole process's, the renderer's threads included.
// 720 frames are one whole turn at the default spin, so every variant sees every face.
BENCHMARK(BM_SpinningCase)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(720);

void BM_Exchange(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.ok) {
    state.SkipWithError("no bundle or no demo library");
    return;
  }
  // /0 software mipmaps for every texture (the texture class's own start), /1 hardware mipmaps
  // where the path allows them (the user interface's default setting).
  C_Texture::SoftMipMap(state.range(0) == 0);
  double longest = 0, swap = 0, script = 0, build = 0;
  for (auto _ : state) {
    longest = std::max(longest, stage.Exchange());
    swap = std::max(swap, stage.scene->lastSwap_ms);
    // The steps since the play message: swap begun, song list read, textures built.
    script = std::max(script, double(stage.scene->Profile(1) - stage.scene->Profile(0)));
    build = std::max(build, double(stage.scene->Profile(2) - stage.scene->Profile(1)));
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["swapcd_ms"] = swap;
  state.counters["songlist_ms"] = script;
  state.counters["textures_ms"] = build;
  C_Texture::SoftMipMap(true);
}
BENCHMARK(BM_Exchange)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(12);

void BM_SwapSteps(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.ok) {
    state.SkipWithError("no bundle or no demo library");
    return;
  }
  // SCENE_BENCH_ALBUM=N measures the steps on the demo's N-th album (default the first).
  const char* albumText = std::getenv("SCENE_BENCH_ALBUM");
  const std::size_t count = stage.library.albums.size();
  const std::size_t wanted = std::size_t(std::max(1, albumText ? std::atoi(albumText) : 1) - 1) % count;
  if (stage.next == 0) stage.Exchange();
  for (std::size_t i = 0; i < count && (stage.next - 1) % count != wanted; ++i) stage.Exchange();
  const player::Album& album = stage.library.albums[wanted];
  stage.host->player.album = &album;
  const player::Artwork art = player::LoadArtwork(album.tracks.front());
  double songList = 0, artwork = 0, screenText = 0, back = 0, spines = 0, front = 0;
  BenchScene& s = *stage.scene;
  for (auto _ : state) {
    songList += s.SongListStep();
    artwork += s.ArtworkStep(art);
    screenText += s.ScreenTextStep();
    back += s.BackCoverStep();
    spines += s.SpinesStep();
    front += s.FrontStep();
    s.Current();
  }
  const double n = double(state.iterations());
  state.counters["songlist_ms"] = songList / n;
  state.counters["artwork_ms"] = artwork / n;
  state.counters["screentext_ms"] = screenText / n;
  state.counters["backcover_ms"] = back / n;
  state.counters["spines_ms"] = spines / n;
  state.counters["front_ms"] = front / n;
}
BENCHMARK(BM_SwapSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ExchangeMemory(benchmark::State& state) {
  Stage& stage = TheStage();
  if (!stage.ok) {
    state.SkipWithError("no bundle or no demo library");
    return;
  }
  // SCENE_BENCH_EXCHANGES sets another count (a quick look under LeakSanitizer, say).
  const char* count = std::getenv("SCENE_BENCH_EXCHANGES");
  const int exchanges = count && std::atoi(count) > 10 ? std::atoi(count) : 200;
  long after10 = 0, afterAll = 0;
  for (auto _ : state) {
    for (int i = 1; i <= exchanges; ++i) {
      stage.Exchange();
      if (i == 10) after10 = ResidentKiB();
    }
    afterAll = ResidentKiB();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rss_after_10_MiB"] = double(after10) / 1024;
  state.counters["rss_after_last_MiB"] = double(afterAll) / 1024;
  state.counters["exchanges"] = exchanges;
  state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_ExchangeMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
