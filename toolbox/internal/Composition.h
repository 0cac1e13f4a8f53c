// Normalisation form C a character at a time: the conversion of a whole text to Mac OS Roman
// (toolbox::Utf8ToMacRoman) and the scripts' results, sizes and cuts (OpenScriptingDisplay.cpp)
// read and compose a text the same way, in time that grows only with its length.
#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>

#include "toolbox/TextEncoding.h"

namespace toolbox {

// The next code point at i and its length in bytes, read exactly as the Mac OS Roman
// conversion reads UTF-8: a byte that does not start a whole sequence is one Latin-1 character.
inline std::size_t NextCodePoint(const unsigned char* s, std::size_t n, std::size_t i, char32_t* cp) {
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
inline bool IsTrailingJamo(char32_t cp) { return (cp >= 0x1161 && cp <= 0x1175) || (cp >= 0x11A8 && cp <= 0x11C2); }

// Code points of combining class 0 that still compose with the one before them: the trailing
// jamo and the second halves of the two-part vowel signs of Indic scripts.
inline bool ComposesWithPrevious(char32_t cp) {
  static constexpr char32_t kSecondHalves[] = {0x09BE,  0x09D7,  0x0B3E,  0x0B56,  0x0B57,  0x0BBE,  0x0BD7, 0x0CC2,
                                               0x0CD5,  0x0CD6,  0x0D3E,  0x0D57,  0x0DCF,  0x0DDF,  0x102E, 0x1B35,
                                               0x1133E, 0x11357, 0x114B0, 0x114BA, 0x114BD, 0x115AF, 0x11930};
  if (IsTrailingJamo(cp)) return true;
  for (char32_t c : kSecondHalves)
    if (c == cp) return true;
  return false;
}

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
    if (m_Replace) return Utf8Decode(reinterpret_cast<const char*>(s), n, i, cp);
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

}  // namespace toolbox
