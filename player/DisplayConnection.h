// Waiting for the X display before Qt connects to it: Qt gives up on the first refused
// connection (and aborts the program), which under load is not yet a reason to give up.
#pragma once

namespace player {

// Connects to the X display that DISPLAY names and disconnects again, trying `attempts` times
// with a growing pause in between (0.1 s, 0.2 s, ... at most 1 s); each refusal but the last is
// one line on standard error naming `program`.  True once a connection was made, or when there
// is no X display to try (no DISPLAY); false when every attempt was refused.
bool WaitForDisplay(const char* program, int attempts = 8);

}  // namespace player
