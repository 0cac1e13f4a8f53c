// One AGL rendering context: its pixel format, the drawable it draws into, the part of that
// drawable it covers, its swap interval, and a pixel-unit screen space for 2D overlays.
// Every context shares textures and display lists with the first one created.
#pragma once

#include "plugin/platform/Utilities.h"
#include "toolbox/AGL.h"

class C_GLContext {
 public:
  C_GLContext();
  virtual ~C_GLContext();

  void SetUp();
  void SetUp(CGrafPtr port);
  void GrafPort(CGrafPtr port);

  void GLBounds(GLRect r);
  GLRect GLBounds();
  void Resize();
  void MakeCurrent();
  void SwapBuffers();
  void Clear();
  void VSyncOn(bool on);
  bool VSyncOn();
  bool IsSetUp();
  AGLContext Context();
  static AGLContext SharedContext();

  // After the push one unit is one pixel of the bounds, origin at their bottom left, y up.
  void ScreenSpacePush();
  void ScreenSpacePop();

 private:
  // Destroys the context, unless it is the one every other shares with.
  void Release();

  AGLContext m_Context;
  SInt32 m_VSync;
  GLRect m_GLBounds;
  SInt32 m_SetUp;

  static AGLContext s_SharedContext;
};
