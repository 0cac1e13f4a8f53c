// The scripting component over Lua 5.4.  Each component instance owns one sandboxed Lua state
// (toolbox/OpenScriptingSandbox.h); each loaded script runs in an environment table of its own
// (its globals are its handlers), and values handed back to the caller are kept in the
// registry under their OSAID.  Every Lua call that can raise an error runs inside
// sandbox::Run; what is read outside it (results being shown) is read raw, without
// metamethods and without allocating.
#include "toolbox/OpenScripting.h"

#include "toolbox/host/HostScripting.h"
#include "toolbox/internal/OpenScriptingSandbox.h"
#include "toolbox/OpenScriptingStorage.h"
#include "toolbox/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace sandbox = toolbox::sandbox;

struct ScriptingComponentRecord : ComponentInstanceRecord {
  ~ScriptingComponentRecord() override { sandbox::CloseState(L); }
  lua_State* L = nullptr;
  std::map<OSAID, int> refs;  // OSAID -> registry reference of a script environment or value
  OSAID nextID = 1;
  std::string errorMessage;  // UTF-8
  SInt32 errorNumber = 0;
  std::string handler;  // the handler last run, for messages
};

static ScriptingComponentRecord* Scripting(ComponentInstance c) { return static_cast<ScriptingComponentRecord*>(c); }

namespace {

bool g_componentAvailable = true;

// Sets the component's last error and says it on standard error, after what was being done.
void Report(ComponentInstance c, SInt32 number, const std::string& doing, std::string message) {
  message = sandbox::CutMessage(std::move(message));
  // The line on standard error is one line whatever the script put in its message: control
  // characters (a NUL that would end it, a line break, a terminal's escape) become spaces.
  std::string line = "Scripting: " + doing + message;
  for (char& ch : line)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
  Scripting(c)->errorNumber = number;
  Scripting(c)->errorMessage = std::move(message);
}

// ---- Values from scripts, read raw ----

// How much of a value has been looked at, against the limits of turning values into text.
struct Budget {
  std::size_t mostParts = sandbox::kMostParts;
  std::size_t parts = 0;
  std::size_t bytes = 0;
  bool exceeded = false;

  bool Spend(std::size_t partCount, std::size_t byteCount) {
    parts += partCount;
    bytes += byteCount;
    if (parts > mostParts || bytes > sandbox::kLongestDisplay) exceeded = true;
    return !exceeded;
  }
};

// True when the table at index has exactly the keys 1 ... n.  Reads raw; pushes at most two
// values (the caller has made room).
bool IsSequence(lua_State* L, int index, lua_Integer* length, Budget* budget) {
  const lua_Integer n = lua_Integer(lua_rawlen(L, index));
  lua_Integer keys = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pop(L, 1);
    if (!budget->Spend(1, 0) || !lua_isinteger(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
    const lua_Integer k = lua_tointeger(L, -1);
    if (k < 1 || k > n) {
      lua_pop(L, 1);
      return false;
    }
    ++keys;
  }
  *length = n;
  return keys == n;
}

// A script's value for the host.  Tables below the 64th level become nothing, as when they
// are shown; a value past the budget makes the call fail (*tooLarge).
toolbox::HostScriptValue ToHostValue(lua_State* L, int index, int depth, Budget* budget) {
  using toolbox::HostScriptValue;
  index = lua_absindex(L, index);
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: budget->Spend(1, 0); return HostScriptValue::Boolean(lua_toboolean(L, index));
    case LUA_TNUMBER:
      budget->Spend(1, 0);
      if (lua_isinteger(L, index)) return HostScriptValue::Integer(lua_tointeger(L, index));
      return HostScriptValue::Real(lua_tonumber(L, index));
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      if (!budget->Spend(1, n)) return HostScriptValue::Nothing();
      return HostScriptValue::Text(std::string(s, n));
    }
    case LUA_TTABLE: {
      if (depth >= sandbox::kDeepestValue || !budget->Spend(1, 0)) return HostScriptValue::Nothing();
      if (!lua_checkstack(L, 4)) {
        budget->exceeded = true;
        return HostScriptValue::Nothing();
      }
      lua_Integer n = 0;
      if (IsSequence(L, index, &n, budget)) {
        std::vector<HostScriptValue> items;
        for (lua_Integer i = 1; i <= n && !budget->exceeded; ++i) {
          lua_rawgeti(L, index, i);
          items.push_back(ToHostValue(L, -1, depth + 1, budget));
          lua_pop(L, 1);
        }
        return HostScriptValue::List(std::move(items));
      }
      HostScriptValue record = HostScriptValue::Record();
      lua_pushnil(L);
      while (!budget->exceeded && lua_next(L, index) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
          std::size_t n = 0;
          const char* key = lua_tolstring(L, -2, &n);
          if (budget->Spend(0, n)) record.Field(std::string(key, n), ToHostValue(L, -1, depth + 1, budget));
        }
        lua_pop(L, 1);
      }
      if (budget->exceeded) lua_pop(L, 1);  // the key lua_next left
      return record;
    }
    default: budget->Spend(1, 0); return HostScriptValue::Nothing();
  }
}

// ---- Values from the host, pushed protected ----

int PushHostValue(lua_State* L, const toolbox::HostScriptValue& v, int depth) {
  using Kind = toolbox::HostScriptValue::Kind;
  luaL_checkstack(L, 4, "the player's answer is nested too deeply");
  switch (v.kind) {
    case Kind::Nothing:
    case Kind::Error: lua_pushnil(L); break;
    case Kind::Boolean: lua_pushboolean(L, v.boolean); break;
    case Kind::Integer: lua_pushinteger(L, lua_Integer(v.integer)); break;
    case Kind::Real: lua_pushnumber(L, v.real); break;
    case Kind::Text: lua_pushlstring(L, v.text.data(), v.text.size()); break;
    case Kind::List:
      lua_createtable(L, int(std::min<std::size_t>(v.items.size(), 1 << 20)), 0);
      if (depth < sandbox::kDeepestValue)
        for (std::size_t i = 0; i < v.items.size(); ++i) {
          PushHostValue(L, v.items[i], depth + 1);
          lua_rawseti(L, -2, lua_Integer(i) + 1);
        }
      break;
    case Kind::Record:
      lua_createtable(L, 0, int(std::min<std::size_t>(v.items.size(), 1 << 20)));
      if (depth < sandbox::kDeepestValue)
        for (std::size_t i = 0; i < v.items.size() && i < v.keys.size(); ++i) {
          lua_pushlstring(L, v.keys[i].data(), v.keys[i].size());
          PushHostValue(L, v.items[i], depth + 1);
          lua_rawset(L, -3);
        }
      break;
  }
  return 1;
}

int PushHostValueProtected(lua_State* L) {
  const auto* value = static_cast<const toolbox::HostScriptValue*>(lua_touserdata(L, 1));
  return PushHostValue(L, *value, 0);
}

// player.<name>(...): converts the arguments, calls the host's handler and pushes its answer.
// Lua errors unwind by longjmp, so every C++ object lives in the inner block and is gone before
// an error is raised; the answer is pushed by a protected call for the same reason.
int CallHost(lua_State* L) {
  char failure[512] = {};
  bool raiseTop = false;  // the error value of the protected push is on top
  int pushed = 0;
  if (!lua_checkstack(L, 4)) return luaL_error(L, "the script needed more memory than it may have");
  {
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    const std::string handler = name ? name : "";
    try {
      std::vector<toolbox::HostScriptValue> args;
      Budget budget;
      budget.mostParts = sandbox::kMostArgumentParts;
      const int n = lua_gettop(L);
      for (int i = 1; i <= n && !budget.exceeded; ++i) args.push_back(ToHostValue(L, i, 0, &budget));
      toolbox::HostScriptValue result;
      if (budget.exceeded) {
        std::snprintf(failure, sizeof failure, "player.%s: the arguments are too large (over %zu bytes or %zu parts)",
                      handler.c_str(), sandbox::kLongestDisplay, sandbox::kMostArgumentParts);
      } else if (!toolbox::CallHostScriptHandler(handler, args, &result)) {
        std::snprintf(failure, sizeof failure, "the player has no command \"%s\"", handler.c_str());
      } else if (sandbox::Expired(L)) {
        std::snprintf(failure, sizeof failure, "%s", sandbox::TooLongMessage(L).c_str());
      } else if (result.kind == toolbox::HostScriptValue::Kind::Error) {
        std::snprintf(failure, sizeof failure, "%s", result.text.c_str());
      } else if (result.kind != toolbox::HostScriptValue::Kind::Nothing) {
        lua_pushcfunction(L, PushHostValueProtected);
        lua_pushlightuserdata(L, &result);
        if (lua_pcall(L, 1, 1, 0) == LUA_OK)
          pushed = 1;
        else
          raiseTop = true;
      }
    } catch (const std::exception& e) {
      std::snprintf(failure, sizeof failure, "player.%s failed: %s", handler.c_str(), e.what());
    }
  }
  if (raiseTop) return lua_error(L);
  if (failure[0]) return luaL_error(L, "%s", failure);
  return pushed;
}

int HostIndex(lua_State* L) {
  luaL_checkstring(L, 2);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, CallHost, 1);
  return 1;
}

// ---- Loading and running, protected ----

struct LoadJob {
  const std::string* source;
  std::size_t at = 0;
  int envRef = LUA_NOREF;
};

// Hands the parser the source a piece at a time, so that a parse that takes too long stops
// at the deadline (it then sees the text end early).
const char* ReadSourcePiece(lua_State* L, void* data, std::size_t* size) {
  auto* job = static_cast<LoadJob*>(data);
  constexpr std::size_t kPiece = 4096;
  if (job->at >= job->source->size() || sandbox::Expired(L)) {
    *size = 0;
    return nullptr;
  }
  const char* piece = job->source->data() + job->at;
  *size = std::min(kPiece, job->source->size() - job->at);
  job->at += *size;
  return piece;
}

int LoadProtected(lua_State* L) {
  auto* job = static_cast<LoadJob*>(lua_touserdata(L, 1));
  // Source text only ("t"): Lua does not check bytecode.
  if (lua_load(L, ReadSourcePiece, job, "=script", "t") != LUA_OK) return lua_error(L);
  // A parse cut short at the deadline may still have ended at a statement.
  if (sandbox::Expired(L)) sandbox::StopExpired(L);
  // The script's globals live in an environment of its own that falls back on the libraries.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushglobaltable(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  if (!lua_setupvalue(L, -3, 1)) lua_pop(L, 1);
  lua_pushvalue(L, -2);
  lua_call(L, 0, 0);
  job->envRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

struct ExecuteJob {
  int envRef;
  const std::string* name;
  bool script = false;
  bool found = false;
  int resultRef = LUA_NOREF;
};

int ExecuteProtected(lua_State* L) {
  auto* job = static_cast<ExecuteJob*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, job->envRef);
  if (!lua_istable(L, -1)) return 0;  // a result value, not a script
  job->script = true;
  // Only the script's own globals are handlers; library functions are not.
  lua_pushlstring(L, job->name->data(), job->name->size());
  lua_rawget(L, -2);
  if (!lua_isfunction(L, -1)) return 0;
  job->found = true;
  lua_call(L, 0, 1);
  if (!lua_isnil(L, -1)) job->resultRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

int ReleaseProtected(lua_State* L) {
  luaL_unref(L, LUA_REGISTRYINDEX, *static_cast<int*>(lua_touserdata(L, 1)));
  return 0;
}

OSAID Keep(ComponentInstance c, int ref) {
  OSAID id = Scripting(c)->nextID++;
  if (Scripting(c)->nextID == kOSANullScript) Scripting(c)->nextID = 1;
  Scripting(c)->refs[id] = ref;
  return id;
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
      if (exponent[0] == '-')
        exponent.erase(1, 1);
      else
        exponent.erase(0, 1);
    }
    text = mantissa + "E" + (exponent[0] == '-' ? "" : "+") + exponent;
  } else if (text.find('.') == std::string::npos) {
    text += ".0";
  }
  out += text;
}

// Appends the value at index as source text.  Reads raw (no metamethod runs, nothing is
// allocated in Lua) and stops once the budget is spent: a table used many times over
// (t[1] = t, t[2] = t) would otherwise grow without end.
void AppendSource(lua_State* L, int index, std::string& out, int depth, Budget* budget) {
  if (budget->exceeded) return;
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
      std::size_t escapes = 0;
      for (std::size_t i = 0; i < n; ++i) escapes += (s[i] == '"' || s[i] == '\\');
      if (out.size() + n + escapes + 2 > sandbox::kLongestDisplay) {
        budget->exceeded = true;
        return;
      }
      AppendQuoted(out, s, n);
      break;
    }
    case LUA_TTABLE: {
      if (depth >= sandbox::kDeepestValue) {
        out += "{}";
        break;
      }
      if (!lua_checkstack(L, 4)) {
        budget->exceeded = true;
        return;
      }
      lua_Integer n = 0;
      out.push_back('{');
      if (IsSequence(L, index, &n, budget)) {
        for (lua_Integer i = 1; i <= n && !budget->exceeded; ++i) {
          if (i > 1) out += ", ";
          lua_rawgeti(L, index, i);
          AppendSource(L, -1, out, depth + 1, budget);
          lua_pop(L, 1);
        }
      } else if (!budget->exceeded) {
        // A record: its string-keyed fields in the order of their keys, so that the text does
        // not depend on hashing.  Each key and value is copied onto the stack below the
        // iteration (moving stack slots allocates nothing, unlike looking a key up again).
        const int base = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, index) != 0) {
          if (!budget->Spend(1, 0) || (lua_type(L, -2) == LUA_TSTRING && !lua_checkstack(L, 3))) {
            budget->exceeded = true;
            break;
          }
          if (lua_type(L, -2) == LUA_TSTRING) {
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rotate(L, -4, 2);
          }
          lua_pop(L, 1);
        }
        if (!budget->exceeded) {
          std::vector<std::pair<std::string_view, int>> fields;
          for (int at = base + 1; at < lua_gettop(L); at += 2) {
            std::size_t length = 0;
            const char* key = lua_tolstring(L, at, &length);
            fields.emplace_back(std::string_view(key, length), at + 1);
          }
          std::sort(fields.begin(), fields.end());
          for (std::size_t i = 0; i < fields.size() && !budget->exceeded; ++i) {
            if (i > 0) out += ", ";
            out.append(fields[i].first.data(), fields[i].first.size());
            out.push_back(':');
            AppendSource(L, fields[i].second, out, depth + 1, budget);
          }
        }
        lua_settop(L, base);
      }
      out.push_back('}');
      break;
    }
    default: out += "missing value"; break;
  }
  budget->Spend(1, 0);
  if (out.size() > sandbox::kLongestDisplay) budget->exceeded = true;
}

OSErr MakeText(const std::string& utf8, DescType desiredType, AEDesc* result) {
  if (desiredType == typeUTF8Text) {
    const std::string shown = sandbox::ToUtf8(utf8);
    return AECreateDesc(typeUTF8Text, shown.data(), Size(shown.size()), result);
  }
  if (desiredType != typeChar && desiredType != typeWildCard) return errAECoercionFail;
  std::string roman = toolbox::Utf8ToMacRoman(utf8);
  return AECreateDesc(typeChar, roman.data(), Size(roman.size()), result);
}

}  // namespace

void OSASetComponentAvailable(bool available) { g_componentAvailable = available; }

void OSASetScriptLimits(UInt32 cpuMilliseconds, std::size_t memoryBytes) {
  sandbox::SetLimits(cpuMilliseconds, memoryBytes);
}

ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType) {
  if (!g_componentAvailable || componentType != kOSAComponentType) return nullptr;
  if (componentSubType != kAppleScriptSubtype && componentSubType != 0) return nullptr;
  lua_State* L = sandbox::NewState(HostIndex);
  if (!L) return nullptr;
  auto* c = new ScriptingComponentRecord;
  Scripting(c)->L = L;
  return c;
}

OSAError OSALoad(ComponentInstance c, const AEDesc* scriptData, SInt32, OSAID* resultingScriptID) {
  if (!c || !scriptData || !resultingScriptID) return paramErr;
  *resultingScriptID = kOSANullScript;
  if (scriptData->descriptorType != typeOSAGenericStorage || !scriptData->dataHandle) {
    Report(c, errOSABadStorageType, "the script was refused: ", "it is not a compiled script");
    return errOSABadStorageType;
  }
  std::string source, why;
  const OSErr stored =
      toolbox::ReadScriptSource(*scriptData->dataHandle, std::size_t(AEGetDescDataSize(scriptData)), &source, &why);
  if (stored != noErr) {
    Report(c, stored, "the script was refused: ", why);
    return stored;
  }
  LoadJob job;
  job.source = &source;
  std::string message;
  if (sandbox::Run(Scripting(c)->L, LoadProtected, &job, 0, &message) != LUA_OK) {
    Report(c, errOSAScriptError, "the script could not be loaded: ", message);
    return errOSAScriptError;
  }
  *resultingScriptID = Keep(c, job.envRef);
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

  auto it = Scripting(c)->refs.find(contextID);
  if (it == Scripting(c)->refs.end()) return errOSAInvalidID;
  Scripting(c)->handler = name;
  ExecuteJob job{it->second, &name};
  std::string message;
  if (sandbox::Run(Scripting(c)->L, ExecuteProtected, &job, 0, &message) != LUA_OK) {
    Report(c, errOSAScriptError, "handler \"" + name + "\": ", message);
    return errOSAScriptError;
  }
  if (!job.script) return errOSAInvalidID;
  if (!job.found) {
    Report(c, errAEEventNotHandled, "", "the script doesn't understand the \"" + name + "\" message");
    return errAEEventNotHandled;
  }
  if (job.resultRef != LUA_NOREF) {
    if (resultingScriptValueID)
      *resultingScriptValueID = Keep(c, job.resultRef);
    else
      sandbox::Run(Scripting(c)->L, ReleaseProtected, &job.resultRef, 0, &message);
  }
  return noErr;
}

OSAError OSADisplay(ComponentInstance c, OSAID scriptValueID, DescType desiredType, SInt32, AEDesc* resultingText) {
  if (!c || !resultingText) return paramErr;
  AEInitializeDesc(resultingText);
  auto it = Scripting(c)->refs.find(scriptValueID);
  if (it == Scripting(c)->refs.end()) return errOSAInvalidID;
  lua_State* L = Scripting(c)->L;
  if (!lua_checkstack(L, 1)) return memFullErr;
  lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
  std::string text;
  Budget budget;
  try {
    AppendSource(L, -1, text, 0, &budget);
  } catch (const std::exception&) {
    budget.exceeded = true;
  }
  lua_settop(L, 0);
  if (budget.exceeded || text.size() > sandbox::kLongestDisplay) {
    Report(c, errOSADataBlockTooLarge, "",
           "the result of handler \"" + Scripting(c)->handler + "\" is too large to show (over " +
               std::to_string(sandbox::kLongestDisplay) + " bytes or " + std::to_string(sandbox::kMostParts) +
               " parts)");
    return errOSADataBlockTooLarge;
  }
  return MakeText(text, desiredType, resultingText);
}

OSAError OSAScriptError(ComponentInstance c, OSType selector, DescType desiredType, AEDesc* resultingErrorDescription) {
  if (!c || !resultingErrorDescription) return paramErr;
  AEInitializeDesc(resultingErrorDescription);
  if (selector == kOSAErrorMessage) return MakeText(Scripting(c)->errorMessage, desiredType, resultingErrorDescription);
  if (selector == kOSAErrorNumber)
    return AECreateDesc(typeSInt32, &Scripting(c)->errorNumber, sizeof Scripting(c)->errorNumber,
                        resultingErrorDescription);
  return errOSABadSelector;
}

OSAError OSADispose(ComponentInstance c, OSAID scriptID) {
  if (!c) return paramErr;
  if (scriptID == kOSANullScript) return noErr;
  auto it = Scripting(c)->refs.find(scriptID);
  if (it == Scripting(c)->refs.end()) return errOSAInvalidID;
  std::string message;
  sandbox::Run(Scripting(c)->L, ReleaseProtected, &it->second, 0, &message);
  Scripting(c)->refs.erase(it);
  return noErr;
}
