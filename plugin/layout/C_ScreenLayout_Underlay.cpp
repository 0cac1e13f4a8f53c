// The fades that mask scrolled lyrics at the edges of their window, the corner text drawn in
// front of the case, the debug frame of the case viewport and the hit test of the case.
#include <GL/gl.h>
#include <GL/glext.h>

#include "plugin/layout/C_ScreenLayout.h"
#include "plugin/layout/LayoutMath.h"
#include "plugin/platform/Utilities.h"

void C_ScreenLayout::Underlay(float x0, float y0, float x1, float y1, bool top, float extent) {
  // Black vertices whose alpha scales what is on screen (blending is set by the caller):
  // alpha 1 keeps the picture, alpha 0 turns it black.
  glDisable(GL_CULL_FACE);
  glBegin(GL_QUADS);
  if (top) {
    if (extent == -1) extent = AreaHeight() + 2 * float(m_Border);
    glColor4f(0, 0, 0, 1);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glColor4f(0, 0, 0, 0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, extent);
    glVertex2f(x0, extent);
  } else {
    if (extent == -1) extent = 0;
    glColor4f(0, 0, 0, 0);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glColor4f(0, 0, 0, 1);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glColor4f(0, 0, 0, 0);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, extent);
    glVertex2f(x0, extent);
  }
  glEnd();
  glEnable(GL_CULL_FACE);
}

void C_ScreenLayout::WarmUp() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  for (C_TextureText* text : {static_cast<C_TextureText*>(m_Block), m_Time}) {
    if (text->Texture()->GLName() == 0) continue;
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    text->Texture()->Bind();
    DrawTexturedSquareInTextBlends(16);
  }
  // A halo, as RenderInFront draws one under the corner's text: the text's texture read from a
  // smaller level, scaled by four in the texture stage, darkening the picture.
  if (m_Block->Texture()->GLName() != 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 16);
    glEnable(GL_TEXTURE_2D);
    m_Block->Texture()->Bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 4.0f);
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 2.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor3f(1, 1, 1);
    DrawTexturedSquare(16);
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_SCISSOR_TEST);
  }
  // A fade, as RenderUnderlay draws one.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  Underlay(0, 0, 16, 16, true, 32);
  glPopAttrib();
}

void C_ScreenLayout::RenderUnderlay() {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  if (m_LyricsPos < 0) m_LyricsPos = 0;
  const bool scrolled = !IsNear(m_LyricsPos, 0, 1);
  const bool beforeEnd = !IsNear(m_LyricsPos, m_LyricsEnd, 1);
  if (m_Lyrics) {
    const float w = AreaWidth() + 2 * float(m_Border);
    const float h = AreaHeight() + 2 * float(m_Border);
    // Each fade lies at an edge of the lyrics' window: the lower one where the window ends
    // (the area's bottom, or above the time when the lyrics would pass under it), the one
    // beside the case at the case's edge, whatever share of the height the case has.
    const float windowBottom = m_LyricsFloor > 0 ? m_LyricsFloor + float(m_Border) : 0;
    const float caseBottom = float(m_CDBounds.y);
    const float caseTop = float(m_CDBounds.y + m_CDBounds.height);
    switch (m_Layout) {
      case 1:
      case 2:
      case 6:
        if (scrolled) Underlay(0, 0.9f * h, w, h, true, -1);
        if (beforeEnd) Underlay(0, windowBottom, w, windowBottom + 0.1f * h, false, -1);
        break;
      case 3:
        if (scrolled) Underlay(0, 0.9f * h, w, h, true, -1);
        if (beforeEnd) Underlay(0, caseTop, w, caseTop + 0.1f * h, false, -1);
        break;
      case 4:
      case 5:
        if (scrolled) Underlay(0, caseBottom - 0.1f * h, w, caseBottom, true, -1);
        if (beforeEnd) Underlay(0, windowBottom, w, windowBottom + 0.1f * h, false, -1);
        break;
      default: break;
    }
  }
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);
  // The information lines stay readable over the mask above the case.
  if (m_Layout == 5 && m_Lyrics && scrolled) SplitTitle();
}

void C_ScreenLayout::RenderExtraCorner() {
  if (!HasArea()) return;
  // The next frame's layout routine starts from the size TextSize set: the corner's own
  // reduction is undone once its text is drawn, or the next frame would halve a size that is
  // already half (and the time drawn before the case would shrink to a quarter).
  const float textSize = m_Block->RenderSize();
  // All the corner's text lies in front of the case, each piece over a halo: the block, the
  // fades over the scrolled lyrics (which then darken the case where it reaches into them), and
  // the time last, at the corner text's size.
  if (m_Lyrics) {
    CornerLyrics(true);
    RenderUnderlay();
  } else {
    Corner(true);
  }
  if (m_DisplayTime) Time();
  m_Block->RenderSize(textSize);
}

void C_ScreenLayout::RenderCDBounds() {
  if (!G_LayoutLines) return;
  const float x0 = float(m_CDBounds.x), y0 = float(m_CDBounds.y);
  const float x1 = x0 + float(m_CDBounds.width) - 1, y1 = y0 + float(m_CDBounds.height) - 1;
  DrawGuideFrame(x0, y0, x1, y1, 0.2f, 0.2f, 0.0f);
}

bool C_ScreenLayout::IsMouseOnCD(Point p) {
  const SInt16 y = SInt16(layout::TruncInt(layout::Trunc(AreaHeight())) - p.v);
  const GLRect& v = m_CDBounds;
  return v.x < p.h && p.h < v.x + v.width - 1 && v.y < y && y < v.y + v.height - 1;
}
