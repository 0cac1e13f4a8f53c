// Makes the host's visualizer area an OpenGL surface: owns the GL context for the host's
// port, follows the port and its rectangle, sets viewport and projection on every resize, and
// turns each render into clear, draw, swap.  On its own it draws a turning white square.
#pragma once

#include "plugin/host/C_VisualPlugin.h"
#include "plugin/platform/C_GLContext.h"

class C_OpenGLVisualPlugin : public C_VisualPlugin {
 public:
  C_OpenGLVisualPlugin();
  ~C_OpenGLVisualPlugin() override;

  static C_VisualPlugin* NewVisualPlugin();

  void InitVis(VisualPluginMessageInfo* info) override;
  using C_VisualPlugin::ShowVisWindow;
  void ShowVisWindow() override;
  void HideVisWindow() override;
  void ExitFullScreen() override;
  void GrafPort(CGrafPtr port, Rect rect) override;
  void Resize() override;
  void Render() override;

  virtual void Frustum(GLRect rect);
  virtual void ResizeGL(GLRect rect);
  virtual void RenderGL();

  C_GLContext& GLContext() { return m_GLContext; }

 protected:
  C_GLContext m_GLContext;
};
