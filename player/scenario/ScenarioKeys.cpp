/*
 * Turns a scenario's key name and modifier bits into the Qt key, text and modifiers that a window
 * would receive. The name is looked up in a table first; a one-byte name missing there becomes a
 * character key, and the modifier bits are translated separately, whatever the name.
 */
#include "player/scenario/ScenarioKeys.h"

#include "player/scenario/Scenario.h"

namespace player {

// The scenario's words name the Mac keys; the toolbox reads Ctrl as control and Meta as command.
Qt::KeyboardModifiers QtModifiers(unsigned scenarioModifiers) {
  Qt::KeyboardModifiers modifiers;
  if (scenarioModifiers & kScenarioShift) modifiers |= Qt::ShiftModifier;
  if (scenarioModifiers & kScenarioOption) modifiers |= Qt::AltModifier;
  if (scenarioModifiers & kScenarioCommand) modifiers |= Qt::MetaModifier;
  if (scenarioModifiers & kScenarioControl) modifiers |= Qt::ControlModifier;
  return modifiers;
}

ScenarioKey KeyForScenario(const std::string& name, unsigned scenarioModifiers) {
  struct Named {
    const char* name;
    Qt::Key key;
    const char* text;
  };
  static const Named keys[] = {
      {"space", Qt::Key_Space, " "},      {"escape", Qt::Key_Escape, "\x1b"},
      {"return", Qt::Key_Return, "\r"},   {"enter", Qt::Key_Enter, "\r"},
      {"tab", Qt::Key_Tab, "\t"},         {"left", Qt::Key_Left, ""},
      {"right", Qt::Key_Right, ""},       {"up", Qt::Key_Up, ""},
      {"down", Qt::Key_Down, ""},         {"backspace", Qt::Key_Backspace, "\b"},
      {"delete", Qt::Key_Delete, "\x7f"},
  };
  ScenarioKey out;
  for (const Named& k : keys)
    if (name == k.name) {
      out.key = k.key;
      out.text = QString::fromLatin1(k.text);
    }
  // Any other name, the empty one included, leaves the key at Qt::Key_unknown and the text empty.
  // The byte is read as Latin-1.
  if (out.key == Qt::Key_unknown && name.size() == 1) {
    const QChar c = QChar::fromLatin1(name[0]);
    // Qt numbers letter keys by their capitals, so "a" gives Qt::Key_A while the text stays "a".
    out.key = Qt::Key(c.toUpper().unicode());
    out.text = QString(c);
  }
  out.modifiers = QtModifiers(scenarioModifiers);
  return out;
}

}  // namespace player
