// Input that scenarios give the player's window, delivered to the window's QWindow exactly as
// the window system would deliver it, so that it reaches the plug-in through the toolbox's
// window events in windowed and headless runs alike.
#pragma once

#include <QPoint>
#include <QString>
#include <string>

#include "player/scenario/Scenario.h"
#include "player/scenario/ScenarioKeys.h"
#include "toolbox/MacWindows.h"

class QWidget;

namespace player {

// A mouse step at `inWindow` (the top-level widget's coordinates).  A press with a click count
// above 1 is followed by the double-click Qt widgets expect.
// `scenarioModifiers` are the keys held with it (ScenarioModifier bits).
void SendWindowMouse(QWidget* window, QPoint inWindow, ScenarioTarget::Mouse what, int clickCount,
                     unsigned scenarioModifiers = 0);
// Wheel steps, positive away from the user.
void SendWindowWheel(QWidget* window, QPoint inWindow, int steps);
// A named key as the keyboard event of the toolbox window; Qt's own key handling is left to
// the caller (the player sends the plug-in's key message itself).
void SendWindowKey(WindowRef window, const std::string& name, unsigned scenarioModifiers);

class PlayerApp;

// What the player does with a command that no handler of the plug-in took: "quit" quits,
// "full" toggles full screen, "escp" is the escape key, "pref" opens (or closes) the player's
// preferences window.  False for any other command.
bool HandleHostCommand(PlayerApp& app, UInt32 command);
// Sends one of the player's own commands through the plug-in's handlers first (the host's
// menu items carry these codes); what nobody handles comes back to HandleHostCommand.
void ProcessHostCommand(UInt32 command);

}  // namespace player
