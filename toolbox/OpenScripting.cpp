// The scripting component over Lua 5.4.  Each component instance owns one Lua state; each
// loaded script runs in an environment table of its own (its globals are its handlers), and
// values handed back to the caller are kept in the registry under their OSAID.
#include "toolbox/OpenScripting.h"

#include "toolbox/host/HostScripting.h"
#include "toolbox/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

struct ScriptingComponentRecord : ComponentInstanceRecord {
  ~ScriptingComponentRecord() override {
    if (L) lua_close(L);
  }
  lua_State* L = nullptr;
  std::map<OSAID, int> refs;  // OSAID -> registry reference of a script environment or value
  OSAID nextID = 1;
  std::string errorMessage;  // UTF-8
  SInt32 errorNumber = 0;
};

static ScriptingComponentRecord* Scripting(ComponentInstance c) { return static_cast<ScriptingComponentRecord*>(c); }

namespace {

bool g_componentAvailable = true;

// A script that runs away is stopped after this many VM instructions (checked every 10 000).
constexpr int kHookInterval = 10000;
constexpr long kInstructionLimit = 200000000;
constexpr int kMaxDisplayDepth = 64;

const char kHostTableName[] = "player";
const char kBudgetKey[] = "marlivo.instructions";

void CountHook(lua_State* L, lua_Debug*) {
  lua_getfield(L, LUA_REGISTRYINDEX, kBudgetKey);
  lua_Integer used = lua_tointeger(L, -1) + kHookInterval;
  lua_pop(L, 1);
  lua_pushinteger(L, used);
  lua_setfield(L, LUA_REGISTRYINDEX, kBudgetKey);
  if (used > kInstructionLimit) luaL_error(L, "the script took too long and was stopped");
}

// ---- Values between Lua and the host ----

void PushHostValue(lua_State* L, const toolbox::HostScriptValue& v, int depth = 0) {
  using Kind = toolbox::HostScriptValue::Kind;
  luaL_checkstack(L, 4, "host value too deep");
  switch (v.kind) {
    case Kind::Nothing:
    case Kind::Error: lua_pushnil(L); break;
    case Kind::Boolean: lua_pushboolean(L, v.boolean); break;
    case Kind::Integer: lua_pushinteger(L, lua_Integer(v.integer)); break;
    case Kind::Real: lua_pushnumber(L, v.real); break;
    case Kind::Text: lua_pushlstring(L, v.text.data(), v.text.size()); break;
    case Kind::List:
      lua_createtable(L, int(v.items.size()), 0);
      if (depth < kMaxDisplayDepth)
        for (std::size_t i = 0; i < v.items.size(); ++i) {
          PushHostValue(L, v.items[i], depth + 1);
          lua_rawseti(L, -2, lua_Integer(i + 1));
        }
      break;
    case Kind::Record:
      lua_createtable(L, 0, int(v.items.size()));
      if (depth < kMaxDisplayDepth)
        for (std::size_t i = 0; i < v.items.size() && i < v.keys.size(); ++i) {
          PushHostValue(L, v.items[i], depth + 1);
          lua_setfield(L, -2, v.keys[i].c_str());
        }
      break;
  }
}

// True when the table at index has exactly the keys 1 ... n.
bool IsSequence(lua_State* L, int index, lua_Integer* length) {
  lua_Integer n = lua_Integer(lua_rawlen(L, index));
  lua_Integer keys = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pop(L, 1);
    if (!lua_isinteger(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
    lua_Integer k = lua_tointeger(L, -1);
    if (k < 1 || k > n) {
      lua_pop(L, 1);
      return false;
    }
    ++keys;
  }
  *length = n;
  return keys == n;
}

toolbox::HostScriptValue ToHostValue(lua_State* L, int index, int depth = 0) {
  using toolbox::HostScriptValue;
  index = lua_absindex(L, index);
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return HostScriptValue::Boolean(lua_toboolean(L, index));
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) return HostScriptValue::Integer(lua_tointeger(L, index));
      return HostScriptValue::Real(lua_tonumber(L, index));
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      return HostScriptValue::Text(std::string(s, n));
    }
    case LUA_TTABLE: {
      if (depth >= kMaxDisplayDepth) return HostScriptValue::Nothing();
      lua_Integer n = 0;
      if (IsSequence(L, index, &n)) {
        std::vector<HostScriptValue> items;
        for (lua_Integer i = 1; i <= n; ++i) {
          lua_rawgeti(L, index, i);
          items.push_back(ToHostValue(L, -1, depth + 1));
          lua_pop(L, 1);
        }
        return HostScriptValue::List(std::move(items));
      }
      HostScriptValue record = HostScriptValue::Record();
      lua_pushnil(L);
      while (lua_next(L, index) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) record.Field(lua_tostring(L, -2), ToHostValue(L, -1, depth + 1));
        lua_pop(L, 1);
      }
      return record;
    }
    default: return HostScriptValue::Nothing();
  }
}

int CallHost(lua_State* L) {
  // Lua errors unwind by longjmp, so every C++ object lives in the inner block and is gone
  // before lua_error runs.
  bool failed = false;
  int pushed = 0;
  {
    std::string name = lua_tostring(L, lua_upvalueindex(1));
    std::vector<toolbox::HostScriptValue> args;
    int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) args.push_back(ToHostValue(L, i));
    toolbox::HostScriptValue result;
    if (!toolbox::CallHostScriptHandler(name, args, &result)) {
      std::string message = "the player has no command \"" + name + "\"";
      lua_pushlstring(L, message.data(), message.size());
      failed = true;
    } else if (result.kind == toolbox::HostScriptValue::Kind::Error) {
      lua_pushlstring(L, result.text.data(), result.text.size());
      failed = true;
    } else if (result.kind != toolbox::HostScriptValue::Kind::Nothing) {
      PushHostValue(L, result);
      pushed = 1;
    }
  }
  if (failed) return lua_error(L);
  return pushed;
}

// player.<name> looks the handler up when it is used, so handlers registered after a script
// was loaded are found too.
int HostIndex(lua_State* L) {
  luaL_checkstring(L, 2);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, CallHost, 1);
  return 1;
}

void OpenLibraries(lua_State* L) {
  // Only the libraries a handler needs: no files, no processes, no loading of other code.
  static const luaL_Reg libs[] = {{LUA_GNAME, luaopen_base},       {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8},  {nullptr, nullptr}};
  for (const luaL_Reg* lib = libs; lib->func; ++lib) {
    luaL_requiref(L, lib->name, lib->func, 1);
    lua_pop(L, 1);
  }
  for (const char* unsafe : {"dofile", "loadfile", "load", "require", "collectgarbage"}) {
    lua_pushnil(L);
    lua_setglobal(L, unsafe);
  }
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, HostIndex);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setglobal(L, kHostTableName);
}

void SetError(ComponentInstance c, SInt32 number, std::string message) {
  Scripting(c)->errorNumber = number;
  Scripting(c)->errorMessage = std::move(message);
}

OSAID Keep(ComponentInstance c) {
  int ref = luaL_ref(Scripting(c)->L, LUA_REGISTRYINDEX);
  OSAID id = Scripting(c)->nextID++;
  if (Scripting(c)->nextID == kOSANullScript) Scripting(c)->nextID = 1;
  Scripting(c)->refs[id] = ref;
  return id;
}

bool PushID(ComponentInstance c, OSAID id) {
  auto it = Scripting(c)->refs.find(id);
  if (it == Scripting(c)->refs.end()) return false;
  lua_rawgeti(Scripting(c)->L, LUA_REGISTRYINDEX, it->second);
  return true;
}

// Calls the function below the top nargs values, under the instruction
// budget; on error the message is left in the component.
int ProtectedCall(ComponentInstance c, int nargs, int nresults) {
  lua_pushinteger(Scripting(c)->L, 0);
  lua_setfield(Scripting(c)->L, LUA_REGISTRYINDEX, kBudgetKey);
  lua_sethook(Scripting(c)->L, CountHook, LUA_MASKCOUNT, kHookInterval);
  int status = lua_pcall(Scripting(c)->L, nargs, nresults, 0);
  lua_sethook(Scripting(c)->L, nullptr, 0, 0);
  if (status != LUA_OK) {
    const char* message = lua_tostring(Scripting(c)->L, -1);
    SetError(c, errOSAScriptError, message ? message : "script error");
    lua_pop(Scripting(c)->L, 1);
  }
  return status;
}

// ---- AppleScript source form ----

void AppendQuoted(std::string& out, const char* s, std::size_t n) {
  out.push_back('"');
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '"' || s[i] == '\\') out.push_back('\\');
    out.push_back(s[i]);
  }
  out.push_back('"');
}

void AppendReal(std::string& out, double d) {
  if (std::isnan(d) || std::isinf(d)) {
    out += std::isnan(d) ? "missing value" : (d > 0 ? "1.797693E+308" : "-1.797693E+308");
    return;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", d);
  std::string text = buffer;
  std::size_t e = text.find('e');
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    if (mantissa.find('.') == std::string::npos) mantissa += ".0";
    if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
    while (exponent.size() > 1 && (exponent[0] == '0' || (exponent[0] == '-' && exponent[1] == '0'))) {
      if (exponent[0] == '-') exponent.erase(1, 1); else exponent.erase(0, 1);
    }
    text = mantissa + "E" + (exponent[0] == '-' ? "" : "+") + exponent;
  } else if (text.find('.') == std::string::npos) {
    text += ".0";
  }
  out += text;
}

void AppendSource(lua_State* L, int index, std::string& out, int depth) {
  index = lua_absindex(L, index);
  switch (lua_type(L, index)) {
    case LUA_TNIL: out += "missing value"; break;
    case LUA_TBOOLEAN: out += lua_toboolean(L, index) ? "true" : "false"; break;
    case LUA_TNUMBER:
      if (lua_isinteger(L, index))
        out += std::to_string(static_cast<long long>(lua_tointeger(L, index)));
      else
        AppendReal(out, lua_tonumber(L, index));
      break;
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      AppendQuoted(out, s, n);
      break;
    }
    case LUA_TTABLE: {
      if (depth >= kMaxDisplayDepth) {
        out += "{}";
        break;
      }
      luaL_checkstack(L, 4, "value too deep");
      lua_Integer n = 0;
      out.push_back('{');
      if (IsSequence(L, index, &n)) {
        for (lua_Integer i = 1; i <= n; ++i) {
          if (i > 1) out += ", ";
          lua_rawgeti(L, index, i);
          AppendSource(L, -1, out, depth + 1);
          lua_pop(L, 1);
        }
      } else {
        // A record: its string keys in sorted order, so the text does not depend on hashing.
        std::vector<std::string> keys;
        lua_pushnil(L);
        while (lua_next(L, index) != 0) {
          lua_pop(L, 1);
          if (lua_type(L, -1) == LUA_TSTRING) keys.emplace_back(lua_tostring(L, -1));
        }
        std::sort(keys.begin(), keys.end());
        for (std::size_t i = 0; i < keys.size(); ++i) {
          if (i > 0) out += ", ";
          out += keys[i];
          out.push_back(':');
          lua_getfield(L, index, keys[i].c_str());
          AppendSource(L, -1, out, depth + 1);
          lua_pop(L, 1);
        }
      }
      out.push_back('}');
      break;
    }
    default: out += "missing value"; break;
  }
}

OSErr MakeText(const std::string& utf8, DescType desiredType, AEDesc* result) {
  if (desiredType == typeUTF8Text) return AECreateDesc(typeUTF8Text, utf8.data(), Size(utf8.size()), result);
  if (desiredType != typeChar && desiredType != typeWildCard) return errAECoercionFail;
  std::string roman = toolbox::Utf8ToMacRoman(utf8);
  return AECreateDesc(typeChar, roman.data(), Size(roman.size()), result);
}

}  // namespace

void OSASetComponentAvailable(bool available) { g_componentAvailable = available; }

ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType) {
  if (!g_componentAvailable || componentType != kOSAComponentType) return nullptr;
  if (componentSubType != kAppleScriptSubtype && componentSubType != 0) return nullptr;
  auto* c = new ScriptingComponentRecord;
  Scripting(c)->L = luaL_newstate();
  if (!Scripting(c)->L) {
    delete c;
    return nullptr;
  }
  OpenLibraries(Scripting(c)->L);
  return c;
}


OSAError OSALoad(ComponentInstance c, const AEDesc* scriptData, SInt32, OSAID* resultingScriptID) {
  if (!c || !scriptData || !resultingScriptID) return paramErr;
  *resultingScriptID = kOSANullScript;
  if (scriptData->descriptorType != typeOSAGenericStorage || !scriptData->dataHandle)
    return errOSABadStorageType;
  Size size = AEGetDescDataSize(scriptData);
  const char* bytes = *scriptData->dataHandle;
  // Only compiled scripts are accepted: source text must be compiled by luac first.
  if (size < 4 || std::memcmp(bytes, LUA_SIGNATURE, 4) != 0) {
    SetError(c, errOSABadStorageType, "the script data is not a compiled script");
    return errOSABadStorageType;
  }
  lua_State* L = Scripting(c)->L;
  if (luaL_loadbufferx(L, bytes, std::size_t(size), "=script", "b") != LUA_OK) {
    SetError(c, errAECorruptData, lua_tostring(L, -1) ? lua_tostring(L, -1) : "damaged script");
    lua_pop(L, 1);
    return errAECorruptData;
  }
  // The script's globals live in an environment of its own that falls back on the libraries.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushglobaltable(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  if (!lua_setupvalue(L, -3, 1)) lua_pop(L, 1);
  lua_insert(L, -2);  // environment below the chunk
  if (ProtectedCall(c, 0, 0) != LUA_OK) {
    lua_pop(L, 1);
    return errOSAScriptError;
  }
  *resultingScriptID = Keep(c);
  return noErr;
}

OSAError OSAExecuteEvent(ComponentInstance c, const AppleEvent* event, OSAID contextID, SInt32,
                         OSAID* resultingScriptValueID) {
  if (!c || !event) return paramErr;
  if (resultingScriptValueID) *resultingScriptValueID = kOSANullScript;
  AEEventClass eventClass = 0;
  AEEventID eventID = 0;
  if (AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &eventClass, 4, nullptr) ||
      AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &eventID, 4, nullptr))
    return errAENotAEDesc;
  if (eventClass != kASAppleScriptSuite || eventID != kASSubroutineEvent) return errAEEventNotHandled;
  DescType nameType = 0;
  Size nameSize = 0;
  if (AEGetParamPtr(event, keyASSubroutineName, typeWildCard, &nameType, nullptr, 0, &nameSize))
    return errAEDescNotFound;
  std::string name(std::size_t(nameSize), '\0');
  AEGetParamPtr(event, keyASSubroutineName, typeWildCard, nullptr, name.data(), nameSize, nullptr);
  if (nameType == typeChar)
    name = toolbox::MacRomanToUtf8(name);
  else if (nameType != typeUTF8Text)
    return errAEWrongDataType;

  lua_State* L = Scripting(c)->L;
  if (!PushID(c, contextID) || !lua_istable(L, -1)) {
    lua_settop(L, 0);
    return errOSAInvalidID;
  }
  // Only the script's own globals are handlers; library functions are not.
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, -2);
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, 0);
    SetError(c, errAEEventNotHandled, "the script doesn't understand the \"" + name + "\" message");
    return errAEEventNotHandled;
  }
  lua_remove(L, -2);
  int base = lua_gettop(L) - 1;
  if (ProtectedCall(c, 0, LUA_MULTRET) != LUA_OK) {
    lua_settop(L, 0);
    return errOSAScriptError;
  }
  int results = lua_gettop(L) - base;
  if (results > 0 && !lua_isnil(L, base + 1) && resultingScriptValueID) {
    lua_settop(L, base + 1);
    *resultingScriptValueID = Keep(c);
  }
  lua_settop(L, 0);
  return noErr;
}

OSAError OSADisplay(ComponentInstance c, OSAID scriptValueID, DescType desiredType, SInt32,
                    AEDesc* resultingText) {
  if (!c || !resultingText) return paramErr;
  AEInitializeDesc(resultingText);
  if (!PushID(c, scriptValueID)) return errOSAInvalidID;
  std::string text;
  AppendSource(Scripting(c)->L, -1, text, 0);
  lua_settop(Scripting(c)->L, 0);
  return MakeText(text, desiredType, resultingText);
}

OSAError OSAScriptError(ComponentInstance c, OSType selector, DescType desiredType,
                        AEDesc* resultingErrorDescription) {
  if (!c || !resultingErrorDescription) return paramErr;
  AEInitializeDesc(resultingErrorDescription);
  if (selector == kOSAErrorMessage) return MakeText(Scripting(c)->errorMessage, desiredType, resultingErrorDescription);
  if (selector == kOSAErrorNumber)
    return AECreateDesc(typeSInt32, &Scripting(c)->errorNumber, sizeof Scripting(c)->errorNumber, resultingErrorDescription);
  return errOSABadSelector;
}

OSAError OSADispose(ComponentInstance c, OSAID scriptID) {
  if (!c) return paramErr;
  if (scriptID == kOSANullScript) return noErr;
  auto it = Scripting(c)->refs.find(scriptID);
  if (it == Scripting(c)->refs.end()) return errOSAInvalidID;
  luaL_unref(Scripting(c)->L, LUA_REGISTRYINDEX, it->second);
  Scripting(c)->refs.erase(it);
  return noErr;
}
