#include "player/scenario/PlayerScenarioTarget.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "player/host/PluginInput.h"
#include "player/scenario/ScenarioKeys.h"
#include "toolbox/Events.h"
#include "toolbox/host/HostWindow.h"

#include <cstdio>
#include <filesystem>

namespace player {

namespace {

// The levels of a menu path "Title>Item>Subitem".
std::vector<QString> PathLevels(const std::string& path) {
  std::vector<QString> levels;
  for (const QString& part : QString::fromStdString(path).split('>')) levels.push_back(part.trimmed());
  return levels;
}

// A menu's or an item's text as the user reads it: without the ampersand of its shortcut letter.
QString Shown(QString text) {
  text.replace("&&", "\x01");
  text.remove('&');
  text.replace("\x01", "&");
  return text;
}

// The item of `menu` whose text is `text`, with its number from 1 (separators count).
QAction* ItemNamed(QMenu* menu, const QString& text, int* number) {
  if (!menu) return nullptr;
  const QList<QAction*> actions = menu->actions();
  for (int i = 0; i < actions.size(); ++i)
    if (!actions[i]->isSeparator() && Shown(actions[i]->text()) == text) {
      if (number) *number = i + 1;
      return actions[i];
    }
  return nullptr;
}

// Follows levels[from...] down from `menu`; the last item, or null.
QAction* Follow(QMenu* menu, const std::vector<QString>& levels, std::size_t from, int* firstNumber) {
  QAction* item = nullptr;
  for (std::size_t i = from; i < levels.size(); ++i) {
    item = ItemNamed(menu, levels[i], i == from ? firstNumber : nullptr);
    if (!item) return nullptr;
    menu = item->menu();
    if (i + 1 < levels.size() && !menu) return nullptr;
  }
  return item;
}

EventModifiers Modifiers(unsigned m) {
  EventModifiers out = 0;
  if (m & kScenarioShift) out |= shiftKey;
  if (m & kScenarioOption) out |= optionKey;
  if (m & kScenarioCommand) out |= cmdKey;
  if (m & kScenarioControl) out |= controlKey;
  return out;
}

}  // namespace

PlayerScenarioTarget::PlayerScenarioTarget(PlayerSession& session, PluginHost& host, Visualizer& visualizer)
    : m_Session(session), m_Host(host), m_Visualizer(visualizer) {}

void PlayerScenarioTarget::Volume(int percent) { m_Session.playback().SetVolume(percent); }

UInt32 PlayerScenarioTarget::KeyMessage(const std::string& name) {
  // The key as the window would get it, in the toolbox's translation, as from the player's
  // window; the key code byte stays 0.
  const ScenarioKey key = KeyForScenario(name, 0);
  const QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
  return toolbox::MacCharCode(press);
}

void PlayerScenarioTarget::LibraryNeeded() {
  if (!m_Session.scanning()) return;
  if (waitForLibrary)
    waitForLibrary();
  else
    m_Session.FinishScan();
}

void PlayerScenarioTarget::Frame() {
  ++m_Ticks;
  if (frame) frame();
}

bool PlayerScenarioTarget::Capture(const std::string& file) {
  if (!capture) return false;
  std::filesystem::path path(file);
  if (path.is_relative() && !captureDir.empty()) path = std::filesystem::path(captureDir) / path;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  return capture(path.string());
}

void PlayerScenarioTarget::MouseEvent(Mouse what, int x, int y, int clickCount) {
  if (windowMouse) windowMouse(what, x, y, clickCount);
  if (what == Mouse::Move) return;
  // The event message carries presses and releases in port coordinates.
  EventRecord record{};
  record.what = (what == Mouse::Down || what == Mouse::SecondaryDown) ? mouseDown : mouseUp;
  record.when = m_Ticks / 2;  // frames of 1/120 s as ticks of 1/60 s
  record.where = m_Visualizer.PortPoint(x, y);
  if (what == Mouse::SecondaryDown || what == Mouse::SecondaryUp) record.modifiers |= controlKey;
  if (record.what == mouseDown) record.modifiers |= btnState;
  m_Host.Event(record);
}

void PlayerScenarioTarget::Wheel(int x, int y, int steps) {
  if (windowWheel) windowWheel(x, y, steps);
}

void PlayerScenarioTarget::Key(const std::string& name, unsigned modifiers) {
  EventRecord record{};
  record.what = keyDown;
  record.message = KeyMessage(name);
  record.when = m_Ticks / 2;
  record.modifiers = Modifiers(modifiers);
  m_Host.Event(record);
  if (windowKey) windowKey(name, modifiers);
  // Then the player's own keys, as its window handles them.
  if (modifiers != 0) return;
  if (name == "space" || name == "left" || name == "right") LibraryNeeded();
  if (name == "space")
    m_Session.playback().PlayPause();
  else if (name == "left")
    m_Session.playback().Previous();
  else if (name == "right")
    m_Session.playback().Next();
  else if (name == "escape")
    m_Session.EscapeKey();
}

void PlayerScenarioTarget::Resize(int width, int height) {
  if (windowResize)
    windowResize(width, height);
  else
    m_Visualizer.SetAreaSize(width, height);
}

bool PlayerScenarioTarget::PluginMenu(const std::vector<std::string>& path, std::string* why) {
  return ChooseMenuItem(PluginMenuOf(menuBar ? menuBar() : nullptr), path, why);
}

bool PlayerScenarioTarget::Control(const std::string& signature, int id, int value, std::string* why) {
  return OperateControl(signature, id, value, why);
}

}  // namespace player

namespace player {

bool PlayerScenarioTarget::ChooseMenu(const std::string& path) {
  QMenuBar* bar = menuBar ? menuBar() : nullptr;
  if (!bar) return false;
  const std::vector<QString> levels = PathLevels(path);
  // The Controls menu moves through the tracks, as the steps that play do.
  if (levels[0] == QStringLiteral("Controls")) LibraryNeeded();
  for (QAction* top : bar->actions()) {
    if (!top->menu() || !top->isVisible() || Shown(top->text()) != levels[0]) continue;
    QAction* item = Follow(top->menu(), levels, 1, nullptr);
    if (!item || !item->isEnabled() || item->menu()) return false;
    item->trigger();
    return true;
  }
  return false;
}

UInt16 PlayerScenarioTarget::PopUpChoice(OpaqueMenuRef* menu) {
  QMenu* shown = toolbox::MenuWidget(menu);
  if (!shown || !upcoming || upcoming->kind != ScenarioStep::Kind::Menu) return 0;
  const std::vector<QString> levels = PathLevels(upcoming->text);
  if (Shown(shown->title()) != levels[0]) return 0;
  int number = 0;
  QAction* item = Follow(shown, levels, 1, &number);
  if (!item || !item->isEnabled() || item->menu()) return 0;
  upcomingTaken = true;
  if (levels.size() == 2) return UInt16(number);
  // An item of a submenu: chosen now; the pop-up itself answers nothing.
  item->trigger();
  return 0;
}

}  // namespace player
