#include "plugin/host/C_VisualPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugin/platform/Utilities.h"

NewVisualPluginProc G_NewVisualPluginProc = C_VisualPlugin::NewVisualPlugin;

OSStatus VisualPluginHandler(OSType message, VisualPluginMessageInfo* info, void* refCon) {
  auto* plugin = static_cast<C_VisualPlugin*>(refCon);
  if (!plugin) return paramErr;
  return plugin->Handler(message, info);
}

C_VisualPlugin::C_VisualPlugin()
    : m_Name("VisualPlugin"),
      m_BundleID(MARLIVO_BUNDLE_ID),
      m_AppCookie(nullptr),
      m_AppProc(nullptr),
      m_Bundle(nullptr),
      m_OptionsNib(nullptr),
      m_Port(nullptr),
      m_DrawRect{0, 0, 0, 0},
      m_SameAlbum(0),
      m_Playing(0),
      m_WindowShown(0),
      m_FullScreen(0),
      m_ClockAnchor(0),
      m_PositionAtAnchor(0),
      m_Elapsed(0) {}

C_VisualPlugin::~C_VisualPlugin() {
  if (m_OptionsNib) DisposeNibReference(m_OptionsNib);
}

C_VisualPlugin* C_VisualPlugin::NewVisualPlugin() { return new C_VisualPlugin; }

OSStatus C_VisualPlugin::Main(unsigned long message, PluginMessageInfo* info, void*) {
  static C_VisualPlugin* plugin = nullptr;
  switch (message) {
    case kPluginInitMessage:
      // There is one plug-in object for the life of the process; a repeated init registers it again.
      if (!plugin) plugin = G_NewVisualPluginProc();
      return plugin->Register(info);
    case kPluginPrepareToQuitMessage:
      if (plugin) plugin->CleanUp();
      return noErr;
    default: return noErr;
  }
}

OSStatus C_VisualPlugin::Register(PluginMessageInfo* info) {
  if (!info) return paramErr;
  PlayerMessageInfo message;
  std::memset(&message, 0, sizeof message);
  PlayerRegisterVisualPluginMessage& r = message.u.registerVisualPluginMessage;

  const std::size_t length = std::min<std::size_t>(std::strlen(m_Name), 63);
  r.name[0] = UInt8(length);
  std::memcpy(r.name + 1, m_Name, length);
  r.options = kVisualWantsIdleMessages | kVisualWantsConfigure;
  r.creator = FOUR_CHAR_CODE("hook");
  SetNumVersion(&r.pluginVersion, 1, 0, finalStage, 0);
  r.handler = VisualPluginHandler;
  r.registerRefCon = this;
  r.timeBetweenDataInMS = 1;
  r.numWaveformChannels = 2;
  r.numSpectrumChannels = 2;
  r.minWidth = 64;
  r.minHeight = 64;
  r.maxWidth = 32767;
  r.maxHeight = 32767;
  r.minFullScreenBitDepth = 0;
  r.maxFullScreenBitDepth = 32;
  r.windowAlignmentInBytes = 0;

  return PlayerRegisterVisualPlugin(info->u.initMessage.appCookie, info->u.initMessage.appProc, &message);
}

void C_VisualPlugin::CleanUp() {}

OSStatus C_VisualPlugin::Handler(unsigned long message, VisualPluginMessageInfo* info) {
  // The frequent messages first.
  switch (message) {
    case kVisualPluginIdleMessage: Idle(); return noErr;
    case kVisualPluginRenderMessage: Render(); return noErr;
    case kVisualPluginSetPositionMessage: TrackPosition(info); return noErr;
    default: break;
  }
  switch (message) {
    case kVisualPluginInitMessage:
      InitVis(info);
      SetUp();
      return noErr;
    case kVisualPluginShowWindowMessage: ShowVisWindow(info); return noErr;
    case kVisualPluginHideWindowMessage: HideVisWindow(); return noErr;
    case kVisualPluginSetWindowMessage: SetWindow(info); return noErr;
    case kVisualPluginConfigureMessage: OptionsPanel(); return noErr;
    case kVisualPluginChangeTrackMessage: CDNextTrackORTrackDataChanged(info); return noErr;
    case kVisualPluginPlayMessage: Play(info); return noErr;
    case kVisualPluginStopMessage: Stop(); return noErr;
    case kVisualPluginUpdateMessage: Update(); return noErr;
    case kVisualPluginDisableMessage: CleanUp(); return noErr;
    case kVisualPluginEnableMessage: return noErr;
    case kVisualPluginEventMessage:
      Event(info);
      // Not handled as far as the host knows, so it goes on with the event itself.
      return unimpErr;
    default: return unimpErr;
  }
}

void C_VisualPlugin::InitVis(VisualPluginMessageInfo* info) {
  if (!info) return;
  m_AppCookie = info->u.initMessage.appCookie;
  m_AppProc = info->u.initMessage.appProc;
  info->u.initMessage.refCon = this;
}

void C_VisualPlugin::SetUp() {
  CFStringRef identifier = CFStringForCString(m_BundleID);
  m_Bundle = CFBundleGetBundleWithIdentifier(identifier);
  CFRelease(identifier);
  if (m_OptionsNib) DisposeNibReference(m_OptionsNib);
  CreateNibReferenceWithCFBundle(m_Bundle, CFSTR("Options"), &m_OptionsNib);
}

void C_VisualPlugin::ShowVisWindow(VisualPluginMessageInfo* info) {
  m_WindowShown = 1;
  if (!info) return;
  const VisualPluginShowWindowMessage& show = info->u.showWindowMessage;
  if (show.options == kWindowIsFullScreen) EnterFullScreen();
  GrafPort(show.port, show.drawRect);
  ShowVisWindow();
}

void C_VisualPlugin::ShowVisWindow() {}

void C_VisualPlugin::HideVisWindow() {
  m_WindowShown = 0;
  if (m_FullScreen) ExitFullScreen();
}

void C_VisualPlugin::ExitFullScreen() {
  m_Port = nullptr;
  m_FullScreen = 0;
}

void C_VisualPlugin::EnterFullScreen() { m_FullScreen = 1; }

void C_VisualPlugin::OptionsPanel() {}

void C_VisualPlugin::SetWindow(VisualPluginMessageInfo* info) {
  if (!info) return;
  GrafPort(info->u.setWindowMessage.port, info->u.setWindowMessage.drawRect);
  Resize();
}

void C_VisualPlugin::GrafPort(CGrafPtr port, Rect rect) {
  m_Port = port;
  m_DrawRect = rect;
  m_FullScreen = rect.top == 0 && rect.left == 0 ? 1 : 0;
}

void C_VisualPlugin::FullScreen(bool on) { PlayerSetFullScreen(m_AppCookie, m_AppProc, on); }

bool C_VisualPlugin::FullScreen() { return m_FullScreen != 0; }

void C_VisualPlugin::FullScreenRes(int width, int height) {
  if (width > 0 && height > 0)
    PlayerSetFullScreenOptions(m_AppCookie, m_AppProc, 32, 32, 32, SInt16(width), SInt16(height));
}

CGDirectDisplayID C_VisualPlugin::DisplayForMonitor(int monitor) {
  if (monitor == 2) {
    CGDirectDisplayID displays[2] = {0, 0};
    CGDisplayCount count = 0;
    CGGetActiveDisplayList(2, displays, &count);
    // With a single display there is no second one; the main display stands in.
    if (count >= 2) return displays[1];
  }
  return CGMainDisplayID();
}

void C_VisualPlugin::FullScreenNative(int monitor) {
  const CGDirectDisplayID display = DisplayForMonitor(monitor);
  FullScreenRes(int(CGDisplayPixelsWide(display)), int(CGDisplayPixelsHigh(display)));
}

void C_VisualPlugin::FullScreenSmall(int monitor) {
  const CGDirectDisplayID display = DisplayForMonitor(monitor);
  int width = int(CGDisplayPixelsWide(display)) / 2;
  int height = int(CGDisplayPixelsHigh(display)) / 2;
  ClosestScreenRes(width, height);
  FullScreenRes(width, height);
}

void C_VisualPlugin::ClosestScreenRes(int& width, int& height) {
  const float askedAspect = float(width) / float(height);
  boolean_t exact = 0;
  CFDictionaryRef mode =
      CGDisplayBestModeForParameters(CGMainDisplayID(), 32, std::size_t(width), std::size_t(height), &exact);
  width = GetIntFromDictionaryForKey(mode, CFSTR("Width"));
  height = GetIntFromDictionaryForKey(mode, CFSTR("Height"));
  // Without a usable first answer (no display, a zero size asked) there is nothing to refine.
  if (exact || height <= 0 || !std::isfinite(askedAspect)) return;
  const float newAspect = float(width) / float(height);
  if (!(newAspect - askedAspect < 0.05f && askedAspect - newAspect < 0.05f)) {
    const int retryWidth = int(float(height) * askedAspect);
    mode = CGDisplayBestModeForParameters(CGMainDisplayID(), 32, std::size_t(retryWidth), std::size_t(height), &exact);
    width = GetIntFromDictionaryForKey(mode, CFSTR("Width"));
    height = GetIntFromDictionaryForKey(mode, CFSTR("Height"));
  }
}

void C_VisualPlugin::Resize() {}

void C_VisualPlugin::Play(VisualPluginMessageInfo* info) {
  ProfilerStart();
  m_Playing = 1;
  ITTrackInfo* track = info ? info->u.playMessage.trackInfo : nullptr;
  m_IncomingTrack.Init(track);
  if (m_IncomingTrack.Signature() == m_Track.Signature()) {
    UnPause();
    return;
  }
  CheckSameAlbum();
  TrackChanged(track);
}

void C_VisualPlugin::UnPause() { SongTime(m_Elapsed); }

void C_VisualPlugin::Stop() { m_Playing = 0; }

void C_VisualPlugin::Update() {}

void C_VisualPlugin::CheckSameAlbum() {
  m_SameAlbum =
      IsEqual(m_IncomingTrack.Album(), m_Track.Album()) && IsEqual(m_IncomingTrack.Artist(), m_Track.Artist());
  if (m_IncomingTrack.Album()[0] == 0) m_SameAlbum = 0;
}

void C_VisualPlugin::TrackPosition(VisualPluginMessageInfo* info) {
  if (info) SongTime(info->u.setPositionMessage.positionTimeInMS);
}

void C_VisualPlugin::CDNextTrackORTrackDataChanged(VisualPluginMessageInfo* info) {
  ProfilerStart();
  ITTrackInfo* track = info ? info->u.changeTrackMessage.trackInfo : nullptr;
  m_IncomingTrack.Init(track);
  if (m_IncomingTrack.Signature() == m_Track.Signature())
    TrackDataChanged(track);
  else
    CDNextTrack(track);
}

void C_VisualPlugin::CDNextTrack(ITTrackInfo* track) { TrackChanged(track); }

void C_VisualPlugin::TrackDataChanged(ITTrackInfo* track) { TrackInfo(track); }

void C_VisualPlugin::TrackChanged(ITTrackInfo* track) {
  SongTime(0);
  TrackInfo(track);
}

void C_VisualPlugin::TrackInfo(ITTrackInfo* track) {
  m_Track.Init(track);
  m_Track.Print();
  TrackInfo();
}

void C_VisualPlugin::TrackInfo() {}

void C_VisualPlugin::SongTime(unsigned long ms) {
  m_PositionAtAnchor = UInt32(ms);
  m_ClockAnchor = Now();
}

void C_VisualPlugin::UpdateTime() {
  if (!m_Playing) return;
  UInt32 now = Now();
  if (now < m_ClockAnchor) {
    // The millisecond counter wrapped: restart the clock from the last position.
    SongTime(m_Elapsed);
    now = Now();
  }
  m_Elapsed = m_PositionAtAnchor + (now - m_ClockAnchor);
}

unsigned long C_VisualPlugin::ElapsedTime() { return m_Elapsed; }

unsigned long C_VisualPlugin::RemainingTime() { return UInt32(TotalTime() - ElapsedTime()); }

unsigned long C_VisualPlugin::TotalTime() { return m_Track.TotalTime(); }

bool C_VisualPlugin::IsGettingRenderMessages() { return m_WindowShown && m_Playing; }

void C_VisualPlugin::Render() { UpdateTime(); }

void C_VisualPlugin::Idle() {}

void C_VisualPlugin::ProfilerStart() {}

void C_VisualPlugin::Event(VisualPluginMessageInfo* info) {
  if (!info || !info->u.eventMessage.event) return;
  const EventRecord* event = info->u.eventMessage.event;
  if (event->what != keyDown) return;
  const UInt32 key = event->message & 0xFFFF;
  if (key == kUpArrowCharCode)
    UpArrow();
  else if (key == kDownArrowCharCode)
    DownArrow();
}

void C_VisualPlugin::UpArrow() {}

void C_VisualPlugin::DownArrow() {}
