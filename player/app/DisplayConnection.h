// A connection to the X display made before Qt makes its own, and held until Qt has: Qt gives
// up on the first refused connection (and aborts the program), which under load is not yet a
// reason to give up.
#pragma once

struct xcb_connection_t;

namespace player {

// An X server resets when its last client leaves and refuses connections while it does; a
// program that starts just then is refused.  Wait() tries the display that DISPLAY names
// `attempts` times with a growing pause in between (0.1 s, 0.2 s, ... at most 1 s), each
// refusal but the last one line on standard error naming `program`, and keeps the connection
// it makes: while it is held the server has a client and cannot reset before Qt connects.
// Release() (or the destructor) closes it.
class DisplayConnection {
 public:
  DisplayConnection() = default;
  ~DisplayConnection();
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;

  // True once a connection was made, or when there is no X display to try (no DISPLAY);
  // false when every attempt was refused.
  bool Wait(const char* program, int attempts = 8);
  void Release();

 private:
  xcb_connection_t* m_Connection = nullptr;
};

}  // namespace player
