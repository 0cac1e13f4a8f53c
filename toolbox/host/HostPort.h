// Window ports for a host program: the port a host hands its visual plug-in, the picture that
// GL swaps present in it, and a callback after each swap.
#pragma once

#include <QImage>
#include <functional>

#include "toolbox/MacTypes.h"

namespace toolbox {

// A window port of the given size in pixels; its bounds are (0, 0, height, width).
CGrafPtr NewWindowPort(int width, int height);
void ResizeWindowPort(CGrafPtr port, int width, int height);
void DisposeWindowPort(CGrafPtr port);
// What the last swaps presented, the port's full size (black where nothing was drawn).
const QImage& PortImage(CGrafPtr port);
UInt64 PortSwapCount(CGrafPtr port);
void SetPortPresentedCallback(CGrafPtr port, std::function<void()> callback);
// Port pixels per pixel of global coordinates (the screen's device pixel ratio when the host
// draws at device pixels); 1 unless set.  Ratios that are not finite or not above 0 are taken
// as 1.
void SetPortPixelRatio(CGrafPtr port, double ratio);
double PortPixelRatio(CGrafPtr port);

}  // namespace toolbox
