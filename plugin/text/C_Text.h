// One line of UTF-8 text, measured with QuickDraw in a font and size and drawn into the current
// port.  The measured box (glyphs plus a border) decides where the texture classes place every
// piece of text.  It is measured when it is first read after a change.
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
  // Measures the text if it changed since the metrics were last read (CalcBounds).
  void Measure();
  // The whole point size UseText sets.
  SInt16 PointSize();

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

  // Not measured since the text, font, size or capitals last changed.
  SInt32 m_Stale;
  // The last two measurements of the text in m_MeasuredText (a layout measures at 42 points
  // and then at the size it fits): the same text in the same font at the same whole point
  // size measures the same, and QuickDraw's measuring is the costly part.
  struct Measurement {
    SInt32 valid;
    SInt32 fontNumber;
    SInt32 fontID;
    SInt32 size;
    Rect bounds;
  };
  static constexpr int kMeasurements = 2;
  Measurement m_Measured[kMeasurements];
  // The slot the next new measurement replaces.
  SInt32 m_NextMeasurement;
  char m_MeasuredText[kTextCapacity];
};
