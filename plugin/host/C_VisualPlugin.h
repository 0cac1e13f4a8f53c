// The bottom of the plug-in object's class chain: creation through a factory hook,
// registration with the host, dispatch of every host message to a virtual operation, the
// current track and the playing clock, and full-screen mode requests.
#pragma once

#include "plugin/host/C_Track.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/Displays.h"
#include "toolbox/Nibs.h"
#include "toolbox/VisualPlugin.h"

class C_VisualPlugin;
using NewVisualPluginProc = C_VisualPlugin* (*)();

// Makes the one plug-in object; the entry point sets it to the most derived class's factory.
extern NewVisualPluginProc G_NewVisualPluginProc;

OSStatus VisualPluginHandler(OSType message, VisualPluginMessageInfo* info, void* refCon);

class C_VisualPlugin {
 public:
  C_VisualPlugin();
  virtual ~C_VisualPlugin();

  static C_VisualPlugin* NewVisualPlugin();
  static OSStatus Main(unsigned long message, PluginMessageInfo* info, void* refCon);

  virtual OSStatus Register(PluginMessageInfo* info);
  virtual void CleanUp();
  virtual OSStatus Handler(unsigned long message, VisualPluginMessageInfo* info);
  virtual void InitVis(VisualPluginMessageInfo* info);
  virtual void SetUp();
  virtual void ShowVisWindow(VisualPluginMessageInfo* info);
  virtual void ShowVisWindow();
  virtual void HideVisWindow();
  virtual void ExitFullScreen();
  virtual void EnterFullScreen();
  virtual void OptionsPanel();
  virtual void SetWindow(VisualPluginMessageInfo* info);
  virtual void GrafPort(CGrafPtr port, Rect rect);
  virtual void FullScreen(bool on);
  virtual bool FullScreen();
  virtual void FullScreenRes(int width, int height);
  virtual void FullScreenNative(int monitor);
  virtual void FullScreenSmall(int monitor);
  virtual void ClosestScreenRes(int& width, int& height);
  virtual void Resize();
  virtual void Play(VisualPluginMessageInfo* info);
  virtual void UnPause();
  virtual void Stop();
  virtual void Update();
  virtual void CheckSameAlbum();
  virtual void TrackPosition(VisualPluginMessageInfo* info);
  virtual void CDNextTrackORTrackDataChanged(VisualPluginMessageInfo* info);
  virtual void CDNextTrack(ITTrackInfo* track);
  virtual void TrackDataChanged(ITTrackInfo* track);
  virtual void TrackChanged(ITTrackInfo* track);
  virtual void TrackInfo(ITTrackInfo* track);
  virtual void TrackInfo();
  virtual void SongTime(unsigned long ms);
  virtual void UpdateTime();
  virtual unsigned long ElapsedTime();
  virtual unsigned long RemainingTime();
  virtual unsigned long TotalTime();
  virtual bool IsGettingRenderMessages();
  virtual void Render();
  virtual void Idle();
  virtual void ProfilerStart();
  virtual void Event(VisualPluginMessageInfo* info);
  virtual void UpArrow();
  virtual void DownArrow();

 protected:
  // The display a monitor number names: 1 the main display, 2 the second active one.
  static CGDirectDisplayID DisplayForMonitor(int monitor);

  const char* m_Name;
  const char* m_BundleID;
  void* m_AppCookie;
  PlayerProcPtr m_AppProc;
  CFBundleRef m_Bundle;
  IBNibRef m_OptionsNib;
  CGrafPtr m_Port;
  Rect m_DrawRect;
  C_Track m_Track;
  C_Track m_IncomingTrack;
  SInt32 m_SameAlbum;
  SInt32 m_Playing;
  SInt32 m_WindowShown;
  SInt32 m_FullScreen;
  UInt32 m_ClockAnchor;
  UInt32 m_PositionAtAnchor;
  UInt32 m_Elapsed;
};
