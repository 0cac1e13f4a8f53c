// The "display" library of scripts: how many bytes a text takes in a result shown as UTF-8
// text, and the longest leading part of a text that fits a number of bytes.  Readers of results
// count bytes with the escapes, and a result's text is in normalisation form C with U+FFFD for
// bytes that are not UTF-8, which can make it longer (U+FB2C becomes three code points, a stray
// byte three bytes) or shorter (a letter and a combining accent become one), so a script cannot
// count for itself.
//
//   display.size(text)        the bytes of text in a result: UTF-8 as shown, the two double
//                             quotes, a backslash before each double quote and backslash
//   display.cut(text, size)   the longest leading part of text, in whole characters (a
//                             letter with its accents, an emoji with its modifiers), whose
//                             display.size is at most size ("" when not even that fits), and
//                             that part's display.size
#include "toolbox/internal/OpenScriptingSandbox.h"

#include <cstring>
#include <exception>
#include <string>

#include "toolbox/TextEncoding.h"
#include "toolbox/internal/Composition.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace toolbox::sandbox {

namespace {

// The bytes of a code point in UTF-8.
std::size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

std::size_t Escapes(const char* s, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] == '"' || s[i] == '\\') ++count;
  return count;
}

int DisplaySize(lua_State* L) {
  std::size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  std::size_t size = 0;
  bool failed = false;
  try {
    size = ShownSize(s, n);
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) return luaL_error(L, "display.size: out of memory");
  lua_pushinteger(L, lua_Integer(size));
  return 1;
}

int DisplayCut(lua_State* L) {
  std::size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  const lua_Integer size = luaL_checkinteger(L, 2);
  std::size_t end = 0, shown = 2;
  bool failed = false;
  try {
    end = size < 0 ? 0 : ShownCut(s, n, std::size_t(size), &shown);
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) return luaL_error(L, "display.cut: out of memory");
  if (end == n)
    lua_pushvalue(L, 1);
  else
    lua_pushlstring(L, s, end);
  lua_pushinteger(L, lua_Integer(shown));
  return 2;
}

}  // namespace

std::size_t ShownSize(const char* utf8, std::size_t length) {
  std::size_t bytes = 0;
  Composer(true).Walk(utf8, length, [&](std::size_t, std::size_t, const char32_t* composed, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) bytes += Utf8Length(composed[k]);
    return true;
  });
  return 2 + Escapes(utf8, length) + bytes;
}

std::string ToUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  Composer(true).Walk(utf8.data(), utf8.size(),
                      [&](std::size_t, std::size_t, const char32_t* composed, std::size_t count) {
                        out += toolbox::CodePointsToUtf8(std::u32string(composed, count));
                        return true;
                      });
  return out;
}

std::size_t ShownCut(const char* utf8, std::size_t length, std::size_t size, std::size_t* shown) {
  std::size_t used = 2, end = 0;
  if (shown) *shown = used;
  if (size < 2) return 0;
  Composer(true).Walk(utf8, length,
                      [&](std::size_t start, std::size_t next, const char32_t* composed, std::size_t count) {
                        std::size_t cost = Escapes(utf8 + start, next - start);
                        for (std::size_t k = 0; k < count; ++k) cost += Utf8Length(composed[k]);
                        if (used + cost > size) return false;
                        used += cost;
                        end = next;
                        return true;
                      });
  // The part kept ends between two characters as the reader sees them: an emoji sequence or a
  // syllable of jamo is not split either.
  if (end < length) {
    const std::size_t whole = toolbox::TextCutPlace(utf8, length, end);
    if (whole != end) {
      end = whole;
      used = ShownSize(utf8, end);
    }
  }
  if (shown) *shown = used;
  return end;
}

void OpenDisplayLibrary(lua_State* L) {
  static const luaL_Reg functions[] = {{"size", DisplaySize}, {"cut", DisplayCut}, {nullptr, nullptr}};
  luaL_newlib(L, functions);
}

}  // namespace toolbox::sandbox
