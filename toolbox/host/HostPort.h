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
// What the last swaps presented, the port's full size (black where nothing was drawn), read
// back from the renderer as far as it was behind; a GL context of the toolbox's is made current
// for that and the caller's made current again.
const QImage& PortImage(CGrafPtr port);
UInt64 PortSwapCount(CGrafPtr port);
void SetPortPresentedCallback(CGrafPtr port, std::function<void()> callback);
// The port's picture as a GL texture of the port's size (GL's rows, bottom up), in the share
// group of the AGL contexts and of the application's shared context: a host draws it with a
// context of its own current (one that shares), and the picture never leaves the renderer.
// 0 while nothing was swapped into the port (the picture is then PortImage's alone).
unsigned PortTexture(CGrafPtr port, int* width, int* height);
// Swaps into the port read each frame straight back into its image (for a host that paints the
// image every frame: one copy less than through the texture), or keep it in the texture until
// asked for (the default).
void SetPortReadsBack(CGrafPtr port, bool on);
// What the swaps into the port cost so far (steady clock): waiting for the renderer to finish
// each frame, copying the frames into the picture's texture, and reading the texture back into
// the picture's image (when someone asked for PortImage).
struct PortSwapTimes {
  UInt64 finish_ns = 0;
  UInt64 copy_ns = 0;
  UInt64 readBack_ns = 0;
};
PortSwapTimes PortTimes(CGrafPtr port);
// Port pixels per pixel of global coordinates (the screen's device pixel ratio when the host
// draws at device pixels); 1 unless set.  Ratios that are not finite or not above 0 are taken
// as 1.
void SetPortPixelRatio(CGrafPtr port, double ratio);
double PortPixelRatio(CGrafPtr port);

}  // namespace toolbox
