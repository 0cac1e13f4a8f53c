// Helpers for the screen layout tests: text blocks with chosen metrics that record where they
// are drawn, a layout whose scroll state and blocks a test can reach, and the GL fixture.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "plugin/layout/C_ScreenLayout.h"
#include "tests/support/GLCanvas.h"
#include "tests/support/TestSupport.h"

namespace layouttest {

// A text block of a fixed size at its native size (42 unless set), drawing nothing; it keeps
// the position and render size of every draw call.
class FakeBlock : public C_TextBlock {
 public:
  struct Draw {
    float x, y;
    int a, b;  // the run of lines; -2 for the whole block
    float renderSize;
  };

  FakeBlock(int length, int height, int lines = 3) : m_FakeLength(length), m_FakeHeight(height), m_FakeLines(lines) {}

  int Length() override { return m_FakeLength; }
  int Height() override { return m_FakeLines > 0 ? m_FakeHeight : 0; }
  int NumLines() override { return m_FakeLines; }
  // Lines share the height evenly; a run of lines is as high as its share.
  int HeightOfLines(int a, int b) override {
    if (m_FakeLines <= 0) return 0;
    if (b == -1) b = a;
    if (a > m_FakeLines - 1) a = m_FakeLines - 1;
    if (b > m_FakeLines - 1) b = m_FakeLines - 1;
    if (b < a) b = a;
    return (m_FakeHeight - 2 * Border()) * (b - a + 1) / m_FakeLines;
  }
  // The copies of a halo are no draws of the text: they are counted apart.
  void Render(float x, float y) override {
    if (HaloStrength() > 0)
      ++haloCopies;
    else
      draws.push_back({x, y, -2, -2, RenderSize()});
  }
  void RenderLines(float x, float y, int a, int b) override { draws.push_back({x, y, a, b, RenderSize()}); }
  void UpgradeToTexture(bool) override { ++rasterised; }

  int Justification() const { return m_Justification; }
  float LineSpacingFactor() const { return m_LineSpacing; }
  float FirstSpacingFactor() const { return m_FirstLineSpacing; }
  int FirstCount() const { return m_FirstLineCount; }
  float FirstFactor() const { return m_FirstLineFactor; }

  std::vector<Draw> draws;
  int rasterised = 0;
  int haloCopies = 0;
  int m_FakeLength, m_FakeHeight, m_FakeLines;
};

// A time text that keeps where it was drawn.
class FakeTime : public C_TextureText {
 public:
  void Render(float x, float y) override {
    if (HaloStrength() > 0) {
      ++haloCopies;
      return;
    }
    drawn = true;
    lastX = x;
    lastY = y;
  }
  bool drawn = false;
  float lastX = 0, lastY = 0;
  int haloCopies = 0;
};

// The layout with its scroll state and its blocks within reach of a test.
class TestLayout : public C_ScreenLayout {
 public:
  void UseBlock(C_TextBlock* block) { m_Block = block; }
  void UseTime(C_TextureText* time) { m_Time = time; }
  float& Pos() { return m_LyricsPos; }
  SInt32& Target() { return m_LyricsTarget; }
  float& End() { return m_LyricsEnd; }
  // A drawing area of width x height pixels (the layout area is 10 smaller each way).
  void Area(int width, int height) { ScreenBounds(Rect{0, 0, SInt16(height), SInt16(width)}); }
  // A drawing area whose layout area is exactly w x h.
  void LayoutArea(int w, int h) { Area(w + 10, h + 10); }
};

// The shared GL fixture: a window port with the tests' GL context current, in screen space.
using testsupport::GLCanvas;
using testsupport::LitBox;

// The case viewport and the draw calls (position and run of lines) a layout routine made;
// an expected draw is anything with x, y, a and b.
template <typename Expected>
void ExpectPlacement(const GLRect& cd, const GLRect& expectedCd, const std::vector<FakeBlock::Draw>& draws,
                     const std::vector<Expected>& expectedDraws) {
  EXPECT_EQ(cd.x, expectedCd.x);
  EXPECT_EQ(cd.y, expectedCd.y);
  EXPECT_EQ(cd.width, expectedCd.width);
  EXPECT_EQ(cd.height, expectedCd.height);
  ASSERT_EQ(draws.size(), expectedDraws.size());
  for (std::size_t i = 0; i < draws.size(); ++i) {
    EXPECT_NEAR(draws[i].x, expectedDraws[i].x, 0.01f) << "draw " << i;
    EXPECT_NEAR(draws[i].y, expectedDraws[i].y, 0.01f) << "draw " << i;
    EXPECT_EQ(draws[i].a, expectedDraws[i].a) << "draw " << i;
    EXPECT_EQ(draws[i].b, expectedDraws[i].b) << "draw " << i;
  }
}

}  // namespace layouttest
