#include "toolbox/Strings.h"

#include <cstring>

#include "toolbox/TextEncoding.h"

void CopyCStringToPascal(const char* src, Str255 dst) {
  if (!dst) return;
  std::size_t length = src ? std::strlen(src) : 0;
  // A longer text is cut where a character ends, so that no UTF-8 sequence is split.
  if (length > 255) length = toolbox::TextCutPlace(src, length, 255);
  // Source and destination may overlap (the classic in-place c2pstr use), so move.
  if (length > 0) std::memmove(dst + 1, src, length);
  dst[0] = UInt8(length);
}

void CopyPascalStringToC(ConstStr255Param src, char* dst) {
  if (!dst) return;
  if (!src) {
    dst[0] = 0;
    return;
  }
  std::size_t length = src[0];
  std::memmove(dst, src + 1, length);
  dst[length] = 0;
}

std::size_t CopyCStringBounded(const char* src, char* dst, std::size_t capacity) {
  return toolbox::CopyTextBounded(src, dst, capacity);
}
