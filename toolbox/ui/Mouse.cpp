// The mouse's buttons as the window watchers last saw them, its position from the window
// system, and the cursor as an override cursor of the application.
#include "toolbox/Mouse.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "toolbox/host/HostWindow.h"
#include "toolbox/MacWindows.h"
#include "toolbox/QuickDraw.h"
#include "toolbox/internal/GrafPortImpl.h"
#include "toolbox/internal/WindowsImpl.h"

namespace {

Qt::MouseButtons g_buttons = Qt::NoButton;
QPointF g_lastAt;
bool g_cursorHidden = false;
bool g_eventsOnly = false;

QPoint GlobalMouse() {
  // Without a window system, or without a pointer of its own (headless runs), the last mouse
  // event is all there is.
  if (g_eventsOnly || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return g_lastAt.toPoint();
  return QCursor::pos();
}

}  // namespace

namespace toolbox {

void NoteMouseButtons(Qt::MouseButtons buttons, QPointF global) {
  g_buttons = buttons;
  g_lastAt = global;
}

bool IsCursorHidden() { return g_cursorHidden; }

void SetMouseFromEventsOnly(bool on) { g_eventsOnly = on; }

}  // namespace toolbox

void GetGlobalMouse(Point* globalMouse) {
  if (!globalMouse) return;
  const QPoint p = GlobalMouse();
  *globalMouse = Point{SInt16(p.y()), SInt16(p.x())};
}

namespace {

// Where the current port's coordinates start, in global coordinates, and how many port pixels
// make one pixel of global coordinates there.
struct PortPlace {
  Point origin{0, 0};
  double ratio = 1.0;
};

PortPlace CurrentPortPlace() {
  GrafPtr port = nullptr;
  GetPort(&port);
  PortPlace place;
  Rect content{0, 0, 0, 0};
  if (WindowRef window = GetWindowFromPort(port)) GetWindowBounds(window, kWindowGlobalPortRgn, &content);
  place.origin = Point{content.top, content.left};
  if (port) place.ratio = port->pixelRatio;
  return place;
}

SInt16 Clamp16(double v) { return SInt16(std::max(-32768.0, std::min(32767.0, std::floor(v)))); }

}  // namespace

void GetMouse(Point* mouseLoc) {
  if (!mouseLoc) return;
  GetGlobalMouse(mouseLoc);
  GlobalToLocal(mouseLoc);
}

void GlobalToLocal(Point* point) {
  if (!point) return;
  const PortPlace place = CurrentPortPlace();
  if (place.ratio == 1.0) {
    point->h = SInt16(point->h - place.origin.h);
    point->v = SInt16(point->v - place.origin.v);
    return;
  }
  // A port at device pixels: a global pixel covers `ratio` port pixels, and the point is the
  // first of them.
  point->h = Clamp16((point->h - place.origin.h) * place.ratio);
  point->v = Clamp16((point->v - place.origin.v) * place.ratio);
}

void LocalToGlobal(Point* point) {
  if (!point) return;
  const PortPlace place = CurrentPortPlace();
  if (place.ratio == 1.0) {
    point->h = SInt16(point->h + place.origin.h);
    point->v = SInt16(point->v + place.origin.v);
    return;
  }
  point->h = Clamp16(place.origin.h + point->h / place.ratio);
  point->v = Clamp16(place.origin.v + point->v / place.ratio);
}

Boolean PtInRect(Point point, const Rect* rect) {
  return rect && point.h >= rect->left && point.h < rect->right && point.v >= rect->top && point.v < rect->bottom;
}

Boolean Button() { return (g_buttons & Qt::LeftButton) != 0; }

Boolean StillDown() { return g_buttons != Qt::NoButton; }

void HideCursor() {
  if (g_cursorHidden) return;
  g_cursorHidden = true;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void ShowCursor() {
  if (!g_cursorHidden) return;
  g_cursorHidden = false;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
}

void InitCursor() { ShowCursor(); }
