// The inside of a drawing port, shared by the toolbox's QuickDraw, AGL and window code.
// Not part of the plug-in's view of the platform: plug-in code holds only CGrafPtr.
#pragma once

#include "toolbox/MacTypes.h"
#include "toolbox/QuickDraw.h"

namespace toolbox {
class Drawable;
}

enum class PortKind : UInt8 {
  Window,     // a host or toolbox window: GL renders into its drawable
  Offscreen,  // an offscreen graphics world over a caller's 32-bit pixel buffer
};

struct GrafPort {
  PortKind kind = PortKind::Window;
  Rect bounds{0, 0, 0, 0};  // port coordinates, y downward; for windows (0, 0, height, width)

  // Offscreen worlds: pixels A, R, G, B, top row first; rowBytes = 4 x width.
  UInt8* pixels = nullptr;
  long rowBytes = 0;

  // QuickDraw drawing state.
  RGBColor foreColor{0, 0, 0};
  RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF};
  SInt16 textFont = 0;
  SInt16 textSize = 12;
  SInt16 textFace = 0;
  Point penLocation{0, 0};

  // Windows: where GL contexts attached to this port draw.
  toolbox::Drawable* drawable = nullptr;
  // Windows: port pixels per pixel of the window's global coordinates.  A host draws its
  // visualizer at the screen's device pixels, so on a scaled screen its port is finer than the
  // window's coordinates; GlobalToLocal and LocalToGlobal scale between the two.
  double pixelRatio = 1.0;
};
