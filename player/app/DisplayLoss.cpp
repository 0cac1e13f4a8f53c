#include "player/app/DisplayLoss.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace player {
namespace {

std::function<void()> g_lost;
QtMessageHandler g_previous = nullptr;
std::atomic<bool> g_reported{false};
std::atomic<bool> g_saved{false};

// Once: the plug-in's saving may meet the broken connection again, and Qt ends the process the
// second time without coming back here.
void SaveOnce() {
  if (!g_saved.exchange(true) && g_lost) g_lost();
  std::fflush(stdout);
  std::fflush(stderr);
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const QByteArray local = text.toLocal8Bit();
  if (g_lost && IsDisplayLossMessage(local.constData())) {
    if (!g_reported.exchange(true)) {
      std::fprintf(stderr,
                   "marlivo-player: the window system went away (%s); the plug-in saves its settings and the "
                   "player ends\n",
                   local.constData());
      std::fflush(stderr);
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
      SaveOnce();
      return;
    }
    // Qt's Wayland client reads the connection on a thread of its own, and the plug-in's GL
    // contexts belong to the main thread: the saving runs there while this thread waits (the
    // main thread that meets the broken connection itself saves before it ends the process).
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        app,
        [done] {
          SaveOnce();
          done->release();
        },
        Qt::QueuedConnection);
    done->tryAcquire(1, 10000);
    return;
  }
  if (g_previous)
    g_previous(type, context, text);
  else
    std::fprintf(stderr, "%s\n", local.constData());
}

}  // namespace

bool IsDisplayLossMessage(const char* message) {
  if (!message) return false;
  for (const char* words :
       {"The Wayland connection broke", "The Wayland connection experienced a fatal error", "The X11 connection broke"})
    if (std::strstr(message, words)) return true;
  return false;
}

void WatchDisplayLoss(std::function<void()> lost) {
  if (lost && !g_lost) g_previous = qInstallMessageHandler(Handler);
  if (!lost && g_lost) qInstallMessageHandler(g_previous);
  g_lost = std::move(lost);
}

}  // namespace player
