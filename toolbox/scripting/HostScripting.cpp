// The table of host handlers that scripts can call.
#include "toolbox/host/HostScripting.h"

#include <map>
#include <utility>

namespace toolbox {

namespace {

// The map is built on the first call, so registering from another file's static initializer still
// finds it constructed.
std::map<std::string, HostScriptHandler>& Handlers() {
  static std::map<std::string, HostScriptHandler> handlers;
  return handlers;
}

}  // namespace

HostScriptValue HostScriptValue::Boolean(bool b) {
  HostScriptValue v;
  v.kind = Kind::Boolean;
  v.boolean = b;
  return v;
}

HostScriptValue HostScriptValue::Integer(long long n) {
  HostScriptValue v;
  v.kind = Kind::Integer;
  v.integer = n;
  return v;
}

HostScriptValue HostScriptValue::Real(double d) {
  HostScriptValue v;
  v.kind = Kind::Real;
  v.real = d;
  return v;
}

HostScriptValue HostScriptValue::Text(std::string utf8) {
  HostScriptValue v;
  v.kind = Kind::Text;
  v.text = std::move(utf8);
  return v;
}

HostScriptValue HostScriptValue::List(std::vector<HostScriptValue> elements) {
  HostScriptValue v;
  v.kind = Kind::List;
  v.items = std::move(elements);
  return v;
}

HostScriptValue HostScriptValue::Record() {
  HostScriptValue v;
  v.kind = Kind::Record;
  return v;
}

// The message shares the text member with Text values, so readers must check kind first.
HostScriptValue HostScriptValue::Error(std::string message) {
  HostScriptValue v;
  v.kind = Kind::Error;
  v.text = std::move(message);
  return v;
}

// Keys and items grow in step, so keys[i] names items[i]; a repeated key is appended, not
// replaced.
HostScriptValue& HostScriptValue::Field(std::string key, HostScriptValue value) {
  keys.push_back(std::move(key));
  items.push_back(std::move(value));
  return *this;
}

// The first match wins: after Field("a", 1) and Field("a", 2), Find("a") gives the 1. A list has
// no keys, so the result is null. The pointer aims into items, and a later Field call may
// invalidate it.
const HostScriptValue* HostScriptValue::Find(const std::string& key) const {
  for (std::size_t i = 0; i < keys.size() && i < items.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

// Registering a name again replaces its handler; an empty handler removes the name.
void RegisterHostScriptHandler(const std::string& name, HostScriptHandler handler) {
  if (handler)
    Handlers()[name] = std::move(handler);
  else
    Handlers().erase(name);
}

void UnregisterAllHostScriptHandlers() { Handlers().clear(); }

// False means only that the name is unknown, and *result is then untouched. A handler's own
// failure arrives as an Error value or an exception, which passes through to the caller.
bool CallHostScriptHandler(const std::string& name, const std::vector<HostScriptValue>& args, HostScriptValue* result) {
  auto it = Handlers().find(name);
  if (it == Handlers().end()) return false;
  // Copy first: a handler may register or remove handlers while it runs.
  HostScriptHandler handler = it->second;
  HostScriptValue value = handler(args);
  if (result) *result = std::move(value);
  return true;
}

// Names come out in ascending order because the map is sorted by key.
std::vector<std::string> HostScriptHandlerNames() {
  std::vector<std::string> names;
  for (const auto& [name, handler] : Handlers()) names.push_back(name);
  return names;
}

}  // namespace toolbox
