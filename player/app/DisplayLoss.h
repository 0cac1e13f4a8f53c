// The window system going away while the player runs: Qt says so in a warning ("The Wayland
// connection broke", "The X11 connection broke") and ends the process at once, before anything
// of the player's could run.  The warning is caught on its way out, and the player ends the
// plug-in's run then, so that it saves its settings, and says what happened.
#pragma once

#include <functional>

namespace player {

// Watches Qt's messages for the loss of the window system's connection and calls `lost` once
// when it is reported (the process ends right after it returns); other messages go on as
// before.  Empty: stops watching.
void WatchDisplayLoss(std::function<void()> lost);
// The message is one of Qt's words for a connection to the window system that broke.
bool IsDisplayLossMessage(const char* message);

}  // namespace player
