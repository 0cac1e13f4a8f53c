// The scene in the test process: a probe that opens the scene's state to the tests, and a host
// that drives it the way the player does — the real bundle's resources and compiled scripts,
// the player's scripting interface over a chosen album, artwork on request, and host messages
// sent frame by frame on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "player/library/TrackInfo.h"
#include "player/scripting/ScriptingInterface.h"
#include "plugin/scene/C_CoverArt.h"
#include "tests/support/TestSupport.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/Memory.h"
#include "toolbox/Timing.h"

namespace scenetest {

// The scene's state in reach of the tests, on the scene itself or on a class made from it (the
// user interface's probe): the members of the scene and the levels below it that the tests read
// and set, named once here.  C++ widens the access of a protected member only by naming it.
template <class Scene>
class SceneAccess : public Scene {
 public:
  using Scene::m_AlbumChangePending, Scene::m_Angle, Scene::m_BackCreator, Scene::m_BackFont, Scene::m_Blank,
      Scene::m_Case, Scene::m_CaseExchanges, Scene::m_CaseStepsDone, Scene::m_CDFrontRect, Scene::m_CDSize,
      Scene::m_Compilation, Scene::m_CurrentCDSize, Scene::m_CurrentTextSize, Scene::m_DefaultSpinSpeed,
      Scene::m_DestAngle, Scene::m_DPIScale, Scene::m_ExchangeState, Scene::m_Flipped, Scene::m_FrontCreator,
      Scene::m_HorizontalSpin, Scene::m_HostPrefsOpen, Scene::m_HostWindowResizing, Scene::m_IncomingTrack,
      Scene::m_LayoutOn, Scene::m_LogoCountdown, Scene::m_LogoShown, Scene::m_Lyrics, Scene::m_LyricsAvailable,
      Scene::m_LyricsOn, Scene::m_NoCover, Scene::m_PendingLayout, Scene::m_PortSet, Scene::m_PrevAngle,
      Scene::m_RestAngle, Scene::m_SameAlbum, Scene::m_SavedSpinSpeed, Scene::m_ScreenDPI, Scene::m_ScreenFont,
      Scene::m_ScreenLayout, Scene::m_SizeEasingRate, Scene::m_SmoothTrackChange, Scene::m_SongList,
      Scene::m_SongListMode, Scene::m_SongListText, Scene::m_SpineCreator, Scene::m_SpineFont, Scene::m_SpinSpeed,
      Scene::m_SpinStopState, Scene::m_TextFollowsCase, Scene::m_TextOpacity, Scene::m_TextSize, Scene::m_TextureLimit,
      Scene::m_TimerInstalled, Scene::m_Track, Scene::m_TrackChangeHold, Scene::m_TrackChangePending;
  // The levels below the scene: the OpenGL plug-in and the visual plug-in.
  using Scene::m_Bundle, Scene::m_DrawRect, Scene::m_FullScreen, Scene::m_GLContext, Scene::m_Port,
      Scene::m_WindowShown;

  // The case held still at an angle.
  void RestAt(float degrees) {
    m_SpinSpeed = 0;
    m_SpinStopState = 2;
    m_DestAngle = degrees;
    m_Angle = degrees;
  }
};

// The scene alone.
class SceneProbe : public SceneAccess<C_CoverArt> {
 public:
  // What the user interface does before the first port: the late set-up, then the visualizer's
  // context detached so that the port attaches it and makes it current again.
  void BeforeFirstPort() {
    LateSetUp();
    m_GLContext.GrafPort(nullptr);
  }
};

// The bundle at `path`, made known by its identifier; null when there is none.
inline CFBundleRef BundleAt(const std::string& path) {
  CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(s);
  return bundle;
}

// The bundle built with the tests, registered so that the scene finds it by its identifier.
inline CFBundleRef TheBundle() {
  static CFBundleRef bundle = BundleAt(testsupport::BuildDir() + "/Marlivo.bundle");
  return bundle;
}

// The player as the bundle's scripts see it: one album, one of its tracks current.
class ScriptedPlayer : public player::QuietScriptablePlayer {
 public:
  player::Album album;
  int current = -1;  // index into album.tracks, -1 for none

  const player::Track* ScriptCurrentTrack() const override {
    return current >= 0 && current < int(album.tracks.size()) ? &album.tracks[std::size_t(current)] : nullptr;
  }
  const player::Album* ScriptCurrentAlbum() const override { return current >= 0 ? &album : nullptr; }
};

// A track for hand-made albums.
inline player::Track MakeTrack(const std::string& title, const std::string& artist, const std::string& album,
                               unsigned number, unsigned count, unsigned ms) {
  player::Track t;
  t.title = title;
  t.artist = artist;
  t.album = album;
  t.trackNumber = number;
  t.trackCount = count;
  t.duration_ms = ms;
  t.year = 2004;
  return t;
}

// The demo library of the source tree, scanned once.
inline const player::Library& DemoLibrary() {
  static player::Library library = player::ScanLibrary(testsupport::SourceDir() + "/demo");
  return library;
}

inline const player::Album* DemoAlbum(const std::string& title) {
  for (const player::Album& a : DemoLibrary().albums)
    if (a.title == title) return &a;
  return nullptr;
}

// Drives a scene as the player drives a plug-in: host messages through the plug-in's message
// handler, artwork and scripts answered from `player`, one frame = one step of the virtual
// clock (the scene's frame timer renders) and one idle message.
class SceneHost {
 public:
  SceneHost(C_CoverArt& scene, int width, int height) : m_Scene(scene), m_Width(width), m_Height(height) {
    testsupport::EnsureApplication();
    toolbox::UseVirtualClock(0);
    TheBundle();
    player::RegisterScriptingInterface(player);
    m_Port = toolbox::NewWindowPort(width, height + kTopBar);
  }
  ~SceneHost() {
    // The scene may outlive this host in no way: its timer and port go with it.
    m_Scene.CleanUp();
    player::UnregisterScriptingInterface();
    toolbox::DisposeWindowPort(m_Port);
  }
  SceneHost(const SceneHost&) = delete;
  SceneHost& operator=(const SceneHost&) = delete;

  ScriptedPlayer player;
  // Set to false to answer artwork requests with no artwork; `artwork` replaces the track's own.
  bool giveArtwork = true;
  player::Artwork artwork;
  int artworkRequests = 0;

  OSStatus Send(OSType message, VisualPluginMessageInfo* info) { return VisualPluginHandler(message, info, &m_Scene); }

  void Init() {
    VisualPluginMessageInfo info{};
    info.u.initMessage.appCookie = this;
    info.u.initMessage.appProc = &SceneHost::HostProc;
    Send(kVisualPluginInitMessage, &info);
  }
  void Show() {
    VisualPluginMessageInfo info{};
    info.u.showWindowMessage.port = m_Port;
    info.u.showWindowMessage.drawRect = DrawRect();
    Send(kVisualPluginShowWindowMessage, &info);
  }
  void Hide() { Send(kVisualPluginHideWindowMessage, nullptr); }
  // Makes the track current for the scripts and sends the play message with it.
  void Play(const player::Album& album, int track) {
    player.album = album;
    player.current = track;
    ITTrackInfo record;
    player::FillTrackInfo(album.tracks[std::size_t(track)], &record);
    VisualPluginMessageInfo info{};
    info.u.playMessage.trackInfo = &record;
    Send(kVisualPluginPlayMessage, &info);
  }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      // Frame n starts at n / 120 s exactly, as in the player's headless runs.
      ++m_Frame;
      toolbox::AdvanceVirtualClock(UInt64(m_Frame) * 1000000u / 120u - UInt64(m_Frame - 1) * 1000000u / 120u);
      Send(kVisualPluginIdleMessage, nullptr);
    }
  }
  // The visualizer area as last presented.
  QImage Area() const { return toolbox::PortImage(m_Port).copy(0, kTopBar, m_Width, m_Height); }
  CGrafPtr port() const { return m_Port; }
  Rect DrawRect() const { return Rect{SInt16(kTopBar), 0, SInt16(kTopBar + m_Height), SInt16(m_Width)}; }

  static constexpr int kTopBar = 76;

 private:
  static OSStatus HostProc(void* cookie, OSType message, PlayerMessageInfo* info) {
    auto* host = static_cast<SceneHost*>(cookie);
    if (message != kPlayerGetCurrentTrackCoverArtMessage || !info) return noErr;
    ++host->artworkRequests;
    info->u.getCurrentTrackCoverArtMessage.coverArt = nullptr;
    info->u.getCurrentTrackCoverArtMessage.coverArtFormat = 0;
    const player::Track* t = host->player.ScriptCurrentTrack();
    if (!host->giveArtwork || !t) return noErr;
    const player::Artwork art = host->artwork.Empty() ? player::LoadArtwork(*t) : host->artwork;
    if (art.Empty()) return noErr;
    info->u.getCurrentTrackCoverArtMessage.coverArt = NewHandleWithData(art.bytes.data(), Size(art.bytes.size()));
    info->u.getCurrentTrackCoverArtMessage.coverArtFormat = art.format;
    return noErr;
  }

  C_CoverArt& m_Scene;
  int m_Width, m_Height;
  CGrafPtr m_Port = nullptr;
  int m_Frame = 0;
};

// The mean colour (r, g, b in 0 ... 255) of a rectangle of an image.
struct MeanColor {
  double r = 0, g = 0, b = 0;
};
inline MeanColor Mean(const QImage& image, int x0, int y0, int x1, int y1) {
  MeanColor m;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const QRgb p = image.pixel(x, y);
      m.r += qRed(p);
      m.g += qGreen(p);
      m.b += qBlue(p);
      ++n;
    }
  if (n) {
    m.r /= double(n);
    m.g /= double(n);
    m.b /= double(n);
  }
  return m;
}

}  // namespace scenetest
