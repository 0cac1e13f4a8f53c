// Frames per second of the headless player at 1280 x 720: one iteration is one whole frame
// (clock step, playback, idle, render, swap and read-back into the port), as the player runs
// it.  Run under an X server: xvfb-run -a build/frame_rate_bench
#include <benchmark/benchmark.h>

#include <QApplication>

#include "player/PlayerApp.h"

namespace {

void RunFrames(benchmark::State& state, const char* bundle, int width, int height) {
  player::Options options;
  options.headless = true;
  options.plugin = std::string(MARLIVO_BUILD_DIR) + "/" + bundle;
  options.width = width;
  options.height = height;
  player::PlayerApp app(options);
  if (!app.Start()) {
    state.SkipWithError(app.error().c_str());
    return;
  }
  app.visualizer().SetAreaSize(width, height);
  app.visualizer().Show();
  app.playback().PlayQueueIndex(0);
  for (auto _ : state) app.HeadlessFrame();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  app.visualizer().Hide();
}

void BM_HeadlessFrame_720p(benchmark::State& state) { RunFrames(state, "Marlivo.bundle", 1280, 720); }
BENCHMARK(BM_HeadlessFrame_720p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
