// One line of UTF-8 text, measured with QuickDraw in a font and size and drawn into the current
// port.  The measured box (glyphs plus a border) decides where the texture
// classes place every piece of text.
#pragma once

#include "plugin/text/C_Font.h"
#include "toolbox/MacTypes.h"

// When non-zero, texts and text blocks draw their guides and frames (a debugging aid set from
// the "LayoutLines" preference).
extern int G_LayoutLines;

class C_Text {
 public:
  C_Text();
  virtual ~C_Text();

  virtual void Font(C_Font* font);
  virtual C_Font* Font();
  virtual void AllCaps(char* s);
  virtual void AllCapsOn(bool on);
  virtual bool AllCapsOn();
  virtual void Text(const char* s);
  virtual char* Text();
  virtual void Black(bool on);
  virtual bool Black();
  virtual Rect Bounds();
  virtual Rect Boundary();
  virtual void CalcBounds();
  virtual void CalcGuides();
  virtual void DrawGuides(int x, int y);
  virtual void Border(int pixels);
  virtual int Border();
  virtual int Length();
  virtual int Height();
  virtual int Descent();
  virtual int Leading();
  virtual void NativeSize(float size);
  virtual float NativeSize();
  virtual float SizeLengthFactor();
  virtual float SizeHeightFactor();
  virtual void UseText();
  virtual void Draw(float x, float y);
  // Whether Mac OS Roman holds every character of the text: then nothing of it is drawn in colour.
  bool IsMacRoman();

  static constexpr int kTextCapacity = 2048;

 protected:
  char m_Text[kTextCapacity];
  C_Font* m_Font;
  float m_NativeSize;
  SInt32 m_AllCaps;
  SInt32 m_Black;
  Rect m_Bounds;
  SInt32 m_Border;
  Rect m_Boundary;
  SInt32 m_DescentGuide;
  SInt32 m_LeadingGuide;
};
