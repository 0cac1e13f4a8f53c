// Colour analysis of artwork: RGB and HSV conversions, the light-or-dark test that picks black
// or white text, and the colour of a picture's border (the spine background of one style).
#pragma once

#include "plugin/imaging/C_Image.h"
#include "plugin/platform/Utilities.h"

// Hue in degrees, saturation and value, each from (r, g, b) in 0 ... 1.
Vec3 RGBtoHSV(float r, float g, float b);
Vec3 HSVtoRGB(float h, float s, float v);
// True when the colour's largest component is greater than the threshold.
bool IsCloserToWhite(Vec3 color, float threshold);
// Orders two pixel values (R x 65536 + G x 256 + B) by their difference.
bool comparePixels(UInt32 a, UInt32 b);

class C_ColorAnalyser {
 public:
  C_ColorAnalyser();
  virtual ~C_ColorAnalyser();

  void Image(C_Image* image);
  Vec3 Color();
  float AvgDif();

  Vec3 AnalyseHorizontal(int row, int start, int end);
  Vec3 AnalyseVertical(int column, int start, int end);
  Vec3 AnalyseBorder();

 private:
  Vec3 m_Color;
  float m_AvgDif;
  C_Image* m_Image;
};
