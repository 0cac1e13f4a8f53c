// The host program's scripting interface.  A host registers named handlers here; scripts run
// by the scripting component (toolbox/OpenScripting.h) call them as player.<name>(...), inside
// the host's own process and on its main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace toolbox {

// A value passed between a script and the host.  Text is UTF-8.  A record is a list of values
// with a key each; an error value makes the calling script fail with its text as the message.
struct HostScriptValue {
  enum class Kind { Nothing, Boolean, Integer, Real, Text, List, Record, Error };

  Kind kind = Kind::Nothing;
  bool boolean = false;
  long long integer = 0;
  double real = 0;
  std::string text;
  std::vector<HostScriptValue> items;  // list elements, or record values
  std::vector<std::string> keys;       // record keys, one per item

  static HostScriptValue Nothing() { return {}; }
  static HostScriptValue Boolean(bool b);
  static HostScriptValue Integer(long long n);
  static HostScriptValue Real(double d);
  static HostScriptValue Text(std::string utf8);
  static HostScriptValue List(std::vector<HostScriptValue> elements);
  static HostScriptValue Record();
  static HostScriptValue Error(std::string message);

  // Records: appends a field (keys are kept in the order they are added).
  HostScriptValue& Field(std::string key, HostScriptValue value);
  // The value of a field, or null when the record has none.
  const HostScriptValue* Find(const std::string& key) const;

  bool IsTrue() const { return kind == Kind::Boolean && boolean; }
};

using HostScriptHandler = std::function<HostScriptValue(const std::vector<HostScriptValue>& args)>;

// Registers (or replaces) a handler; an empty handler removes the name.
void RegisterHostScriptHandler(const std::string& name, HostScriptHandler handler);
void UnregisterAllHostScriptHandlers();
// Calls a registered handler; false when there is none of that name.
bool CallHostScriptHandler(const std::string& name, const std::vector<HostScriptValue>& args, HostScriptValue* result);
// The names registered, sorted.
std::vector<std::string> HostScriptHandlerNames();

}  // namespace toolbox
