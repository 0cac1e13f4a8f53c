// Basic types of the platform interface: fixed-width numbers, status codes, four-character
// codes, Pascal strings, and the 16-bit QuickDraw rectangle, point and colour.
#pragma once

#include <cstddef>
#include <cstdint>

using UInt8 = std::uint8_t;
using SInt8 = std::int8_t;
using UInt16 = std::uint16_t;
using SInt16 = std::int16_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using SInt64 = std::int64_t;
using Boolean = unsigned char;
using OSStatus = SInt32;
using OSErr = SInt16;
using OSType = UInt32;
using FourCharCode = UInt32;
using OptionBits = UInt32;
using Size = long;
using Ptr = char*;
using Handle = char**;

// Pascal strings: a length byte followed by up to 255 (63, 31) characters.
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;

enum : OSStatus {
  noErr = 0,
  unimpErr = -4,
  paramErr = -50,
  memFullErr = -108,
  nilHandleErr = -109,
  resNotFound = -192,
  errAEEventNotHandled = -1708,
  errOSAScriptError = -1753,
  eventNotHandledErr = -9874,
};

// 'abcd' as a 32-bit big-endian four-character code, without multi-character literals.
constexpr FourCharCode FOUR_CHAR_CODE(const char (&s)[5]) {
  return (FourCharCode(UInt8(s[0])) << 24) | (FourCharCode(UInt8(s[1])) << 16) | (FourCharCode(UInt8(s[2])) << 8) |
         FourCharCode(UInt8(s[3]));
}

struct Rect {
  SInt16 top;
  SInt16 left;
  SInt16 bottom;
  SInt16 right;
};

struct Point {
  SInt16 v;
  SInt16 h;
};

struct RGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;
};

// Four bytes: major revision, minor and bug-fix revision (one nibble each), stage, non-release.
struct NumVersion {
  UInt8 majorRev;
  UInt8 minorAndBugRev;
  UInt8 stage;
  UInt8 nonRelRev;
};

enum : UInt8 { developStage = 0x20, alphaStage = 0x40, betaStage = 0x60, finalStage = 0x80 };

// A drawing port: a window's drawable or an offscreen graphics world.
struct GrafPort;
using CGrafPtr = GrafPort*;
using GrafPtr = GrafPort*;
using GWorldPtr = GrafPort*;
