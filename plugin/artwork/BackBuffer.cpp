#include "plugin/artwork/BackBuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

void ReadBackBuffer() {
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  // A framebuffer object has no back buffer; asking for one would only raise an error.
  glReadBuffer(framebuffer != 0 ? GLenum(GL_COLOR_ATTACHMENT0) : GLenum(GL_BACK));
}
