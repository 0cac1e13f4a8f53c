// marlivo-player: a small music player that hosts the Marlivo visual plug-in.
#include <QApplication>
#include <cstdio>

#include "player/app/DisplayConnection.h"
#include "player/app/PlayerApp.h"
#include "player/app/QuitSignals.h"
#include "player/app/ScaleFactor.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  player::Options options;
  std::string error;
  if (!player::ParseOptions(args, &options, &error)) {
    std::fprintf(stderr, "marlivo-player: %s\n%s", error.c_str(), player::Usage());
    return 2;
  }
  if (options.help) {
    std::fputs(player::Usage(), stdout);
    std::fputs("\n", stdout);
    std::fputs(player::Help(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", player::Version());
    return 0;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "marlivo-player: no display; OpenGL needs an X server (run it under xvfb-run)\n");
    return 1;
  }
  // A scale factor Qt would take at its word and lay every window out with.
  std::string scaleMessage;
  player::CheckScaleFactor(&scaleMessage);
  if (!scaleMessage.empty()) std::fprintf(stderr, "marlivo-player: %s\n", scaleMessage.c_str());
  // An X server that is resetting refuses a connection, and Qt would abort on the first; ours
  // is held until Qt has made its own.
  player::DisplayConnection display;
  if (!display.Wait("marlivo-player")) return 1;
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Qt sees only the program's name: the player's options are its own, and Qt would read
  // --plugin as its -plugin option ("No such plugin for spec").
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  display.Release();
  QApplication::setApplicationName("marlivo-player");
  QApplication::setOrganizationName("Marlivo");
  // The desktop entry's name: a Wayland compositor matches the window to the menu entry and its
  // icon by it.
  QGuiApplication::setDesktopFileName(QStringLiteral(MARLIVO_APP_ID));

  // Interrupted or terminated, the player still quits the normal way, so the plug-in saves.
  player::CatchQuitSignals();
  player::PlayerApp player(options);
  if (!player.Start()) {
    std::fprintf(stderr, "marlivo-player: %s\n", player.error().c_str());
    return 1;
  }
  return player.Run();
}
