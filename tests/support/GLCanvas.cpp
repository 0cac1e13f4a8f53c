#include "tests/support/GLCanvas.h"

#include <algorithm>

#include "plugin/platform/C_GLContext.h"
#include "tests/support/TestSupport.h"
#include "toolbox/host/HostPort.h"

namespace testsupport {

GLCanvas::GLCanvas(int width, int height) : m_Width(width), m_Height(height) {
  EnsureApplication();
  m_Port = toolbox::NewWindowPort(width, height);
  static C_GLContext* context = nullptr;
  if (!context) {
    context = new C_GLContext;
    context->SetUp(m_Port);
  } else {
    context->GrafPort(m_Port);
  }
  m_Context = context;
  m_Context->GLBounds(GLRect{0, 0, width, height});
  m_Context->MakeCurrent();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  // The state a fresh context has, should a test have changed it outside a canvas.
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glColor4f(1, 1, 1, 1);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m_Context->ScreenSpacePush();
}

GLCanvas::~GLCanvas() {
  m_Context->MakeCurrent();
  m_Context->ScreenSpacePop();
  glPopClientAttrib();
  glPopAttrib();
  glBindTexture(GL_TEXTURE_2D, 0);
  m_Context->GrafPort(nullptr);
  toolbox::DisposeWindowPort(m_Port);
}

bool GLCanvas::ok() const { return m_Context && m_Context->Context() != nullptr; }

void GLCanvas::ScreenSpace() {
  glViewport(0, 0, m_Width, m_Height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, m_Width, 0, m_Height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLCanvas::Fill(float level) {
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(level, level, level, 1);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(float(m_Width), 0);
  glVertex2f(float(m_Width), float(m_Height));
  glVertex2f(0, float(m_Height));
  glEnd();
}

std::vector<unsigned char> GLCanvas::Read() {
  glFinish();
  std::vector<unsigned char> pixels(std::size_t(m_Width) * std::size_t(m_Height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

PixelBox LitBox(const std::vector<unsigned char>& rgba, int width, int height, int threshold) {
  PixelBox box;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4] > threshold) {
        if (box.x0 < 0) {
          box = {x, y, x + 1, y + 1};
        } else {
          box.x0 = std::min(box.x0, x);
          box.y0 = std::min(box.y0, y);
          box.x1 = std::max(box.x1, x + 1);
          box.y1 = std::max(box.y1, y + 1);
        }
      }
  return box;
}

}  // namespace testsupport
