// The player's scripting interface: what the bundle's scripts may ask of the player and tell
// it to do.  Registered with the toolbox, so scripts call it as player.<name>(...):
//
//   current_track()        record of the current track (name, artist, album, album_artist,
//                          composer, genre, lyrics, year, number, count, disc, time "m:ss",
//                          duration_ms, compilation), or nothing when no track is chosen
//   album_tracks()         list of records (name, number, disc, time) of the current album in
//                          album order, or nothing
//   is_compilation()       whether the current album is a compilation
//   fullscreen_target()    whether the visualizer shows full screen when it is switched on
//   set_visualizer(on)     shows or hides the visualizer
//   set_fullscreen(on)     switches full screen (and shows the visualizer when turning it on)
//   set_small_window(on)   the small player form of the window, or the full window
//   next_track()           plays the next track
//   escape_key()           what the player does with the escape key
//   safe_view()            the view that is safe to switch from: full window, not full screen,
//                          the first view button
#pragma once

#include "player/library/Track.h"

namespace player {

class ScriptablePlayer {
 public:
  virtual ~ScriptablePlayer() = default;
  virtual const Track* ScriptCurrentTrack() const = 0;
  virtual const Album* ScriptCurrentAlbum() const = 0;
  virtual bool ScriptFullScreenTarget() const = 0;
  virtual void ScriptSetVisualizer(bool on) = 0;
  virtual void ScriptSetFullScreen(bool on) = 0;
  virtual void ScriptSetSmallWindow(bool on) = 0;
  virtual void ScriptNextTrack() = 0;
  virtual void ScriptEscapeKey() = 0;
  virtual void ScriptSafeView() = 0;
};

// A player whose window and view handlers do nothing (no full-screen target): what a tool, a
// benchmark or a test needs that only answers with its track and album.
class QuietScriptablePlayer : public ScriptablePlayer {
 public:
  bool ScriptFullScreenTarget() const override { return false; }
  void ScriptSetVisualizer(bool) override {}
  void ScriptSetFullScreen(bool) override {}
  void ScriptSetSmallWindow(bool) override {}
  void ScriptNextTrack() override {}
  void ScriptEscapeKey() override {}
  void ScriptSafeView() override {}
};

// Registers every handler above for `player`, which must outlive the registration.
void RegisterScriptingInterface(ScriptablePlayer& player);
void UnregisterScriptingInterface();

}  // namespace player
