#include "player/scenario/Scenario.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace player {

namespace {

using Kind = ScenarioStep::Kind;

// Words of a line; "double quoted" words may hold spaces, and \" or \\ inside them.
bool Tokenize(const std::string& line, std::vector<std::string>* words, std::string* why) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          word.push_back(line[i++]);
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word.push_back(c);
        }
      }
      if (!closed) {
        *why = "a quoted word is not closed";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word.push_back(line[i++]);
    }
    words->push_back(word);
  }
  return true;
}

bool Int(const std::string& s, long min, long max, int* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // The whole word must be the number, not only what comes before a NUL byte in it.
  if (errno || end != s.c_str() + s.size() || v < min || v > max) return false;
  *out = int(v);
  return true;
}

bool OnOff(const std::string& s, const char* on, const char* off, bool* out) {
  if (s == on) return *out = true, true;
  if (s == off) return *out = false, true;
  return false;
}

constexpr long kMaxCoordinate = 32767;

bool ParseStep(const std::vector<std::string>& w, ScenarioStep* step, std::string* why) {
  const std::string& verb = w[0];
  std::size_t n = w.size();
  auto want = [&](std::size_t count, const char* form) {
    if (n == count) return true;
    *why = std::string("\"") + verb + "\" wants: " + form;
    return false;
  };
  auto point = [&](std::size_t at, int* x, int* y) {
    if (Int(w[at], -kMaxCoordinate, kMaxCoordinate, x) && Int(w[at + 1], -kMaxCoordinate, kMaxCoordinate, y))
      return true;
    *why = "coordinates must be whole numbers of pixels";
    return false;
  };
  // The key modifiers from word `first` to the end of the line.
  auto modifiers = [&](std::size_t first) {
    for (std::size_t i = first; i < n; ++i) {
      if (w[i] == "shift")
        step->modifiers |= kScenarioShift;
      else if (w[i] == "option")
        step->modifiers |= kScenarioOption;
      else if (w[i] == "command")
        step->modifiers |= kScenarioCommand;
      else if (w[i] == "control")
        step->modifiers |= kScenarioControl;
      else
        return *why = "unknown key modifier \"" + w[i] + "\"", false;
    }
    return true;
  };
  if (verb == "play") {
    if (n == 1) return step->kind = Kind::Play, true;
    if (n == 5 && w[1] == "album" && w[3] == "track") {
      step->kind = Kind::PlayAlbumTrack;
      if (Int(w[2], 1, 100000, &step->a) && Int(w[4], 1, 100000, &step->b)) return true;
      *why = "album and track are counted from 1";
      return false;
    }
    if (n == 3 && w[1] == "path") {
      step->kind = Kind::PlayPath;
      step->text = w[2];
      return true;
    }
    *why = "\"play\" wants nothing, \"album A track T\" or \"path PATH\"";
    return false;
  }
  if (verb == "pause" || verb == "stop" || verb == "next" || verb == "previous" || verb == "quit") {
    if (!want(1, "no arguments")) return false;
    step->kind = verb == "pause"      ? Kind::Pause
                 : verb == "stop"     ? Kind::Stop
                 : verb == "next"     ? Kind::Next
                 : verb == "previous" ? Kind::Previous
                                      : Kind::Quit;
    return true;
  }
  if (verb == "seek") {
    if (!want(2, "SECONDS")) return false;
    char* end = nullptr;
    double s = std::strtod(w[1].c_str(), &end);
    if (end != w[1].c_str() + w[1].size() || !std::isfinite(s) || s < 0 || s > 86400) {
      *why = "seek wants a number of seconds from 0";
      return false;
    }
    step->kind = Kind::Seek;
    step->seconds = s;
    return true;
  }
  if (verb == "wait" && n == 3 && w[1] == "heard") {
    step->kind = Kind::WaitHeard;
    if (Int(w[2], 0, 10000000, &step->a)) return true;
    *why = "wait heard wants a whole number of frames";
    return false;
  }
  if (verb == "wait") {
    if (!want(2, "FRAMES")) return false;
    step->kind = Kind::Wait;
    if (Int(w[1], 0, 10000000, &step->a)) return true;
    *why = "wait wants a whole number of frames";
    return false;
  }
  if (verb == "capture") {
    if (!want(2, "FILE.png")) return false;
    step->kind = Kind::Capture;
    step->text = w[1];
    return true;
  }
  if (verb == "mouse") {
    if (n < 4) return want(4, "down|move|up X Y [shift] [option] [command] [control]");
    if (w[1] == "down")
      step->kind = Kind::MouseDown;
    else if (w[1] == "move")
      step->kind = Kind::MouseMove;
    else if (w[1] == "up")
      step->kind = Kind::MouseUp;
    else
      return *why = "mouse wants down, move or up", false;
    if (!modifiers(4)) return false;
    return point(2, &step->a, &step->b);
  }
  if (verb == "click" || verb == "double-click" || verb == "secondary-click") {
    if (!want(3, "X Y")) return false;
    step->kind = verb == "click" ? Kind::Click : verb == "double-click" ? Kind::DoubleClick : Kind::SecondaryClick;
    return point(1, &step->a, &step->b);
  }
  if (verb == "drag") {
    if (n != 5 && n != 6) return want(5, "X1 Y1 X2 Y2 [FRAMES]");
    step->kind = Kind::Drag;
    if (!point(1, &step->a, &step->b) || !point(3, &step->c, &step->d)) return false;
    step->e = 10;
    if (n == 6 && !Int(w[5], 1, 100000, &step->e)) return *why = "drag frames are counted from 1", false;
    return true;
  }
  if (verb == "wheel") {
    if (!want(4, "X Y STEPS")) return false;
    step->kind = Kind::Wheel;
    if (!point(1, &step->a, &step->b)) return false;
    if (Int(w[3], -1000, 1000, &step->c)) return true;
    *why = "wheel steps must be a whole number from -1000 to 1000";
    return false;
  }
  if (verb == "key") {
    if (n < 2) return want(2, "NAME [shift] [option] [command] [control]");
    static const char* const kNamed[] = {"space", "escape", "return", "enter",     "tab",   "left",
                                         "right", "up",     "down",   "backspace", "delete"};
    bool known = w[1].size() == 1 && w[1][0] > ' ' && w[1][0] < 127;
    for (const char* k : kNamed) known = known || w[1] == k;
    if (!known) return *why = "unknown key \"" + w[1] + "\"", false;
    step->kind = Kind::Key;
    step->text = w[1];
    if (!modifiers(2)) return false;
    return true;
  }
  if (verb == "resize") {
    if (!want(3, "WIDTH HEIGHT")) return false;
    step->kind = Kind::Resize;
    if (Int(w[1], 64, 8192, &step->a) && Int(w[2], 64, 8192, &step->b)) return true;
    *why = "sizes go from 64 to 8192 pixels";
    return false;
  }
  if (verb == "fullscreen" || verb == "small-window") {
    if (!want(2, "on|off")) return false;
    step->kind = verb == "fullscreen" ? Kind::FullScreen : Kind::SmallWindow;
    if (OnOff(w[1], "on", "off", &step->on)) return true;
    return *why = verb + " wants on or off", false;
  }
  if (verb == "plugin-menu") {
    if (!want(2, "ITEM[>SUBITEM]")) return false;
    step->kind = Kind::PluginMenu;
    step->text = w[1];
    // Each level is a number or a text; none may be empty.
    std::size_t start = 0;
    while (true) {
      const std::size_t end = w[1].find('>', start);
      const std::string level = w[1].substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (level.empty()) return *why = "plugin-menu wants an item at every level of \"" + w[1] + "\"", false;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return true;
  }
  if (verb == "control") {
    if (!want(4, "SIGNATURE ID VALUE")) return false;
    step->kind = Kind::Control;
    if (w[1].size() != 4) return *why = "a control signature has four characters (quote one with a space)", false;
    step->text = w[1];
    if (!Int(w[2], 0, 32767, &step->a)) return *why = "a control ID is a whole number from 0 to 32767", false;
    if (!Int(w[3], -32768, 32767, &step->b))
      return *why = "a control value is a whole number from -32768 to 32767", false;
    return true;
  }
  if (verb == "menu") {
    if (!want(2, "\"TITLE>ITEM\"")) return false;
    step->kind = Kind::Menu;
    step->text = w[1];
    const std::size_t sep = w[1].find('>');
    if (sep == std::string::npos || sep == 0 || w[1].back() == '>')
      return *why = "menu wants a menu's title and an item, \"TITLE>ITEM\"", false;
    return true;
  }
  if (verb == "view") {
    if (!want(2, "list|album|visualizer")) return false;
    step->kind = Kind::View;
    step->a = w[1] == "list" ? 1 : w[1] == "album" ? 2 : w[1] == "visualizer" ? 3 : 0;
    if (step->a) return true;
    return *why = "view wants list, album or visualizer", false;
  }
  if (verb == "search") {
    if (!want(2, "TEXT (quoted when it has spaces, \"\" to clear)")) return false;
    step->kind = Kind::Search;
    step->text = w[1];
    return true;
  }
  if (verb == "volume") {
    if (!want(2, "PERCENT")) return false;
    step->kind = Kind::Volume;
    if (Int(w[1], 0, 100, &step->a)) return true;
    return *why = "volume wants a whole number from 0 to 100", false;
  }
  if (verb == "visualizer") {
    if (!want(2, "show|hide")) return false;
    step->kind = Kind::Visualizer;
    if (OnOff(w[1], "show", "hide", &step->on)) return true;
    return *why = "visualizer wants show or hide", false;
  }
  *why = "unknown step \"" + verb + "\"";
  return false;
}

// Control bytes of a scenario line as \xNN, so that a message quoting the line is shown whole
// (a NUL would end it) and cannot move the terminal's cursor.
std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out.push_back(char(c));
    }
  }
  return out;
}

void Report(const std::string& file, int line, const std::string& what) {
  std::fprintf(stderr, "marlivo-player: %s:%d: %s\n", file.c_str(), line, Printable(what).c_str());
}

// One frame, unless the run has to end (a frame limit, a quit signal); false then.
bool FrameUnlessFinished(ScenarioTarget& target) {
  if (target.Finished()) return false;
  target.Frame();
  return true;
}

}  // namespace

std::vector<ScenarioStep> ParseScenario(const std::string& text, const std::string& fileName,
                                        std::vector<std::string>* errors) {
  std::vector<ScenarioStep> steps;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::vector<std::string> words;
    std::string why;
    if (Tokenize(line, &words, &why) && words.empty()) continue;
    ScenarioStep step;
    step.line = number;
    // A NUL byte would cut a path or a number short where the line is used: such a line is
    // refused whole rather than read as the part before the NUL.
    if (why.empty() && line.find('\0') != std::string::npos) why = "the line holds a NUL byte";
    if (why.empty() && ParseStep(words, &step, &why)) {
      steps.push_back(step);
    } else if (errors) {
      errors->push_back(fileName + ":" + std::to_string(number) + ": " + Printable(why) + "; step skipped");
    }
  }
  return steps;
}

bool RunScenario(const std::vector<ScenarioStep>& steps, const std::string& fileName, ScenarioTarget& target) {
  using Mouse = ScenarioTarget::Mouse;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ScenarioStep& s = steps[i];
    if (target.Finished()) return false;
    target.upcoming = i + 1 < steps.size() ? &steps[i + 1] : nullptr;
    target.upcomingTaken = false;
    switch (s.kind) {
      case Kind::Play: target.Play(); break;
      case Kind::PlayAlbumTrack:
        if (!target.PlayAlbumTrack(s.a, s.b))
          Report(fileName, s.line, "there is no track " + std::to_string(s.b) + " of album " + std::to_string(s.a));
        break;
      case Kind::PlayPath:
        if (!target.PlayPath(s.text)) Report(fileName, s.line, "no track in the library at \"" + s.text + "\"");
        break;
      case Kind::Pause: target.Pause(); break;
      case Kind::Stop: target.Stop(); break;
      case Kind::Next: target.Next(); break;
      case Kind::Previous: target.Previous(); break;
      case Kind::Seek: target.Seek(unsigned(std::lround(s.seconds * 1000))); break;
      case Kind::Wait:
        for (int i = 0; i < s.a && !target.Finished(); ++i) target.Frame();
        break;
      case Kind::WaitHeard:
        for (int i = 0; i < s.a && !target.Heard() && !target.Finished(); ++i) target.Frame();
        if (!target.Heard() && !target.Finished())
          Report(fileName, s.line, "nothing was heard in " + std::to_string(s.a) + " frames");
        break;
      case Kind::Capture:
        if (!target.Capture(s.text)) Report(fileName, s.line, "cannot write the capture " + s.text);
        break;
      case Kind::MouseDown:
      case Kind::MouseMove:
      case Kind::MouseUp:
        target.mouseModifiers = s.modifiers;
        target.MouseEvent(s.kind == Kind::MouseDown   ? Mouse::Down
                          : s.kind == Kind::MouseMove ? Mouse::Move
                                                      : Mouse::Up,
                          s.a, s.b, s.kind == Kind::MouseMove ? 0 : 1);
        target.mouseModifiers = 0;
        break;
      case Kind::Click:
      case Kind::DoubleClick:
        // A frame limit can fall inside a step of several frames: the step stops there, but a
        // button it pressed is still released, so the plug-in does not quit in the middle of
        // a press.
        target.MouseEvent(Mouse::Down, s.a, s.b, 1);
        if (!FrameUnlessFinished(target)) {
          target.MouseEvent(Mouse::Up, s.a, s.b, 1);
          break;
        }
        target.MouseEvent(Mouse::Up, s.a, s.b, 1);
        if (s.kind == Kind::DoubleClick) {
          if (!FrameUnlessFinished(target)) break;
          target.MouseEvent(Mouse::Down, s.a, s.b, 2);
          const bool more = FrameUnlessFinished(target);
          target.MouseEvent(Mouse::Up, s.a, s.b, 2);
          if (!more) break;
        }
        FrameUnlessFinished(target);
        break;
      case Kind::SecondaryClick: {
        target.MouseEvent(Mouse::SecondaryDown, s.a, s.b, 1);
        const bool more = FrameUnlessFinished(target);
        target.MouseEvent(Mouse::SecondaryUp, s.a, s.b, 1);
        if (more) FrameUnlessFinished(target);
        break;
      }
      case Kind::Drag: {
        target.MouseEvent(Mouse::Down, s.a, s.b, 1);
        int x = s.a, y = s.b;
        bool more = true;
        for (int i = 1; i <= s.e && (more = FrameUnlessFinished(target)); ++i) {
          x = s.a + int(std::lround(double(s.c - s.a) * i / s.e));
          y = s.b + int(std::lround(double(s.d - s.b) * i / s.e));
          target.MouseEvent(Mouse::Move, x, y, 0);
        }
        if (more) more = FrameUnlessFinished(target);
        // Cut short, the button comes up where the drag had got to.
        target.MouseEvent(Mouse::Up, x, y, 1);
        if (more) FrameUnlessFinished(target);
        break;
      }
      case Kind::Wheel: target.Wheel(s.a, s.b, s.c); break;
      case Kind::Key: target.Key(s.text, s.modifiers); break;
      case Kind::Resize: target.Resize(s.a, s.b); break;
      case Kind::FullScreen: target.FullScreen(s.on); break;
      case Kind::Visualizer: target.ShowVisualizer(s.on); break;
      case Kind::SmallWindow: target.SmallWindow(s.on); break;
      case Kind::View: target.View(s.a); break;
      case Kind::Search: target.Search(s.text); break;
      case Kind::Volume: target.Volume(s.a); break;
      case Kind::PluginMenu: {
        std::vector<std::string> path;
        std::size_t start = 0;
        for (std::size_t end; (end = s.text.find('>', start)) != std::string::npos; start = end + 1)
          path.push_back(s.text.substr(start, end - start));
        path.push_back(s.text.substr(start));
        std::string why;
        if (!target.PluginMenu(path, &why)) Report(fileName, s.line, "plugin-menu " + s.text + ": " + why);
        break;
      }
      case Kind::Control: {
        std::string why;
        if (!target.Control(s.text, s.a, s.b, &why))
          Report(fileName, s.line, "control \"" + s.text + "\" " + std::to_string(s.a) + ": " + why);
        break;
      }
      case Kind::Menu:
        if (!target.ChooseMenu(s.text)) Report(fileName, s.line, "there is no menu item \"" + s.text + "\"");
        break;
      case Kind::Quit: return false;
    }
    // A pop-up menu that the step opened took the next line as its choice.
    if (target.upcomingTaken) ++i;
    target.upcoming = nullptr;
    target.upcomingTaken = false;
  }
  return true;
}

}  // namespace player
