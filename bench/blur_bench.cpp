// The box blur at the back cover's size (128 x 128, 8 passes, kernel 15): the running-sum
// blur against the direct algorithm that sums every window afresh (C_Image::BlurAverage per
// byte).  Both give the same bytes; the program checks that before timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "plugin/imaging/C_Image.h"

namespace {

constexpr int kSize = 128, kPasses = 8, kKernel = 15;

void FillNoise(C_Image& image) {
  image.PowTwo(false);
  image.Init(kSize, kSize);
  std::mt19937 random(1234);
  for (int i = 0; i < kSize * kSize * 4; ++i) image.ImageBuffer()[i] = static_cast<unsigned char>(random());
}

// The direct algorithm: each half-pass averages every byte over its whole window.
void DirectBlur(C_Image& image, int passes, int kernel) {
  const int bytes = image.Width() * image.Height() * 4;
  std::vector<unsigned char> scratch(std::size_t(bytes), 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (int vertical = 0; vertical < 2; ++vertical) {
      for (int i = 0; i < bytes; ++i) scratch[std::size_t(i)] = image.BlurAverage(i, kernel, vertical != 0);
      std::memcpy(image.ImageBuffer(), scratch.data(), std::size_t(bytes));
    }
  }
}

void BM_DirectBlur(benchmark::State& state) {
  C_Image image;
  for (auto _ : state) {
    state.PauseTiming();
    FillNoise(image);
    state.ResumeTiming();
    DirectBlur(image, kPasses, kKernel);
    benchmark::DoNotOptimize(image.ImageBuffer());
  }
}

void BM_RunningSumBlur(benchmark::State& state) {
  C_Image image;
  for (auto _ : state) {
    state.PauseTiming();
    FillNoise(image);
    state.ResumeTiming();
    image.Blur(kPasses, kKernel);
    benchmark::DoNotOptimize(image.ImageBuffer());
  }
}

BENCHMARK(BM_DirectBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningSumBlur)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  C_Image direct, fast;
  FillNoise(direct);
  FillNoise(fast);
  DirectBlur(direct, kPasses, kKernel);
  fast.Blur(kPasses, kKernel);
  if (std::memcmp(direct.ImageBuffer(), fast.ImageBuffer(), std::size_t(kSize) * kSize * 4) != 0) {
    std::fprintf(stderr, "blur_bench: the two blurs differ\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
