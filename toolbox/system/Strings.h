// Pascal strings (a length byte, then up to 255 characters) and their C-string forms, as the
// toolbox calls take them.  Text is 8-bit Mac OS Roman throughout; nothing is converted here.
#pragma once

#include "toolbox/MacTypes.h"

using ConstStr255Param = const unsigned char*;

// Copies a NUL-terminated string into a Pascal string; text beyond 255 bytes is cut off.
// A null source gives the empty string.
void CopyCStringToPascal(const char* src, Str255 dst);
// Copies a Pascal string into `dst`, which must hold 256 bytes, and terminates it.
void CopyPascalStringToC(ConstStr255Param src, char* dst);
// Copies `src` into a buffer of `capacity` bytes, cutting it so that the NUL always fits.
// Returns the number of bytes copied (not counting the NUL).  Nothing is written when the
// capacity is 0.
std::size_t CopyCStringBounded(const char* src, char* dst, std::size_t capacity);
