// A soak of album exchanges: the real player, headless, on the demo library, changes album a
// thousand times in one run while the plug-in's millisecond counter wraps in the middle, and the
// player's peak resident memory is read after 10, 100 and the last exchange.  Built from the
// asan preset, the player it runs is the sanitized one and LeakSanitizer reports at its exit.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/exchange_soak [EXCHANGES [FRAMES]]
//
// EXCHANGES (1000) album changes, FRAMES (200) frames apart: a leave and an arrival take about
// 182 frames at 120 frames a second, so each case arrives before the next album starts.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/library/LibraryScanner.h"

namespace {

constexpr double kWrapSeconds = 4294.967296;  // 2^32 microseconds

struct Memory {
  long peak_kib = 0, resident_kib = 0;
};

// VmHWM and VmRSS of a running process.
Memory MemoryOf(qint64 pid) {
  Memory memory;
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return memory;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    std::sscanf(line, "VmHWM: %ld kB", &memory.peak_kib);
    std::sscanf(line, "VmRSS: %ld kB", &memory.resident_kib);
  }
  std::fclose(f);
  return memory;
}

int Count(const char* text, int fallback, int min) {
  if (!text) return fallback;
  const int value = std::atoi(text);
  return value >= min ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int exchanges = Count(argc > 1 ? argv[1] : nullptr, 1000, 10);
  const int framesApart = Count(argc > 2 ? argv[2] : nullptr, 200, 190);

  const std::string demo = std::string(MARLIVO_SOURCE_DIR) + "/demo";
  const std::size_t albums = player::ScanLibrary(demo).albums.size();
  if (albums < 2) {
    std::fprintf(stderr, "exchange_soak: the demo library %s has fewer than two albums\n", demo.c_str());
    return 1;
  }

  // The player's settings and its plug-in folder go to a home of the run's own.
  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "exchange_soak: cannot make a temporary home folder\n");
    return 1;
  }
  QDir().mkpath(home.filePath(".config"));
  QDir().mkpath(home.filePath(".local/share"));

  // Every exchange plays the first track of the next album (two neighbours always differ).
  const QString scenarioPath = home.filePath("soak.txt");
  {
    QFile scenario(scenarioPath);
    if (!scenario.open(QIODevice::WriteOnly)) {
      std::fprintf(stderr, "exchange_soak: cannot write %s\n", scenarioPath.toLocal8Bit().constData());
      return 1;
    }
    for (int i = 0; i < exchanges; ++i)
      scenario.write(
          ("play album " + std::to_string(i % albums + 1) + " track 1\nwait " + std::to_string(framesApart) + "\n")
              .c_str());
  }

  // The clock starts so that the counter wraps halfway through the middle exchange.
  const int middle = exchanges / 2;
  const double wrapFrame = (middle + 0.5) * framesApart;
  const int clockStart = int(kWrapSeconds - wrapFrame / 120.0);
  const int wrapExchange = int((kWrapSeconds - clockStart) * 120.0 / framesApart) + 1;

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
  environment.insert("XDG_DATA_HOME", home.filePath(".local/share"));
  // A sanitized player checks for leaks at its exit unless told otherwise, with the options
  // and the suppressions of the sanitizer build's tests (CMakePresets.json, scripts/lsan.supp).
  if (!environment.contains("ASAN_OPTIONS"))
    environment.insert("ASAN_OPTIONS", "detect_leaks=1:intercept_tls_get_addr=0");
  if (!environment.contains("LSAN_OPTIONS"))
    environment.insert("LSAN_OPTIONS", QString("suppressions=%1/scripts/lsan.supp:print_suppressions=0")
                                           .arg(QString::fromStdString(MARLIVO_SOURCE_DIR)));

  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  const QString playerPath = QString::fromStdString(std::string(MARLIVO_BUILD_DIR) + "/marlivo-player");
  process.start(playerPath, {"--headless", "--size", "320x240", "--trace", "--clock-start", QString::number(clockStart),
                             "--plugin", QString::fromStdString(std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle"),
                             "--scenario", scenarioPath});
  if (!process.waitForStarted(10000)) {
    std::fprintf(stderr, "exchange_soak: cannot start %s\n", playerPath.toLocal8Bit().constData());
    return 1;
  }
  std::printf(
      "exchange_soak: %d exchanges %d frames apart over %zu albums; the millisecond counter wraps in "
      "exchange %d (clock from %d s)\n",
      exchanges, framesApart, albums, wrapExchange, clockStart);
  std::fflush(stdout);

  // The trace says when an album starts (vply) and when its case is swapped in (the artwork
  // asked for, gart); memory is read as the lines come.
  int plays = 0, swaps = 0;
  Memory after10, after100, last;
  std::vector<std::string> sanitizer;
  QByteArray pending;
  auto take = [&](const QByteArray& line) {
    if (line.startsWith("trace: vply")) {
      ++plays;
      // The 11th album starts once ten exchanges are over.
      if (plays == 11) after10 = MemoryOf(process.processId());
      if (plays == 101) after100 = MemoryOf(process.processId());
    } else if (line.startsWith("trace: host call gart")) {
      ++swaps;
    } else if (line.startsWith("trace: hide") && plays == exchanges) {
      last = MemoryOf(process.processId());
    } else if (line.contains("Sanitizer") || line.contains("leak") || line.startsWith("    #")) {
      if (sanitizer.size() < 200) sanitizer.push_back(line.toStdString());
    }
  };
  while (process.state() != QProcess::NotRunning) {
    process.waitForReadyRead(1000);
    process.readAllStandardOutput();
    pending += process.readAllStandardError();
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
      take(pending.left(end));
      pending.remove(0, end + 1);
    }
  }
  process.waitForFinished(-1);
  pending += process.readAllStandardError();
  for (const QByteArray& line : pending.split('\n')) take(line);

  auto mib = [](long kib) { return double(kib) / 1024.0; };
  std::printf("album starts: %d, case swaps: %d (of %d)\n", plays, swaps, exchanges);
  std::printf("peak RSS after 10 exchanges: %.1f MiB (resident %.1f MiB)\n", mib(after10.peak_kib),
              mib(after10.resident_kib));
  std::printf("peak RSS after 100 exchanges: %.1f MiB (resident %.1f MiB)\n", mib(after100.peak_kib),
              mib(after100.resident_kib));
  std::printf("peak RSS after %d exchanges: %.1f MiB (resident %.1f MiB)\n", exchanges, mib(last.peak_kib),
              mib(last.resident_kib));
  for (const std::string& line : sanitizer) std::printf("%s\n", line.c_str());
  const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && plays == exchanges &&
                  swaps >= exchanges;
  std::printf("player exit: %s %d; %s\n", process.exitStatus() == QProcess::NormalExit ? "status" : "crashed",
              process.exitCode(), ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
