// URL text for the help page and the mail links.
#include "plugin/ui/Links.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Appends `text` to `out` at `*length`; false when it does not fit.
bool Append(char* out, std::size_t capacity, std::size_t* length, const char* text) {
  const std::size_t n = std::strlen(text);
  // The extra 1 is the terminating NUL: "mailto:" needs a capacity of 8. A refusal writes nothing
  // and leaves `*length` as it was.
  if (*length + n + 1 > capacity) return false;
  // Copying n + 1 bytes takes the NUL along, so `out` is a complete string after each append and
  // `*length` is the index of that NUL.
  std::memcpy(out + *length, text, n + 1);
  *length += n;
  return true;
}

// Empties `out` so that a caller never sees half a URL. It accepts a null or zero-sized buffer, so
// it can also report bad arguments.
bool Fail(char* out, std::size_t capacity) {
  if (out && capacity) out[0] = 0;
  return false;
}

}  // namespace

bool PercentEncode(const char* in, const char* keep, char* out, std::size_t capacity) {
  if (!out || capacity == 0) return false;
  static const char kHex[] = "0123456789ABCDEF";
  std::size_t n = 0;
  // Null `in` counts as empty text. The bytes are read as unsigned, so that one above 127 still
  // gives table indexes from 0 to 15 below.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(in ? in : ""); *p; ++p) {
    const bool asIs = IsUnreserved(*p) || (keep && std::strchr(keep, *p));
    const std::size_t need = asIs ? 1 : 3;
    // Checked before the first byte of an escape is written, so an escape is never cut in half and
    // the NUL always has room.
    if (n + need + 1 > capacity) return Fail(out, capacity);
    if (asIs) {
      out[n++] = char(*p);
    } else {
      out[n++] = '%';
      // The high four bits come first: a space, 0x20, becomes "%20".
      out[n++] = kHex[*p >> 4];
      out[n++] = kHex[*p & 15];
    }
  }
  out[n] = 0;
  return true;
}

bool SpaceReplace(const char* in, char* out, std::size_t capacity) { return PercentEncode(in, "/", out, capacity); }

bool FileURLForPath(const char* path, const char* fragment, char* out, std::size_t capacity) {
  if (!out || capacity == 0 || !path || path[0] != '/') return Fail(out, capacity);
  std::size_t n = 0;
  if (!Append(out, capacity, &n, "file://")) return Fail(out, capacity);
  if (!SpaceReplace(path, out + n, capacity - n)) return Fail(out, capacity);
  n += std::strlen(out + n);
  if (fragment) {
    if (!Append(out, capacity, &n, "#")) return Fail(out, capacity);
    if (!PercentEncode(fragment, nullptr, out + n, capacity - n)) return Fail(out, capacity);
  }
  return true;
}

bool MailURL(const char* to, const char* subject, const char* body, char* out, std::size_t capacity) {
  if (!out || capacity == 0) return false;
  // Line breaks in a mail body are carriage return and line feed, whichever one the text has.
  std::size_t bodyLength = body ? std::strlen(body) : 0;
  // The worst case is a body of lone line breaks, where each byte becomes two.
  char* crlf = new (std::nothrow) char[bodyLength * 2 + 1];
  if (!crlf) return Fail(out, capacity);
  std::size_t k = 0;
  for (std::size_t i = 0; i < bodyLength; ++i) {
    const char c = body[i];
    if (c == '\r' || c == '\n') {
      // Skips the second half of a pair, so "a\r\nb" and "a\nb" both end up as "a%0D%0Ab" and not
      // with a doubled break.
      if (c == '\r' && i + 1 < bodyLength && body[i + 1] == '\n') ++i;
      crlf[k++] = '\r';
      crlf[k++] = '\n';
    } else {
      crlf[k++] = c;
    }
  }
  crlf[k] = 0;

  std::size_t n = 0;
  // From here failures are carried in `ok` instead of returning at once, so that each path reaches
  // the delete[] below.
  bool ok = Append(out, capacity, &n, "mailto:");
  // An address keeps its "@"; the rest of it is encoded like any other text.
  ok = ok && PercentEncode(to, "@", out + n, capacity - n);
  if (ok) n += std::strlen(out + n);
  // The first field present takes "?" and a later one "&"; without a subject the body follows the
  // "?".
  const char* separator = "?";
  if (ok && subject) {
    ok = Append(out, capacity, &n, separator) && Append(out, capacity, &n, "subject=") &&
         PercentEncode(subject, nullptr, out + n, capacity - n);
    if (ok) n += std::strlen(out + n);
    separator = "&";
  }
  if (ok && body) {
    ok = Append(out, capacity, &n, separator) && Append(out, capacity, &n, "body=") &&
         PercentEncode(crlf, nullptr, out + n, capacity - n);
  }
  delete[] crlf;
  return ok ? true : Fail(out, capacity);
}
