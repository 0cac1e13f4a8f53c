/*
 * Drives the plug-in's Qt menu and controls from code: it finds them by dynamic properties such as
 * menuId, signature and command, then triggers, clicks or moves the real widgets so that their
 * signals fire. No state is kept between calls; each search starts afresh. ChooseMenuItem accepts
 * what PluginMenuOf returns, null included, and OperateControl picks its action by the widget's Qt
 * class. Failures write their reason through `why`, which therefore must not be null.
 */
#include "player/host/PluginInput.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>
#include <QWidget>
#include <cerrno>
#include <cstdlib>

#include "toolbox/host/HostWindow.h"
#include "toolbox/MacWindows.h"

namespace player {
namespace {

// A level that is all digits is an item number.
bool ItemNumber(const std::string& level, int* number) {
  // Four digits keep atoi well within an int. "007" gives 7, while "0" and "12345" are no item
  // numbers and are looked up as item texts.
  if (level.empty() || level.size() > 4) return false;
  for (char c : level)
    if (c < '0' || c > '9') return false;
  *number = std::atoi(level.c_str());
  return *number >= 1;
}

std::string Quoted(const QString& text) { return "\"" + text.toStdString() + "\""; }

// The shown windows of the plug-in: toolbox windows that are visible, the host's own excepted
// (its widgets carry no control IDs of the plug-in anyway).
std::vector<QWidget*> PluginWindows() {
  std::vector<QWidget*> windows;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    WindowRef window = toolbox::WindowOfWidget(top);
    if (window && IsWindowVisible(window)) windows.push_back(top);
  }
  return windows;
}

bool IsSeparatorItem(QComboBox* combo, int index) {
  // QComboBox marks the separators it inserts with this description, and they count as items in
  // its indexes.
  return combo->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

}  // namespace

QMenu* PluginMenuOf(QMenuBar* bar) {
  if (!bar) return nullptr;
  for (QAction* action : bar->actions())
    if (QMenu* menu = action->menu(); menu && menu->property("menuId").isValid()) return menu;
  return nullptr;
}

bool ChooseMenuItem(QMenu* menu, const std::vector<std::string>& path, std::string* why) {
  // The comma form used throughout stores the reason first and then returns false.
  if (!menu) return *why = "the plug-in has no menu in the menu bar", false;
  if (!menu->menuAction()->isVisible()) return *why = "the plug-in's menu is hidden", false;
  // With the path "3", "Large", the first round moves `menu` to the third item's submenu and the
  // second triggers "Large" in it.
  for (std::size_t level = 0; level < path.size(); ++level) {
    const QList<QAction*> items = menu->actions();
    QAction* item = nullptr;
    int number = 0;
    if (ItemNumber(path[level], &number)) {
      if (number > items.size())
        return *why = Quoted(menu->title()) + " has " + std::to_string(items.size()) + " items, not " + path[level],
               false;
      item = items[number - 1];
    } else {
      // The first match wins. The text is compared as set on the action, so a mnemonic's "&" has
      // to be given too.
      for (QAction* a : items)
        if (!a->isSeparator() && a->text().toStdString() == path[level]) {
          item = a;
          break;
        }
      if (!item) return *why = Quoted(menu->title()) + " has no item \"" + path[level] + "\"", false;
    }
    // Reached by number only, since the search by text skips separators.
    if (item->isSeparator())
      return *why = "item " + path[level] + " of " + Quoted(menu->title()) + " is a separator", false;
    if (!item->isVisible()) return *why = Quoted(item->text()) + " is hidden", false;
    // trigger() does nothing on a disabled action, so without this check the call would report a
    // choice that never happened.
    if (!item->isEnabled()) return *why = Quoted(item->text()) + " is disabled", false;
    QMenu* submenu = item->menu();
    if (level + 1 < path.size()) {
      if (!submenu) return *why = Quoted(item->text()) + " has no submenu", false;
      menu = submenu;
      continue;
    }
    if (submenu) return *why = Quoted(item->text()) + " is a submenu: name one of its items", false;
    item->trigger();
    return true;
  }
  // Only an empty path gets here: each round of the loop returns or goes on to a further level.
  return *why = "no item named", false;
}

bool OperateControl(const std::string& signature, int id, int value, std::string* why) {
  QWidget* control = nullptr;
  const std::vector<QWidget*> windows = PluginWindows();
  for (QWidget* window : windows) {
    for (QWidget* w : window->findChildren<QWidget*>())
      if (w->property("signature").toString().toStdString() == signature && w->property("controlId").toInt() == id) {
        control = w;
        break;
      }
    if (control) break;
  }
  // Buttons that only send a command have no control ID: they are named by the command.
  for (QWidget* window : windows) {
    // A match by control ID takes precedence, and this second search runs only without one. It
    // does not look at `id`.
    if (control) break;
    for (QWidget* w : window->findChildren<QAbstractButton*>())
      if (!w->property("signature").isValid() && w->property("command").toString().toStdString() == signature) {
        control = w;
        break;
      }
  }
  if (!control) return *why = "no open window of the plug-in has this control", false;
  if (!control->isEnabled()) return *why = "the control is disabled", false;

  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // Values count from 1 and indexes from 0, so value 3 picks index 2. An empty pop-up refuses
    // every value.
    if (value < 1 || value > combo->count())
      return *why = "the pop-up has items 1 to " + std::to_string(combo->count()) + ", not " + std::to_string(value),
             false;
    if (IsSeparatorItem(combo, value - 1)) return *why = "item " + std::to_string(value) + " is a separator", false;
    // Setting the index from code does not emit activated, so that signal is sent by hand, even
    // when the item was already current.
    combo->setCurrentIndex(value - 1);
    // What the pop-up tells when a person picks the item.
    emit combo->activated(value - 1);
    return true;
  }
  if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    if (value < slider->minimum() || value > slider->maximum())
      return *why = "the slider goes from " + std::to_string(slider->minimum()) + " to " +
                    std::to_string(slider->maximum()) + ", not " + std::to_string(value),
             false;
    // Held, moved there in a few steps as a hand moves it, and let go.
    slider->setSliderDown(true);
    const int from = slider->value();
    constexpr int kSteps = 8;
    // Multiplying before dividing makes the last step land exactly on `value`. From 10 to 50 it
    // goes 15, 20, 25 and so on up to 50; on short ways some steps repeat a value, which emits
    // nothing.
    for (int step = 1; step <= kSteps; ++step) slider->setValue(from + (value - from) * step / kSteps);
    slider->setSliderDown(false);
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    if (button->isCheckable()) {
      auto* box = qobject_cast<QCheckBox*>(button);
      // A partly checked box counts as on, so 1 leaves it alone and 0 clicks it.
      const bool on = box ? box->checkState() != Qt::Unchecked : button->isChecked();
      // A person clicks a box only to change it.
      if (on == (value != 0)) return true;
    }
    // A button that is not checkable is clicked whatever `value` is.
    button->click();
    return true;
  }
  return *why = std::string("a ") + control->metaObject()->className() + " cannot be operated", false;
}

}  // namespace player
