// One window made from a window file of the bundle: loading it by name, showing, hiding and
// fading it, moving and sizing it, converting mouse points, and routing its events to
// virtual operations.
#pragma once

#include "toolbox/MacTypes.h"
#include "toolbox/MacWindows.h"
#include "toolbox/Nibs.h"

class C_Window {
 public:
  C_Window();
  virtual ~C_Window();
  C_Window(const C_Window&) = delete;
  C_Window& operator=(const C_Window&) = delete;

  virtual void SetUp();
  virtual void Title(const char* title);
  virtual void Open(const char* name);
  virtual CGrafPtr Port();
  virtual void Erase();
  virtual void BackgroundColor(RGBColor color);
  virtual void BackgroundColor(float grey);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Show();
  virtual void Hide();
  virtual void Alpha(float alpha);
  virtual void FadeSpeed(float speed);
  virtual void FadeIn();
  virtual void FadeOut();
  virtual void Front();
  virtual bool IsHidden();
  virtual bool IsMinimized();
  virtual void Resize();
  virtual void Size(int width, int height);
  virtual void MouseDown(Point p);
  virtual void MouseUp(Point p);
  virtual void MouseMove(Point p);
  virtual void MouseDrag(Point p);
  virtual void Modifiers(unsigned long modifiers);
  virtual bool IsInContent(Point p);
  virtual Point LocalWindowPoint(Point p);
  virtual Rect WindowBounds();
  virtual Point WindowPos();
  virtual void WindowPos(int h, int v);

  WindowRef WinRef();
  void InstallHandler();
  // Creates the window `name` of the nib and calls SetUp(); `name` must outlive the window.
  void LoadFromNib(IBNibRef nib, const char* name);

 protected:
  WindowRef m_Window;
  const char* m_Name;
  SInt32 m_Hidden;
  float m_FadeStep;
};
