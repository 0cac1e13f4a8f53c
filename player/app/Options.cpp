/*
 * Turns the argument list into an Options record and holds the fixed texts for the usage, help and
 * version. ParseOptions walks the arguments once from left to right, and numeric options go
 * through ParseInt, which leaves its target alone unless the text is a whole number in range. The
 * first bad argument ends the walk with one line in the error string. Checks that involve two
 * options, and the default frame count, wait until the walk is over, so the order of the options
 * does not matter to them.
 */
#include "player/app/Options.h"

#include <cerrno>
#include <cstdlib>

namespace player {
namespace {

// Writes the result only on success, so a refused number leaves the caller's default in place. The
// callers' bounds all fit an int, which is what makes the narrowing cast lossless.
bool ParseInt(const std::string& text, long min, long max, int* out) {
  // For empty text strtol returns 0 and stops at the terminator, which would pass as a real 0
  // wherever min allows it.
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success; an old value would make a good
  // number look refused.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The character where strtol stopped must be the terminator: "12x" stops at the x, and "abc"
  // stops at its first letter.
  if (errno != 0 || *end != 0 || value < min || value > max) return false;
  *out = int(value);
  return true;
}

}  // namespace

const char* Usage() {
  return "usage: marlivo-player [--plugin PATH] [--library DIR] [--headless] [--frames N]\n"
         "                      [--capture DIR] [--capture-every K] [--size WxH] [--scenario FILE]\n"
         "                      [--trace] [--url-log FILE] [--follow [NAME]] [--network-artwork]\n"
         "                      [--clock-start SECONDS] [--no-audio] [--audio-output NAME]\n"
         "       marlivo-player --help | --version\n";
}

// Every option of the usage, in its order, each on a line of its own; the manual page
// (dist/marlivo-player.1) says the same at more length.
const char* Help() {
  // The limits and defaults quoted here (64 to 8192, 800x500, 600 frames) are plain text; the
  // values in force are in ParseOptions and the Options initialisers, so change them together.
  return "marlivo-player plays a music folder and shows the Marlivo visual plug-in: a turning 3D CD\n"
         "case with the album's artwork and song list, and the track's text and lyrics beside it.\n"
         "\n"
         "Options:\n"
         "  --plugin PATH          the plug-in bundle to load (Marlivo.bundle); default: the user's\n"
         "                         plug-in folder ($XDG_DATA_HOME/marlivo-player/plug-ins), else\n"
         "                         the system one (PREFIX/lib/marlivo-player/plug-ins), else the\n"
         "                         build tree's; the start-up line \"plug-in ... from PATH\" names it\n"
         "  --library DIR          the music folder (FLAC, Ogg Vorbis/Opus, MP3, M4A, sub-folders\n"
         "                         included); default: the demo library\n"
         "  --headless             no window: render offscreen on a virtual clock of exactly\n"
         "                         1/120 s a frame (OpenGL still needs an X server: xvfb-run -a)\n"
         "  --frames N             quit after N frames (headless default 600)\n"
         "  --capture DIR          write the visualizer area as DIR/frame-NNNNNN.png\n"
         "  --capture-every K      capture every K-th frame only\n"
         "  --size WxH             the visualizer area in pixels, 64 to 8192 each way (800x500)\n"
         "  --scenario FILE        run the steps of FILE (play, wait, capture, click, key, menu...)\n"
         "  --trace                each message to the plug-in and each call it makes, on stderr\n"
         "  --url-log FILE         write the links and help page the plug-in opens to FILE\n"
         "  --follow [NAME]        no library: show what another player plays over MPRIS\n"
         "                         (org.mpris.MediaPlayer2.NAME; no NAME: whichever plays)\n"
         "  --network-artwork      with --follow, fetch a followed player's http(s) artwork\n"
         "  --clock-start SECONDS  headless: start the virtual clock at SECONDS\n"
         "  --no-audio             in a window, no sound: the silent clock of headless runs\n"
         "  --audio-output NAME    the sound's output: pulse, pipewire, alsa or null (no sound,\n"
         "                         the same clock); default: the desktop's sound server\n"
         "  --help, -h             this text\n"
         "  --version              the version\n"
         "\n"
         "Bad arguments, a missing or broken plug-in and a plug-in that refuses to start give one\n"
         "line on standard error and a non-zero exit.  More: man marlivo-player.\n";
}

// The compiler joins the two pieces, so MARLIVO_VERSION has to be a quoted string literal.
const char* Version() { return "marlivo-player " MARLIVO_VERSION; }

// Options are stored as they are met: after a false return the earlier ones are already set, and a
// repeated option keeps its last value.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as it stands, even one starting with dashes, and moves i so that the
    // loop does not read it again as an option.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a bad argument after --help still makes the call fail.
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (arg == "--trace") {
      options->trace = true;
    } else if (arg == "--follow") {
      options->follow = true;
      // The name is optional: a following argument that is no option is it.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        options->followName = args[++i];
        // An empty argument counts as a name and is refused here, not read as a missing one. Dots
        // may stand inside the name but not at either end.
        if (options->followName.empty() || options->followName.size() > 200 ||
            options->followName.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.") != std::string::npos ||
            options->followName.front() == '.' || options->followName.back() == '.') {
          *error = "--follow wants the end of a bus name such as mpv or vlc, not \"" + options->followName + "\"";
          return false;
        }
      }
    } else if (arg == "--no-audio") {
      options->noAudio = true;
    } else if (arg == "--audio-output") {
      if (!value(&options->audioOutput)) return false;
      // A name of libmpv's outputs, never its option syntax.
      if (options->audioOutput.empty() || options->audioOutput.size() > 32 ||
          options->audioOutput.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos) {
        *error = "--audio-output wants an output name such as pulse or null, not \"" + options->audioOutput + "\"";
        return false;
      }
    } else if (arg == "--network-artwork") {
      options->networkArtwork = true;
    } else if (arg == "--headless") {
      options->headless = true;
    } else if (arg == "--plugin") {
      if (!value(&options->plugin)) return false;
    } else if (arg == "--library") {
      if (!value(&options->library)) return false;
    } else if (arg == "--scenario") {
      if (!value(&options->scenario)) return false;
    } else if (arg == "--url-log") {
      if (!value(&options->urlLog)) return false;
    } else if (arg == "--capture") {
      if (!value(&options->captureDir)) return false;
    } else if (arg == "--frames") {
      if (!value(&v)) return false;
      // 0 is a valid count. The minimum also keeps -1 out, which stands for "not given" in the
      // default at the end.
      if (!ParseInt(v, 0, 100000000, &options->frames)) {
        *error = "--frames wants a whole number of frames, not \"" + v + "\"";
        return false;
      }
    } else if (arg == "--capture-every") {
      if (!value(&v)) return false;
      options->captureEverySet = true;
      // The minimum is 1 because the headless run takes the frame number modulo this value.
      if (!ParseInt(v, 1, 100000000, &options->captureEvery)) {
        *error = "--capture-every wants a whole number from 1, not \"" + v + "\"";
        return false;
      }
    } else if (arg == "--clock-start") {
      // Lets a headless run meet the millisecond counter's wrap (every 2^32 us, about 71.6
      // minutes) without running that long first.
      if (!value(&v)) return false;
      if (!ParseInt(v, 0, 1000000000, &options->clockStartSeconds)) {
        *error = "--clock-start wants a whole number of seconds, not \"" + v + "\"";
        return false;
      }
    } else if (arg == "--size") {
      if (!value(&v)) return false;
      // Splits at the first x: "800x500" gives 800 and 500, while "800x500x2" leaves "500x2" for
      // the height, which ParseInt refuses.
      const std::size_t x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 8192, &options->width) ||
          !ParseInt(v.substr(x + 1), 64, 8192, &options->height)) {
        *error = "--size wants WIDTHxHEIGHT with each from 64 to 8192, not \"" + v + "\"";
        return false;
      }
      // Set only once both halves have passed.
      options->sizeSet = true;
    } else {
      *error = "unknown option \"" + arg + "\"";
      return false;
    }
  }
  if (options->follow && !options->library.empty()) {
    *error = "--follow shows another player's music; it takes no --library";
    return false;
  }
  // A headless run ends by itself: after 600 frames, or after its scenario.
  if (options->headless && options->frames < 0 && options->scenario.empty()) options->frames = 600;
  // Without --frames, a windowed or scenario run leaves here with frames still -1, which PlayerApp
  // treats as no limit.
  return true;
}

}  // namespace player
