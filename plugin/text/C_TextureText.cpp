#include "plugin/text/C_TextureText.h"

#include <GL/glext.h>

#include <cmath>

#include "toolbox/QuickDraw.h"

C_TextureText::C_TextureText() : m_RenderSize(m_NativeSize), m_Opacity(1.0f), m_HaloStrength(0) {}

C_TextureText::~C_TextureText() {}

C_Texture* C_TextureText::Texture() { return &m_Texture; }

void C_TextureText::RenderSize(float size) { m_RenderSize = size; }
float C_TextureText::RenderSize() { return m_RenderSize; }

float C_TextureText::ScaleFactor() {
  const float factor = m_RenderSize / NativeSize();
  return factor > 0 ? factor : 0;
}

float C_TextureText::RenderLength() { return float(Length()) * ScaleFactor(); }
float C_TextureText::RenderHeight() { return float(Height()) * ScaleFactor(); }

void C_TextureText::RenderLength(float length) {
  if (length < 0) length = 0;
  // Like the height: with nothing rendered there is no factor to scale by, so the size stays.
  const float current = RenderLength();
  if (current > 0) m_RenderSize *= length / current;
}

void C_TextureText::RenderHeight(float height) {
  if (height < 0) height = 0;
  const float current = RenderHeight();
  if (current > 0) m_RenderSize *= height / current;
}

void C_TextureText::Opacity(float opacity) { m_Opacity = opacity; }

void C_TextureText::UpgradeToTexture(bool upload) {
  C_Image* image = Texture()->Image();
  const float level = Black() ? 1.0f : 0.0f;
  CGrafPtr previous = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&previous, &device);
  image->Erase(level);
  image->DrawTo();
  const int height = Texture()->Height();
  const float penX = float(Border() - Leading());
  const float penY = float(height - Border() - Descent());
  UseText();
  Draw(penX, penY);
  // Emoji keep their colours even where text is shown in black and white; text that Mac OS Roman
  // holds has none, and its picture is not looked through for them.
  Texture()->KeepColour(!IsMacRoman());
  if (upload) Texture()->Upload();
  SetGWorld(previous, device);
}

void C_TextureText::Render(float x, float y) {
  if (m_HaloStrength > 0 && Black()) return;
  glDisable(GL_LIGHTING);
  glPushMatrix();
  const float s = ScaleFactor();
  const float W = float(Texture()->Width());
  const float H = float(Texture()->Height());
  const float L = float(Length());
  const float h = float(Height());
  glTranslatef(x, y, 0);
  glScalef(s, s, s);
  glTranslatef(float(Leading() - Border()), float(-Descent() - Border()), 0);
  glEnable(GL_BLEND);
  Texture()->Bind();
  if (!HaloBlend()) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    glColor3f(m_Opacity, m_Opacity, m_Opacity);
  }
  // A texture without pixels has no coordinates to cut; the quad then covers nothing.
  const float u = W > 0 ? L / W : 0;
  const float t = H > 0 ? h / H : 0;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1 - t);
  glVertex3f(0, float(int(H * t)), 0);
  glTexCoord2f(0, 1);
  glVertex3f(0, 0, 0);
  glTexCoord2f(u, 1);
  glVertex3f(float(int(W * u)), 0, 0);
  glTexCoord2f(u, 1 - t);
  glVertex3f(float(int(W * u)), float(int(H * t)), 0);
  glEnd();
  glPopMatrix();
  glDisable(GL_BLEND);
}

bool C_TextureText::HaloBlend() {
  if (!(m_HaloStrength > 0)) return false;
  // The text image is light glyphs on black: with (0, 1 - source colour) the copy keeps the
  // picture where it has no glyph and takes its strength of the light where it has one.
  glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
  const float strength = m_HaloStrength * m_Opacity;
  glColor3f(strength, strength, strength);
  return true;
}

void C_TextureText::RenderHalo(float x, float y) {
  // Dark text would darken its whole light background: it gets no halo.
  if (Black() || !(m_Opacity > 0)) return;
  const float size = m_RenderSize > 0 ? m_RenderSize : 0;
  float reach = kHaloRadius * size;
  if (reach < kHaloSmallestRadius) reach = kHaloSmallestRadius;
  // The halo is the text itself, drawn once more from a smaller level of its mipmaps: biasing
  // the level by log2 of the reach samples texels `reach` screen pixels wide, which spreads each
  // glyph into a soft blot that much larger (the levels are box-averaged and read trilinearly).
  // The spread ink is faint, so the texture stage scales it by four before it darkens the
  // picture.  One quad, whatever the size, where copies at offsets would take dozens.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 4.0f);
  glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, std::log2(reach));
  m_HaloStrength = 1;
  Render(x, y);
  m_HaloStrength = 0;
  // The texture stage as every other drawer expects it.
  glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3f(1, 1, 1);
}
