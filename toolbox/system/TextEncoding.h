// UTF-8, the encoding of every string the plug-in keeps: reading it (ill-formed bytes become
// U+FFFD), cutting it where a character ends, upper-casing it; and Mac OS Roman, the 8-bit
// encoding of the platform's older calls, with its mapping to and from Unicode.  Bytes
// 0x00-0x7F are ASCII; 0x80-0xFF follow the Mac OS Roman table.
#pragma once

#include <cstddef>
#include <string>

#include "toolbox/MacTypes.h"

namespace toolbox {

// The Unicode code point of a Mac OS Roman byte.
char32_t MacRomanToUnicode(UInt8 byte);
// The Mac OS Roman byte of a code point, or -1 when Mac OS Roman has no such character.
int UnicodeToMacRoman(char32_t codePoint);

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point of the UTF-8 sequence at `at` (below `length`), and how many bytes it takes.
// Bytes that are not well-formed UTF-8 (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, a value above U+10FFFF) read as U+FFFD, one for each maximal
// part of a sequence that could have begun well (the Unicode standard's recommended practice):
// the bytes given for it are what a cut must keep together.
std::size_t Utf8Decode(const char* text, std::size_t length, std::size_t at, char32_t* codePoint);
// Whether every byte of the text is well-formed UTF-8.
bool IsUtf8(const char* text, std::size_t length);
// The text with every ill-formed part replaced by U+FFFD.
std::string Utf8Sanitized(const std::string& text);

// The largest place at or before `limit` (a byte offset) where the text may be cut: between
// two user-perceived characters (a letter with its combining marks, an emoji with its
// modifiers and joined parts, a Hangul syllable of jamo stay whole) and so never inside a
// UTF-8 sequence.  The text's length when it is no longer than `limit`; 0 when its first
// character alone is longer.
std::size_t TextCutPlace(const char* text, std::size_t length, std::size_t limit);
// Whether the code point belongs to the character before it rather than starting one: combining
// marks, the joiner, variation selectors, emoji skin tones and tags.
bool ExtendsCharacter(char32_t codePoint);
// Copies the text into `out` (room for `capacity` bytes with the NUL), cut at a character
// boundary when it does not fit.  Returns the bytes copied.  Nothing is written when the
// capacity is 0.
std::size_t CopyTextBounded(const char* text, char* out, std::size_t capacity);

// The text in capitals: every script with letter case (Latin with its accents, ß as SS, Greek,
// Cyrillic, Armenian, ...) by the Unicode case mappings; scripts without case stay as they are.
// Written into `out` like CopyTextBounded (capitals can take more bytes than the letters).
std::size_t UpperCaseText(const char* text, char* out, std::size_t capacity);

// The Mac OS Roman form of UTF-8 text when Mac OS Roman holds every one of its characters (a
// letter written with a separate combining accent counts as the accented letter); false, with
// `roman` left alone, when it does not.
bool MacRomanForm(const std::string& utf8, std::string* roman);

// Whole strings.  Utf8ToMacRoman reads bytes that are not valid UTF-8 one by one as Latin-1
// (what older settings files hold); the other conversions read them as U+FFFD.
std::string MacRomanToUtf8(const char* text, std::size_t length);
std::string MacRomanToUtf8(const std::string& text);
// Characters without a Mac OS Roman form become `replacement`.
std::string Utf8ToMacRoman(const std::string& utf8, char replacement = '?');
std::u32string Utf8ToCodePoints(const std::string& utf8);
std::string CodePointsToUtf8(const std::u32string& text);

}  // namespace toolbox
