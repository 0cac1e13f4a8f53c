// A signal only sets a flag (nothing else is safe inside a handler); the run looks at it between
// frames, or a timer of the event loop does.
#include "player/app/QuitSignals.h"

#include <csignal>

namespace player {
namespace {

volatile std::sig_atomic_t g_signalled = 0;

void OnQuitSignal(int signal) {
  if (g_signalled) {
    // Asked twice: the run did not get round to quitting; stop now.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_signalled = 1;
}

}  // namespace

void CatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A hang-up (the terminal that started the player went away) is a request to quit too.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool QuitSignalled() { return g_signalled != 0; }

}  // namespace player
