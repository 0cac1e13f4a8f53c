// The headless player at 1280 x 720, one iteration one whole player frame (clock step,
// playback, idle, the plug-in's frames, swap and read-back into the port), as the player runs it:
//   BM_HeadlessFrame_720p/Marlivo     the whole product on the demo library: fps, process CPU
//                                     per frame, plug-in frames drawn per player frame
//   BM_HeadlessFrame_720p/Square      the OpenGL-level test bundle (a turning white square):
//                                     what the toolbox's present path costs with next to no
//                                     drawing
//   BM_AlbumExchanges_720p            the whole product playing the first track of each demo
//                                     album in turn, 300 frames each: the longest frame (the
//                                     exchange's case swap is in it), the most process CPU
//                                     one frame took, and the mean frame
//                                     (FRAME_RATE_BENCH_ROUNDS=N: N rounds of the albums)
//   BM_HostileText_720p               an album of hostile text (10 000 combining marks on a
//                                     letter, a bidi-control bomb, 5 000 emoji, marked letters
//                                     in titles, artist, album and lyrics): each track's longest
//                                     frame and most CPU in a frame (track changes)
// Run held to two cores, with a home of its own (the plug-in saves its settings):
//   H=$(mktemp -d); export HOME=$H XDG_CONFIG_HOME=$H/.config XDG_DATA_HOME=$H/.local/share
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/frame_rate_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "player/app/PlayerApp.h"

namespace {

// CPU time of the whole process (the renderer's threads included), in milliseconds: on a loaded
// machine a frame's wall time also holds the time others had the cores.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::unique_ptr<player::PlayerApp> StartPlayer(benchmark::State& state, const char* bundle,
                                               const std::string& library = std::string()) {
  player::Options options;
  options.library = library;
  options.headless = true;
  options.plugin = std::string(MARLIVO_BUILD_DIR) + "/" + bundle;
  options.width = 1280;
  options.height = 720;
  auto app = std::make_unique<player::PlayerApp>(options);
  if (!app->Start()) {
    state.SkipWithError(app->error().c_str());
    return nullptr;
  }
  app->visualizer().SetAreaSize(options.width, options.height);
  app->visualizer().Show();
  return app;
}

void BM_HeadlessFrame_720p(benchmark::State& state, const char* bundle) {
  auto app = StartPlayer(state, bundle);
  if (!app) return;
  app->playback().PlayQueueIndex(0);
  // Past the logo's intro and the first exchange, into the steady spin.
  for (int i = 0; i < 600; ++i) app->HeadlessFrame();
  const UInt64 swapsBefore = app->visualizer().swapCount();
  for (auto _ : state) app->HeadlessFrame();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["swaps_per_frame"] = double(app->visualizer().swapCount() - swapsBefore) /
                                      double(std::max<benchmark::IterationCount>(1, state.iterations()));
  app->visualizer().Hide();
}
// CPU time is the whole process's, the renderer's threads included.
BENCHMARK_CAPTURE(BM_HeadlessFrame_720p, Marlivo, "Marlivo.bundle")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1200);
BENCHMARK_CAPTURE(BM_HeadlessFrame_720p, Square, "MarlivoGLTest.bundle")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1200);

void BM_AlbumExchanges_720p(benchmark::State& state) {
  auto app = StartPlayer(state, "Marlivo.bundle");
  if (!app) return;
  int albums = 0;
  app->playback().PlayQueueIndex(0);
  for (int i = 0; i < 600; ++i) app->HeadlessFrame();
  double longest = 0, longestLater = 0, longestCpu = 0, total = 0;
  long frames = 0;
  for (auto _ : state) {
    // Album 1, 2, ... until there is none; FRAME_RATE_BENCH_ROUNDS=N goes through them N times.
    const char* roundsText = std::getenv("FRAME_RATE_BENCH_ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 1;
    for (int round = 0; round < rounds; ++round)
      for (int album = 1; app->playback().PlayAlbumTrack(album, 1); ++album) {
        albums = std::max(albums, album);
        double longestHere = 0, longestCpuHere = 0;
        for (int i = 0; i < 300; ++i) {
          const auto start = std::chrono::steady_clock::now();
          const double cpuStart = ProcessCpuMs();
          app->HeadlessFrame();
          const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          longestCpuHere = std::max(longestCpuHere, ProcessCpuMs() - cpuStart);
          longestHere = std::max(longestHere, ms);
          total += ms;
          ++frames;
        }
        if (std::getenv("FRAME_RATE_BENCH_VERBOSE"))
          std::fprintf(stderr, "album %d: longest frame %.1f ms, most CPU in a frame %.1f ms\n", album, longestHere,
                       longestCpuHere);
        longestCpu = std::max(longestCpu, longestCpuHere);
        longest = std::max(longest, longestHere);
        // The first exchange also pays for everything done the first time (the renderer's
        // shaders, fonts): the later ones show the steady cost.
        if (album > 1) longestLater = std::max(longestLater, longestHere);
      }
  }
  state.counters["albums"] = albums;
  state.counters["longest_frame_ms"] = longest;
  state.counters["longest_later_frame_ms"] = longestLater;
  state.counters["most_cpu_frame_ms"] = longestCpu;
  state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
  app->visualizer().Hide();
}
BENCHMARK(BM_AlbumExchanges_720p)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// An album whose four tracks carry hostile text in every tag the plug-in shows (titles far
// longer than the track record's 255 bytes, lyrics of tens of thousands of bytes): 10 000
// combining marks on one letter, a bomb of bidirectional controls, 5 000 emoji, and letters of
// twenty marks each.  After the album's exchange each track is played in turn, 300 frames each,
// twice: the longest frame of each track change in the second round (the first track change of
// a run also pays for what is done once), against the demo's exchanges.
void BM_HostileText_720p(benchmark::State& state) {
  namespace fs = std::filesystem;
  QTemporaryDir dir;
  const fs::path album = fs::path(dir.path().toStdString()) / "Hostile";
  const fs::path demo = fs::path(MARLIVO_SOURCE_DIR) / "demo" / "水野あおい" / "Νυχτερινό Ταξίδι";
  const std::string marks = "a" + Repeat("\u0301", 10000), bidi = Repeat("\u202E\u2067x\u202D\u05D0", 2000),
                    emoji = Repeat("\U0001F600", 5000), marked = Repeat("a" + Repeat("\u0301", 20), 500);
  const std::string titles[] = {marks, bidi, emoji, marked};
  const std::string lyrics[] = {Repeat(marks + "\n", 4), bidi, emoji, marked};
  std::error_code error;
  fs::create_directories(album, error);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "0" + std::to_string(i + 1) + " Track " + std::to_string(i + 1) + ".flac";
    fs::copy_file(demo / name, album / name, error);
    TagLib::FileRef ref((album / name).c_str());
    if (ref.isNull()) {
      state.SkipWithError("cannot tag a copy of the demo's tracks");
      return;
    }
    TagLib::PropertyMap tags;
    auto utf8 = [](const std::string& text) { return TagLib::StringList(TagLib::String(text, TagLib::String::UTF8)); };
    tags["TITLE"] = utf8(titles[i]);
    tags["ARTIST"] = utf8(emoji);
    tags["ALBUM"] = utf8(bidi);
    tags["LYRICS"] = utf8(lyrics[i]);
    tags["TRACKNUMBER"] = TagLib::StringList(TagLib::String(std::to_string(i + 1)));
    ref.file()->setProperties(tags);
    ref.save();
  }
  auto app = StartPlayer(state, "Marlivo.bundle", dir.path().toStdString());
  if (!app) return;
  // Past the logo's intro and the album's exchange, on its last track; then each track in turn.
  app->playback().PlayAlbumTrack(1, 4);
  for (int i = 0; i < 900; ++i) app->HeadlessFrame();
  const char* names[] = {"marks", "bidi", "emoji", "marked"};
  for (auto _ : state) {
    for (int track = 1; track <= 4; ++track) {
      if (!app->playback().PlayAlbumTrack(1, track)) break;
      double longest = 0, longestCpu = 0;
      for (int i = 0; i < 300; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuMs();
        app->HeadlessFrame();
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        longestCpu = std::max(longestCpu, ProcessCpuMs() - cpuStart);
      }
      if (std::getenv("FRAME_RATE_BENCH_VERBOSE"))
        std::fprintf(stderr, "track %d (%s): longest frame %.1f ms, most CPU in a frame %.1f ms\n", track,
                     names[track - 1], longest, longestCpu);
      state.counters[std::string(names[track - 1]) + "_longest_ms"] = longest;
      state.counters[std::string(names[track - 1]) + "_cpu_ms"] = longestCpu;
    }
  }
  app->visualizer().Hide();
}
BENCHMARK(BM_HostileText_720p)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(2);

}  // namespace
