#include "player/scenario/PlayerScenarioTarget.h"

#include "player/PluginInput.h"
#include "toolbox/Events.h"

#include <filesystem>

namespace player {

namespace {

struct NamedKey {
  const char* name;
  UInt8 charCode;
};

const NamedKey kKeys[] = {
    {"space", kSpaceCharCode}, {"escape", kEscapeCharCode},    {"return", kReturnCharCode},
    {"enter", kEnterCharCode}, {"tab", kTabCharCode},          {"left", kLeftArrowCharCode},
    {"right", kRightArrowCharCode}, {"down", kDownArrowCharCode}, {"up", kUpArrowCharCode},
};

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

UInt32 PlayerScenarioTarget::KeyMessage(const std::string& name) {
  for (const NamedKey& k : kKeys)
    if (name == k.name) return k.charCode;
  return name.size() == 1 ? UInt32(UInt8(name[0])) : 0;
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
  const Rect r = m_Visualizer.drawRect();
  record.where = Point{SInt16(r.top + y), SInt16(r.left + x)};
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
  if (name == "space") m_Session.playback().PlayPause();
  else if (name == "left") m_Session.playback().Previous();
  else if (name == "right") m_Session.playback().Next();
  else if (name == "escape") m_Session.EscapeKey();
}

void PlayerScenarioTarget::Resize(int width, int height) {
  if (windowResize)
    windowResize(width, height);
  else
    m_Visualizer.SetAreaSize(width, height);
}

bool PlayerScenarioTarget::PluginMenu(const std::vector<std::string>& path, std::string* why) {
  return ChooseMenuItem(PluginMenuOf(windowMenuBar ? windowMenuBar() : nullptr), path, why);
}

bool PlayerScenarioTarget::Control(const std::string& signature, int id, int value, std::string* why) {
  return OperateControl(signature, id, value, why);
}

}  // namespace player
