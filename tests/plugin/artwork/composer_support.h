// Shared pieces of the composer tests: the product bundle's offscreen "Text" and "Canvas"
// windows (loaded once, as the scene loads them), pictures painted into a case's textures, and
// readers of the grabbed textures.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "plugin/platform/C_GLWindow.h"
#include "plugin/scene/C_MarlivoBox.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace composertest {

// The windows live as long as the process, like the scene's.
inline C_GLWindow* OffscreenWindow(const char* name, int width, int height) {
  testsupport::EnsureApplication();
  auto* window = new C_GLWindow;
  window->LoadFromNib(testsupport::NibFile(testsupport::ProductBundlePath(), name), name);
  if (!window->WinRef() || !window->GLContext().IsSetUp()) return nullptr;
  window->Size(width, height);
  return window;
}

inline C_GLWindow* TextWindow() {
  static C_GLWindow* window = OffscreenWindow("Text", 2048, 1024);
  return window;
}

inline C_GLWindow* CanvasWindow() {
  static C_GLWindow* window = OffscreenWindow("Canvas", 1024, 1024);
  return window;
}

struct RGB {
  int r, g, b;
};

inline bool Near(RGB a, RGB b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, RGB c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Paints a texture's image (A, R, G, B bytes) pixel by pixel from (x, y, width, height), y
// from the top, and uploads it.
inline void Paint(C_Texture& texture, int width, int height, const std::function<RGB(int, int, int, int)>& colour) {
  texture.Init(width, height);
  unsigned char* p = texture.ImageBuffer();
  for (int y = 0; y < texture.Height(); ++y)
    for (int x = 0; x < texture.Width(); ++x, p += 4) {
      const RGB c = colour(x, y, texture.Width(), texture.Height());
      p[0] = 0xFF;
      p[1] = (unsigned char)c.r;
      p[2] = (unsigned char)c.g;
      p[3] = (unsigned char)c.b;
    }
  texture.Upload();
}

// A pixel of a grabbed texture: R, G, B, A bytes, row 0 the bottom row of what was drawn.
inline RGB Grabbed(C_Texture& texture, int x, int row) {
  const unsigned char* p =
      texture.ImageBuffer() + (std::size_t(row) * std::size_t(texture.Width()) + std::size_t(x)) * 4;
  return {p[0], p[1], p[2]};
}

}  // namespace composertest
