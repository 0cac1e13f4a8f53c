// The scenario steps that reach the plug-in's own menu and windows: their forms, the lines they
// refuse, and what a run hands the target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/scenario/Scenario.h"

namespace {

using player::ScenarioStep;
using Kind = ScenarioStep::Kind;

// Tests how plugin-menu and control lines are parsed and what running them does. A table of
// refused lines feeds one parameterised test, which parses each behind a good line and looks for
// the table's reason inside the error text. Lines in good form are then parsed together and run
// against a recording target, whose list of calls and the captured stderr are compared with what
// is expected.
struct BadLine {
  const char* name;
  const char* line;
  const char* why;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadLine; without it a failure would print the struct's raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class BadPluginSteps : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadPluginSteps, AreSkippedWithTheReason) {
  std::vector<std::string> errors;
  const auto steps = player::ParseScenario(std::string("wait 1\n") + GetParam().line + "\n", "p.txt", &errors);
  ASSERT_EQ(errors.size(), 1u) << GetParam().line;
  // Searching backwards from position 0 can only match at the start, so this is a starts-with
  // check.
  EXPECT_EQ(errors[0].rfind("p.txt:2: ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find(GetParam().why), std::string::npos) << errors[0];
  EXPECT_EQ(steps.size(), 1u);
}

// The arrow cases leave one level empty: the last in 4>, the first in >2, the middle one in 4>>2.
// FPS has three characters and LAYOUT six, so both miss the required four. The names become part
// of the test names and must be unique.
INSTANTIATE_TEST_SUITE_P(Lines, BadPluginSteps,
                         ::testing::Values(BadLine{"MenuWithoutItem", "plugin-menu", "wants: ITEM[>SUBITEM]"},
                                           BadLine{"MenuTwoWords", "plugin-menu Screen Layout",
                                                   "wants: ITEM[>SUBITEM]"},
                                           BadLine{"MenuEmptyLevel", "plugin-menu 4>", "an item at every level"},
                                           BadLine{"MenuEmptyFirstLevel", "plugin-menu >2", "an item at every level"},
                                           BadLine{"MenuDoubleArrow", "plugin-menu 4>>2", "an item at every level"},
                                           BadLine{"ControlTooFew", "control LAYT 0", "wants: SIGNATURE ID VALUE"},
                                           BadLine{"ControlShortSignature", "control FPS 0 1", "four characters"},
                                           BadLine{"ControlLongSignature", "control LAYOUT 0 1", "four characters"},
                                           BadLine{"ControlNegativeID", "control LAYT -1 1", "control ID"},
                                           BadLine{"ControlWordValue", "control LAYT 0 three", "control value"},
                                           BadLine{"ControlHugeValue", "control CDSZ 0 70000", "control value"}),
                         [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// Records the plug-in calls of a run; one of each kind fails, to see the failure reported.
struct Recorder : player::ScenarioTarget {
  // Levels and signatures stand in brackets, which keeps blanks inside them visible, as in
  // "control [FPS ] 0 -2".
  std::vector<std::string> calls;
  void Play() override {}
  bool PlayAlbumTrack(int, int) override { return true; }
  bool PlayPath(const std::string&) override { return true; }
  void Pause() override {}
  void Stop() override {}
  void Next() override {}
  void Previous() override {}
  void Seek(unsigned) override {}
  void Frame() override {}
  bool Capture(const std::string&) override { return true; }
  void MouseEvent(Mouse, int, int, int) override {}
  void Wheel(int, int, int) override {}
  void Key(const std::string&, unsigned) override {}
  void Resize(int, int) override {}
  void FullScreen(bool) override {}
  void ShowVisualizer(bool) override {}
  void SmallWindow(bool) override {}
  bool PluginMenu(const std::vector<std::string>& path, std::string* why) override {
    std::string call = "menu";
    for (const std::string& level : path) call += " [" + level + "]";
    calls.push_back(call);
    // The call is already recorded here, so a failing one shows up in the list too. The comma
    // expression fills in the reason and then returns false; path must hold at least one level.
    if (path[0] == "99") return *why = "no item 99", false;
    return true;
  }
  bool Control(const std::string& signature, int id, int value, std::string* why) override {
    calls.push_back("control [" + signature + "] " + std::to_string(id) + " " + std::to_string(value));
    if (signature == "NONE") return *why = "no open window has it", false;
    return true;
  }
};

TEST(PluginSteps, ARunHandsTheLevelsAndTheControlOverAndReportsFailures) {
  const char* text =
      "plugin-menu 4>2\n"
      "plugin-menu \"Screen Layout>Text Below the Case\"\n"
      "plugin-menu Toolbar\n"
      "plugin-menu 99\n"
      "control LAYT 0 3\n"
      "control \"FPS \" 0 -2\n"
      "control NONE 5 1\n";
  std::vector<std::string> errors;
  const auto steps = player::ParseScenario(text, "run.txt", &errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].kind, Kind::PluginMenu);
  EXPECT_EQ(steps[4].kind, Kind::Control);
  Recorder rec;
  testing::internal::CaptureStderr();
  // True even though two steps fail: a failure goes to stderr and the run carries on with the next
  // line.
  EXPECT_TRUE(player::RunScenario(steps, "run.txt", rec));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::vector<std::string> expected = {"menu [4] [2]",       "menu [Screen Layout] [Text Below the Case]",
                                             "menu [Toolbar]",     "menu [99]",
                                             "control [LAYT] 0 3", "control [FPS ] 0 -2",
                                             "control [NONE] 5 1"};
  EXPECT_EQ(rec.calls, expected);
  EXPECT_NE(err.find("run.txt:4: plugin-menu 99: no item 99"), std::string::npos) << err;
  EXPECT_NE(err.find("run.txt:7: control \"NONE\" 5: no open window has it"), std::string::npos) << err;
}

}  // namespace
