// The GL side of a window port: the picture the last swaps presented, and who to tell.
// Internal to the toolbox and the host; plug-in code never sees it.
//
// A swap copies the frame into the port's picture texture, inside the renderer; the picture as
// an image (`front`) is read back from there only when someone asks for it (a capture, a window
// painting it without GL), and only the part that changed since.  A host that draws with GL
// shows the texture itself, and the frame never goes through main memory.
#pragma once

#include <GL/gl.h>

#include <QImage>
#include <QRect>
#include <functional>

#include "toolbox/MacTypes.h"

struct __AGLContextRec;

namespace toolbox {

class Drawable {
 public:
  Drawable();
  ~Drawable();
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;

  // The picture, up to date: what the swaps presented, read back as far as it is behind.
  const QImage& Image();
  // The picture for writing into it directly (QuickDraw's copies): up to date, and the texture
  // takes it over before it is drawn or swapped into again.
  QImage& ImageForWriting();
  // The port has a new size: a black picture, and a texture to match it.
  void Resize(int width, int height);

  UInt64 swapCount = 0;
  std::function<void()> presented;
  // Time the swaps spent waiting for the renderer to finish the frame and copying it into the
  // picture texture, and the reads of the texture into the image.
  UInt64 finish_ns = 0, copy_ns = 0, readBack_ns = 0;

  // The picture's texture (the port's size, GL's rows bottom up), made by `owner`, which also
  // keeps the framebuffer that reads it back (framebuffers belong to one context).
  GLuint texture = 0;
  int textureWidth = 0, textureHeight = 0;
  __AGLContextRec* owner = nullptr;
  GLuint readFramebuffer = 0;
  // The part of `front` that is older than the texture (port coordinates, y downward).
  QRect behind;
  // `front` was written directly and is newer than the texture.
  bool textureBehind = false;
  // Swaps read the frame straight into `front` and keep no texture: for hosts that paint the
  // image every frame anyway.
  bool readsBack = false;
  // The picture as an image; use Image() and ImageForWriting().
  QImage front;
};

// The picture's texture, up to date, with a context current that shares with the AGL
// contexts; 0 while nothing was swapped into the port.
GLuint DrawableTexture(Drawable* drawable);

}  // namespace toolbox
