/*
 * Finds a plug-in bundle on disk, loads its shared object and carries messages both ways between
 * the host and the plug-in. Load has to succeed first: it calls the entry point, and during that
 * call the plug-in registers through HostProc, which hands over to Answer and so fills in the
 * handler. After that the visual messages fill a record and go through Send to the handler. Init
 * belongs before the other visual messages, because its answer can replace the reference that Send
 * passes along. PrepareToQuit goes back to the entry point instead.
 */
#include "player/host/PluginHost.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "toolbox/Folders.h"
#include "toolbox/TextEncoding.h"

namespace player {
namespace {

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// read counts as absent.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes over the caller's reference to `url` and releases it, which suits the result of a CF Copy
// function. A null URL, or a path that does not fit the buffer, gives an empty string.
std::string UrlPath(CFURLRef url) {
  if (!url) return {};
  UInt8 buffer[4096];
  std::string path;
  if (CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) path = reinterpret_cast<char*>(buffer);
  CFRelease(url);
  return path;
}

}  // namespace

std::string FromProgramFolder(const char* relative) {
  char exe[4096] = {0};
  // readlink writes no terminating zero, so the text's length comes from the returned count.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  // The normalising works on the text alone: a program at /opt/p/bin/player with "../lib/x" gives
  // /opt/p/lib/x, whether or not that exists.
  const std::filesystem::path folder = std::filesystem::path(std::string(exe, std::size_t(n))).parent_path();
  return (folder / relative).lexically_normal().string();
}

// A given path is returned unchecked, so a mistyped one fails in Load with its own message rather
// than quietly falling back to another bundle.
std::string FindBundle(const std::string& given) {
  if (!given.empty()) return given;
  // The user's plug-in folder, where the installer puts the bundle, mapped as the installer
  // and the plug-in's uninstaller map it.
  const std::string installed = toolbox::UserFolderPath(std::string(toolbox::kPlugInsFolderName) + "/Marlivo.bundle");
  if (!installed.empty() && IsDirectory(installed)) return installed;
  // The system plug-in folder of an installed player, beside its bin folder; a player in the
  // build tree has none there.
  const std::string system = FromProgramFolder(MARLIVO_PLUGINS_FROM_BINDIR "/Marlivo.bundle");
  if (!system.empty() && IsDirectory(system)) return system;
  const std::string built = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
  if (IsDirectory(built)) return built;
  return {};
}

PluginHost::PluginHost() = default;

// The bundle stays loaded: the plug-in object lives until the process ends.
PluginHost::~PluginHost() = default;

bool PluginHost::Load(const std::string& bundlePath) {
  // Cleared first because the checks after the entry point call take a non-empty text to mean that
  // Answer has already explained the failure.
  m_Error.clear();
  if (bundlePath.empty()) {
    m_Error = "no plug-in bundle found (give one with --plugin PATH)";
    return false;
  }
  if (!IsDirectory(bundlePath)) {
    m_Error = "plug-in bundle " + bundlePath + " does not exist or is not a folder";
    return false;
  }
  CFStringRef pathString = CFStringCreateWithCString(nullptr, bundlePath.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, pathString, kCFURLPOSIXPathStyle, true);
  CFRelease(pathString);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  if (!bundle) {
    m_Error = "plug-in bundle " + bundlePath + " cannot be opened";
    return false;
  }
  const std::string executable = UrlPath(CFBundleCopyExecutableURL(bundle));
  if (executable.empty() || !IsFile(executable)) {
    m_Error = "plug-in bundle " + bundlePath + " has no executable (Contents/Info.plist, Contents/Linux/)";
    return false;
  }
  // RTLD_NOW resolves the functions the library needs here, so a missing one fails the load rather
  // than a later message. RTLD_LOCAL keeps its symbols from being used by libraries loaded
  // afterwards.
  m_Library = ::dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_Library) {
    // dlerror clears its text when read, so it is called once and the result kept; it may be null.
    const char* why = ::dlerror();
    m_Error = "plug-in " + executable + " is not a loadable shared object: " + (why ? why : "unknown reason");
    return false;
  }
  m_Main = reinterpret_cast<PluginMainProcPtr>(::dlsym(m_Library, kPluginMainEntryName));
  if (!m_Main) {
    m_Error = "plug-in " + executable + " has no entry point " kPluginMainEntryName;
    return false;
  }
  PluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.initMessage.majorVersion = kITPluginMajorMessageVersion;
  info.u.initMessage.minorVersion = kITPluginMinorMessageVersion;
  // HostProc casts this cookie back to a PluginHost, so the object must stay at the same address
  // for as long as the plug-in may call in.
  info.u.initMessage.appCookie = this;
  info.u.initMessage.appProc = &PluginHost::HostProc;
  // The plug-in calls back into HostProc before this returns, so m_Handler and m_Error may both
  // have changed by the next line.
  const OSStatus status = m_Main(kPluginInitMessage, &info, nullptr);
  if (status != noErr) {
    // A refused registration has said why already.
    if (m_Error.empty())
      m_Error = "plug-in " + executable + " refused to start (status " + std::to_string(status) + ")";
    return false;
  }
  // A plug-in may return noErr without having registered; with no handler there is nothing to send
  // messages to, so that fails too.
  if (!m_Handler) {
    if (m_Error.empty()) m_Error = "plug-in " + executable + " did not register as a visual plug-in";
    return false;
  }
  return true;
}

// Takes the bytes from the highest down, with shifts of 24, 16, 8 and 0: 0x76706C79 becomes
// "vply".
static std::string FourCC(OSType code) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
  return s;
}

// The name is a Pascal string: its first byte holds the length and the text starts one byte later,
// without a terminating zero.
static std::string TrackText(const ITTrackInfo* t) {
  if (!t) return "(none)";
  return "\"" + toolbox::Utf8Sanitized(std::string(reinterpret_cast<const char*>(t->name + 1), t->name[0])) + "\" " +
         std::to_string(t->totalTimeInMS) + " ms";
}

// Static so that it can be passed as a plain function pointer; the cookie brings it back to the
// object. Null arguments are refused here, before Answer reads the record.
OSStatus PluginHost::HostProc(void* appCookie, OSType message, PlayerMessageInfo* info) {
  auto* host = static_cast<PluginHost*>(appCookie);
  if (!host || !info) return paramErr;
  return host->Answer(message, info);
}

OSStatus PluginHost::Answer(OSType message, PlayerMessageInfo* info) {
  // The plug-in repeats its full-screen options every frame; the trace shows each new size once.
  const bool repeated = message == kPlayerSetFullScreenOptionsMessage && info &&
                        info->u.setFullScreenOptionsMessage.desiredWidth == m_FullScreenWidth &&
                        info->u.setFullScreenOptionsMessage.desiredHeight == m_FullScreenHeight;
  // A repeat is left out of the trace only: it still runs through the switch and calls
  // onSetFullScreenOptions again.
  if (m_Trace && !repeated) std::fprintf(stderr, "trace: host call %s\n", FourCC(message).c_str());
  // The major version must match exactly, while a larger record is accepted and the minor version
  // is not compared.
  if (info->messageMajorVersion != kITPluginMajorMessageVersion || info->messageInfoSize < kPlayerMessageInfoSize) {
    // Load reports m_Error, so a refused registration leaves its reason there; other refused calls
    // get only the status.
    if (message == kPlayerRegisterVisualPluginMessage) {
      if (info->messageMajorVersion != kITPluginMajorMessageVersion)
        m_Error = "plug-in registered with a registration record of version " +
                  std::to_string(info->messageMajorVersion) + "." + std::to_string(info->messageMinorVersion) +
                  " (the player speaks " + std::to_string(kITPluginMajorMessageVersion) + "." +
                  std::to_string(kITPluginMinorMessageVersion) + ")";
      else
        m_Error = "plug-in registered with a registration record of " + std::to_string(info->messageInfoSize) +
                  " bytes (the player's are " + std::to_string(kPlayerMessageInfoSize) + ")";
    }
    return paramErr;
  }
  switch (message) {
    case kPlayerRegisterVisualPluginMessage: {
      const PlayerRegisterVisualPluginMessage& r = info->u.registerVisualPluginMessage;
      if (!r.handler) {
        m_Error = "plug-in registered without a message handler";
        return paramErr;
      }
      // Copied whole, so registration() does not depend on the plug-in's record after this call.
      m_Registration = r;
      m_Handler = r.handler;
      m_RefCon = r.registerRefCon;
      // The name is UTF-8, at most 63 bytes, cut where a character ends.
      {
        const char* name = reinterpret_cast<const char*>(r.name + 1);
        // The length byte can say up to 255, so it is capped before the text is read: 200 becomes
        // 63, 10 stays 10.
        const std::size_t length = std::min<std::size_t>(r.name[0], 63);
        m_PluginName = toolbox::Utf8Sanitized(std::string(name, toolbox::TextCutPlace(name, length, length)));
      }
      return noErr;
    }
    case kPlayerSetFullScreenMessage:
      // The callbacks are optional: with none set, the request is still answered with noErr.
      if (onSetFullScreen) onSetFullScreen(info->u.setFullScreenMessage.fullScreen != 0);
      return noErr;
    case kPlayerSetFullScreenOptionsMessage:
      // Stored before the callback runs, so code inside it that asks fullScreenWidth() gets the
      // new size. The next call is compared with these values.
      m_FullScreenWidth = info->u.setFullScreenOptionsMessage.desiredWidth;
      m_FullScreenHeight = info->u.setFullScreenOptionsMessage.desiredHeight;
      if (onSetFullScreenOptions) onSetFullScreenOptions(m_FullScreenWidth, m_FullScreenHeight);
      return noErr;
    case kPlayerGetCurrentTrackCoverArtMessage: {
      OSType format = 0;
      // Having no artwork is not an error: the plug-in gets noErr with a null handle and format 0,
      // so it has to look at the handle.
      Handle art = coverArt ? coverArt(&format) : nullptr;
      info->u.getCurrentTrackCoverArtMessage.coverArt = art;
      info->u.getCurrentTrackCoverArtMessage.coverArtFormat = art ? format : 0;
      if (m_Trace) std::fprintf(stderr, "trace: artwork %s\n", art ? FourCC(format).c_str() : "none");
      return noErr;
    }
    default: return unimpErr;
  }
}

void PluginHost::Trace(OSType message, const VisualPluginMessageInfo* info) const {
  if (!m_Trace || message == kVisualPluginRenderMessage || message == kVisualPluginIdleMessage) return;
  std::string line = "trace: " + FourCC(message);
  if (info) {
    switch (message) {
      case kVisualPluginPlayMessage: line += " " + TrackText(info->u.playMessage.trackInfo); break;
      case kVisualPluginChangeTrackMessage: line += " " + TrackText(info->u.changeTrackMessage.trackInfo); break;
      case kVisualPluginSetPositionMessage:
        line += " " + std::to_string(info->u.setPositionMessage.positionTimeInMS);
        break;
      // Both messages are read through the show record, which relies on the two records having
      // drawRect at the same place. The options are looked at for a show only.
      case kVisualPluginShowWindowMessage:
      case kVisualPluginSetWindowMessage: {
        const Rect& r = info->u.showWindowMessage.drawRect;
        line += " " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
        if (message == kVisualPluginShowWindowMessage && (info->u.showWindowMessage.options & kWindowIsFullScreen))
          line += " full screen";
        break;
      }
      case kVisualPluginEventMessage:
        if (info->u.eventMessage.event)
          line += " what " + std::to_string(info->u.eventMessage.event->what) + " message " +
                  std::to_string(info->u.eventMessage.event->message);
        break;
      default: break;
    }
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

OSStatus PluginHost::Send(OSType message, VisualPluginMessageInfo* info) {
  if (!m_Handler) return paramErr;
  // Traced before the handler runs, so the line is already out if the plug-in crashes in it, and
  // host calls made while answering appear below it.
  Trace(message, info);
  // Messages without data of their own still carry a zeroed record.
  VisualPluginMessageInfo empty;
  if (!info) {
    std::memset(&empty, 0, sizeof empty);
    info = &empty;
  }
  // A counter rather than a flag, because messages can nest: if a host callback sends another
  // message from inside the handler, the depth goes 1, 2, 1, and inMessage() stays true until the
  // outer one returns.
  ++m_MessageDepth;
  const OSStatus status = m_Handler(message, info, m_RefCon);
  --m_MessageDepth;
  return status;
}

OSStatus PluginHost::Init() {
  VisualPluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.initMessage.messageMajorVersion = kITPluginMajorMessageVersion;
  info.u.initMessage.messageMinorVersion = kITPluginMinorMessageVersion;
  SetNumVersion(&info.u.initMessage.appVersion, 1, 0, finalStage, 0);
  info.u.initMessage.appCookie = this;
  info.u.initMessage.appProc = &PluginHost::HostProc;
  // This message still goes out with the reference from registration. The plug-in writes its own
  // into the record, which is why the record is read after the call; on an error or a null the old
  // one stays.
  const OSStatus status = Send(kVisualPluginInitMessage, &info);
  // The plug-in names the reference it wants back with every later message.
  if (status == noErr && info.u.initMessage.refCon) m_RefCon = info.u.initMessage.refCon;
  return status;
}

OSStatus PluginHost::Show(CGrafPtr port, Rect drawRect, bool fullScreen) {
  VisualPluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.showWindowMessage.port = port;
  info.u.showWindowMessage.drawRect = drawRect;
  info.u.showWindowMessage.options = fullScreen ? OptionBits(kWindowIsFullScreen) : OptionBits(0);
  return Send(kVisualPluginShowWindowMessage, &info);
}

OSStatus PluginHost::SetWindow(CGrafPtr port, Rect drawRect) {
  VisualPluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.setWindowMessage.port = port;
  info.u.setWindowMessage.drawRect = drawRect;
  return Send(kVisualPluginSetWindowMessage, &info);
}

OSStatus PluginHost::Hide() { return Send(kVisualPluginHideWindowMessage, nullptr); }

OSStatus PluginHost::Render() {
  VisualPluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  // Static, so it starts zeroed and the pointer outlives the call. The plug-in is told of two
  // channels and finds silence in them.
  static RenderVisualData silence{};
  silence.numWaveformChannels = 2;
  silence.numSpectrumChannels = 2;
  info.u.renderMessage.renderData = &silence;
  return Send(kVisualPluginRenderMessage, &info);
}

OSStatus PluginHost::Idle() { return Send(kVisualPluginIdleMessage, nullptr); }

OSStatus PluginHost::Play(const ITTrackInfo& track) {
  // The plug-in gets a pointer to this copy, so what it writes there leaves the caller's track
  // alone. The copy ends with this method, so the pointer must not be kept.
  ITTrackInfo copy = track;
  VisualPluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.playMessage.trackInfo = &copy;
  info.u.playMessage.volume = 100;
  info.u.playMessage.bitRate = track.bitRate;
  info.u.playMessage.sampleRateHz = track.sampleRateHz;
  return Send(kVisualPluginPlayMessage, &info);
}

OSStatus PluginHost::ChangeTrack(const ITTrackInfo& track) {
  ITTrackInfo copy = track;
  VisualPluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  // Carries the track alone, without the volume and rates that Play adds.
  info.u.changeTrackMessage.trackInfo = &copy;
  return Send(kVisualPluginChangeTrackMessage, &info);
}

OSStatus PluginHost::Stop() { return Send(kVisualPluginStopMessage, nullptr); }

OSStatus PluginHost::SetPosition(UInt32 positionMs) {
  VisualPluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.setPositionMessage.positionTimeInMS = positionMs;
  return Send(kVisualPluginSetPositionMessage, &info);
}

OSStatus PluginHost::Event(const EventRecord& event) {
  // Copied for the same reason as the track in Play.
  EventRecord copy = event;
  VisualPluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  info.u.eventMessage.event = &copy;
  return Send(kVisualPluginEventMessage, &info);
}

// The host keeps no enabled or configured state, so the order of these calls is the caller's to
// keep.
OSStatus PluginHost::Configure() { return Send(kVisualPluginConfigureMessage, nullptr); }
OSStatus PluginHost::Enable() { return Send(kVisualPluginEnableMessage, nullptr); }
OSStatus PluginHost::Disable() { return Send(kVisualPluginDisableMessage, nullptr); }
OSStatus PluginHost::Update() { return Send(kVisualPluginUpdateMessage, nullptr); }

OSStatus PluginHost::PrepareToQuit() {
  // Needs the entry point, not a handler, so it also works when the plug-in was loaded but did not
  // register. As it does not pass through Send, it is not traced and does not raise the message
  // depth.
  if (!m_Main) return paramErr;
  PluginMessageInfo info;
  std::memset(&info, 0, sizeof info);
  return m_Main(kPluginPrepareToQuitMessage, &info, nullptr);
}

}  // namespace player
