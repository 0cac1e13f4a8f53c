// A window with its own GL context drawing into the window's "VIEW" area (or the whole
// window when it has none).  The offscreen "Canvas" and "Text" windows compose textures in
// their back buffers.
#pragma once

#include "plugin/platform/C_GLContext.h"
#include "plugin/platform/C_Window.h"
#include "plugin/platform/Utilities.h"

class C_GLWindow : public C_Window {
 public:
  C_GLWindow();
  ~C_GLWindow() override;

  void SetUp() override;
  void Resize() override;
  bool IsInContent(Point p) override;

  virtual Rect ViewBounds();
  virtual Rect ViewBounds(Rect r);
  virtual int Width();
  virtual int Height();
  virtual Point LocalViewPoint(Point p);
  virtual Vec2 LocalGLPoint(Point p);
  virtual Vec2 NormGLPoint(Point p);
  virtual void ResizeView();

  C_GLContext& GLContext();
  GLRect CalcGLBounds();

 protected:
  C_GLContext m_GLContext;
};
