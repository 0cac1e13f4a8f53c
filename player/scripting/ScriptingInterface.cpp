#include "player/scripting/ScriptingInterface.h"

#include "player/library/TrackInfo.h"
#include "toolbox/host/HostScripting.h"

namespace player {

namespace {

using toolbox::HostScriptValue;
using Args = std::vector<HostScriptValue>;

const char* const kNames[] = {"current_track",  "album_tracks",   "is_compilation",   "fullscreen_target",
                              "set_visualizer", "set_fullscreen", "set_small_window", "next_track",
                              "escape_key",     "safe_view"};

// Tag text may end lines with CR LF; scripts see plain line feeds.
std::string Lines(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

HostScriptValue TrackRecord(const Track& t) {
  HostScriptValue r = HostScriptValue::Record();
  r.Field("name", HostScriptValue::Text(t.title))
      .Field("artist", HostScriptValue::Text(t.artist))
      .Field("album", HostScriptValue::Text(t.album))
      .Field("album_artist", HostScriptValue::Text(t.albumArtist))
      .Field("composer", HostScriptValue::Text(t.composer))
      .Field("genre", HostScriptValue::Text(t.genre))
      .Field("lyrics", HostScriptValue::Text(Lines(t.lyrics)))
      .Field("year", HostScriptValue::Integer(t.year))
      .Field("number", HostScriptValue::Integer(t.trackNumber))
      .Field("count", HostScriptValue::Integer(t.trackCount))
      .Field("disc", HostScriptValue::Integer(t.discNumber))
      .Field("time", HostScriptValue::Text(TimeText(t.duration_ms)))
      .Field("duration_ms", HostScriptValue::Integer(t.duration_ms))
      .Field("compilation", HostScriptValue::Boolean(t.compilation));
  return r;
}

// A switch handler: one boolean argument.
toolbox::HostScriptHandler Switch(const char* name, std::function<void(bool)> set) {
  std::string handlerName = name;
  return [handlerName, set](const Args& args) {
    if (args.size() != 1 || args[0].kind != HostScriptValue::Kind::Boolean)
      return HostScriptValue::Error(handlerName + " wants true or false");
    set(args[0].boolean);
    return HostScriptValue::Nothing();
  };
}

toolbox::HostScriptHandler Action(std::function<void()> act) {
  return [act](const Args&) {
    act();
    return HostScriptValue::Nothing();
  };
}

}  // namespace

void RegisterScriptingInterface(ScriptablePlayer& p) {
  using toolbox::RegisterHostScriptHandler;
  RegisterHostScriptHandler("current_track", [&p](const Args&) {
    const Track* t = p.ScriptCurrentTrack();
    return t ? TrackRecord(*t) : HostScriptValue::Nothing();
  });
  RegisterHostScriptHandler("album_tracks", [&p](const Args&) {
    const Album* album = p.ScriptCurrentAlbum();
    if (!album) return HostScriptValue::Nothing();
    std::vector<HostScriptValue> tracks;
    for (const Track& t : album->tracks) {
      HostScriptValue r = HostScriptValue::Record();
      r.Field("name", HostScriptValue::Text(t.title))
          .Field("number", HostScriptValue::Integer(t.trackNumber))
          .Field("disc", HostScriptValue::Integer(t.discNumber))
          .Field("time", HostScriptValue::Text(TimeText(t.duration_ms)));
      tracks.push_back(std::move(r));
    }
    return HostScriptValue::List(std::move(tracks));
  });
  RegisterHostScriptHandler("is_compilation", [&p](const Args&) {
    const Album* album = p.ScriptCurrentAlbum();
    return HostScriptValue::Boolean(album && album->compilation);
  });
  RegisterHostScriptHandler("fullscreen_target",
                            [&p](const Args&) { return HostScriptValue::Boolean(p.ScriptFullScreenTarget()); });
  RegisterHostScriptHandler("set_visualizer", Switch("set_visualizer", [&p](bool on) { p.ScriptSetVisualizer(on); }));
  RegisterHostScriptHandler("set_fullscreen", Switch("set_fullscreen", [&p](bool on) { p.ScriptSetFullScreen(on); }));
  RegisterHostScriptHandler("set_small_window",
                            Switch("set_small_window", [&p](bool on) { p.ScriptSetSmallWindow(on); }));
  RegisterHostScriptHandler("next_track", Action([&p] { p.ScriptNextTrack(); }));
  RegisterHostScriptHandler("escape_key", Action([&p] { p.ScriptEscapeKey(); }));
  RegisterHostScriptHandler("safe_view", Action([&p] { p.ScriptSafeView(); }));
}

void UnregisterScriptingInterface() {
  for (const char* name : kNames) toolbox::RegisterHostScriptHandler(name, nullptr);
}

}  // namespace player
