// The player's own menus, the same in a window and in a headless run: the plug-in finds them as
// the host's menu bar (its root menu), adds its menu at the end, and scenarios choose from them.
#pragma once

#include <functional>

class QAction;
class QMenuBar;

namespace player {

class PlayerApp;

// Fills the bar with the player's menus: Player, Controls, View, Visualizer and Window (so the
// root menu's fifth item is a menu of the host's own).  `minimize` makes the window small (or
// does nothing headless).  Returns the "Show Visualizer" item, which the window keeps in step.
QAction* AddPlayerMenus(QMenuBar* bar, PlayerApp& app, std::function<void()> minimize);

}  // namespace player
