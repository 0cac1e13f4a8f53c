/*
 * Plays the host's side of the plug-in message protocol for one scene. Start records the scene and
 * sends init, then show; Play and Render send through the same handler, and Area copies the drawn
 * part out of the port. Send passes m_Scene along, which is null until Start, so Start comes
 * first. Requests in the other direction arrive at HostProc, which finds its host again through
 * the cookie set at init.
 */
#include "tools/standin-host/StandInHost.h"

#include "player/library/Artwork.h"
#include "player/library/TrackInfo.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/Memory.h"

namespace standin {
namespace {

constexpr int kTopBar = 76;

}  // namespace

void StandInScene::BeforeFirstPort() {
  LateSetUp();
  m_GLContext.GrafPort(nullptr);
}

void StandInScene::SkipIntro() { m_LogoCountdown = -1; }

bool StandInScene::Exchanging() const { return m_ExchangeState != 0; }

const player::Track* OneAlbumPlayer::ScriptCurrentTrack() const { return album ? &album->tracks.front() : nullptr; }

const player::Album* OneAlbumPlayer::ScriptCurrentAlbum() const { return album; }

CFBundleRef RegisterBundle(const std::string& path) {
  CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(s);
  return bundle;
}

StandInHost::StandInHost(int width, int height) : m_Width(width), m_Height(height) {
  player::RegisterScriptingInterface(player);
  m_Port = toolbox::NewWindowPort(width, height + kTopBar);
}

StandInHost::~StandInHost() {
  // The scene, like the host's plug-in object, may outlive the host: it stops using the port and
  // the scripts first.
  if (m_Scene) m_Scene->CleanUp();
  // Members are destroyed after this body, so `player` is still whole while its registration ends.
  player::UnregisterScriptingInterface();
  toolbox::DisposeWindowPort(m_Port);
}

void StandInHost::Start(StandInScene* scene) {
  m_Scene = scene;
  VisualPluginMessageInfo init{};
  init.u.initMessage.appCookie = this;
  init.u.initMessage.appProc = &StandInHost::HostProc;
  Send(kVisualPluginInitMessage, &init);
  scene->BeforeFirstPort();
  VisualPluginMessageInfo show{};
  show.u.showWindowMessage.port = m_Port;
  // Rect runs top, left, bottom, right: an 800 x 600 area gives {76, 0, 676, 800} in a port 676
  // high.
  show.u.showWindowMessage.drawRect = Rect{SInt16(kTopBar), 0, SInt16(kTopBar + m_Height), SInt16(m_Width)};
  Send(kVisualPluginShowWindowMessage, &show);
  scene->SkipIntro();
}

void StandInHost::Send(OSType message, VisualPluginMessageInfo* info) { VisualPluginHandler(message, info, m_Scene); }

void StandInHost::Render() { Send(kVisualPluginRenderMessage, nullptr); }

void StandInHost::Play(const player::Album& album) {
  // Set before the message goes out, so that an artwork request made while it is handled finds the
  // new track. Only the address is kept: the album must outlive its use here and hold at least one
  // track.
  player.album = &album;
  ITTrackInfo record;
  player::FillTrackInfo(album.tracks.front(), &record);
  VisualPluginMessageInfo play{};
  play.u.playMessage.trackInfo = &record;
  Send(kVisualPluginPlayMessage, &play);
}

QImage StandInHost::Area() const { return toolbox::PortImage(m_Port).copy(0, kTopBar, m_Width, m_Height); }

OSStatus StandInHost::HostProc(void* cookie, OSType message, PlayerMessageInfo* info) {
  if (message != kPlayerGetCurrentTrackCoverArtMessage || !info) return noErr;
  // Cleared first, so that both early returns below report no artwork.
  info->u.getCurrentTrackCoverArtMessage.coverArt = nullptr;
  info->u.getCurrentTrackCoverArtMessage.coverArtFormat = 0;
  const player::Track* track = static_cast<StandInHost*>(cookie)->player.ScriptCurrentTrack();
  if (!track) return noErr;
  const player::Artwork art = player::LoadArtwork(*track);
  if (art.Empty()) return noErr;
  // A new handle for each request; the host keeps no reference to it.
  info->u.getCurrentTrackCoverArtMessage.coverArt = NewHandleWithData(art.bytes.data(), Size(art.bytes.size()));
  info->u.getCurrentTrackCoverArtMessage.coverArtFormat = art.format;
  return noErr;
}

}  // namespace standin
