// Loads one visual plug-in bundle, answers its calls into the host, and sends it the host's
// messages.  Every refusal (no bundle, not a shared object, no entry point, an error from the
// entry point, a registration record of the wrong size or version) is one line in error().
#pragma once

#include <functional>
#include <string>

#include "toolbox/CoreFoundation.h"
#include "toolbox/VisualPlugin.h"

namespace player {

class PluginHost {
 public:
  PluginHost();
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Loads the bundle folder and sends the entry point "init"; false with error() on failure.
  bool Load(const std::string& bundlePath);
  const std::string& error() const { return m_Error; }
  const std::string& pluginName() const { return m_PluginName; }
  bool isRegistered() const { return m_Handler != nullptr; }
  OptionBits registeredOptions() const { return m_Registration.options; }
  const PlayerRegisterVisualPluginMessage& registration() const { return m_Registration; }

  // Visual messages.  Each returns the plug-in's status (paramErr when none is registered).
  OSStatus Init();
  OSStatus Show(CGrafPtr port, Rect drawRect, bool fullScreen);
  OSStatus SetWindow(CGrafPtr port, Rect drawRect);
  OSStatus Hide();
  OSStatus Render();
  OSStatus Idle();
  OSStatus Play(const ITTrackInfo& track);
  OSStatus ChangeTrack(const ITTrackInfo& track);
  OSStatus Stop();
  OSStatus SetPosition(UInt32 positionMs);
  OSStatus Event(const EventRecord& event);
  OSStatus Configure();
  OSStatus Enable();
  OSStatus Disable();
  OSStatus Update();
  // "prqt" to the entry point.
  OSStatus PrepareToQuit();

  // What the host does for the plug-in's requests.
  std::function<void(bool on)> onSetFullScreen;
  std::function<void(int width, int height)> onSetFullScreenOptions;
  // Returns a new handle with the current track's artwork and sets its file type, or null.
  std::function<Handle(OSType* format)> coverArt;

  // True while a message to the plug-in is being handled (the plug-in's own timers fire
  // outside any).
  bool inMessage() const { return m_MessageDepth > 0; }

  // With tracing on, every message but render and idle, and every host call, is one line on
  // standard error ("trace: vply ...").
  void SetTrace(bool on) { m_Trace = on; }

  // The last full-screen options asked for (0 until asked).
  int fullScreenWidth() const { return m_FullScreenWidth; }
  int fullScreenHeight() const { return m_FullScreenHeight; }

 private:
  static OSStatus HostProc(void* appCookie, OSType message, PlayerMessageInfo* info);
  OSStatus Answer(OSType message, PlayerMessageInfo* info);
  OSStatus Send(OSType message, VisualPluginMessageInfo* info);

  std::string m_Error;
  std::string m_PluginName;
  void* m_Library = nullptr;
  PluginMainProcPtr m_Main = nullptr;
  VisualPluginProcPtr m_Handler = nullptr;
  void* m_RefCon = nullptr;
  PlayerRegisterVisualPluginMessage m_Registration{};
  void Trace(OSType message, const VisualPluginMessageInfo* info) const;
  bool m_Trace = false;
  int m_FullScreenWidth = 0;
  int m_FullScreenHeight = 0;
  int m_MessageDepth = 0;
};

// Where the player looks for Marlivo.bundle: the given path, else the user's plug-in folder
// (toolbox/Folders.h: $XDG_DATA_HOME/marlivo-player/plug-ins), else the system plug-in folder
// of an installed player (PREFIX/lib/marlivo-player/plug-ins), else the build tree.  Empty when
// none exists.
std::string FindBundle(const std::string& given);

// `relative` taken from the folder of the running program (PREFIX/bin for an installed player),
// normalised; empty when the program's own path cannot be read.  Nothing is checked.
std::string FromProgramFolder(const char* relative);

}  // namespace player
