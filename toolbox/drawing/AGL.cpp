// AGL on QOpenGLContext.  Contexts are made current on one shared offscreen surface and draw
// into a framebuffer object sized to their drawable (or its buffer rectangle); a swap reads the
// framebuffer back into the port's presented picture.
#include "toolbox/AGL.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "toolbox/internal/Drawable.h"
#include "toolbox/internal/GrafPortImpl.h"

struct __AGLPixelFormatRec {
  int depthBits = 0;
  bool doubleBuffer = false;
};

struct __AGLContextRec {
  QOpenGLContext* qt = nullptr;
  CGrafPtr drawable = nullptr;
  // The depth buffer's bits the pixel format asked for; 0: the framebuffer has none.
  int depthBits = 0;
  bool bufferRectEnabled = false;
  GLint bufferRect[4] = {0, 0, 0, 0};
  GLint swapInterval = 1;
  // The framebuffer this context renders into for its drawable.
  GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;
  int fboWidth = 0, fboHeight = 0;
  std::vector<UInt32> readBack;  // kept between swaps so a frame allocates nothing
};

namespace {

AGLContext g_first = nullptr;
AGLContext g_current = nullptr;

QOffscreenSurface* Surface() {
  static QOffscreenSurface* surface = nullptr;
  if (!surface) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(16);
    surface = new QOffscreenSurface;
    surface->setFormat(format);
    surface->create();
  }
  return surface;
}

// The size the context draws at: its buffer rectangle when enabled, else the whole port.
void TargetSize(AGLContext ctx, int* width, int* height) {
  if (ctx->bufferRectEnabled) {
    *width = ctx->bufferRect[2];
    *height = ctx->bufferRect[3];
  } else if (ctx->drawable) {
    *width = ctx->drawable->bounds.right - ctx->drawable->bounds.left;
    *height = ctx->drawable->bounds.bottom - ctx->drawable->bounds.top;
  } else {
    *width = *height = 1;
  }
  *width = std::max(1, std::min(*width, 16384));
  *height = std::max(1, std::min(*height, 16384));
}

// Binds the framebuffer of the context's drawable, (re)making it when the size changed.
// The context must be current.
void BindTarget(AGLContext ctx) {
  QOpenGLFunctions* gl = ctx->qt->functions();
  if (!ctx->drawable) {
    gl->glBindFramebuffer(GL_FRAMEBUFFER, ctx->qt->defaultFramebufferObject());
    return;
  }
  int width = 0, height = 0;
  TargetSize(ctx, &width, &height);
  if (ctx->fbo == 0 || width != ctx->fboWidth || height != ctx->fboHeight) {
    if (ctx->fbo == 0) {
      gl->glGenFramebuffers(1, &ctx->fbo);
      gl->glGenRenderbuffers(1, &ctx->colorBuffer);
      if (ctx->depthBits > 0) gl->glGenRenderbuffers(1, &ctx->depthBuffer);
    }
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, ctx->colorBuffer);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // A depth buffer only for a pixel format that asked for one: in the software renderer
    // every frame's clear of it costs as much as a tenth of the frame.
    if (ctx->depthBuffer) {
      gl->glBindRenderbuffer(GL_RENDERBUFFER, ctx->depthBuffer);
      gl->glRenderbufferStorage(GL_RENDERBUFFER, ctx->depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                                width, height);
    }
    gl->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous));
    gl->glBindFramebuffer(GL_FRAMEBUFFER, ctx->fbo);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ctx->colorBuffer);
    if (ctx->depthBuffer)
      gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ctx->depthBuffer);
    ctx->fboWidth = width;
    ctx->fboHeight = height;
  }
  gl->glBindFramebuffer(GL_FRAMEBUFFER, ctx->fbo);
}

// R, G, B, A bytes (as GL_RGBA, GL_UNSIGNED_BYTE packs them) into the picture's 0xFFRRGGBB,
// for `count` pixels.  Four pixels at a time in vector registers: this runs over every pixel
// of every frame.
void RgbaRowToPicture(const UInt32* src, UInt32* dest, int count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  for (int i = 0; i < count; ++i) dest[i] = 0xFF000000u | (src[i] >> 8);
#else
  using Quad = UInt32 __attribute__((vector_size(16)));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    Quad v;
    std::memcpy(&v, src + i, sizeof v);
    const Quad out = 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
    std::memcpy(dest + i, &out, sizeof out);
  }
  for (; i < count; ++i) {
    const UInt32 v = src[i];
    dest[i] = 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
  }
#endif
}

bool MakeCurrentInternal(AGLContext ctx) {
  // The plug-in makes its context current several times a frame; when it already is, the
  // window system is not asked again (that costs a flush in the renderer).
  if (g_current != ctx || QOpenGLContext::currentContext() != ctx->qt) {
    if (!ctx->qt->makeCurrent(Surface())) return false;
  }
  g_current = ctx;
  BindTarget(ctx);
  return true;
}

}  // namespace

AGLPixelFormat aglChoosePixelFormat(const AGLDevice*, GLint, const GLint* attributes) {
  auto* format = new __AGLPixelFormatRec;
  for (const GLint* a = attributes; a && *a != AGL_NONE; ++a) {
    switch (*a) {
      case AGL_DEPTH_SIZE: format->depthBits = *++a; break;
      case AGL_DOUBLEBUFFER: format->doubleBuffer = true; break;
      default: break;
    }
  }
  return format;
}

void aglDestroyPixelFormat(AGLPixelFormat format) { delete format; }

AGLContext aglCreateContext(AGLPixelFormat format, AGLContext share) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "OpenGL: no GUI application, so no GL context can be made\n");
    return nullptr;
  }
  auto* qt = new QOpenGLContext;
  qt->setFormat(Surface()->format());
  if (share) qt->setShareContext(share->qt);
  if (!qt->create()) {
    static bool told = false;
    if (!told) std::fprintf(stderr, "OpenGL: could not create a GL context (is there an X display?)\n");
    told = true;
    delete qt;
    return nullptr;
  }
  auto* ctx = new __AGLContextRec;
  ctx->qt = qt;
  // As in AGL, a format that names no depth size has no depth buffer.
  ctx->depthBits = format && format->depthBits > 0 ? format->depthBits : 0;
  if (!g_first) g_first = ctx;
  return ctx;
}

GLboolean aglDestroyContext(AGLContext ctx) {
  if (!ctx) return GL_FALSE;
  if (g_current == ctx) aglSetCurrentContext(nullptr);
  if (g_first == ctx) g_first = nullptr;
  delete ctx->qt;
  delete ctx;
  return GL_TRUE;
}

GLboolean aglSetDrawable(AGLContext ctx, AGLDrawable drawable) {
  if (!ctx) return GL_FALSE;
  ctx->drawable = drawable;
  if (g_current == ctx) BindTarget(ctx);
  return GL_TRUE;
}

AGLDrawable aglGetDrawable(AGLContext ctx) { return ctx ? ctx->drawable : nullptr; }

GLboolean aglSetCurrentContext(AGLContext ctx) {
  if (!ctx) {
    if (QOpenGLContext::currentContext()) QOpenGLContext::currentContext()->doneCurrent();
    g_current = nullptr;
    return GL_TRUE;
  }
  return MakeCurrentInternal(ctx) ? GL_TRUE : GL_FALSE;
}

AGLContext aglGetCurrentContext() { return g_current; }

GLboolean aglSetInteger(AGLContext ctx, GLenum parameter, const GLint* values) {
  if (!ctx || !values) return GL_FALSE;
  switch (parameter) {
    case AGL_SWAP_INTERVAL: ctx->swapInterval = values[0]; return GL_TRUE;
    case AGL_BUFFER_RECT:
      for (int i = 0; i < 4; ++i) ctx->bufferRect[i] = values[i];
      if (g_current == ctx) BindTarget(ctx);
      return GL_TRUE;
    default: return GL_FALSE;
  }
}

GLboolean aglGetInteger(AGLContext ctx, GLenum parameter, GLint* values) {
  if (!ctx || !values) return GL_FALSE;
  switch (parameter) {
    case AGL_SWAP_INTERVAL: values[0] = ctx->swapInterval; return GL_TRUE;
    case AGL_BUFFER_RECT:
      for (int i = 0; i < 4; ++i) values[i] = ctx->bufferRect[i];
      return GL_TRUE;
    default: return GL_FALSE;
  }
}

GLboolean aglEnable(AGLContext ctx, GLenum capability) {
  if (!ctx || capability != AGL_BUFFER_RECT) return GL_FALSE;
  ctx->bufferRectEnabled = true;
  if (g_current == ctx) BindTarget(ctx);
  return GL_TRUE;
}

GLboolean aglDisable(AGLContext ctx, GLenum capability) {
  if (!ctx || capability != AGL_BUFFER_RECT) return GL_FALSE;
  ctx->bufferRectEnabled = false;
  if (g_current == ctx) BindTarget(ctx);
  return GL_TRUE;
}

GLboolean aglIsEnabled(AGLContext ctx, GLenum capability) {
  return ctx && capability == AGL_BUFFER_RECT && ctx->bufferRectEnabled ? GL_TRUE : GL_FALSE;
}

void aglSwapBuffers(AGLContext ctx) {
  if (!ctx || !ctx->drawable || !ctx->drawable->drawable) return;
  AGLContext previous = g_current;
  if (g_current != ctx && !MakeCurrentInternal(ctx)) return;
  BindTarget(ctx);
  toolbox::Drawable* target = ctx->drawable->drawable;
  QImage& front = target->front;
  const int width = ctx->fboWidth, height = ctx->fboHeight;
  const int x = ctx->bufferRectEnabled ? ctx->bufferRect[0] : 0;
  const int yFromBottom = ctx->bufferRectEnabled ? ctx->bufferRect[1] : 0;
  const int portWidth = front.width(), portHeight = front.height();
  // The port row that the buffer's top row lands on.
  const int top = portHeight - yFromBottom - height;

  // Only the part of the buffer that lands inside the port is read: columns [col0, col1) and
  // rows [row0, row1) counted from the buffer's top.
  const int col0 = std::max(0, -x), col1 = std::min(width, portWidth - x);
  const int row0 = std::max(0, -top), row1 = std::min(height, portHeight - top);
  if (col0 < col1 && row0 < row1) {
    const int w = col1 - col0, h = row1 - row0;
    // Read back with known pixel-store state, and leave the caller's state as it was.
    GLint packAlignment = 4, packRowLength = 0, packSkipRows = 0, packSkipPixels = 0, packBuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &packSkipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &packSkipPixels);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    QOpenGLFunctions* gl = ctx->qt->functions();
    if (packBuffer) gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    std::vector<UInt32>& pixels = ctx->readBack;
    pixels.resize(std::size_t(w) * std::size_t(h));
    // The colour buffer holds R, G, B, A bytes, so reading that order is a plain copy inside
    // the renderer; the swap to the picture's B, G, R, A order is done below with the flip.
    glReadPixels(col0, height - row1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, packSkipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, packSkipPixels);
    if (packBuffer) gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));

    // One detach check for the whole frame: a picture someone still holds a copy of is copied
    // once here, never row by row.
    uchar* bits = front.bits();
    const qsizetype stride = front.bytesPerLine();
    // GL rows run bottom to top; the picture's run top to bottom.  The picture is opaque
    // whatever alpha the drawing left.
    for (int r = 0; r < h; ++r) {
      const UInt32* src = pixels.data() + std::size_t(h - 1 - r) * std::size_t(w);
      auto* dest = reinterpret_cast<UInt32*>(bits + qsizetype(top + row0 + r) * stride) + (x + col0);
      RgbaRowToPicture(src, dest, w);
    }
  }
  ++target->swapCount;
  if (previous && previous != ctx) MakeCurrentInternal(previous);
  if (target->presented) target->presented();
}

namespace toolbox {

AGLContext FirstContext() { return g_first; }

bool ContextsShare(AGLContext a, AGLContext b) { return a && b && QOpenGLContext::areSharing(a->qt, b->qt); }

}  // namespace toolbox
