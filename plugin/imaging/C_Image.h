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
  // Load(type, handle) in two halves, for a picture decoded beside the frames: StartLoad makes
  // the buffer and starts the decoding on a thread of its own; FinishLoad waits for it (when it
  // has not finished) and leaves the image as Load would.  In between the image must not be
  // used, nor the handle disposed of.  LoadDone says whether FinishLoad would not wait.
  void StartLoad(unsigned long type, char** handle);
  bool LoadDone();
  void FinishLoad();
  // Swaps the pictures (buffer, port, size, the size asked for, good) with `other`.
  void Exchange(C_Image& other);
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
  // ImportImage up to the drawing: the size, the buffer, the importer's matrix and port; false
  // (the image not good) when there is nothing to draw into.
  bool BeginImport(ComponentInstanceRecord* importer);

  // The importer of a load started and not yet finished.
  ComponentInstanceRecord* m_Loading;
  unsigned char* m_Buffer;
  GWorldPtr m_GWorld;
  int m_Width;
  int m_Height;
  int m_SquareSize;
  bool m_Good;
  bool m_PowTwo;
};
