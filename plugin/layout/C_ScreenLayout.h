// The on-screen track text around the CD case: where the case is drawn, where the track
// information, the elapsed time and the scrolling lyrics go in each screen layout, the fades
// that mask scrolled lyrics, and the hit test of the case.
#pragma once

#include "plugin/platform/Utilities.h"
#include "plugin/text/C_TextBlock.h"
#include "plugin/text/C_TextureText.h"
#include "toolbox/MacTypes.h"

class C_ScreenLayout {
 public:
  C_ScreenLayout();
  virtual ~C_ScreenLayout();
  C_ScreenLayout(const C_ScreenLayout&) = delete;
  C_ScreenLayout& operator=(const C_ScreenLayout&) = delete;

  // Set-up; the GL context must be current for Init.
  void Init();
  void Font(C_Font& font);
  void ScreenBounds(Rect r);
  void Border(int pixels);
  int Border();
  void BlurText(bool on);

  // Content.
  C_TextBlock* SongArtistAlbum();
  void UpdateScreenText();
  // While held, UpdateScreenText only notes that the text is to be built again; the release
  // builds it once, from the text, fonts and layout then set.  A case swap sets the text,
  // the layout and the lyrics mode one after another, each of which would build it.
  void HoldScreenText();
  void ReleaseScreenText();

  // The next text, built ahead in steps while this one is still shown (a case exchange, a
  // track change): the caller gives NextBlock() its text, font and colour and calls
  // StageScreenText with the layout and lyrics mode the text will be shown in, then StageStep
  // once a frame.  When UpdateScreenText is next asked to build a text that builds as the
  // staged one (same lines, fonts, spacing...), the staged block takes the shown one's place
  // instead; otherwise the text is built as ever and the staged one waits.
  C_TextBlock* NextBlock();
  void StageScreenText(int layout, bool lyrics);
  // One step of the staged build, about `budget_ms` of work (at least one piece); true once
  // the staged text is built or while none is staged.
  bool StageStep(double budget_ms);
  void DropStagedText();
  bool TextStaged();
  C_TextureText* TimeText();
  void TimeString(char* time);
  void DisplayTime(bool on);
  // How many leading lines of the text block are track information; the rest are lyrics.
  void TitleLines(int count);
  int TitleLines();

  // Layout selection and the per-frame pass.
  void Layout(int number, bool update);
  int Layout();
  void Lyrics(bool on);
  bool Lyrics();
  void TextSize(float size);
  void CDBounds(GLRect bounds);
  GLRect CDBounds();
  float Limit();
  void Render();

  // Routines without lyrics.
  void Right();
  void Left();
  void Top();
  void Bottom();
  void Corner(bool draw);
  void Split();
  void SplitTitle();
  void Time();

  // Lyrics scrolling and the lyrics routines.
  void DeltaMouse(int delta);
  void ClearDeltaMouse();
  void LyricsToTop(bool keep);
  void LyricsToTail(bool keep);
  bool IsLyricsAtTop();
  bool IsLyricsNearTop();
  bool IsLyricsNearEnd();
  void RightLyrics();
  void LeftLyrics();
  void TopLyrics();
  void BottomLyrics();
  void SplitLyrics();
  void CornerLyrics(bool draw);

  // Fades, the pass in front of the case, the debug frame and the hit test.
  void Underlay(float x0, float y0, float x1, float y1, bool top, float extent);
  void RenderUnderlay();
  void RenderExtraCorner();
  void RenderCDBounds();
  bool IsMouseOnCD(Point p);
  // Draws the text and time in white and black, a halo and a fade once, where the frame's
  // clear follows, so that the renderer has compiled them before a frame draws them (the text
  // of the logo's intro has no lines); puts the GL state back.  The visualizer's context must
  // be current.
  void WarmUp();

  // Lyrics render size, whatever the user's text size.
  static constexpr float kLyricsSize = 23.0f;
  // Width over height of the case viewport (the case's 5.6 : 4.9).
  static constexpr float kCaseRatio = 8.0f / 7.0f;
  // The smallest render size (pixels per em) to which the layouts without lyrics squeeze the
  // track text beside, above or below the case; below it the case gives way.
  static constexpr float kReadableSize = 10.0f;

 protected:
  // The layout area's width and height.
  float AreaWidth();
  float AreaHeight();
  // Whether the layout area has any room inside the border.
  bool HasArea();
  // The native size at which `block`, measured at 42 points, fills its texture as far as the
  // binding side allows while the whole block stays inside it.
  float FittedSize(C_TextBlock& block);
  // The size the fitting tries first, from the block's box at 42 points; `fits` is false, with
  // 42 returned, where no size can be fitted.
  float FirstFit(C_TextBlock& block, bool* fits);
  // The line spacing, first line and justification of layout `number` with or without lyrics.
  void ApplyLayout(C_TextBlock& block, int number, bool lyrics);
  // Builds `block`'s texture at once.
  void BuildScreenText(C_TextBlock& block);
  // Draws the time text into its texture, blurred when the text is.
  void RasterizeTime();
  // One scroll step of the lyrics in a window of height `window` showing `textHeight` pixels
  // of text: eases the position toward the target, clamps the target at the end and returns
  // the placement factor k (the text's bottom lies k x textHeight below the window's top).
  // `tailFromTarget` picks the end placement of the lower layouts.  Returns false, with the
  // scroll left as it was, when the window has no height: the caller draws no lyrics then.
  bool ScrollStep(float window, float textHeight, bool tailFromTarget, float* k);
  // Lyrics keep their fixed size wherever their longest line fits `width`; a block wider than
  // that is shrunk just enough to fit.
  void FitLyricsAcross(float width);
  // The time's render size for the text block's present size, and its pen position (drawing
  // area pixels, the baseline's left end) at that size.
  float TimeRenderSize();
  void TimePen(float renderSize, float* x, float* y);
  // How high above the area's bottom lyrics that span `left` ... `right` (layout coordinates)
  // must end so that no line passes under the time: the top of the time's box and a gap, or 0
  // while the time is hidden or lies beside the lyrics.
  float TimeClearance(float left, float right);
  // The block's length at the readable size, or at its present size when that is smaller.
  float ReadableLength();
  // The share of its present size the block keeps at the readable size (1 when it is smaller).
  float ReadableShare();
  // The case's size cv along the area's height after it gave way to text that needs `needed`
  // pixels where the case leaves it `room`: smaller when the room is too small for the text and
  // the case can make it enough, else cv as it was.
  float GiveWay(float cv, float room, float needed);
  // Text the corner layout draws in front of the case: a dark halo, then the text over it.
  void RenderInFront(C_TextureText* text, float x, float y);
  // Centres the block across `width`, shrinking it first when it is wider than the width less
  // a margin `mx` on each side; returns the block's left edge.
  float CentreAcross(float width, float mx);

  C_TextBlock m_SongArtistAlbum;
  SInt32 m_BlurText;
  C_TextureText m_TimeText;
  SInt32 m_DisplayTime;
  SInt32 m_Border;
  Rect m_LayoutRect;
  GLRect m_CDBounds;
  float m_Limit;
  SInt32 m_Layout;
  SInt32 m_Lyrics;
  SInt32 m_TitleLines;
  float m_LyricsPos;
  SInt32 m_LyricsTarget;
  float m_LyricsEnd;
  // The bottom of this frame's lyrics window above the area's bottom (layout pixels): 0, or
  // the height that keeps the lyrics clear of the time.  The lower fade starts there.
  float m_LyricsFloor;

  // UpdateScreenText is held; a build was asked for meanwhile.
  SInt32 m_ScreenTextHeld;
  SInt32 m_ScreenTextPending;

  // The block built ahead (StageScreenText) and how far its build is; the blur, guides and
  // mipmaps it was built with.
  enum StageState { kNotStaged, kMeasuring, kRefitting, kDrawing, kUploading, kStaged };
  C_TextBlock m_SpareBlock;
  C_TextBlock* m_Next;
  SInt32 m_StageState;
  SInt32 m_StageLine;
  SInt32 m_StagedBlur;
  SInt32 m_StagedGuides;
  SInt32 m_StagedSoftMipMap;

  // The blocks every routine measures and draws: the two above, unless a test puts stand-ins
  // with chosen metrics in their place.
  C_TextBlock* m_Block;
  C_TextureText* m_Time;
};
