// marlivo-installer: the installer's window, or with --install the same copy and check
// without one.
#include <cstdio>
#include <cstring>

#include "installer/C_MarlivoInstaller.h"
#include "toolbox/EventLoop.h"
#include "toolbox/Launch.h"

namespace {

const char kUsage[] =
    "usage: marlivo-installer [--install]\n"
    "  Without arguments: the installer's window.\n"
    "  --install  copy Marlivo into the user's plug-in folder without a window, say where on one\n"
    "             line, and exit 0 (or non-zero, with one line saying why)\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--install") == 0) {
    C_MarlivoInstaller installer;
    return installer.InstallUnattended();
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "marlivo-installer: unknown argument %s\n%s", argv[1], kUsage);
    return 2;
  }
  if (!toolbox::StartApplication(&argc, argv, "marlivo-installer")) return 1;
  C_MarlivoInstaller installer;
  installer.Go();
  RunApplicationEventLoop();
  return installer.ExitStatus();
}
