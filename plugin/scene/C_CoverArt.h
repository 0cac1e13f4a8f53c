// The CD-case scene: owns every part of the picture (case, composers, song list, screen layout,
// fonts, the two offscreen windows), drives frames from a repeating timer, sets up the camera
// for the case, moves and exchanges the case, and fetches the track data the host lacks.
#pragma once

#include "plugin/artwork/C_BackCreator.h"
#include "plugin/artwork/C_FrontCreator.h"
#include "plugin/artwork/C_InsertPrinter.h"
#include "plugin/artwork/C_SongList.h"
#include "plugin/artwork/C_SpineCreator.h"
#include "plugin/host/C_OpenGLVisualPlugin.h"
#include "plugin/layout/C_ScreenLayout.h"
#include "plugin/platform/C_GLWindow.h"
#include "plugin/scene/C_MarlivoBox.h"
#include "plugin/text/C_Font.h"
#include "toolbox/EventLoop.h"

// The frame timer's callback: one frame of the plug-in object given as user data.
void mainLoopTimer(EventLoopTimerRef timer, void* object);

class C_CoverArt : public C_OpenGLVisualPlugin {
 public:
  C_CoverArt();
  ~C_CoverArt() override;
  C_CoverArt(const C_CoverArt&) = delete;
  C_CoverArt& operator=(const C_CoverArt&) = delete;

  static C_VisualPlugin* NewVisualPlugin();

  void CleanUp() override;
  void SetUp() override;
  void GrafPort(CGrafPtr port, Rect rect) override;
  void CheckSameAlbum() override;
  using C_VisualPlugin::TrackInfo;
  void TrackInfo() override;
  void Render() override;
  void Idle() override;
  void Frustum(GLRect rect) override;
  void ResizeGL(GLRect rect) override;
  void RenderGL() override;

  virtual void LateSetUp();
  virtual void CompilationFlag();
  virtual void SwapTrack();
  virtual void SwapCD();
  virtual void LogoCD();
  virtual void ShowFirstCD();
  virtual void FirstWindowedGrafPort();
  virtual void MainLoop();
  virtual bool ShouldRender();
  virtual void InstallTimer();
  virtual void RemoveTimer();
  virtual void FrustumWithBorder(GLRect rect, float border);
  virtual double CalcFOV(double a, double b, double fov);
  virtual void ScreenDPI();
  virtual void UpdateCDText();
  virtual void UpdateScreenText();
  virtual void SaveSpinSpeed();
  virtual void RestoreSpinSpeed();
  virtual void SpinSpeed(float speed);
  virtual void DestAngle(float degrees);
  virtual void CDSize(float size);
  virtual void TextSize(float size);
  virtual void AdjustTextSize();
  virtual void FindSongList();
  virtual void ComposerScript();
  virtual void LyricsScript();
  virtual bool FullScreenTargetScript();
  virtual void Animate();
  virtual void RenderCDBounds(GLRect rect);
  virtual void RenderBorder();
  virtual void RenderLayout();
  virtual void RenderExtraCorner();
  virtual void FixQuote();
  virtual void LineLengthMax(int max);
  // The current album's CD insert (front insert and tray card) as a PDF at `path`, on A4 or US
  // Letter (C_InsertPrinter::kA4, kLetter): noErr, or the write's error with no file left.
  virtual OSStatus PrintInsert(const char* path, int paper);
  // Every track of the current album from the song-list script into `list` (which keeps them
  // all, EveryTrackOn); false, with `list` untouched, when the script gives no answer.
  virtual bool AlbumSongList(C_SongList* list);
  // Work of the coming swap done ahead, once a frame while one is coming (a case leaving, a
  // track change waiting for its text to shrink, the first album waiting for the logo): the
  // screen text it will show is built in steps, beside the shown one.
  virtual void PrepareAhead();
  // Gives the screen layout's next block the text, font and layout the coming swap will show
  // and starts its build; the scene alone knows no text to give it.
  virtual void StageScreenText();
  // Step `step` (0 to kCaseSwapSteps - 1) of composing the new case, in this order: the song
  // list and the artwork, the fonts chosen for the album, the composed front, the back, the
  // spines; true once it is done (the last three take a line or a spine a call).  The case
  // swap runs them to the end; the frames before it run them ahead while the leaving case is
  // out of view.
  virtual bool CaseSwapStep(int step);
  // The case fonts the user interface chooses for the album the swap shows (the layout chosen
  // for each album): true when it set them; the scene keeps its fonts.
  virtual bool SwapCaseFonts();
  // The parts of UpdateCDText: the composed front (for an album without artwork), the back's
  // song list, the spines.  Each leaves the visualizer's context current.
  virtual void ComposeFront();
  virtual void ComposeBack();
  virtual void ComposeSpines();
  // The back's colour, selected song and text, and the start of its composing.
  virtual void StartBack();
  // Whether the case, where the present model view and projection put it, lies wholly outside
  // the view (a leaving case far enough away).
  virtual bool CaseOutOfView();

  // Drawing done once, with the logo case before the show's first picture, so that the
  // software renderer has compiled it before a frame needs it (it compiles each new
  // combination of drawing state, and its mipmap maker in each context and byte order, the
  // first time, for 30 to 150 ms each), and the fonts loaded: the case at its angles and the
  // screen text (piece 0), the spines' text window, the front's canvas, the seventeen fonts,
  // and a song list with colour uploaded in the text window (piece 4).
  // Nothing of it is seen (it is drawn where the next drawing clears), and the GL state is
  // put back.
  virtual void WarmUp(int piece);
  // Asks the host for the coming exchange's artwork, once for each change (the frame it is
  // seen, so that the host's calls come in the same order however long decoding takes), and
  // starts decoding it beside the frames once the images are free (an older decoding, for an
  // album that is not coming any more, finishes on its own first and is thrown away).
  virtual void ArtworkAhead();
  // The artwork asked for ahead, for the swap: true with it in `art` and `format` (no handle
  // when the host gave none) when it was asked for the present change; `decoded` says whether
  // the images hold its decoding (started with the texture limit of now), else any decoding
  // has finished and the caller loads it.  Nothing is ahead afterwards.
  virtual bool TakeArtworkAhead(Handle* art, OSType* format, bool* decoded);
  // Waits for an artwork decoding that the swap will not use and throws it all away.
  virtual void DropArtworkAhead();
  // Waits for the images' decoding and frees its handle unless it is still the one asked for.
  void FinishDecoding();

  static constexpr int kCaseSwapSteps = 5;
  static constexpr int kWarmUpPieces = 5;

  // A spin speed of this value stands for the default spin speed; a saved spin speed of this
  // value means that none is saved.
  static constexpr float kSpinSpeedUnset = 27.5f;
  // The case's width over its height (5.6 : 4.9).
  static constexpr float kCaseRatio = 5.6f / 4.9f;
  // The case fills 1 / kCaseBorder of its viewport.
  static constexpr float kCaseBorder = 1.18f;
  // Capacities of the fixed text buffers, terminating NUL included.
  static constexpr int kLyricsCapacity = 100000;
  static constexpr int kSongListCapacity = 16000;
  static constexpr int kTimeTextCapacity = 256;

 protected:
  // Runs a handler of one of the bundle's compiled scripts into a zero-filled buffer of
  // `capacity` bytes.  True, with the answer's length, only when the script ran without error
  // and its answer fits the buffer less one byte; otherwise the buffer is left empty.
  bool RunTrackScript(const char* scriptFile, const char* handler, char* buffer, long capacity, long* length);
  // Records the time since the profiling start (profile slot 3) in `slot`.
  void ProfileTime(int slot);

  SInt32 m_LogoCountdown;
  SInt32 m_AlbumChangePending;
  SInt32 m_SmoothTrackChange;
  SInt32 m_TrackChangePending;
  SInt32 m_TextFollowsCase;
  SInt32 m_Compilation;
  OSType m_ArtworkFormat;
  Handle m_ArtworkHandle;
  SInt32 m_HostPrefsOpen;
  GLRect m_CDFrontRect;
  EventLoopTimerRef m_FrameTimer;
  SInt32 m_TimerInstalled;
  CGrafPtr m_FirstWindowedPort;
  C_GLWindow m_CanvasWindow;
  C_GLWindow m_TextWindow;
  C_ScreenLayout m_ScreenLayout;
  C_MarlivoBox m_Case;
  C_SpineCreator m_SpineCreator;
  C_FrontCreator m_FrontCreator;
  C_BackCreator m_BackCreator;
  C_SongList m_SongList;
  C_Font m_ScreenFont;
  C_Font m_SpineFont;
  C_Font m_BackFont;
  SInt32 m_PortSet;
  float m_ScreenDPI;
  float m_DPIScale;
  float m_Angle;
  float m_PrevAngle;
  float m_DestAngle;
  float m_SpinSpeed;
  float m_SavedSpinSpeed;
  float m_DefaultSpinSpeed;
  float m_RestAngle;
  SInt32 m_SavedBackReverse;
  SInt32 m_SavedBackStyle;
  char m_Lyrics[kLyricsCapacity];
  char m_SongListText[kSongListCapacity];
  char m_TimeText[kTimeTextCapacity];
  SInt32 m_SpinStopState;
  SInt32 m_ExchangeState;
  float m_TextOpacity;
  SInt32 m_LayoutOn;
  SInt32 m_Blank;
  // Set by the late set-up when the bundle lacks the off-screen windows' files.
  SInt32 m_WindowFilesMissing;
  SInt32 m_NoCover;
  SInt32 m_SongListMode;
  SInt32 m_TextureLimit;
  float m_CurrentCDSize;
  float m_CDSize;
  float m_CurrentTextSize;
  float m_TextSize;
  float m_SizeEasingRate;
  SInt32 m_CaseExchanges;
  SInt32 m_LogoShown;
  SInt32 m_TrackChangeHold;
  SInt32 m_HostWindowResizing;
  SInt32 m_HorizontalSpin;
  SInt32 m_Flipped;
  float m_ProfileTimes[5];
  SInt32 m_LyricsAvailable;
  SInt32 m_LyricsOn;
  SInt32 m_PendingLayout;
  // Counts what can change the coming swap (a track, a command); the ahead work is started
  // again when it moves.
  SInt32 m_Generation;
  SInt32 m_StagedGeneration;
  // The case swap's steps done ahead, and for which count of changes.
  SInt32 m_CaseStepsDone;
  SInt32 m_CaseStepsGeneration;
  // The step under way has started (its composer holds a part done).
  SInt32 m_CaseStepStarted;
  // The fonts were chosen for the album in this swap (SwapCaseFonts).
  SInt32 m_CaseFontsChanged;
  // This frame's case lay wholly outside its viewport's view (RenderGL).
  SInt32 m_CaseOutOfView;
  // The next piece of WarmUp.
  SInt32 m_WarmUpPiece;
  // The coming exchange's artwork: asked for as it began (m_AheadArt, for which count of
  // changes: m_AheadGeneration, -1 for none), and the artwork the images decode beside the
  // frames (m_DecodingArt: the cover, and the back picture at its size then), which is
  // m_AheadArt's once m_AheadStarted.
  C_Image m_AheadCover;
  C_Image m_AheadBack;
  Handle m_AheadArt;
  OSType m_AheadFormat;
  SInt32 m_AheadGeneration;
  SInt32 m_AheadStarted;
  Handle m_DecodingArt;
  SInt32 m_AheadBackSize;
  // The pictures' size limit as the decoding began (a changed limit decodes again).
  SInt32 m_AheadMaxSize;
};
