/*
 * Copies out a port's bounds, or an empty rectangle for a null port.
 */
#include "toolbox/internal/GrafPortImpl.h"
#include "toolbox/QuickDraw.h"

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
  if (!bounds) return nullptr;
  *bounds = port ? port->bounds : Rect{0, 0, 0, 0};
  return bounds;
}
