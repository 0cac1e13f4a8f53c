// AGL on QOpenGLContext.  Contexts are made current on one shared offscreen surface and draw
// into a framebuffer object sized to their drawable (or its buffer rectangle); a swap reads the
// framebuffer back into the port's presented picture.
#include "toolbox/AGL.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurface>
#include <QSurfaceFormat>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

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
std::vector<AGLContext> g_contexts;  // every context not destroyed
QOffscreenSurface* g_surface = nullptr;

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build the GL driver stays loaded until the process ends.  The driver keeps
// state in its own globals and is unloaded when the window system's connection closes, at the
// application's end (Qt loads it with the application, contexts or not); the leak check at
// exit would then find that state pointed to by nothing.  Done as the application ends, when
// the driver is surely loaded and not yet unloaded.
void KeepDriverLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
          static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
        return 0;
      },
      &drivers);
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void KeepDriverLoadedAtApplicationEnd() { qAddPostRoutine(KeepDriverLoaded); }
#endif

QOffscreenSurface* Surface() {
  QOffscreenSurface*& surface = g_surface;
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
  if (!ctx->qt) return false;
  if (g_current != ctx || QOpenGLContext::currentContext() != ctx->qt) {
    if (!ctx->qt->makeCurrent(Surface())) return false;
  }
  g_current = ctx;
  BindTarget(ctx);
  return true;
}

std::vector<toolbox::Drawable*>& Drawables() {
  static std::vector<toolbox::Drawable*> all;
  return all;
}

// Pixel store state for reads and writes of client memory, set to tightly packed rows without
// a buffer object, and the caller's put back afterwards.
class PixelStore {
 public:
  explicit PixelStore(QOpenGLFunctions* gl) : m_Gl(gl) {
    for (int i = 0; i < kCount; ++i) glGetIntegerv(kNames[i], &m_Saved[i]);
    if (m_Saved[8]) m_Gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (m_Saved[9]) m_Gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    for (int i = 0; i < 8; ++i) glPixelStorei(kNames[i], i == 0 || i == 4 ? 4 : 0);
  }
  ~PixelStore() {
    for (int i = 0; i < 8; ++i) glPixelStorei(kNames[i], m_Saved[i]);
    if (m_Saved[8]) m_Gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(m_Saved[8]));
    if (m_Saved[9]) m_Gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(m_Saved[9]));
  }

 private:
  static constexpr int kCount = 10;
  static constexpr GLenum kNames[kCount] = {GL_PACK_ALIGNMENT,
                                            GL_PACK_ROW_LENGTH,
                                            GL_PACK_SKIP_ROWS,
                                            GL_PACK_SKIP_PIXELS,
                                            GL_UNPACK_ALIGNMENT,
                                            GL_UNPACK_ROW_LENGTH,
                                            GL_UNPACK_SKIP_ROWS,
                                            GL_UNPACK_SKIP_PIXELS,
                                            GL_PIXEL_PACK_BUFFER_BINDING,
                                            GL_PIXEL_UNPACK_BUFFER_BINDING};
  QOpenGLFunctions* m_Gl;
  GLint m_Saved[kCount] = {};
};

// Reads w x h pixels at (srcX, srcY) of the bound read framebuffer (GL rows, bottom up) into the
// image at (destX, destTop), top row first, opaque.
void ReadIntoImage(QOpenGLFunctions* gl, QImage& image, int srcX, int srcY, int w, int h, int destX, int destTop) {
  static std::vector<UInt32> pixels;  // kept between reads so a frame allocates nothing
  {
    const PixelStore store(gl);
    pixels.resize(std::size_t(w) * std::size_t(h));
    // The colour buffer holds R, G, B, A bytes, so reading that order is a plain copy inside
    // the renderer; the swap to the picture's B, G, R, A order is done below with the flip.
    glReadPixels(srcX, srcY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  // One detach check for the whole read: a picture someone still holds a copy of is copied
  // once here, never row by row.
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  for (int r = 0; r < h; ++r) {
    const UInt32* src = pixels.data() + std::size_t(h - 1 - r) * std::size_t(w);
    auto* dest = reinterpret_cast<UInt32*>(bits + qsizetype(destTop + r) * stride) + destX;
    RgbaRowToPicture(src, dest, w);
  }
}

// The image into the bound texture, whole (rows flipped to GL's order).
void UploadImage(QOpenGLFunctions* gl, const QImage& image) {
  const PixelStore store(gl);
  const QImage rows = image.mirrored(false, true);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rows.width(), rows.height(), GL_BGRA, GL_UNSIGNED_BYTE, rows.constBits());
}

// Gives the bound texture unit the picture's texture at the port's size (with the current
// context), made and filled from the image when it is new or behind it; the texture binding is
// the caller's to restore.  False when GL gives no texture.
bool EnsureTexture(QOpenGLFunctions* gl, toolbox::Drawable* d, bool replacedWhole) {
  const int width = d->front.width(), height = d->front.height();
  if (d->texture == 0) {
    glGenTextures(1, &d->texture);
    if (d->texture == 0) return false;
    d->textureWidth = d->textureHeight = 0;
  }
  glBindTexture(GL_TEXTURE_2D, d->texture);
  if (d->textureWidth != width || d->textureHeight != height) {
    const PixelStore store(gl);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    d->textureWidth = width;
    d->textureHeight = height;
    d->textureBehind = true;
  }
  if (d->textureBehind && !replacedWhole) UploadImage(gl, d->front);
  d->textureBehind = false;
  return true;
}

bool PrepareTexture(AGLContext ctx, toolbox::Drawable* d, bool replacedWhole) {
  if (!d->owner) d->owner = ctx;
  return EnsureTexture(ctx->qt->functions(), d, replacedWhole);
}

// Whatever context is current (ours or the host's), and back to it.
class CurrentContext {
 public:
  CurrentContext() : m_Agl(g_current), m_Qt(QOpenGLContext::currentContext()) {
    if (m_Qt) m_Surface = m_Qt->surface();
  }
  ~CurrentContext() {
    if (m_Agl) {
      MakeCurrentInternal(m_Agl);
      return;
    }
    g_current = nullptr;
    if (m_Qt && m_Surface) {
      if (QOpenGLContext::currentContext() != m_Qt) m_Qt->makeCurrent(m_Surface);
    } else if (QOpenGLContext::currentContext()) {
      QOpenGLContext::currentContext()->doneCurrent();
    }
  }

 private:
  AGLContext m_Agl;
  QOpenGLContext* m_Qt;
  QSurface* m_Surface = nullptr;
};

// Brings the image up to date from the texture, where it is behind.
void Resolve(toolbox::Drawable* d) {
  if (d->behind.isEmpty()) return;
  const QRect r = d->behind & d->front.rect();
  d->behind = QRect();
  AGLContext owner = d->owner;
  if (r.isEmpty() || !owner || !d->texture || d->textureWidth != d->front.width() ||
      d->textureHeight != d->front.height())
    return;
  const auto start = std::chrono::steady_clock::now();
  {
    const CurrentContext keep;
    if (!MakeCurrentInternal(owner)) return;
    QOpenGLFunctions* gl = owner->qt->functions();
    if (d->readFramebuffer == 0) gl->glGenFramebuffers(1, &d->readFramebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, d->readFramebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->texture, 0);
    ReadIntoImage(gl, d->front, r.x(), d->front.height() - (r.y() + r.height()), r.width(), r.height(), r.x(), r.y());
    // The owner draws into its own framebuffer again.
    BindTarget(owner);
  }
  d->readBack_ns +=
      UInt64(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

// Gives up the picture's texture and the owner's framebuffer for it (the image keeps the
// picture).
void ReleaseTexture(toolbox::Drawable* d) {
  if (d->owner && (d->texture || d->readFramebuffer)) {
    const CurrentContext keep;
    if (MakeCurrentInternal(d->owner)) {
      if (d->readFramebuffer) d->owner->qt->functions()->glDeleteFramebuffers(1, &d->readFramebuffer);
      if (d->texture) glDeleteTextures(1, &d->texture);
      BindTarget(d->owner);
    }
  }
  d->texture = 0;
  d->readFramebuffer = 0;
  d->textureWidth = d->textureHeight = 0;
  d->owner = nullptr;
  d->textureBehind = true;
}

// When the application ends, the window system's connection closes, and the GL driver gives
// back only what belongs to contexts it was told to destroy: none may stay current, and each
// gives back its GL side then (a plug-in keeps its contexts for the life of the process).  A
// context's record stays, so the plug-in's handles to it remain safe to use; it draws nothing.
void ReleaseAtApplicationEnd() {
  if (QOpenGLContext::currentContext()) QOpenGLContext::currentContext()->doneCurrent();
  g_current = nullptr;
  // The pictures are read back from their textures first, while their contexts can.
  for (toolbox::Drawable* d : Drawables())
    if (d->owner) {
      d->Image();
      ReleaseTexture(d);
    }
  for (AGLContext ctx : g_contexts) {
    delete ctx->qt;
    ctx->qt = nullptr;
  }
  delete g_surface;
  g_surface = nullptr;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
Q_COREAPP_STARTUP_FUNCTION(KeepDriverLoadedAtApplicationEnd)
#endif

namespace toolbox {

Drawable::Drawable() { Drawables().push_back(this); }

Drawable::~Drawable() {
  ReleaseTexture(this);
  auto& all = Drawables();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const QImage& Drawable::Image() {
  Resolve(this);
  return front;
}

QImage& Drawable::ImageForWriting() {
  Resolve(this);
  textureBehind = true;
  return front;
}

void Drawable::Resize(int width, int height) {
  if (front.width() == width && front.height() == height) return;
  QImage resized(width, height, QImage::Format_RGB32);
  resized.fill(Qt::black);
  front = resized;
  behind = QRect();
  textureBehind = true;
}

GLuint DrawableTexture(Drawable* d) {
  QOpenGLContext* current = QOpenGLContext::currentContext();
  if (!d || !d->texture || !current) return d ? d->texture : 0;
  if (d->textureBehind || d->textureWidth != d->front.width() || d->textureHeight != d->front.height()) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EnsureTexture(current->functions(), d, false);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  }
  return d->texture;
}

}  // namespace toolbox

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
  // With no context of ours to share with, the application's shared one (when it has one) is
  // taken, so that the host's own GL widgets can draw the pictures our contexts present.
  if (share)
    qt->setShareContext(share->qt);
  else if (!g_first && QOpenGLContext::globalShareContext())
    qt->setShareContext(QOpenGLContext::globalShareContext());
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
  static const bool releasedAtEnd = (qAddPostRoutine(ReleaseAtApplicationEnd), true);
  (void)releasedAtEnd;
  g_contexts.push_back(ctx);
  return ctx;
}

GLboolean aglDestroyContext(AGLContext ctx) {
  if (!ctx) return GL_FALSE;
  // The pictures whose textures this context keeps are read back while it still can.
  for (toolbox::Drawable* d : Drawables())
    if (d->owner == ctx) {
      d->Image();
      ReleaseTexture(d);
    }
  if (g_current == ctx) aglSetCurrentContext(nullptr);
  if (g_first == ctx) g_first = nullptr;
  g_contexts.erase(std::remove(g_contexts.begin(), g_contexts.end(), ctx), g_contexts.end());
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
  const int width = ctx->fboWidth, height = ctx->fboHeight;
  const int x = ctx->bufferRectEnabled ? ctx->bufferRect[0] : 0;
  const int yFromBottom = ctx->bufferRectEnabled ? ctx->bufferRect[1] : 0;
  const int portWidth = target->front.width(), portHeight = target->front.height();
  // The port row that the buffer's top row lands on.
  const int top = portHeight - yFromBottom - height;

  // Only the part of the buffer that lands inside the port is copied: columns [col0, col1) and
  // rows [row0, row1) counted from the buffer's top.
  const int col0 = std::max(0, -x), col1 = std::min(width, portWidth - x);
  const int row0 = std::max(0, -top), row1 = std::min(height, portHeight - top);
  if (col0 < col1 && row0 < row1) {
    const int w = col1 - col0, h = row1 - row0;
    // The copy waits for the renderer to finish the frame anyway; finishing first keeps the
    // two costs apart for whoever measures them.
    const auto start = std::chrono::steady_clock::now();
    glFinish();
    const auto finished = std::chrono::steady_clock::now();
    QOpenGLFunctions* gl = ctx->qt->functions();
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    if (!target->readsBack && PrepareTexture(ctx, target, w == portWidth && h == portHeight)) {
      // Into the picture's texture at the buffer's place; GL rows run bottom to top in both.
      glBindTexture(GL_TEXTURE_2D, target->texture);
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x + col0, portHeight - (top + row1), col0, height - row1, w, h);
      target->behind |= QRect(x + col0, top + row0, w, h);
      // Other contexts (a host's view, a read-back) see the texture once this one has flushed.
      glFlush();
    } else {
      // Straight into the image (a host that paints it each frame, or no texture to be had);
      // the texture, if there is one, falls behind it.
      target->ImageForWriting();
      ReadIntoImage(gl, target->front, col0, height - row1, w, h, x + col0, top + row0);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    const auto copied = std::chrono::steady_clock::now();
    target->finish_ns += UInt64(std::chrono::duration_cast<std::chrono::nanoseconds>(finished - start).count());
    target->copy_ns += UInt64(std::chrono::duration_cast<std::chrono::nanoseconds>(copied - finished).count());
  }
  ++target->swapCount;
  if (previous && previous != ctx) MakeCurrentInternal(previous);
  if (target->presented) target->presented();
}

namespace toolbox {

AGLContext FirstContext() { return g_first; }

bool ContextsShare(AGLContext a, AGLContext b) { return a && b && QOpenGLContext::areSharing(a->qt, b->qt); }

}  // namespace toolbox
