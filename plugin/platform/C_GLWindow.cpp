#include "plugin/platform/C_GLWindow.h"

#include "toolbox/Controls.h"

namespace {

const ControlID kViewID = {FOUR_CHAR_CODE("VIEW"), 0};

}  // namespace

C_GLWindow::C_GLWindow() {}

C_GLWindow::~C_GLWindow() {}

void C_GLWindow::SetUp() {
  C_Window::SetUp();
  m_GLContext.SetUp(Port());
  m_GLContext.GLBounds(CalcGLBounds());
  Resize();
}

void C_GLWindow::Resize() {
  m_GLContext.GLBounds(CalcGLBounds());
  m_GLContext.Resize();
}

// Strictly inside the view: a point on its border lines is outside.
bool C_GLWindow::IsInContent(Point p) {
  const Point local = LocalWindowPoint(p);
  const Rect view = ViewBounds();
  return view.left < local.h && local.h < view.right && view.top < local.v && local.v < view.bottom;
}

Rect C_GLWindow::ViewBounds() {
  ControlRef view = nullptr;
  if (GetControlByID(m_Window, &kViewID, &view) != noErr) return WindowBounds();
  Rect bounds;
  GetControlBounds(view, &bounds);
  return bounds;
}

Rect C_GLWindow::ViewBounds(Rect r) {
  ControlRef view = nullptr;
  if (GetControlByID(m_Window, &kViewID, &view) == noErr) SetControlBounds(view, &r);
  return r;
}

int C_GLWindow::Width() { return m_GLContext.GLBounds().width; }

int C_GLWindow::Height() { return m_GLContext.GLBounds().height; }

// Only the vertical coordinate is made relative to the view, as callers expect.
Point C_GLWindow::LocalViewPoint(Point p) { return Point{SInt16(p.v - ViewBounds().top), p.h}; }

Vec2 C_GLWindow::LocalGLPoint(Point p) { return Vec2(float(p.h), float(Height() - p.v)); }

Vec2 C_GLWindow::NormGLPoint(Point p) {
  const Vec2 local = LocalGLPoint(p);
  return Vec2(local.x / float(Width()), local.y / float(Height()));
}

void C_GLWindow::ResizeView() {}

C_GLContext& C_GLWindow::GLContext() { return m_GLContext; }

// The view rectangle runs downward from the window's top; GL counts upward from its bottom.
GLRect C_GLWindow::CalcGLBounds() {
  const Rect view = ViewBounds();
  const Rect port = WindowBounds();
  GLRect r;
  r.x = view.left;
  r.y = (port.bottom - port.top) - view.bottom;
  r.width = view.right - view.left;
  r.height = view.bottom - view.top;
  return r;
}
