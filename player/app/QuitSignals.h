// Interrupt, terminate and hang-up signals as a request to quit: the player ends its run the
// normal way (the plug-in is told the host quits, so its settings are saved) instead of dying in
// the middle.
#pragma once

namespace player {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP.  A second signal while the first is
// waiting ends the process at once, as the default would.
void CatchQuitSignals();
// Whether a quit signal has arrived.
bool QuitSignalled();

}  // namespace player
