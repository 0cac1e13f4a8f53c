// What a person does with the plug-in's own menu and windows, done for a scenario: choosing an
// item of the menu the plug-in put into the host's menu bar, and operating a control of one of
// the plug-in's open windows.  Both go through the same widgets a person uses, so the plug-in
// receives the commands those send.
#pragma once

#include <string>
#include <vector>

class QMenu;
class QMenuBar;

namespace player {

// The plug-in's menu in the bar: the first menu made from a window file, which carries its menu
// ID as its `menuId` property (the player's own menus have none); null when there is none.
QMenu* PluginMenuOf(QMenuBar* bar);
// Chooses the item at `path` (item numbers from 1, separators counted, or exact item texts)
// from `menu`, going down a submenu at each level but the last.  False, with the reason in
// `why`, when a level names no item, the item is a separator, disabled or hidden, the last level
// is a submenu, or an earlier one is not.
bool ChooseMenuItem(QMenu* menu, const std::vector<std::string>& path, std::string* why);
// Finds the control `signature`/`id` in the shown windows of the plug-in (a button without a
// control ID by its command in place of the signature) and operates it to
// `value`: a pop-up chooses its item `value` (from 1), a check box is clicked when its state
// differs from `value` (0 off, else on), a slider is dragged to `value`, a push button is clicked.
// False, with the reason in `why`, when no shown window has the control, it is disabled, or
// `value` is not one of its items or positions.
bool OperateControl(const std::string& signature, int id, int value, std::string* why);

}  // namespace player
