// A measured text drawn once at its native size into the image of a texture, then shown every
// frame as one textured quad at any render size.
#pragma once

#include "plugin/imaging/C_Texture.h"
#include "plugin/text/C_Text.h"

class C_TextureText : public C_Text {
 public:
  C_TextureText();
  virtual ~C_TextureText() override;

  virtual C_Texture* Texture();
  virtual void RenderSize(float size);
  virtual float RenderSize();
  virtual float RenderLength();
  virtual void RenderLength(float length);
  virtual float RenderHeight();
  virtual void RenderHeight(float height);
  virtual float ScaleFactor();
  virtual void Opacity(float opacity);
  virtual void UpgradeToTexture(bool upload);
  virtual void Render(float x, float y);

  // A soft dark halo around the glyphs of light text, drawn before Render at the same place so
  // that the text reads over any picture; dark text gets none.  It darkens what is on screen
  // under and around the glyphs, out to about kHaloRadius of the render size, and fades with
  // the opacity.  It is drawn by Render itself, as a blurred copy of the text, while
  // HaloStrength() is above 0.  It leaves the texture stage at modulate, unbiased.
  void RenderHalo(float x, float y);
  float HaloStrength() const { return m_HaloStrength; }

  // The halo's reach as a share of the render size (pixels per em), never under a pixel.
  static constexpr float kHaloRadius = 0.2f;
  static constexpr float kHaloSmallestRadius = 1.0f;

 protected:
  // While a halo copy is drawn: its blending (the picture kept only where the copy has no
  // glyph) and colour, and true; otherwise false and nothing changes.
  bool HaloBlend();

  C_Texture m_Texture;
  float m_RenderSize;
  float m_Opacity;
  float m_HaloStrength;
};
