// Mac OS Roman, the 8-bit text encoding of every string the plug-in keeps, and its mapping to
// and from Unicode.  Bytes 0x00-0x7F are ASCII; 0x80-0xFF follow the Mac OS Roman table.
#pragma once

#include <string>

#include "toolbox/MacTypes.h"

namespace toolbox {

// The Unicode code point of a Mac OS Roman byte.
char32_t MacRomanToUnicode(UInt8 byte);
// The Mac OS Roman byte of a code point, or -1 when Mac OS Roman has no such character.
int UnicodeToMacRoman(char32_t codePoint);

// Whole strings.  UTF-8 input that is not valid UTF-8 is read byte by byte as Latin-1.
std::string MacRomanToUtf8(const char* text, std::size_t length);
std::string MacRomanToUtf8(const std::string& text);
// Characters without a Mac OS Roman form become `replacement`.
std::string Utf8ToMacRoman(const std::string& utf8, char replacement = '?');
std::u32string Utf8ToCodePoints(const std::string& utf8);
std::string CodePointsToUtf8(const std::u32string& text);

}  // namespace toolbox
