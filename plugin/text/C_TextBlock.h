// Up to 99 lines of text, each measured on its own, justified left, right or centred, with
// baselines spaced by factors of the point size, drawn into one texture and shown whole, as a
// run of lines, or as a band of the texture.
#pragma once

#include "plugin/text/C_TextureText.h"

class C_TextBlock : public C_TextureText {
 public:
  C_TextBlock();
  virtual ~C_TextBlock() override;

  virtual void Font(C_Font* font) override;
  using C_TextureText::Font;
  virtual void AllCapsOn(bool on) override;
  virtual bool AllCapsOn() override;
  virtual void Text(const char* s) override;
  using C_TextureText::Text;
  virtual void Black(bool on) override;
  virtual bool Black() override;
  virtual int Length() override;
  virtual int Height() override;
  virtual int Leading() override;
  virtual void NativeSize(float size) override;
  virtual float NativeSize() override;
  virtual void Draw(float x, float y) override;
  virtual void UpgradeToTexture(bool upload) override;
  virtual void Render(float x, float y) override;

  virtual void Lines(int count);
  virtual void AddLine(const char* s);
  virtual int NumLines();
  virtual void Justify(int justification);
  virtual int HeightOfLines(int a, int b);
  virtual void RenderHeightOfLines(float height, int a, int b);
  virtual C_Text* Line(int i);
  virtual void FirstLineFactor(float factor);
  virtual void FirstLineSpacing(float spacing, int count);
  virtual void LineSpacing(float spacing);
  virtual void DrawBlockGuides();
  virtual void Invert(bool on);
  virtual void RenderLines(float x, float y, int a, int b);
  virtual void RenderSubHeight(float x, float y, float start, float span);
  // Where line i's baseline lies in the block's picture, in pixels from its top.
  virtual float Baseline(int i);

  // The texture of UpgradeToTexture built in steps, for a block made ready ahead of being shown:
  // BeginTexture erases the picture, each DrawNextLine draws one more line into it (false once
  // none is left), FinishTexture draws the guides and uploads.  The lines must not change
  // in between.
  virtual void BeginTexture();
  virtual bool DrawNextLine();
  virtual void FinishTexture(bool upload);
  // Whether building this block gives the texture building `other` gives: the same lines in
  // the same fonts and colours, spaced the same, the same justification, border, texture size
  // and upload settings.
  virtual bool BuildsAs(C_TextBlock& other);
  // The drawing state a frame changes (render size, opacity, inversion), taken from `other`.
  virtual void RenderStateFrom(C_TextBlock& other);
  // The line spacing, first line and justification of `other`.
  virtual void SpacingFrom(C_TextBlock& other);

  static constexpr int kLineSlots = 100;
  static constexpr int kMaxLines = 99;
  static constexpr int kLineCapacity = 1024;

 protected:
  // The spacing factor of the gap before line i (i >= 1).
  float Spacing(int i);
  // Text beyond Mac OS Roman may hold colour emoji: its texture keeps colour where it has any.
  void KeepColourBeyondRoman();
  // Where line i starts in the block's picture, as the justification places it.
  int LineLeft(int i);

  C_Text m_Lines[kLineSlots];
  SInt32 m_LineCount;
  SInt32 m_Justification;
  SInt32 m_FirstLineCount;
  float m_FirstLineFactor;
  float m_FirstLineSpacing;
  float m_LineSpacing;
  SInt32 m_Invert;
  // The stepped texture build: lines drawn so far and the next line's baseline.
  SInt32 m_DrawnLines;
  float m_NextBaseline;
};
