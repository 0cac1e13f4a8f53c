// The player's command line.
#pragma once

#include <string>
#include <vector>

namespace player {

struct Options {
  std::string plugin;            // --plugin PATH: the bundle to load
  bool headless = false;         // --headless: render offscreen on the virtual clock
  int frames = -1;               // --frames N: quit after N frames (headless default 600)
  std::string captureDir;        // --capture DIR: write the visualizer area as PNG files
  int captureEvery = 1;          // --capture-every K
  bool captureEverySet = false;  // given: a scenario run captures every K-th frame too
  int width = 800;               // --size WxH: the visualizer area
  int height = 500;
  bool sizeSet = false;         // --size given: it wins over the window size the last run left
  bool noAudio = false;         // --no-audio: a window plays on the silent clock, as headless runs do
  std::string audioOutput;      // --audio-output NAME: libmpv's audio output (pulse, pipewire, alsa, null)
  std::string library;          // --library DIR: the music folder (default: the demo library)
  std::string scenario;         // --scenario FILE
  bool trace = false;           // --trace: each message to the plug-in and each host call, on stderr
  bool follow = false;          // --follow [NAME]: follow another player over MPRIS, no library
  std::string followName;       // its bus name suffix ("mpv"); empty: the one playing most recently
  bool networkArtwork = false;  // --network-artwork: a followed player's http(s) artwork may be fetched
  std::string urlLog;           // --url-log FILE: URLs the plug-in opens are written there, not opened
  int clockStartSeconds = 0;    // --clock-start SECONDS: where a headless run's virtual clock starts
  bool help = false;            // --help, -h: the usage and every option, on standard output
  bool version = false;         // --version: "marlivo-player VERSION"
};

// Fills `options` from the arguments (without the program name); false with one line in
// `error` when an argument is unknown, a value is missing or out of range.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);
// The synopsis, which follows a refusal's line; the help text, which follows the synopsis for
// --help; the version line, from the project's version.
const char* Usage();
const char* Help();
const char* Version();

}  // namespace player
