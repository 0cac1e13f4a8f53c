// The back cover's song-list texture: the song-list text scaled to fill its texture, centred,
// optionally blurred into a soft glow, and uploaded.
#pragma once

#include "plugin/text/C_Font.h"
#include "plugin/text/C_TextBlock.h"

class C_BackCreator {
 public:
  C_BackCreator();
  virtual ~C_BackCreator();
  C_BackCreator(const C_BackCreator&) = delete;
  C_BackCreator& operator=(const C_BackCreator&) = delete;

  // Needs the offscreen text window's GL context current.
  void Init();
  void Font(C_Font& font);
  C_TextBlock* SongList();
  void SongListText(const char* text);
  void SelectedSong(int number);
  void BlurText(bool on);
  // Needs the offscreen text window's GL context current; the caller switches back.
  void CreateBackCover();
  // CreateBackCover in pieces (it is these): StartBackCover sizes the list, each BackCoverStep
  // draws one more line into the texture, then uploads it (with blurred text: blurs it, and
  // uploads it at the next step), returning true then.  The list must not change in between.
  void StartBackCover();
  bool BackCoverStep();
  // Uploads a small square picture with colour as the song list's texture would upload a list
  // with an emoji (its settings, QuickDraw's byte order), into a texture of its own that is
  // then deleted: the renderer's first such upload in a context builds its mipmaps with code
  // it compiles then (80 to 90 ms on the software renderer).  Needs the offscreen text
  // window's GL context current.
  void WarmUp();

  // The width of the blur that gives text of this native size its glow: 13 above 120, 11
  // above 60, 9 above 30, 7 above 15, 5 above 5, and 0 (no blur) for smaller text.  The front
  // cover's text uses the same table.
  static int BlurKernel(float nativeSize);
  // The native size at which a block measuring `length` pixels (borders included) at `size`
  // fills `width`: width / length times the size, but never so large that the text between
  // the unscaled borders runs past the width.  The front cover's text uses the same rule.
  static float FitWidth(float size, float width, float length, float border);

 private:
  C_TextBlock m_SongList;
  int m_SelectedSong;
  bool m_BlurText;
  // The size the list is drawn at, once StartBackCover has chosen it, and whether the blurred
  // text waits for its upload.
  float m_Size;
  bool m_BlurDone;
};
