// The installer's two steps that take time: the copy of the carried Marlivo.bundle over an
// installed one (made beside it, swapped in, the old one removed), and the check script's round
// trip (the script runner started, the script run, no player answering).
// Run by hand: build/bench/install_bench
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "toolbox/Launch.h"

namespace {

const std::string kApp = std::string(MARLIVO_BUILD_DIR) + "/MarlivoInstaller.app";

void BM_CopyBundleOverAnInstalledOne(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string destination = dir.path().toStdString() + "/plug-ins/Marlivo.bundle";
  const std::string source = kApp + "/Contents/Resources/Marlivo.bundle";
  std::string why;
  if (!toolbox::CopyBundle(source, destination, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    if (!toolbox::CopyBundle(source, destination, &why)) state.SkipWithError(why.c_str());
  }
}
BENCHMARK(BM_CopyBundleOverAnInstalledOne)->Unit(benchmark::kMillisecond);

void BM_CheckScriptWithoutAPlayer(benchmark::State& state) {
  QTemporaryDir run;
  QFile::setPermissions(run.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", run.path().toLocal8Bit());
  const std::string runner = kApp + "/Contents/Linux/marlivo-script-runner";
  const std::string script = kApp + "/Contents/Resources/iTunesCheck.scpt";
  for (auto _ : state) {
    std::string out, why;
    int status = 0;
    if (!toolbox::RunProcess(runner, {script}, 20, &out, &status, &why) || out != "false\n")
      state.SkipWithError(("the check failed: " + why + out).c_str());
  }
}
BENCHMARK(BM_CheckScriptWithoutAPlayer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
