// Display services: the displays, their pixel sizes and full-screen modes, and the physical
// size each reports (in millimetres, through the display's information dictionary).
#pragma once

#include <vector>

#include "toolbox/CoreFoundation.h"
#include "toolbox/MacTypes.h"

using CGDirectDisplayID = UInt32;
using CGDisplayCount = UInt32;
using CGDisplayErr = SInt32;
using CGError = SInt32;
using boolean_t = int;
using io_service_t = UInt32;

enum : CGError { kCGErrorSuccess = 0, kCGErrorFailure = 1000, kCGErrorIllegalArgument = 1001 };

struct CGPoint {
  double x, y;
};
struct CGSize {
  double width, height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};

CGDirectDisplayID CGMainDisplayID();
// Up to maxDisplays active displays, the main one first.
CGDisplayErr CGGetActiveDisplayList(CGDisplayCount maxDisplays, CGDirectDisplayID* activeDisplays,
                                    CGDisplayCount* displayCount);
std::size_t CGDisplayPixelsWide(CGDirectDisplayID display);
std::size_t CGDisplayPixelsHigh(CGDirectDisplayID display);
// Global coordinates, y downward from the main display's top-left corner.
CGRect CGDisplayBounds(CGDirectDisplayID display);

// The display's mode that best fits the size and depth: the exact mode when there is one
// (exactMatch 1), else the smallest mode at least as large, else the largest mode.  The mode
// dictionary holds "Width", "Height" and "BitsPerPixel"; it belongs to the display services.
CFDictionaryRef CGDisplayBestModeForParameters(CGDirectDisplayID display, std::size_t bitsPerPixel, std::size_t width,
                                               std::size_t height, boolean_t* exactMatch);
CFDictionaryRef CGDisplayCurrentMode(CGDirectDisplayID display);

// The display's I/O service; 0 when it has none.
io_service_t CGDisplayIOServicePort(CGDirectDisplayID display);
// "DisplayHorizontalImageSize" and "DisplayVerticalImageSize" in millimetres; null when the
// service has no information.  The caller releases the dictionary.
CFDictionaryRef IODisplayCreateInfoDictionary(io_service_t service, OptionBits options);

namespace toolbox {

struct DisplayDescription {
  int x = 0, y = 0;  // position in global coordinates
  int widthPixels = 0, heightPixels = 0;
  int widthMillimetres = 0, heightMillimetres = 0;  // 0 when the display does not say
  bool hasService = true;                           // false: no I/O service
  bool hasInformation = true;                       // false: the service has no information dictionary
  std::vector<std::pair<int, int>> modes;           // empty: the native size and the usual smaller ones
};

// Replaces the real displays (the screens Qt reports) with these, the first being the main
// display; an empty list goes back to the real ones.
void SetDisplaysForTesting(const std::vector<DisplayDescription>& displays);

}  // namespace toolbox
