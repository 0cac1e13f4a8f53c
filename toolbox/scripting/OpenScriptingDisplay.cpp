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

#include <QChar>
#include <QList>
#include <QString>

#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolbox/TextEncoding.h"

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

// The vowel and final consonant jamo, which compose with the letters before them into one
// Hangul syllable.
bool IsTrailingJamo(char32_t cp) { return (cp >= 0x1161 && cp <= 0x1175) || (cp >= 0x11A8 && cp <= 0x11C2); }

// Code points of combining class 0 that still compose with the one before them: the trailing
// jamo and the second halves of the two-part vowel signs of Indic scripts.
bool ComposesWithPrevious(char32_t cp) {
  static constexpr char32_t kSecondHalves[] = {0x09BE,  0x09D7,  0x0B3E,  0x0B56,  0x0B57,  0x0BBE,  0x0BD7, 0x0CC2,
                                               0x0CD5,  0x0CD6,  0x0D3E,  0x0D57,  0x0DCF,  0x0DDF,  0x102E, 0x1B35,
                                               0x1133E, 0x11357, 0x114B0, 0x114BA, 0x114BD, 0x115AF, 0x11930};
  if (IsTrailingJamo(cp)) return true;
  for (char32_t c : kSecondHalves)
    if (c == cp) return true;
  return false;
}

// The bytes of a code point in UTF-8.
std::size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Normalisation form C one character at a time: a code point with the combining marks after
// it, and the jamo and vowel halves that compose with it.  Composition never joins two such
// characters, so the text's form is theirs one after the other, and working character by
// character keeps the time in step with the length (Qt composes a whole string in time that
// grows with its square, as each composition moves the rest of the string).  A character of
// more than 32 code points (a long run of accents, which no writing uses) is taken in pieces.
class Composer {
 public:
  // With `replace`, bytes that are not UTF-8 read as U+FFFD, one for each ill-formed part (as a
  // result shown as UTF-8 has them); without, each is a Latin-1 character (as Mac OS Roman
  // results have always read them).
  explicit Composer(bool replace = false) : m_Replace(replace) {}

  // Calls visit(start, end, composed, count) for each character: its bytes in the text and its
  // count code points in normalisation form C.  visit returns false to stop.
  template <typename Visit>
  void Walk(const char* utf8, std::size_t length, Visit visit) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    std::size_t i = 0;
    char32_t cp = 0;
    std::size_t j = length ? Next(s, length, 0, &cp) : 0;
    while (i < length) {
      // Where the next character starts, and its first code point.
      char32_t next = 0;
      std::size_t after = j < length ? j + Next(s, length, j, &next) : j;
      if (j >= length || next < 0x300 || !JoinsPrevious(next)) {
        // A code point below U+0300, or one without a canonical decomposition, is its own form.
        if (cp < 0x300 || QChar::decompositionTag(cp) == QChar::NoDecomposition) {
          if (!visit(i, j, &cp, std::size_t(1))) return;
        } else {
          m_Character[0] = cp;
          const std::u32string& composed = Composed(1);
          if (!visit(i, j, composed.data(), composed.size())) return;
        }
      } else {
        m_Character[0] = cp;
        std::size_t count = 1;
        while (j < length && count < kLongestCharacter && next >= 0x300 && JoinsPrevious(next)) {
          m_Character[count++] = next;
          j = after;
          if (j < length) after = j + Next(s, length, j, &next);
        }
        const std::u32string& composed = Composed(count);
        if (!visit(i, j, composed.data(), composed.size())) return;
      }
      i = j;
      cp = next;
      j = after;
    }
  }

 private:
  static constexpr std::size_t kLongestCharacter = 32;

  std::size_t Next(const unsigned char* s, std::size_t n, std::size_t i, char32_t* cp) const {
    if (m_Replace) return toolbox::Utf8Decode(reinterpret_cast<const char*>(s), n, i, cp);
    return NextCodePoint(s, n, i, cp);
  }

  bool m_Replace;

  static bool JoinsPrevious(char32_t cp) { return QChar::combiningClass(cp) != 0 || ComposesWithPrevious(cp); }

  // The form of the first count code points of m_Character.  Texts repeat their accented
  // letters, and composing one costs a microsecond, so forms are kept, and the last one is
  // looked at first.
  const std::u32string& Composed(std::size_t count) {
    if (m_Last && m_Last->first.size() == count &&
        std::memcmp(m_Character, m_Last->first.data(), count * sizeof(char32_t)) == 0)
      return m_Last->second;
    std::u32string key(m_Character, count);
    auto known = m_Known.find(key);
    if (known == m_Known.end()) {
      const QString character = QString::fromUcs4(key.data(), qsizetype(count));
      const QList<uint> composed = character.normalized(QString::NormalizationForm_C).toUcs4();
      known = m_Known.emplace(std::move(key), std::u32string(composed.begin(), composed.end())).first;
    }
    m_Last = &*known;
    return known->second;
  }

  char32_t m_Character[kLongestCharacter] = {};
  std::unordered_map<std::u32string, std::u32string> m_Known;
  const std::pair<const std::u32string, std::u32string>* m_Last = nullptr;
};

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

std::string ToMacRoman(const std::string& utf8) {
  // The Mac OS Roman byte of each code point of the Basic Multilingual Plane, 0 for none; every
  // character of Mac OS Roman is in it.
  static const std::vector<unsigned char> roman = [] {
    std::vector<unsigned char> table(0x10000, 0);
    for (int b = 0x80; b <= 0xFF; ++b) table[toolbox::MacRomanToUnicode(UInt8(b))] = static_cast<unsigned char>(b);
    return table;
  }();
  std::string out;
  out.reserve(utf8.size());
  Composer().Walk(utf8.data(), utf8.size(), [&](std::size_t, std::size_t, const char32_t* composed, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      const char32_t cp = composed[k];
      if (cp < 0x80)
        out.push_back(char(cp));
      else
        out.push_back(cp < 0x10000 && roman[cp] ? char(roman[cp]) : '?');
    }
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
