// Scenario files: every step's form, bad lines skipped with their line number, and the order
// of calls a run makes.
#include "player/scenario/Scenario.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using player::ScenarioStep;
using Kind = ScenarioStep::Kind;

struct GoodCase {
  const char* line;
  Kind kind;
};

class GoodSteps : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodSteps, Parse) {
  std::vector<std::string> errors;
  auto steps = player::ParseScenario(GetParam().line, "s.txt", &errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(steps.size(), 1u) << GetParam().line;
  EXPECT_EQ(steps[0].kind, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GoodSteps,
    ::testing::Values(GoodCase{"play", Kind::Play}, GoodCase{"play album 2 track 1", Kind::PlayAlbumTrack},
                      GoodCase{"play path \"Mira Holm/Paper Satellites/03 Se\xC3\xB1or Static.mp3\"", Kind::PlayPath},
                      GoodCase{"pause", Kind::Pause}, GoodCase{"stop", Kind::Stop}, GoodCase{"next", Kind::Next},
                      GoodCase{"previous", Kind::Previous}, GoodCase{"seek 12.5", Kind::Seek},
                      GoodCase{"wait 120   # two seconds", Kind::Wait}, GoodCase{"wait heard 600", Kind::WaitHeard},
                      GoodCase{"capture a.png", Kind::Capture}, GoodCase{"mouse down 10 20", Kind::MouseDown},
                      GoodCase{"mouse move 11 21", Kind::MouseMove}, GoodCase{"mouse up 12 22", Kind::MouseUp},
                      GoodCase{"click 5 5", Kind::Click}, GoodCase{"double-click 5 5", Kind::DoubleClick},
                      GoodCase{"secondary-click 5 5", Kind::SecondaryClick}, GoodCase{"drag 1 2 3 4", Kind::Drag},
                      GoodCase{"drag 1 2 3 4 30", Kind::Drag}, GoodCase{"wheel 100 100 -3", Kind::Wheel},
                      GoodCase{"key space", Kind::Key}, GoodCase{"key f command shift", Kind::Key},
                      GoodCase{"resize 640 360", Kind::Resize}, GoodCase{"fullscreen on", Kind::FullScreen},
                      GoodCase{"visualizer hide", Kind::Visualizer}, GoodCase{"small-window on", Kind::SmallWindow},
                      GoodCase{"view list", Kind::View}, GoodCase{"view visualizer", Kind::View},
                      GoodCase{"search \"paper sat\"", Kind::Search}, GoodCase{"search \"\"", Kind::Search},
                      GoodCase{"volume 0", Kind::Volume}, GoodCase{"volume 100", Kind::Volume},
                      GoodCase{"  quit\r", Kind::Quit}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return testsupport::ParamName(info.param.line); });

class BadSteps : public ::testing::TestWithParam<const char*> {};

TEST_P(BadSteps, SkippedWithTheirLine) {
  std::string text = std::string("wait 1\n") + GetParam() + "\nwait 2\n";
  std::vector<std::string> errors;
  auto steps = player::ParseScenario(text, "bad.txt", &errors);
  ASSERT_EQ(errors.size(), 1u) << GetParam();
  EXPECT_EQ(errors[0].rfind("bad.txt:2: ", 0), 0u) << errors[0];
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].a, 2);
  EXPECT_EQ(steps[1].line, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadSteps,
    ::testing::Values("dance", "play album 0 track 1", "play album x track 1", "play path", "pause now", "seek -1",
                      "seek soon", "wait", "wait -3", "wait 1.5", "wait heard", "wait heard soon", "mouse sideways 1 2",
                      "mouse down 1", "click 1 two", "drag 1 2 3", "drag 1 2 3 4 0", "wheel 1 2", "key", "key banana",
                      "key a hyper", "resize 10 10", "resize 640", "fullscreen maybe", "visualizer on", "capture",
                      "play path \"unclosed", "click 99999 1", "view", "view cover", "search", "search two words",
                      "volume", "volume 101", "volume -1", "volume loud"),
    [](const ::testing::TestParamInfo<const char*>& info) { return testsupport::ParamName(info.param); });

TEST(Scenario, EmptyLinesAndCommentsAreNoSteps) {
  std::vector<std::string> errors;
  auto steps = player::ParseScenario("# a demo\n\n   \n# end\n", "c.txt", &errors);
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(errors.empty());
}

TEST(Scenario, RandomTextNeverBreaksTheParser) {
  std::mt19937 random(7u);
  const std::string alphabet = "play album track path seek wait drag key 0123456789-. \"\\\n#\r\t\xC3\xA9\xFF";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 200; ++i) text.push_back(alphabet[random() % alphabet.size()]);
    std::vector<std::string> errors;
    auto steps = player::ParseScenario(text, "fuzz.txt", &errors);
    for (const auto& step : steps) EXPECT_GT(step.line, 0);
  }
}

class Recorder : public player::ScenarioTarget {
 public:
  std::vector<std::string> calls;
  // Like the player's --frames: finished once this many frames ran (no limit when negative).
  int frameLimit = -1;
  int frames = 0;
  bool Finished() const override { return frameLimit >= 0 && frames >= frameLimit; }
  void Play() override { calls.push_back("play"); }
  bool PlayAlbumTrack(int a, int t) override {
    calls.push_back("album " + std::to_string(a) + " " + std::to_string(t));
    return a == 1;
  }
  bool PlayPath(const std::string& p) override {
    calls.push_back("path " + p);
    return true;
  }
  void Pause() override { calls.push_back("pause"); }
  void Stop() override { calls.push_back("stop"); }
  void Next() override { calls.push_back("next"); }
  void Previous() override { calls.push_back("previous"); }
  void Seek(unsigned ms) override { calls.push_back("seek " + std::to_string(ms)); }
  void Frame() override {
    ++frames;
    if (!calls.empty() && calls.back().rfind("frames ", 0) == 0)
      calls.back() = "frames " + std::to_string(std::stoi(calls.back().substr(7)) + 1);
    else
      calls.push_back("frames 1");
  }
  bool Capture(const std::string& f) override {
    calls.push_back("capture " + f);
    return true;
  }
  void MouseEvent(Mouse what, int x, int y, int clicks) override {
    static const char* const names[] = {"down", "move", "up", "2down", "2up"};
    calls.push_back(std::string(names[int(what)]) + " " + std::to_string(x) + "," + std::to_string(y) +
                    (clicks > 1 ? " x2" : ""));
  }
  void Wheel(int x, int y, int steps) override { calls.push_back("wheel " + std::to_string(steps)); }
  void Key(const std::string& name, unsigned mods) override {
    calls.push_back("key " + name + " " + std::to_string(mods));
  }
  void Resize(int w, int h) override { calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }
  void FullScreen(bool on) override { calls.push_back(on ? "full on" : "full off"); }
  void ShowVisualizer(bool on) override { calls.push_back(on ? "vis on" : "vis off"); }
  void SmallWindow(bool on) override { calls.push_back(on ? "small on" : "small off"); }
  void View(int view) override { calls.push_back("view " + std::to_string(view)); }
  void Search(const std::string& text) override { calls.push_back("search " + text); }
  void Volume(int percent) override { calls.push_back("volume " + std::to_string(percent)); }
};

TEST(Scenario, RunMakesTheCallsInOrderAndStopsAtQuit) {
  const char* text =
      "play album 1 track 2\nwait 3\nseek 1.25\ndouble-click 10 20\ndrag 0 0 30 60 3\n"
      "key escape shift command\nplay album 9 track 1\nview album\nsearch \"blue birds\"\nvolume 35\n"
      "view visualizer\nquit\nnext\n";
  std::vector<std::string> errors;
  auto steps = player::ParseScenario(text, "run.txt", &errors);
  ASSERT_TRUE(errors.empty());
  Recorder rec;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(player::RunScenario(steps, "run.txt", rec));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("run.txt:7:"), std::string::npos) << err;
  std::vector<std::string> expected = {
      "album 1 2",     "frames 3",   "seek 1250",   "down 10,20",        "frames 1",  "up 10,20", "frames 1",
      "down 10,20 x2", "frames 1",   "up 10,20 x2", "frames 1",          "down 0,0",  "frames 1", "move 10,20",
      "frames 1",      "move 20,40", "frames 1",    "move 30,60",        "frames 1",  "up 30,60", "frames 1",
      "key escape 5",  "album 9 1",  "view 2",      "search blue birds", "volume 35", "view 3"};
  EXPECT_EQ(rec.calls, expected);
}

// A frame limit falls inside a step of many frames: the step stops at the limit, and a button
// it pressed comes up again (where a drag had got to) without another frame.
struct LimitCase {
  const char* name;
  const char* text;
  int limit;
  std::vector<std::string> calls;
};

class FrameLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FrameLimit, StopsInsideTheStep) {
  std::vector<std::string> errors;
  auto steps = player::ParseScenario(GetParam().text, "limit.txt", &errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  Recorder rec;
  rec.frameLimit = GetParam().limit;
  EXPECT_FALSE(player::RunScenario(steps, "limit.txt", rec));
  EXPECT_EQ(rec.frames, GetParam().limit);
  EXPECT_EQ(rec.calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FrameLimit,
    ::testing::Values(
        LimitCase{"LongDrag",
                  "drag 0 0 20000 0 10000\nnext\n",
                  3,
                  {"down 0,0", "frames 1", "move 2,0", "frames 1", "move 4,0", "frames 1", "move 6,0", "up 6,0"}},
        LimitCase{"DragAtItsRelease",
                  "drag 0 0 30 0 3\nnext\n",
                  4,
                  {"down 0,0", "frames 1", "move 10,0", "frames 1", "move 20,0", "frames 1", "move 30,0", "frames 1",
                   "up 30,0"}},
        LimitCase{"Click", "click 5 6\nnext\n", 1, {"down 5,6", "frames 1", "up 5,6"}},
        LimitCase{"DoubleClick",
                  "double-click 5 6\nnext\n",
                  2,
                  {"down 5,6", "frames 1", "up 5,6", "frames 1", "down 5,6 x2", "up 5,6 x2"}},
        LimitCase{"SecondaryClick", "secondary-click 5 6\nnext\n", 1, {"2down 5,6", "frames 1", "2up 5,6"}},
        LimitCase{"Wait", "wait 100000\nnext\n", 7, {"frames 7"}}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// A NUL byte inside a line: the line is refused whole (a number or a path would otherwise be
// read only up to it), and the message about it is whole and printable.
TEST(Scenario, ALineWithANulByteIsSkippedWithAWholeMessage) {
  const char raw[] = "wait 1\0junk\ncapture a.png\0../../x\nwa\x1bit 3\nwait 2\n";
  const std::string text(raw, sizeof raw - 1);
  std::vector<std::string> errors;
  auto steps = player::ParseScenario(text, "nul.txt", &errors);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].a, 2);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "nul.txt:1: the line holds a NUL byte; step skipped");
  EXPECT_EQ(errors[1], "nul.txt:2: the line holds a NUL byte; step skipped");
  EXPECT_EQ(errors[2], "nul.txt:3: unknown step \"wa\\x1Bit\"; step skipped");
}

}  // namespace
