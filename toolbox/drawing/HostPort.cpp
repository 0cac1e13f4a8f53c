/*
 * Gives the host its window ports: each is a GrafPort that owns a heap-allocated Drawable, made
 * and deleted together. Sizing goes through one function, which keeps the port's bounds and the
 * drawable's size equal. The other calls mostly forward to the drawable, while the pixel ratio is
 * kept in the port itself.
 */
#include "toolbox/host/HostPort.h"

#include <cmath>

#include "toolbox/internal/Drawable.h"
#include "toolbox/internal/GrafPortImpl.h"
#include "toolbox/QuickDraw.h"

namespace toolbox {

CGrafPtr NewWindowPort(int width, int height) {
  auto* port = new GrafPort;
  port->kind = PortKind::Window;
  port->drawable = new Drawable;
  ResizeWindowPort(port, width, height);
  return port;
}

void ResizeWindowPort(CGrafPtr port, int width, int height) {
  if (!port || !port->drawable) return;
  // Rect holds SInt16 coordinates, so 32767 is the largest edge that fits; 40000 by 0 becomes
  // 32767 by 1.
  width = std::max(1, std::min(width, 32767));
  height = std::max(1, std::min(height, 32767));
  port->bounds = Rect{0, 0, SInt16(height), SInt16(width)};
  port->drawable->Resize(width, height);
}

void DisposeWindowPort(CGrafPtr port) {
  if (!port) return;
  // QuickDraw must not keep a port that is gone as its current one.
  PortDisposed(port);
  // The drawable goes first, since its pointer is read from the port.
  delete port->drawable;
  delete port;
}

const QImage& PortImage(CGrafPtr port) {
  // Static, so the returned reference stays valid when there is no drawable.
  static const QImage empty;
  return port && port->drawable ? port->drawable->Image() : empty;
}

unsigned PortTexture(CGrafPtr port, int* width, int* height) {
  Drawable* d = port ? port->drawable : nullptr;
  const GLuint texture = DrawableTexture(d);
  // The texture test also keeps a null d from being read.
  if (width) *width = texture ? d->textureWidth : 0;
  if (height) *height = texture ? d->textureHeight : 0;
  return texture;
}

void SetPortReadsBack(CGrafPtr port, bool on) {
  if (port && port->drawable) port->drawable->readsBack = on;
}

UInt64 PortSwapCount(CGrafPtr port) { return port && port->drawable ? port->drawable->swapCount : 0; }

void SetPortPresentedCallback(CGrafPtr port, std::function<void()> callback) {
  if (port && port->drawable) port->drawable->presented = std::move(callback);
}

PortSwapTimes PortTimes(CGrafPtr port) {
  PortSwapTimes times;
  if (port && port->drawable) {
    times.finish_ns = port->drawable->finish_ns;
    times.copy_ns = port->drawable->copy_ns;
    times.readBack_ns = port->drawable->readBack_ns;
  }
  return times;
}

void SetPortPixelRatio(CGrafPtr port, double ratio) {
  if (!port) return;
  // NaN, infinite, zero and negative ratios become 1.0.
  port->pixelRatio = std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

double PortPixelRatio(CGrafPtr port) { return port ? port->pixelRatio : 1.0; }

}  // namespace toolbox
