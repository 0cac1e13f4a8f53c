#include "plugin/host/C_OpenGLVisualPlugin.h"

#include "plugin/platform/C_FrameTrace.h"
#include "toolbox/QuickDraw.h"

C_OpenGLVisualPlugin::C_OpenGLVisualPlugin() {
  m_Name = "OpenGLVisualPlugin";
  m_BundleID = MARLIVO_BUNDLE_ID;
}

C_OpenGLVisualPlugin::~C_OpenGLVisualPlugin() {}

C_VisualPlugin* C_OpenGLVisualPlugin::NewVisualPlugin() { return new C_OpenGLVisualPlugin; }

void C_OpenGLVisualPlugin::InitVis(VisualPluginMessageInfo* info) {
  C_VisualPlugin::InitVis(info);
  // The context exists from here on, without a drawable until the first port arrives.
  m_GLContext.SetUp();
}

void C_OpenGLVisualPlugin::GrafPort(CGrafPtr port, Rect rect) {
  C_VisualPlugin::GrafPort(port, rect);
  m_GLContext.GrafPort(port);
}

void C_OpenGLVisualPlugin::ExitFullScreen() {
  C_VisualPlugin::ExitFullScreen();
  m_GLContext.GrafPort(nullptr);
}

void C_OpenGLVisualPlugin::ShowVisWindow() { Resize(); }

void C_OpenGLVisualPlugin::HideVisWindow() {
  if (!m_FullScreen) ResizeGL(GLRect{0, 0, 1, 1});
  C_VisualPlugin::HideVisWindow();
}

void C_OpenGLVisualPlugin::Resize() {
  Rect bounds;
  GetPortBounds(m_Port, &bounds);
  GLRect rect;
  rect.x = m_DrawRect.left;
  rect.y = bounds.bottom - m_DrawRect.bottom;
  rect.width = m_DrawRect.right - m_DrawRect.left;
  rect.height = m_DrawRect.bottom - m_DrawRect.top;
  ResizeGL(rect);
  Render();
}

void C_OpenGLVisualPlugin::ResizeGL(GLRect rect) {
  if (!m_GLContext.IsSetUp()) return;
  m_GLContext.GLBounds(rect);
  Frustum(rect);
}

void C_OpenGLVisualPlugin::Frustum(GLRect rect) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float aspect = float(rect.width) / float(rect.height);
  const float angle = aspect > 1.0f ? 20.0f : 20.0f / aspect;
  gluYPerspective(angle, aspect, 10.0, 30.0);
  glMatrixMode(GL_MODELVIEW);
}

void C_OpenGLVisualPlugin::Render() {
  C_VisualPlugin::Render();
  if (!m_GLContext.IsSetUp()) return;
  {
    C_FrameTrace::Step step("render");
    m_GLContext.Clear();
    RenderGL();
  }
  C_FrameTrace::Step step("present");
  m_GLContext.SwapBuffers();
}

void C_OpenGLVisualPlugin::RenderGL() {
  static float count = 0;
  static float angle = 0;
  glLoadIdentity();
  glTranslatef(0, 0, -20);
  count += 2;
  angle = count;
  glRotatef(-angle, 0, 1, 0);
  glColor3f(1, 1, 1);
  glScalef(3, 3, 3);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(-1, -1, 0);
  glTexCoord2f(1, 1);
  glVertex3f(1, -1, 0);
  glTexCoord2f(1, 0);
  glVertex3f(1, 1, 0);
  glTexCoord2f(0, 0);
  glVertex3f(-1, 1, 0);
  glEnd();
}
