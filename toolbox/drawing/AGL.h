// AGL: OpenGL rendering contexts attached to drawing ports.  Every context renders into an
// offscreen buffer of its drawable's size (or of its buffer rectangle); a swap presents that
// buffer in the port, where the window showing the port, or a capture, picks it up.
#pragma once

#include <GL/gl.h>

#include "toolbox/MacTypes.h"

struct __AGLPixelFormatRec;
struct __AGLContextRec;
using AGLPixelFormat = __AGLPixelFormatRec*;
using AGLContext = __AGLContextRec*;
using AGLDrawable = CGrafPtr;
using AGLDevice = void*;

enum : GLint {
  AGL_NONE = 0,
  AGL_RGBA = 4,
  AGL_DOUBLEBUFFER = 5,
  AGL_DEPTH_SIZE = 12,
  AGL_NO_RECOVERY = 72,
  AGL_BUFFER_RECT = 202,
  AGL_SWAP_INTERVAL = 222,
};

// Attributes: a list of AGL_ values, those with a value followed by it, ended by AGL_NONE.
AGLPixelFormat aglChoosePixelFormat(const AGLDevice* devices, GLint deviceCount, const GLint* attributes);
void aglDestroyPixelFormat(AGLPixelFormat format);
// A context whose textures and display lists are shared with `share` (null: none).
AGLContext aglCreateContext(AGLPixelFormat format, AGLContext share);
GLboolean aglDestroyContext(AGLContext context);
// Attaches the port as the context's drawable; a null port detaches.
GLboolean aglSetDrawable(AGLContext context, AGLDrawable drawable);
AGLDrawable aglGetDrawable(AGLContext context);
// Makes the context current (null: none is current).
GLboolean aglSetCurrentContext(AGLContext context);
AGLContext aglGetCurrentContext();
// AGL_SWAP_INTERVAL: one value; AGL_BUFFER_RECT: x, y (from the drawable's bottom), width, height.
GLboolean aglSetInteger(AGLContext context, GLenum parameter, const GLint* values);
GLboolean aglGetInteger(AGLContext context, GLenum parameter, GLint* values);
GLboolean aglEnable(AGLContext context, GLenum capability);
GLboolean aglDisable(AGLContext context, GLenum capability);
GLboolean aglIsEnabled(AGLContext context, GLenum capability);
void aglSwapBuffers(AGLContext context);

namespace toolbox {
// The context a new context shares with, when the caller asks for sharing with none: the first
// context ever created.  Null before any.
AGLContext FirstContext();
// True when the two contexts share textures and display lists.
bool ContextsShare(AGLContext a, AGLContext b);
}  // namespace toolbox
