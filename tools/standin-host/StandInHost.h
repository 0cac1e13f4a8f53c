// A host of its own for a scene made in process (the case viewer, the scene benchmark): the
// bundle registered so that the scene finds its resources and scripts, the player's scripting
// interface over one album whose first track is current, the artwork request answered from that
// track, and a port laid out like the player's (its 76-pixel bar above the visualizer area).
#pragma once

#include <QImage>

#include <string>

#include "player/library/LibraryScanner.h"
#include "player/scripting/ScriptingInterface.h"
#include "plugin/scene/C_CoverArt.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/VisualPlugin.h"

namespace standin {

// The scene with the user interface's part of the start done by the host.
class StandInScene : public C_CoverArt {
 public:
  // As the user interface does before the first port: the late set-up, then the visualizer's
  // context detached, so that the port attaches it and makes it current again.
  void BeforeFirstPort();
  void SkipIntro();
  bool Exchanging() const;
};

// The player as the bundle's scripts and the artwork request see it: one album, its first track.
class OneAlbumPlayer : public player::QuietScriptablePlayer {
 public:
  const player::Album* album = nullptr;
  const player::Track* ScriptCurrentTrack() const override;
  const player::Album* ScriptCurrentAlbum() const override;
};

// The bundle at `path` made known by its identifier; null when there is none.
CFBundleRef RegisterBundle(const std::string& path);

class StandInHost {
 public:
  // A port for a visualizer area of width x height; the scripting interface is registered for
  // `player` until the host goes.
  StandInHost(int width, int height);
  ~StandInHost();
  StandInHost(const StandInHost&) = delete;
  StandInHost& operator=(const StandInHost&) = delete;

  // The host's start of a plug-in: the init message, the user interface's part, the view shown
  // in the visualizer area, and no intro.
  void Start(StandInScene* scene);
  void Send(OSType message, VisualPluginMessageInfo* info);
  // One frame drawn, as the frame timer draws it.
  void Render();
  // The album's first track current and its play message sent.
  void Play(const player::Album& album);
  // The visualizer area as last presented.
  QImage Area() const;

  OneAlbumPlayer player;

 private:
  static OSStatus HostProc(void* cookie, OSType message, PlayerMessageInfo* info);

  int m_Width, m_Height;
  CGrafPtr m_Port = nullptr;
  StandInScene* m_Scene = nullptr;
};

}  // namespace standin
