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

 protected:
  C_Texture m_Texture;
  float m_RenderSize;
  float m_Opacity;
};
