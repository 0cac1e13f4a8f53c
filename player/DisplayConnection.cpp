// The display probe: one plain XCB connection, made and closed, before Qt makes its own.
#include "player/DisplayConnection.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace player {

bool WaitForDisplay(const char* program, int attempts) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return true;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (!error) return true;
    if (attempt == attempts) break;
    std::fprintf(stderr, "%s: the X display %s refused the connection (error %d, attempt %d of %d); trying again\n",
                 program, display, error, attempt, attempts);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100 * attempt, 1000)));
  }
  std::fprintf(stderr, "%s: the X display %s refused every connection\n", program, display);
  return false;
}

}  // namespace player
