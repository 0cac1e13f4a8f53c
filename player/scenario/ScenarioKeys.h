// The keys a scenario names ("space", "escape", "backspace", one printable character) as the Qt
// keys a window would receive, with the modifiers the scenario holds.
#pragma once

#include <QString>
#include <Qt>
#include <string>

namespace player {

// The key a scenario's key name stands for (a named key, or one printable character), with
// its text and the modifiers; Qt::Key_unknown for any other name.
struct ScenarioKey {
  Qt::Key key = Qt::Key_unknown;
  QString text;
  Qt::KeyboardModifiers modifiers;
};
ScenarioKey KeyForScenario(const std::string& name, unsigned scenarioModifiers);
// The scenario's modifier bits (ScenarioModifier) as Qt's keyboard modifiers.
Qt::KeyboardModifiers QtModifiers(unsigned scenarioModifiers);

}  // namespace player
