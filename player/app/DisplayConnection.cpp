// The display connection made ahead of Qt's: one plain XCB connection, held, then closed.
#include "player/app/DisplayConnection.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace player {

DisplayConnection::~DisplayConnection() { Release(); }

bool DisplayConnection::Wait(const char* program, int attempts) {
  // A second call starts afresh: the connection held from an earlier one is closed first.
  Release();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return true;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    if (!error) {
      m_Connection = connection;
      return true;
    }
    // xcb_connect returns an object even when it fails, and that has to be freed as well.
    xcb_disconnect(connection);
    if (attempt == attempts) break;
    std::fprintf(stderr, "%s: the X display %s refused the connection (error %d, attempt %d of %d); trying again\n",
                 program, display, error, attempt, attempts);
    // With the default eight attempts there are seven pauses, 100 to 700 ms, 2.8 s in all; the 1 s
    // limit first matters after the tenth attempt.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100 * attempt, 1000)));
  }
  std::fprintf(stderr, "%s: the X display %s refused every connection\n", program, display);
  return false;
}

void DisplayConnection::Release() {
  if (m_Connection) xcb_disconnect(m_Connection);
  // Cleared so that the destructor can follow an explicit Release without closing twice.
  m_Connection = nullptr;
}

}  // namespace player
