// Where the floating toolbar lies on the host window.
#include "plugin/ui/ToolbarStrip.h"

#include "toolbox/QuickDraw.h"

int ToolbarLift(WindowRef hostWindow, CGrafPtr port, const Rect& drawRect) {
  // A host with a bar beneath its visualizer area draws into a port that covers the bar too: the
  // strip then sits on the bar's top edge.  A view whose area reaches the window's bottom puts
  // the strip at the window's bottom, over the rows the drawing area gave up.
  if (!hostWindow || !port || GetWindowPort(hostWindow) != port) return kToolbarDefaultLift;
  Rect P{0, 0, 0, 0};
  GetPortBounds(port, &P);
  const int lift = P.bottom - drawRect.bottom;
  return lift > 0 ? lift : 0;
}

Rect ToolbarStrip(const Rect& b, int lift, int top) {
  return Rect{SInt16(top), b.left, SInt16(b.bottom - lift), b.right};
}
