// A GL context for imaging and text tests: an AGL context on a window port of a given size,
// made current, with helpers to read back what was drawn.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestSupport.h"
#include "toolbox/AGL.h"
#include "toolbox/HostPort.h"

namespace imagingtest {

class GLTestContext {
 public:
  GLTestContext(int width, int height) : m_Width(width), m_Height(height) {
    testsupport::EnsureApplication();
    const GLint attributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_DEPTH_SIZE, 16, AGL_NONE};
    AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
    m_Context = aglCreateContext(format, nullptr);
    aglDestroyPixelFormat(format);
    m_Port = toolbox::NewWindowPort(width, height);
    if (m_Context) {
      aglSetDrawable(m_Context, m_Port);
      aglSetCurrentContext(m_Context);
    }
  }
  ~GLTestContext() {
    if (m_Context) {
      aglSetCurrentContext(nullptr);
      aglSetDrawable(m_Context, nullptr);
      aglDestroyContext(m_Context);
    }
    toolbox::DisposeWindowPort(m_Port);
  }
  bool ok() const { return m_Context != nullptr; }

  // Screen space: one unit per pixel, origin bottom left, y upward; black, no depth test.
  void ScreenSpace() {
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

  // The frame buffer as R, G, B, A bytes, bottom row first.
  std::vector<unsigned char> Read() {
    std::vector<unsigned char> pixels(std::size_t(m_Width) * m_Height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  int width() const { return m_Width; }
  int height() const { return m_Height; }
  CGrafPtr port() const { return m_Port; }

 private:
  int m_Width, m_Height;
  AGLContext m_Context = nullptr;
  CGrafPtr m_Port = nullptr;
};

// The bounding box (x0, y0, x1, y1 exclusive, y from the bottom) of the pixels whose red
// channel exceeds `threshold`; x0 = -1 when there are none.
struct PixelBox {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
inline PixelBox LitBox(const std::vector<unsigned char>& rgba, int width, int height, int threshold = 40) {
  PixelBox box;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rgba[(std::size_t(y) * width + x) * 4] > threshold) {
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

}  // namespace imagingtest

#define REQUIRE_GL(ctx) \
  ASSERT_TRUE((ctx).ok()) << "no GL context (is there an X display?)"
