#include "plugin/platform/C_GLContext.h"

AGLContext C_GLContext::s_SharedContext = nullptr;

C_GLContext::C_GLContext() : m_Context(nullptr), m_VSync(1), m_GLBounds{0, 0, 0, 0}, m_SetUp(0) {}

// A context goes with its object, except the first one: every later context shares its
// textures, so it lives until the process ends.
C_GLContext::~C_GLContext() { Release(); }

void C_GLContext::Release() {
  if (m_Context && m_Context != s_SharedContext) aglDestroyContext(m_Context);
  m_Context = nullptr;
}

void C_GLContext::SetUp() {
  // No depth size: nothing the plug-in draws tests depth (the case draws its visible faces back
  // to front, the composers and the text draw flat), so a depth buffer would only be cleared.
  const GLint attributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_NO_RECOVERY, AGL_NONE};
  // Set up again, the object takes a new context in place of the old one.
  Release();
  AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
  m_Context = aglCreateContext(format, s_SharedContext);
  // The context keeps what it needs of the format.
  aglDestroyPixelFormat(format);
  if (!s_SharedContext) s_SharedContext = m_Context;
  m_VSync = 1;
  const GLint interval = 1;
  aglSetInteger(m_Context, AGL_SWAP_INTERVAL, &interval);
}

void C_GLContext::SetUp(CGrafPtr port) {
  SetUp();
  aglSetDrawable(m_Context, port);
  aglSetCurrentContext(m_Context);
  m_VSync = 1;
  const GLint interval = 1;
  aglSetInteger(m_Context, AGL_SWAP_INTERVAL, &interval);
  m_SetUp = 1;
}

void C_GLContext::GrafPort(CGrafPtr port) {
  aglSetDrawable(m_Context, port);
  if (!port) {
    m_SetUp = 0;
  } else if (!m_SetUp) {
    aglSetCurrentContext(m_Context);
    m_SetUp = 1;
  }
}

void C_GLContext::GLBounds(GLRect r) {
  m_GLBounds = r;
  Resize();
}

GLRect C_GLContext::GLBounds() { return m_GLBounds; }

void C_GLContext::Resize() {
  aglSetCurrentContext(m_Context);
  aglEnable(m_Context, AGL_BUFFER_RECT);
  const GLint rect[4] = {m_GLBounds.x, m_GLBounds.y, m_GLBounds.width, m_GLBounds.height};
  aglSetInteger(m_Context, AGL_BUFFER_RECT, rect);
  glViewport(0, 0, m_GLBounds.width, m_GLBounds.height);
}

void C_GLContext::MakeCurrent() { aglSetCurrentContext(m_Context); }
void C_GLContext::SwapBuffers() { aglSwapBuffers(m_Context); }
// The colour buffer only: the contexts have no depth buffer (SetUp).
void C_GLContext::Clear() { glClear(GL_COLOR_BUFFER_BIT); }

void C_GLContext::VSyncOn(bool on) {
  m_VSync = on;
  const GLint interval = on ? 1 : 0;
  aglSetInteger(m_Context, AGL_SWAP_INTERVAL, &interval);
}

bool C_GLContext::VSyncOn() { return m_VSync != 0; }
bool C_GLContext::IsSetUp() { return m_SetUp != 0; }
AGLContext C_GLContext::Context() { return m_Context; }
AGLContext C_GLContext::SharedContext() { return s_SharedContext; }

void C_GLContext::ScreenSpacePush() {
  const GLenum modes[] = {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW};
  for (GLenum mode : modes) {
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
  }
  const float width = float(m_GLBounds.width), height = float(m_GLBounds.height);
  glScalef(2.0f / width, 2.0f / height, 1.0f);
  glTranslatef(-width / 2.0f, -height / 2.0f, 0.0f);
}

void C_GLContext::ScreenSpacePop() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}
