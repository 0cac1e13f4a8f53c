// The pictures on the case's two spines: a plain, cover-coloured or comb-over background with
// the artist and album written along it, drawn in the offscreen text window and grabbed into
// the case's spine textures.
#pragma once

#include "plugin/platform/C_GLWindow.h"
#include "plugin/text/C_Font.h"
#include "plugin/text/C_TextBlock.h"
#include "plugin/text/C_TextureText.h"

// The case whose textures the creator fills; the scene owns both.
class C_MarlivoBox;

class C_SpineCreator {
 public:
  C_SpineCreator();
  virtual ~C_SpineCreator();
  C_SpineCreator(const C_SpineCreator&) = delete;
  C_SpineCreator& operator=(const C_SpineCreator&) = delete;

  void Init(C_GLWindow* textWindow, C_MarlivoBox* box);
  void Font(C_Font& font);
  C_TextureText* SpineText();
  void ArtistAlbum(const char* artist, const char* album);
  void SpineStyle(int style);
  int SpineStyle();
  void Blank(bool on);
  void Logo(bool on);
  void CombFront(bool on);
  void SongList(C_TextBlock* block);
  // Leaves the text window's GL context current; the caller makes its own current again.
  void CreateSpines();
  // CreateSpines in pieces (it is these): StartSpines sizes the text, each SpinesStep composes
  // one spine (the comb-over styles compose the right one, then the left one) and returns true
  // after the last.  Nothing may change in between.
  void StartSpines();
  bool SpinesStep();
  // The text colour composing the spines leaves behind, without their text: for the comb-over
  // styles each strip is drawn (darkened for the text colour chosen before it) and gives the
  // colour of the text on it, as CreateSpines does.  Composing the spines twice in a row
  // starts the second from the first's colour; this gives it that start without the first's
  // text.  Leaves the text window's GL context current.
  void ChooseTextColour();
  void CreateCombOver(C_Texture& target);
  void SpineColor();
  void RenderToGLTextWindow(C_TextureText& text, float x, float y, float ratio);
  // Draws the spine text in white and in black once into the text window, where the next
  // composing clears, so that the renderer has compiled both before a frame composes spines;
  // puts the GL state and the text's colour back.  Leaves the text window's context current.
  void WarmUp();

 private:
  // Whether the text goes black on a comb-over strip of this colour.
  bool CombOverTextBlack(C_Texture& target);

  C_GLWindow* m_TextWindow;
  C_MarlivoBox* m_Box;
  C_TextBlock* m_SongList;
  C_TextureText m_SpineText;
  int m_SpineStyle;
  bool m_CombFront;
  bool m_Blank;
  bool m_Logo;
  // The stepped composing: where the text goes, and the next spine (-1: nothing to compose).
  float m_TextX, m_TextY, m_Ratio;
  int m_NextSpine;
};
