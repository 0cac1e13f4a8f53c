// Shared pieces of the text tests: an image made current as the QuickDraw port, and the box
// of the pixels drawn into it.
#pragma once

#include "plugin/imaging/C_Image.h"
#include "tests/support/TestSupport.h"
#include "toolbox/QuickDraw.h"

namespace texttest {

// The ink box (x0, y0, x1, y1 exclusive, y downward) of pixels whose red differs from `background`.
struct Ink {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  bool Empty() const { return x0 > x1; }
};

inline Ink InkOf(C_Image& image, unsigned char background) {
  Ink ink;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.ImageBuffer()[(y * image.Width() + x) * 4 + 1] != background) {
        ink.x0 = std::min(ink.x0, x);
        ink.y0 = std::min(ink.y0, y);
        ink.x1 = std::max(ink.x1, x + 1);
        ink.y1 = std::max(ink.y1, y + 1);
      }
  return ink;
}

// An image erased to black and current as the port for the object's life.
class Canvas {
 public:
  Canvas(int width, int height) {
    testsupport::EnsureApplication();
    image.PowTwo(false);
    image.Init(width, height);
    image.Erase(0.0f);
    GetGWorld(&m_Previous, nullptr);
    image.DrawTo();
  }
  ~Canvas() { SetGWorld(m_Previous, nullptr); }
  C_Image image;

 private:
  CGrafPtr m_Previous = nullptr;
};

}  // namespace texttest
