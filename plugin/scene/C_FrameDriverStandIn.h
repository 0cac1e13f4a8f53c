// STAND-IN for the user interface's frame driver, until the user-interface controller exists.
// It does only what the frame driver's start-up will do, so that the bundle shows albums on the
// case: the late set-up before the first frame, the intro of the logo case, the start of the
// first exchange, the easing of the case and text sizes, and the screen text built from the
// track.  The scene calls it at the points where the user interface will override the scene;
// only the object the bundle's factory makes has one.  Remove it with the controller's arrival.
#pragma once

#include "toolbox/MacTypes.h"

class C_CoverArt;

class C_FrameDriverStandIn {
 public:
  explicit C_FrameDriverStandIn(C_CoverArt& scene);
  virtual ~C_FrameDriverStandIn();
  C_FrameDriverStandIn(const C_FrameDriverStandIn&) = delete;
  C_FrameDriverStandIn& operator=(const C_FrameDriverStandIn&) = delete;

  // Before the scene takes a port: the late set-up on the first one.
  void BeforeGrafPort(CGrafPtr port);
  // Before the logo case is built: the case grows from nothing.
  void BeforeLogoCD();
  // Before the scene's frame: the intro, easing and text size.  False when the frame is skipped.
  bool BeforeFrame();
  // The screen text's lines from the current track, before the layout rasterises them.
  void BuildScreenText();
  // After a case swap: a same-album change's hold on the spin ends with the next album.
  void AfterSwapCD();
  // A host idle: the frame timer is installed again once the host has settled.
  void Idle();

 private:
  // What a double-click on the case does: on to the back, or round to the front the short way.
  void DoubleClickCD();

  C_CoverArt& m_Scene;
  bool m_SetUpDone;
  int m_StartUpStage;
  int m_Idles;
  char* m_Text;  // the screen text being built
};
