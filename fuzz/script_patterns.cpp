// The sandbox's pattern functions against Lua's own: string.find, match, gsub and gmatch with
// the same text, pattern and start give the same results or the same error.  Any difference
// stops the run.  Input: one byte for the function, one for the start, one for the pattern's
// length, the pattern, then the text.
#include "toolbox/OpenScripting.h"
#include "toolbox/internal/OpenScriptingSandbox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Both states live for the whole run, and the calls are compiled once in each: making them
// for every input costs more than the calls (scripts/fuzz turns libFuzzer's leak check off for
// this harness, as memory freed by a later collection would look leaked).
//
// The calls, and their results as one text, in Lua, run alike in both states.
const char kCalls[] = R"(
local f, s, p, i = ...
local function show(...)
  local t = {}
  for k = 1, select('#', ...) do
    local v = select(k, ...)
    t[k] = type(v) .. ':' .. (type(v) == 'string' and string.format('%q', v) or tostring(v))
  end
  return table.concat(t, ' ')
end
if f == 3 then
  local t, it = {}, string.gmatch(s, p, i)
  for k = 1, 40 do
    local r = table.pack(it())
    if r[1] == nil then break end
    t[#t + 1] = show(table.unpack(r, 1, r.n))
  end
  return table.concat(t, '|')
elseif f == 2 then
  return show(string.gsub(s, p, '<%0>', i))
elseif f == 1 then
  return show(string.match(s, p, i))
end
return show(string.find(s, p, i))
)";

struct Call {
  int function;
  lua_Integer start;
  std::string pattern, text;
};

int g_calls = LUA_NOREF;  // the compiled calls, in each state's registry under the same number

int Compile(lua_State* L) {
  if (luaL_loadbufferx(L, kCalls, sizeof kCalls - 1, "=calls", "t") != LUA_OK) return lua_error(L);
  g_calls = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

int MakeCall(lua_State* L) {
  const auto* call = static_cast<const Call*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, g_calls);
  lua_pushinteger(L, call->function);
  lua_pushlstring(L, call->text.data(), call->text.size());
  lua_pushlstring(L, call->pattern.data(), call->pattern.size());
  lua_pushinteger(L, call->start);
  lua_call(L, 4, 1);
  return 1;
}

lua_State* g_ours = nullptr;
lua_State* g_lua = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Ours must finish quickly for Lua's to be run at all: Lua's own matcher has no deadline.
  OSASetScriptLimits(10, std::size_t(64) << 20);
  g_ours = toolbox::sandbox::NewState(nullptr);
  g_lua = luaL_newstate();
  std::string message;
  if (!g_ours || !g_lua || toolbox::sandbox::Run(g_ours, Compile, nullptr, 0, &message) != LUA_OK) {
    std::fprintf(stderr, "script_patterns: cannot start: %s\n", message.c_str());
    std::abort();
  }
  luaL_openlibs(g_lua);
  const int ours = g_calls;
  Compile(g_lua);
  if (g_calls != ours) std::abort();  // both states' registries are alike
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Call call;
  call.function = data[0] % 4;
  call.start = lua_Integer(static_cast<std::int8_t>(data[1])) % 20;
  const std::size_t patternLength = std::min<std::size_t>(data[2] % 33, size - 3);
  call.pattern.assign(reinterpret_cast<const char*>(data + 3), patternLength);
  call.text.assign(reinterpret_cast<const char*>(data + 3 + patternLength), size - 3 - patternLength);
  if (call.text.size() > 256) call.text.resize(256);

  std::string ours;
  const int ourStatus = toolbox::sandbox::Run(g_ours, MakeCall, &call, 1, &ours);
  if (ourStatus == LUA_OK) {
    ours = lua_tostring(g_ours, -1);
    lua_pop(g_ours, 1);
  } else if (toolbox::sandbox::Info(g_ours)->expired || ourStatus == LUA_ERRMEM) {
    return 0;  // a pattern that takes long: Lua's own would take as long, without a deadline
  }
  lua_State* L = g_lua;
  lua_pushcfunction(L, MakeCall);
  lua_pushlightuserdata(L, &call);
  const int theirStatus = lua_pcall(L, 1, 1, 0);
  std::size_t n = 0;
  const char* text = lua_tolstring(L, -1, &n);
  const std::string theirs = text ? std::string(text, n) : std::string("(no message)");
  lua_pop(L, 1);
  if ((ourStatus == LUA_OK) != (theirStatus == LUA_OK) || ours != toolbox::sandbox::CutMessage(theirs)) {
    std::fprintf(
        stderr,
        "script_patterns: function %d start %lld pattern %zu bytes text %zu bytes\n  ours:   %s\n  Lua's:  %s\n",
        call.function, static_cast<long long>(call.start), call.pattern.size(), call.text.size(), ours.c_str(),
        theirs.c_str());
    std::abort();
  }
  return 0;
}
