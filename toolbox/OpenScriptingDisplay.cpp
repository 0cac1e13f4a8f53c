// The "display" library of scripts: how many bytes a text takes in a result shown as text, and
// the longest leading part of a text that fits a number of bytes.  Readers of results count
// bytes of Mac OS Roman with the escapes, and the conversion from UTF-8 can make a text longer
// (U+FB2C becomes three characters) or shorter (a letter and a combining accent become one),
// so a script cannot count for itself.
//
//   display.size(text)        the bytes of text in a result: Mac OS Roman, the two double
//                             quotes, a backslash before each double quote and backslash
//   display.cut(text, size)   the longest leading part of text, in whole characters, whose
//                             display.size is at most size ("" when not even that fits)
#include "toolbox/OpenScriptingSandbox.h"

#include <QChar>
#include <QList>
#include <QString>

#include <exception>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace toolbox::sandbox {

namespace {

// The next code point at i and its length in bytes, read exactly as the Mac OS Roman
// conversion reads UTF-8: a byte that does not start a whole sequence is one Latin-1 character.
std::size_t NextCodePoint(const unsigned char* s, std::size_t n, std::size_t i, char32_t* cp) {
  const unsigned char c = s[i];
  const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
  char32_t value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  bool ok = extra >= 0;
  for (int k = 1; ok && k <= extra; ++k) {
    if (i + std::size_t(k) >= n || (s[i + k] & 0xC0) != 0x80)
      ok = false;
    else
      value = (value << 6) | (s[i + k] & 0x3F);
  }
  if (!ok) {
    *cp = c;
    return 1;
  }
  *cp = value;
  return std::size_t(extra) + 1;
}

// The number of code points of the text in normalisation form C, which is what the conversion
// turns into one byte each.
std::size_t ComposedLength(const std::u32string& points) {
  const QString composed =
      QString::fromUcs4(points.data(), qsizetype(points.size())).normalized(QString::NormalizationForm_C);
  return std::size_t(composed.toUcs4().size());
}

// The vowel and final consonant jamo, which compose with the letters before them into one
// Hangul syllable.
bool IsTrailingJamo(char32_t cp) { return (cp >= 0x1161 && cp <= 0x1175) || (cp >= 0x11A8 && cp <= 0x11C2); }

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
  std::size_t end = 0;
  bool failed = false;
  try {
    end = size < 0 ? 0 : ShownCut(s, n, std::size_t(size));
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) return luaL_error(L, "display.cut: out of memory");
  if (end == n)
    lua_pushvalue(L, 1);
  else
    lua_pushlstring(L, s, end);
  return 1;
}

}  // namespace

std::size_t ShownSize(const char* utf8, std::size_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  std::size_t points = 0;
  bool decomposable = false;
  for (std::size_t i = 0; i < length;) {
    char32_t cp = 0;
    i += NextCodePoint(s, length, i, &cp);
    ++points;
    if (cp >= 0x300) decomposable = true;
  }
  // The conversion composes only texts with a code point from U+0300 on.
  if (decomposable) {
    std::u32string all;
    all.reserve(points);
    for (std::size_t i = 0; i < length;) {
      char32_t cp = 0;
      i += NextCodePoint(s, length, i, &cp);
      all.push_back(cp);
    }
    points = ComposedLength(all);
  }
  return 2 + Escapes(utf8, length) + points;
}

std::size_t ShownCut(const char* utf8, std::size_t length, std::size_t size) {
  if (size < 2) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  // The whole text, when it can fit at all: composition joins at most a few code points into
  // one, so a text of more than eight times the size cannot.
  std::size_t points = 0;
  for (std::size_t i = 0; i < length && points <= 8 * size; ++points) {
    char32_t cp = 0;
    i += NextCodePoint(s, length, i, &cp);
  }
  if (points <= 8 * size && ShownSize(utf8, length) <= size) return length;
  // Whole characters: a code point with the combining marks after it.  Each is counted on its
  // own, which the whole text's composition can only make shorter; the sum decides the cut,
  // and the exact size of the cut text checks it below.
  std::vector<std::size_t> starts;
  std::size_t used = 2;
  std::size_t i = 0;
  std::u32string cluster;
  while (i < length) {
    char32_t cp = 0;
    std::size_t j = i + NextCodePoint(s, length, i, &cp);
    cluster.assign(1, cp);
    bool simple = cp < 0x300 || QChar::decompositionTag(cp) == QChar::NoDecomposition;
    while (j < length) {
      char32_t next = 0;
      const std::size_t step = NextCodePoint(s, length, j, &next);
      if (next < 0x300 || (QChar::combiningClass(next) == 0 && !IsTrailingJamo(next))) break;
      cluster.push_back(next);
      simple = false;
      j += step;
    }
    const std::size_t cost = Escapes(utf8 + i, j - i) + (simple ? 1 : ComposedLength(cluster));
    if (used + cost > size) break;
    used += cost;
    starts.push_back(i);
    i = j;
  }
  std::size_t end = i;
  while (end > 0 && ShownSize(utf8, end) > size) {
    end = starts.back();
    starts.pop_back();
  }
  return end;
}

void OpenDisplayLibrary(lua_State* L) {
  static const luaL_Reg functions[] = {{"size", DisplaySize}, {"cut", DisplayCut}, {nullptr, nullptr}};
  luaL_newlib(L, functions);
}

}  // namespace toolbox::sandbox
