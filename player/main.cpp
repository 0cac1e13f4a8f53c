// marlivo-player: a small music player that hosts the Marlivo visual plug-in.
#include <QApplication>
#include <cstdio>

#include "player/PlayerApp.h"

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
    return 0;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "marlivo-player: no display; OpenGL needs an X server (run it under xvfb-run)\n");
    return 1;
  }
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName("marlivo-player");
  QApplication::setOrganizationName("Marlivo");

  player::PlayerApp player(options);
  if (!player.Start()) {
    std::fprintf(stderr, "marlivo-player: %s\n", player.error().c_str());
    return 1;
  }
  return player.Run();
}
