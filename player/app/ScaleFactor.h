// The desktop's scale factor as Qt reads it from QT_SCALE_FACTOR, checked before Qt starts: Qt
// takes 0, negative, not-a-number and huge factors at their word and lays every window out at
// sizes of zero, below zero or beyond any screen.
#pragma once

#include <string>

namespace player {

// The factors the player runs at: a desktop scaled beyond these has no room for a window.
constexpr double kLeastScaleFactor = 0.25;
constexpr double kGreatestScaleFactor = 8.0;

// Checks QT_SCALE_FACTOR (a number from kLeastScaleFactor to kGreatestScaleFactor, spaces
// around it allowed); one that is not is removed from the environment, so that the player runs
// at the screen's own scale, and `message` says so (empty when there was nothing to say).
void CheckScaleFactor(std::string* message);

}  // namespace player
