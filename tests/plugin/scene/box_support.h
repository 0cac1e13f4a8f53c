// Shared pieces of the case tests: a case whose face operations are recorded (and drawn when
// asked), plain-coloured face textures, the case camera of the scene, and pixel helpers.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "plugin/scene/C_MarlivoBox.h"
#include "tests/support/GLCanvas.h"
#include "tests/support/TestSupport.h"
#include "toolbox/Memory.h"

namespace boxtest {

// Fills a texture's image with one colour (A, R, G, B bytes) and uploads it.
inline void FillTexture(C_Texture& texture, int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  texture.Init(width, height);
  unsigned char* p = texture.ImageBuffer();
  for (int i = 0; i < texture.Width() * texture.Height(); ++i, p += 4) {
    p[0] = 0xFF;
    p[1] = r;
    p[2] = g;
    p[3] = b;
  }
  texture.Upload();
}

// A case that records which face operations ran, in order, and draws them only when asked.
class RecordingBox : public C_MarlivoBox {
 public:
  std::vector<std::string> ops;
  bool draw = false;

  void RenderFrontCover() override {
    ops.push_back("FrontCover");
    if (draw) C_MarlivoBox::RenderFrontCover();
  }
  void RenderBackCover() override {
    ops.push_back("BackCover");
    if (draw) C_MarlivoBox::RenderBackCover();
  }
  void RenderSongList() override {
    ops.push_back("SongList");
    if (draw) C_MarlivoBox::RenderSongList();
  }
  void RenderTopEdge() override {
    ops.push_back("TopEdge");
    if (draw) C_MarlivoBox::RenderTopEdge();
  }
  void RenderBottomEdge() override {
    ops.push_back("BottomEdge");
    if (draw) C_MarlivoBox::RenderBottomEdge();
  }
  void RenderLeftSpine() override {
    ops.push_back("LeftSpine");
    if (draw) C_MarlivoBox::RenderLeftSpine();
  }
  void RenderRightSpine() override {
    ops.push_back("RightSpine");
    if (draw) C_MarlivoBox::RenderRightSpine();
  }
  void RenderBoxFront() override {
    ops.push_back("BoxFront");
    if (draw) C_MarlivoBox::RenderBoxFront();
  }
  void RenderBoxBack() override {
    ops.push_back("BoxBack");
    if (draw) C_MarlivoBox::RenderBoxBack();
  }

  // The face textures the case owns, for tests that paint them by hand.
  C_Texture& CaseTexture() { return m_Case; }
  C_Texture& EdgeTexture() { return m_Edge; }
  C_Texture& SpineBaseTexture() { return m_SpineBase; }
  bool OutlinePass() const { return m_OutlinePass; }

  // Paints every face in its own colour, so that a pixel tells which face it shows: plastic
  // grey 128 (luminance, as the case loads its bundle pictures), spine plastic 64, edges 192,
  // cover red, back picture green, left spine insert blue, right spine insert yellow.
  void PaintFaces() {
    m_Case.BlackAndWhite(true);
    FillTexture(m_Case, 64, 64, 128, 128, 128);
    m_SpineBase.BlackAndWhite(true);
    FillTexture(m_SpineBase, 64, 64, 64, 64, 64);
    m_Edge.BlackAndWhite(true);
    FillTexture(m_Edge, 64, 64, 192, 192, 192);
    FillTexture(m_Cover, 64, 64, 255, 0, 0);
    FillTexture(m_BackCover, 64, 64, 0, 255, 0);
    FillTexture(m_Spine, 2048, 64, 0, 0, 255);
    FillTexture(m_SpineR, 2048, 64, 255, 255, 0);
  }
};

// The scene's set-up for the case: a viewport of the given size, the perspective that makes
// the case fill 1 / 1.18 of its height, the camera 20 units away, back faces culled, light 0
// on, no depth test, 2D texturing on, a black background.
inline void CaseCamera(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double half = 16.5 * M_PI / 360.0;
  const double fovy = 2.0 * std::atan(1.18 * std::tan(half)) * 180.0 / M_PI;
  gluPerspective(fovy, double(width) / double(height), 10, 900);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -20);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_LIGHT0);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

struct RGB {
  int r, g, b;
};

inline RGB PixelAt(const std::vector<unsigned char>& rgba, int width, int x, int y) {
  const unsigned char* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  return {p[0], p[1], p[2]};
}

inline bool Near(RGB a, RGB b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, RGB c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The frame buffer (bottom row first) as a picture, top row first, for looking at.
inline QImage FrameImage(const std::vector<unsigned char>& rgba, int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  for (int y = 0; y < height; ++y)
    std::memcpy(image.scanLine(height - 1 - y), &rgba[std::size_t(y) * std::size_t(width) * 4], std::size_t(width) * 4);
  return image.convertToFormat(QImage::Format_RGB32);
}

// A picture encoded as a file in memory, held in a handle that the test hands to a case.
inline Handle PictureHandle(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return NewHandleWithData(bytes.constData(), Size(bytes.size()));
}

}  // namespace boxtest
