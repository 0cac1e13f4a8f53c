// A front cover for an album without artwork: a soft gradient whose hue comes from the
// album's text, with artist and album written across it, composed in the offscreen canvas
// window and grabbed into the case's cover; a plain gradient goes to the back cover.
#pragma once

#include "plugin/platform/C_GLWindow.h"
#include "plugin/platform/Utilities.h"
#include "plugin/text/C_Font.h"
#include "plugin/text/C_TextBlock.h"

// The case whose textures the creator fills; the scene owns both.
class C_MarlivoBox;

class C_FrontCreator {
 public:
  C_FrontCreator();
  virtual ~C_FrontCreator();
  C_FrontCreator(const C_FrontCreator&) = delete;
  C_FrontCreator& operator=(const C_FrontCreator&) = delete;

  void Init(C_GLWindow* canvas, C_MarlivoBox* box);
  void Font(C_Font& font);
  C_TextBlock* ArtistAlbum();
  void ArtistAlbum(const char* text);
  // (hue in degrees, saturation, value); (0, 0, 0) for texts of two characters or fewer.
  Vec3 ColorForString(const char* text);
  // The colour of the current text, as ColorForString gave it.
  Vec3 Color();
  // The gradient's four corners for a colour: out[0] darkest … out[3] lightest (c0 … c3).
  static void CornerColours(Vec3 colour, Vec3 out[4]);
  void BlurText(bool on);
  void CreateFrontCover();
  // CreateFrontCover in pieces (it is these): StartFrontCover sizes the text, each
  // FrontCoverStep draws one more line, then uploads the text (blurred text: blurs it, then
  // uploads it), then composes the canvas and returns true.  The text must not change in
  // between.
  void StartFrontCover();
  bool FrontCoverStep();
  void RenderToCanvas();
  // Draws and uploads what the composing does (the gradient, white and black text, the
  // text's upload, a grab) once into the canvas, where the next composing clears, so that the
  // renderer has compiled all of it before a frame composes a front; puts the GL state back.
  void WarmUp();

 private:
  C_GLWindow* m_Canvas;
  C_MarlivoBox* m_Box;
  C_TextBlock m_ArtistAlbum;
  Vec3 m_Color;
  bool m_BlurText;
  // The stepped composing: the text's size, whether its texture is made, and whether the
  // blurred text waits for its upload.
  float m_Size;
  bool m_TextDone;
  bool m_BlurDone;
};
