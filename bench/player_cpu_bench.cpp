// The windowed player's processor time while it plays the demo library with sound (on the null
// output: the same decoding and clock, no device), in the track list (the visualizer hidden) and,
// for comparison, in the visualizer: share of one core over a stretch of playing, after a few
// seconds to settle.  Under an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/player_cpu_bench [SECONDS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// utime + stime of a process, in clock ticks.
long long Ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) {
      stime = std::atoll(field.c_str());
      break;
    }
  }
  return utime + stime;
}

double Share(const std::string& view, int seconds) {
  const fs::path home = fs::temp_directory_path() / ("marlivo-cpu-bench-" + view);
  fs::remove_all(home);
  fs::create_directories(home / "config/marlivo-player");
  fs::create_directories(home / "data");
  fs::create_directories(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all);
  std::ofstream(home / "config/marlivo-player/player.conf") << "[General]\nview=" << view << "\n";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const char* player = MARLIVO_BUILD_DIR "/marlivo-player";
    execl(player, player, "--library", MARLIVO_SOURCE_DIR "/demo", "--audio-output", "null",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const long long start = Ticks(pid);
  const auto wall = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long long end = Ticks(pid);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return 100.0 * double(end - start) / double(sysconf(_SC_CLK_TCK)) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  std::printf("processor time of the windowed player playing the demo library, over %d s:\n", seconds);
  std::printf("  track list (visualizer hidden): %5.1f %% of a core\n", Share("list", seconds));
  std::printf("  album grid (visualizer hidden): %5.1f %% of a core\n", Share("album", seconds));
  std::printf("  visualizer:                     %5.1f %% of a core\n", Share("visualizer", seconds));
  return 0;
}
