/*
 * Routes the plug-in's URLs and turns Ctrl+Q into the quit command. InstallURLService chooses one
 * of three services, a log file taking precedence over a headless run, and the choice holds until
 * it is called again or RemoveURLService puts the default back.
 */
#include "player/app/HostServices.h"

#include <QKeyEvent>
#include <QWindow>
#include <cstdio>

#include "player/app/WindowInput.h"
#include "toolbox/MacTypes.h"
#include "toolbox/URLs.h"

namespace player {

void InstallURLService(const std::string& logFile, bool headless) {
  if (!logFile.empty()) {
    // The path is captured by copy because the service outlives this call. Opening and closing the
    // log for each URL leaves every line written out at once.
    toolbox::SetURLService([logFile](const std::string& url) {
      std::FILE* log = std::fopen(logFile.c_str(), "a");
      if (!log) {
        std::fprintf(stderr, "marlivo-player: cannot write the URL log %s\n", logFile.c_str());
        return false;
      }
      std::fprintf(log, "%s\n", url.c_str());
      std::fclose(log);
      return true;
    });
  } else if (headless) {
    toolbox::SetURLService([](const std::string& url) {
      std::printf("marlivo-player: a headless run opens no URL: %s\n", url.c_str());
      std::fflush(stdout);
      return true;
    });
  } else {
    toolbox::SetURLService(nullptr);
  }
}

void RemoveURLService() { toolbox::SetURLService(nullptr); }

QuitKeyFilter::QuitKeyFilter(QObject* parent) : QObject(parent) {}

bool QuitKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // Once per key, where it enters a window; the widgets it then travels through see it no more.
  if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched)) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  // Other modifiers do not matter, so Ctrl+Shift+Q quits too; a held key sends the command only
  // once, since its repeats are passed on.
  if (key->key() != Qt::Key_Q || !(key->modifiers() & Qt::ControlModifier) || key->isAutoRepeat()) return false;
  ProcessHostCommand(FOUR_CHAR_CODE("quit"));
  return true;
}

}  // namespace player
