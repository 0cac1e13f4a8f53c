// Pascal strings (a length byte, then up to 255 bytes) and their C-string forms, as the
// toolbox calls take them.  Text is UTF-8; nothing is converted here, and a text cut to fit is
// cut where a character ends (toolbox/TextEncoding.h), never inside one.
#pragma once

#include "toolbox/MacTypes.h"

using ConstStr255Param = const unsigned char*;

// Copies a NUL-terminated string into a Pascal string; a text of more than 255 bytes is cut
// at the last character boundary within them.
// A null source gives the empty string.
void CopyCStringToPascal(const char* src, Str255 dst);
// Copies a Pascal string into `dst`, which must hold 256 bytes, and terminates it.
void CopyPascalStringToC(ConstStr255Param src, char* dst);
// Copies `src` into a buffer of `capacity` bytes, cutting it at a character boundary so that
// the NUL always fits.
// Returns the number of bytes copied (not counting the NUL).  Nothing is written when the
// capacity is 0.
std::size_t CopyCStringBounded(const char* src, char* dst, std::size_t capacity);
