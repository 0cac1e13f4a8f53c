// An offscreen picture: 32-bit pixels (A, R, G, B, top row first) with a QuickDraw port over
// them.  Pictures are imported from bundle files and memory handles, sized for textures,
// erased, drawn into with QuickDraw, blurred and copied onto windows.
#pragma once

#include "toolbox/CoreFoundation.h"
#include "toolbox/ImageImport.h"
#include "toolbox/MacTypes.h"
#include "toolbox/QuickDraw.h"

class C_Image {
 public:
  C_Image();
  virtual ~C_Image();
  // The image owns its buffer and port, so it is never copied.
  C_Image(const C_Image&) = delete;
  C_Image& operator=(const C_Image&) = delete;

  static void Bundle(__CFBundle* bundle);
  static void MaxSize(int size);
  static int MaxSize();

  void PowTwo(bool on);
  void Size(int squareSize);

  int Width();
  int Height();
  unsigned char* ImageBuffer();
  GWorldPtr GWorld();
  bool IsGood();

  void Init(int width, int height);
  void Load(char* name);
  void Load(unsigned long type, char** handle);
  void ImportImage(ComponentInstanceRecord* importer);
  FSSpec FSSpecForFilename(char* name);
  int NearestGreaterPOW2(int n);

  void Erase(float grey);
  void DrawTo();
  void DrawOnWindow(CGrafPtr port, Point where);
  void DeleteIf();

  void Blur(int passes, int kernel);
  unsigned char BlurAverage(int index, int kernel, bool vertical);

  static __CFBundle* s_BundleRef;
  static int s_MaxSize;

 private:
  unsigned char* m_Buffer;
  GWorldPtr m_GWorld;
  int m_Width;
  int m_Height;
  int m_SquareSize;
  bool m_Good;
  bool m_PowTwo;
};
