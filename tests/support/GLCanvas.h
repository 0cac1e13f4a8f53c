// The GL fixture of every drawing test: a window port of a given size with the tests' one GL
// context current on it, in screen space, and helpers to read back what was drawn.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "toolbox/MacTypes.h"
#include "toolbox/QuickDraw.h"

class C_GLContext;

namespace testsupport {

// Contexts, like the platform's, live until the process ends, so every canvas reuses one
// context on a port of its own.  A canvas starts from the state a fresh context has (whatever
// the canvas before it left) and gives that state back when it goes: its attributes are pushed
// on construction and popped on destruction.  On construction the drawable is cleared to black
// and screen space is set up: one unit per pixel, origin bottom left, y upward.
class GLCanvas {
 public:
  GLCanvas(int width, int height);
  ~GLCanvas();
  GLCanvas(const GLCanvas&) = delete;
  GLCanvas& operator=(const GLCanvas&) = delete;

  bool ok() const;
  // Screen space again, without depth test, cleared to black (for a test that draws twice).
  void ScreenSpace();
  // Fills the whole drawable with one grey level.
  void Fill(float level);
  // R, G, B, A bytes of the back buffer, bottom row first.
  std::vector<unsigned char> Read();
  const unsigned char* Pixel(const std::vector<unsigned char>& rgba, int x, int y) const {
    return &rgba[(std::size_t(y) * std::size_t(m_Width) + std::size_t(x)) * 4];
  }
  int width() const { return m_Width; }
  int height() const { return m_Height; }
  CGrafPtr port() const { return m_Port; }

 private:
  int m_Width, m_Height;
  CGrafPtr m_Port = nullptr;
  C_GLContext* m_Context = nullptr;
};

// The bounding box (x0, y0, x1, y1 exclusive, y from the bottom) of the pixels whose red
// channel exceeds `threshold`; x0 = -1 when there are none.
struct PixelBox {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
PixelBox LitBox(const std::vector<unsigned char>& rgba, int width, int height, int threshold = 40);

}  // namespace testsupport

#define REQUIRE_GL(ctx) ASSERT_TRUE((ctx).ok()) << "no GL context (is there an X display?)"
