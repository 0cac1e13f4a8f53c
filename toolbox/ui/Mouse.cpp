// The mouse's buttons as the window watchers last saw them, its position from the window
// system, and the cursor as an override cursor of the application.
#include "toolbox/Mouse.h"

#include <QCursor>
#include <QGuiApplication>

#include "toolbox/host/HostWindow.h"
#include "toolbox/MacWindows.h"
#include "toolbox/QuickDraw.h"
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

// Where the current port's coordinates start, in global coordinates.
Point PortOrigin() {
  GrafPtr port = nullptr;
  GetPort(&port);
  Rect content{0, 0, 0, 0};
  if (WindowRef window = GetWindowFromPort(port)) GetWindowBounds(window, kWindowGlobalPortRgn, &content);
  return Point{content.top, content.left};
}

}  // namespace

void GetMouse(Point* mouseLoc) {
  if (!mouseLoc) return;
  GetGlobalMouse(mouseLoc);
  GlobalToLocal(mouseLoc);
}

void GlobalToLocal(Point* point) {
  if (!point) return;
  const Point origin = PortOrigin();
  point->h = SInt16(point->h - origin.h);
  point->v = SInt16(point->v - origin.v);
}

void LocalToGlobal(Point* point) {
  if (!point) return;
  const Point origin = PortOrigin();
  point->h = SInt16(point->h + origin.h);
  point->v = SInt16(point->v + origin.v);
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
