#include "toolbox/TextEncoding.h"

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "toolbox/internal/Composition.h"

namespace toolbox {
namespace {

// Bytes 0x80 to 0xFF.  0xDB is the euro sign and 0xF0 the private-use Apple logo, as in the
// current form of the encoding.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// A well-formed sequence's second byte has a narrower range after some lead bytes (no overlong
// forms, no surrogates, nothing above U+10FFFF); every other continuation byte is 80-BF.
bool SecondByteFits(unsigned char lead, unsigned char second) {
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
  return (second & 0xC0) == 0x80;
}

// Whether the sequence Utf8Decode read is an ill-formed part rather than U+FFFD written out.
bool IllFormed(const char* text, std::size_t at, std::size_t n, char32_t cp) {
  return cp == kReplacementCharacter && !(n == 3 && std::memcmp(text + at, "\xEF\xBF\xBD", 3) == 0);
}

// Code points of UTF-8 text, where bytes that are not UTF-8 are each a Latin-1 character.
std::u32string Latin1Fallback(const std::string& utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = Utf8Decode(utf8.data(), utf8.size(), i, &cp);
    if (IllFormed(utf8.data(), i, n, cp)) {
      for (std::size_t k = 0; k < n; ++k) out += char32_t(static_cast<unsigned char>(utf8[i + k]));
    } else {
      out += cp;
    }
    i += n;
  }
  return out;
}

// The text's code points in `points` (UTF-16 in `units`), with the byte offset at which each
// UTF-16 unit's code point starts; one more offset marks where the text read ends.
void ReadUtf16(const char* text, std::size_t end, QString* units, std::vector<std::size_t>* offsets) {
  units->reserve(qsizetype(end));
  offsets->reserve(end + 1);
  for (std::size_t i = 0; i < end;) {
    char32_t cp = 0;
    const std::size_t n = Utf8Decode(text, end, i, &cp);
    if (cp > 0xFFFF) {
      units->append(QChar(QChar::highSurrogate(cp)));
      units->append(QChar(QChar::lowSurrogate(cp)));
      offsets->push_back(i);
      offsets->push_back(i);
    } else {
      units->append(QChar(char16_t(cp)));
      offsets->push_back(i);
    }
    i += n;
  }
  offsets->push_back(end);
}

}  // namespace

std::size_t Utf8Decode(const char* text, std::size_t length, std::size_t at, char32_t* codePoint) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = s[at];
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  const int extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                    : lead >= 0xE0 && lead <= 0xEF ? 2
                    : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                   : -1;
  if (extra < 0) {
    *codePoint = kReplacementCharacter;
    return 1;
  }
  char32_t value = lead & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
  for (int k = 1; k <= extra; ++k) {
    const std::size_t i = at + std::size_t(k);
    const bool fits = i < length && (k == 1 ? SecondByteFits(lead, s[i]) : (s[i] & 0xC0) == 0x80);
    if (!fits) {
      // The bytes read so far are one ill-formed part; the byte that broke it starts the next.
      *codePoint = kReplacementCharacter;
      return std::size_t(k);
    }
    value = (value << 6) | (s[i] & 0x3F);
  }
  *codePoint = value;
  return std::size_t(extra) + 1;
}

bool IsUtf8(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    char32_t cp = 0;
    const std::size_t n = Utf8Decode(text, length, i, &cp);
    if (IllFormed(text, i, n, cp)) return false;
    i += n;
  }
  return true;
}

std::string Utf8Sanitized(const std::string& text) {
  if (IsUtf8(text.data(), text.size())) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t n = Utf8Decode(text.data(), text.size(), i, &cp);
    if (IllFormed(text.data(), i, n, cp))
      AppendUtf8(out, cp);
    else
      out.append(text, i, n);
    i += n;
  }
  return out;
}

std::size_t TextCutPlace(const char* text, std::size_t length, std::size_t limit) {
  if (!text || length <= limit) return text ? length : 0;
  // The code point boundaries up to the limit, and the code point that starts at or after it:
  // whether the place before it ends a character depends on it.
  std::size_t end = 0;
  while (end <= limit && end < length) {
    char32_t cp = 0;
    end += Utf8Decode(text, length, end, &cp);
  }
  QString units;
  std::vector<std::size_t> offsets;
  ReadUtf16(text, end, &units, &offsets);
  // The last code point boundary at or before the limit, as a UTF-16 index.
  qsizetype place = qsizetype(offsets.size()) - 1;
  while (place > 0 && (offsets[std::size_t(place)] > limit || (place < units.size() && units[place].isLowSurrogate())))
    --place;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, units);
  finder.setPosition(place);
  if (!finder.isAtBoundary()) place = finder.toPreviousBoundary();
  return place <= 0 ? 0 : offsets[std::size_t(place)];
}

bool ExtendsCharacter(char32_t c) {
  if (c < 0x300) return false;
  if (c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
      (c >= 0xE0100 && c <= 0xE01EF))
    return true;
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

std::size_t CopyTextBounded(const char* text, char* out, std::size_t capacity) {
  if (!out || capacity == 0) return 0;
  std::size_t length = 0;
  if (text)
    while (length < capacity && text[length]) ++length;
  // A text that reaches the capacity does not fit with its NUL: cut where a character ends.  The
  // code point after the room decides whether the place is between two characters; no more of
  // the text is read.
  if (length == capacity) {
    std::size_t seen = length;
    while (seen < capacity + 7 && text[seen]) ++seen;
    length = TextCutPlace(text, seen, capacity - 1);
  }
  if (length > 0) std::memmove(out, text, length);
  out[length] = 0;
  return length;
}

std::size_t UpperCaseText(const char* text, char* out, std::size_t capacity) {
  if (!out || capacity == 0) return 0;
  const std::size_t length = text ? std::strlen(text) : 0;
  bool ascii = true;
  for (std::size_t i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
  if (ascii) {
    // Plain ASCII, as every time text is: no conversion needed.
    const std::size_t n = CopyTextBounded(text, out, capacity);
    for (std::size_t i = 0; i < n; ++i)
      if (out[i] >= 'a' && out[i] <= 'z') out[i] = char(out[i] - 'a' + 'A');
    return n;
  }
  QString units;
  std::vector<std::size_t> offsets;
  ReadUtf16(text, length, &units, &offsets);
  const QByteArray upper = units.toUpper().toUtf8();
  return CopyTextBounded(upper.constData(), out, capacity);
}

bool MacRomanForm(const std::string& utf8, std::string* roman) {
  std::u32string text;
  text.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = Utf8Decode(utf8.data(), utf8.size(), i, &cp);
    if (cp == kReplacementCharacter) return false;  // Mac OS Roman has no U+FFFD either
    text += cp;
    i += n;
  }
  if (std::any_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x0300; })) {
    const QString composed =
        QString::fromUcs4(text.data(), qsizetype(text.size())).normalized(QString::NormalizationForm_C);
    const QList<uint> points = composed.toUcs4();
    text.assign(points.begin(), points.end());
  }
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    const int b = UnicodeToMacRoman(c);
    if (b < 0) return false;
    out += char(b);
  }
  if (roman) *roman = std::move(out);
  return true;
}

char32_t MacRomanToUnicode(UInt8 byte) { return byte < 0x80 ? char32_t(byte) : char32_t(kHighHalf[byte - 0x80]); }

int UnicodeToMacRoman(char32_t codePoint) {
  if (codePoint < 0x80) return int(codePoint);
  for (std::size_t i = 0; i < kHighHalf.size(); ++i)
    if (kHighHalf[i] == codePoint) return int(0x80 + i);
  return -1;
}

std::string MacRomanToUtf8(const char* text, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) AppendUtf8(out, MacRomanToUnicode(UInt8(text[i])));
  return out;
}

std::string MacRomanToUtf8(const std::string& text) { return MacRomanToUtf8(text.data(), text.size()); }

std::u32string Utf8ToCodePoints(const std::string& utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    i += Utf8Decode(utf8.data(), utf8.size(), i, &cp);
    out += cp;
  }
  return out;
}

std::string CodePointsToUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

std::string Utf8ToMacRoman(const std::string& utf8, char replacement) {
  // The Mac OS Roman byte of each code point of the Basic Multilingual Plane, 0 for none; every
  // character of Mac OS Roman is in it.
  static const std::vector<unsigned char> roman = [] {
    std::vector<unsigned char> table(0x10000, 0);
    for (int b = 0x80; b <= 0xFF; ++b) table[MacRomanToUnicode(UInt8(b))] = static_cast<unsigned char>(b);
    return table;
  }();
  std::string out;
  out.reserve(utf8.size());
  // A letter with a separate combining accent (tags and file names written in decomposed form)
  // is the Mac OS Roman letter with that accent, not a letter and a "?": each character is
  // taken in normalisation form C, one at a time (Qt's normalisation of the whole text takes
  // time that grows with the square of its length).  Bytes that are not UTF-8 are Latin-1
  // characters, written out in UTF-8 first so that the composer reads them as such.
  const std::string text = CodePointsToUtf8(Latin1Fallback(utf8));
  Composer().Walk(text.data(), text.size(), [&](std::size_t, std::size_t, const char32_t* composed, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      const char32_t cp = composed[k];
      if (cp < 0x80)
        out.push_back(char(cp));
      else
        out.push_back(cp < 0x10000 && roman[cp] ? char(roman[cp]) : replacement);
    }
    return true;
  });
  return out;
}

}  // namespace toolbox
