// The player in its window (the real main window with the real bundle), frame after frame as fast
// as it draws, and what each frame costs, part by part:
//   plugin_ms    the player's frame and the plug-in's drawing on the main thread (idle, render,
//                the plug-in's own timer), the swap's waiting and read-back left out
//   finish_ms    the swap waiting for the renderer to finish the frame (its rasteriser threads)
//   readback_ms  the swap reading the frame back into the port's picture (none when the window
//                draws the plug-in's framebuffer itself)
//   paint_ms     the window's repaint: the view painting the picture, the rest of the window, and
//                the hand-over to the window system
//   cpu_ms       process CPU per frame, the renderer's threads included
// with the frames per second and the plug-in's pictures per frame.  Each size runs in a process
// of its own (the plug-in keeps state of its own between runs).  Sizes are window pixels: under
// QT_SCALE_FACTOR=2 a 1280x720 window draws 2560x1440 device pixels.
//   H=$(mktemp -d); export HOME=$H XDG_CONFIG_HOME=$H/.config XDG_DATA_HOME=$H/.local/share
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 2560x1600x24" build/bench/windowed_frame_bench
//   windowed_frame_bench [--frames N] [--size WxH ...]
// Without sizes it runs 1280x720 and 1920x1080, each headless (the figure to hold the window
// against, measured the same way) and in the window.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "player/app/HeadlessWindow.h"
#include "player/app/MainWindow.h"
#include "player/app/PlayerApp.h"
#include "toolbox/host/HostPort.h"

namespace {

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Times the window's repaints: Qt paints and flushes a window while handling its update request.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    // Widgets get theirs on the top-level widget, windows drawn by GL on the QWindow.
    const bool window =
        receiver->isWindowType() || (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow());
    if (event->type() != QEvent::UpdateRequest || !window) return QApplication::notify(receiver, event);
    const double start = NowMs();
    const bool result = QApplication::notify(receiver, event);
    paint_ms += NowMs() - start;
    ++paints;
    return result;
  }
  double paint_ms = 0;
  long paints = 0;
};

// With WINDOWED_FRAME_BENCH_SAVE=DIR the last frame measured is written there, to see what was
// drawn.
void SaveLast(player::PlayerApp& app, const char* kind, int width, int height) {
  const char* dir = std::getenv("WINDOWED_FRAME_BENCH_SAVE");
  if (!dir || !*dir) return;
  app.visualizer().Picture().save(QString("%1/%2-%3x%4.png").arg(dir).arg(kind).arg(width).arg(height));
}

struct Figures {
  double fps = 0, cpu_ms = 0, plugin_ms = 0, finish_ms = 0, readback_ms = 0, paint_ms = 0, swaps = 0;
};

// The headless player at the same size, measured the same way: the figure the window is held
// against.
int RunHeadless(int width, int height, int frames) {
  player::Options options;
  options.headless = true;
  options.plugin = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
  options.library = std::string(MARLIVO_SOURCE_DIR) + "/demo";
  options.width = width;
  options.height = height;
  player::PlayerApp app(options);
  if (!app.Start()) {
    std::fprintf(stderr, "windowed_frame_bench: %s\n", app.error().c_str());
    return 1;
  }
  const double ratio = player::HeadlessWindow::ScreenPixelRatio();
  app.visualizer().SetAreaSize(int(width * ratio + 0.5), int(height * ratio + 0.5), ratio);
  app.visualizer().Show();
  // The first album plays once the library is in (a headless frame takes a share of the scan).
  while (app.session().scanning()) app.HeadlessFrame();
  app.playback().PlayQueueIndex(0);
  for (int i = 0; i < 600; ++i) app.HeadlessFrame();
  CGrafPtr port = app.visualizer().port();
  const toolbox::PortSwapTimes timesBefore = toolbox::PortTimes(port);
  const UInt64 swapsBefore = app.visualizer().swapCount();
  const double cpuStart = ProcessCpuMs(), start = NowMs();
  for (int i = 0; i < frames; ++i) app.HeadlessFrame();
  const double wall_ms = NowMs() - start, cpu_ms = ProcessCpuMs() - cpuStart;
  const toolbox::PortSwapTimes times = toolbox::PortTimes(port);
  const double finish_ms = double(times.finish_ns - timesBefore.finish_ns) / 1e6 / frames;
  const double readback_ms =
      double(times.copy_ns - timesBefore.copy_ns + times.readBack_ns - timesBefore.readBack_ns) / 1e6 / frames;
  std::printf(
      "%4dx%-4d (%4dx%-4d device, scale %.2f)  %6.1f fps  cpu %5.2f ms  plugin %5.2f  finish %5.2f  readback %5.2f  "
      "headless (%.2f pictures a frame)\n",
      width, height, app.visualizer().areaWidth(), app.visualizer().areaHeight(), app.visualizer().pixelRatio(),
      frames / (wall_ms / 1000.0), cpu_ms / frames, wall_ms / frames - finish_ms - readback_ms, finish_ms, readback_ms,
      double(app.visualizer().swapCount() - swapsBefore) / frames);
  std::fflush(stdout);
  SaveLast(app, "headless", width, height);
  app.EndPluginRun();
  return 0;
}

int RunOne(TimedApplication& qt, int width, int height, int frames) {
  QTemporaryDir dir;
  // A scenario of no steps: the window leaves the frames to this program instead of its timer.
  const QString scenario = dir.filePath("none.txt");
  QFile file(scenario);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write("# frames come from the benchmark\n");
  file.close();
  player::Options options;
  options.plugin = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
  options.library = std::string(MARLIVO_SOURCE_DIR) + "/demo";
  options.scenario = scenario.toStdString();
  options.width = width;
  options.height = height;
  player::PlayerApp app(options);
  if (!app.Start()) {
    std::fprintf(stderr, "windowed_frame_bench: %s\n", app.error().c_str());
    return 1;
  }
  player::MainWindow window(app);
  window.show();
  QElapsedTimer clock;
  clock.start();
  while ((!window.windowHandle() || !window.windowHandle()->isExposed()) && clock.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  auto frame = [&window] {
    window.Frame(1000000 / 120);
    QCoreApplication::processEvents();
  };
  while (app.session().scanning() && clock.elapsed() < 60000) frame();
  app.playback().PlayQueueIndex(0);
  // Past the logo's intro and the first exchange, into the steady spin.
  for (int i = 0; i < 600; ++i) frame();

  CGrafPtr port = app.visualizer().port();
  const toolbox::PortSwapTimes timesBefore = toolbox::PortTimes(port);
  const UInt64 swapsBefore = app.visualizer().swapCount();
  qt.paint_ms = 0;
  qt.paints = 0;
  const double cpuStart = ProcessCpuMs(), start = NowMs();
  for (int i = 0; i < frames; ++i) frame();
  const double wall_ms = NowMs() - start, cpu_ms = ProcessCpuMs() - cpuStart;
  const toolbox::PortSwapTimes times = toolbox::PortTimes(port);

  Figures f;
  f.fps = frames / (wall_ms / 1000.0);
  f.cpu_ms = cpu_ms / frames;
  f.finish_ms = double(times.finish_ns - timesBefore.finish_ns) / 1e6 / frames;
  f.readback_ms =
      double(times.copy_ns - timesBefore.copy_ns + times.readBack_ns - timesBefore.readBack_ns) / 1e6 / frames;
  f.paint_ms = qt.paint_ms / frames;
  f.plugin_ms = wall_ms / frames - f.finish_ms - f.readback_ms - f.paint_ms;
  f.swaps = double(app.visualizer().swapCount() - swapsBefore) / frames;
  std::printf(
      "%4dx%-4d (%4dx%-4d device, scale %.2f)  %6.1f fps  cpu %5.2f ms  plugin %5.2f  finish %5.2f  readback %5.2f  "
      "paint %5.2f ms  (%.2f pictures, %.2f repaints a frame)\n",
      width, height, app.visualizer().areaWidth(), app.visualizer().areaHeight(), app.visualizer().pixelRatio(), f.fps,
      f.cpu_ms, f.plugin_ms, f.finish_ms, f.readback_ms, f.paint_ms, f.swaps, double(qt.paints) / frames);
  std::fflush(stdout);
  SaveLast(app, "window", width, height);
  app.EndPluginRun();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sizes;
  int frames = 1200;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless")
      headless = true;
    else if (a == "--size" && i + 1 < argc)
      sizes.push_back(argv[++i]);
    else if (a == "--frames" && i + 1 < argc)
      frames = std::max(10, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: windowed_frame_bench [--frames N] [--headless] [--size WxH ...]\n");
      return 2;
    }
  }
  if (sizes.empty()) {
    // One process for each size.
    int status = 0;
    for (const char* size : {"1280x720", "1920x1080"})
      for (bool alone : {true, false}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments{"--frames", QString::number(frames), "--size", QString::fromLatin1(size)};
        if (alone) arguments << "--headless";
        child.start(QString::fromLocal8Bit(argv[0]), arguments);
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) status = 1;
      }
    return status;
  }
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  TimedApplication qt(qtArgc, qtArgv);
  QApplication::setApplicationName("marlivo-player");
  for (const std::string& size : sizes) {
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
      std::fprintf(stderr, "windowed_frame_bench: a size is WIDTHxHEIGHT, not %s\n", size.c_str());
      return 2;
    }
    if ((headless ? RunHeadless(w, h, frames) : RunOne(qt, w, h, frames)) != 0) return 1;
  }
  return 0;
}
