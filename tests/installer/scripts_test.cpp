// The installer's three scripts run by the script runner against a real player: the check
// says whether one runs, the quit script makes it quit and waits until it has, the
// demonstration starts the player with the installed Marlivo; and the runner's refusals.
#include <gtest/gtest.h>

#include <QFile>

#include "tests/installer/InstallerHome.h"
#include "tests/support/TestSupport.h"

namespace {

using installertest::InstallerHome;
using installertest::ReadFile;
using installertest::ScriptPath;
using installertest::ScriptRunner;
using installertest::WriteFile;

class Scripts : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(home.valid());
  }
  InstallerHome home;
};

TEST_F(Scripts, WithoutAPlayerTheCheckAndTheQuitSayFalse) {
  for (const char* script : {"iTunesCheck.scpt", "iTunesQuit.scpt"}) {
    const auto result = home.RunScript(script);
    EXPECT_EQ(result.exitCode, 0) << script << ": " << result.err;
    EXPECT_EQ(result.out, "false\n") << script;
  }
}

TEST_F(Scripts, CheckSeesARunningPlayerAndQuitEndsIt) {
  QProcess* player = home.StartPlayer();
  ASSERT_TRUE(home.WaitForPlayer(true));
  auto result = home.RunScript("iTunesCheck.scpt");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "true\n");

  result = home.RunScript("iTunesQuit.scpt");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "true\n");
  // The script returns once the player no longer answers; the player ends as from its menu.
  EXPECT_EQ(home.PlayerPid(), 0);
  ASSERT_TRUE(player->waitForFinished(30000));
  EXPECT_EQ(player->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player->exitCode(), 0) << player->readAllStandardError().toStdString();
  EXPECT_EQ(home.RunScript("iTunesCheck.scpt").out, "false\n");
}

// The demonstration starts a player of its own, which loads the bundle the installer put in place.
TEST_F(Scripts, DemoStartsThePlayerWithTheInstalledMarlivo) {
  ASSERT_EQ(home.RunInstaller({"--install"}).exitCode, 0);
  // The started player writes where the runner does: into these files.
  const std::string out = home.root() + "/demo.out", err = home.root() + "/demo.err";
  QProcess runner;
  runner.setStandardOutputFile(QString::fromStdString(out));
  runner.setStandardErrorFile(QString::fromStdString(err));
  runner.start(QString::fromStdString(ScriptRunner()), {QString::fromStdString(ScriptPath("Demo.scpt"))});
  ASSERT_TRUE(runner.waitForFinished(30000));
  EXPECT_EQ(runner.exitCode(), 0) << ReadFile(err);
  ASSERT_TRUE(home.WaitForPlayer(true)) << ReadFile(err);

  const auto quit = home.RunScript("iTunesQuit.scpt");
  EXPECT_EQ(quit.out, "true\n") << quit.err;
  ASSERT_TRUE(home.WaitForPlayer(false));
  const std::string said = ReadFile(out);
  EXPECT_EQ(said.rfind("true\n", 0), 0u) << said;
  EXPECT_NE(said.find("\" from " + home.installed() + "\n"), std::string::npos) << said;
}

struct Refusal {
  const char* name;
  const char* content;  // null: no file at all
  const char* reason;
  const char* bundleScript = nullptr;  // instead: this compiled script of the carried bundle
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RunnerRefuses : public Scripts, public ::testing::WithParamInterface<Refusal> {};

// The scripting component may say more before it; the runner's own line comes last.
TEST_P(RunnerRefuses, WithALastLineNamingTheScript) {
  const Refusal& r = GetParam();
  const std::string path = r.bundleScript ? installertest::CarriedBundle() + "/Contents/Resources/" + r.bundleScript
                                          : home.root() + "/it's a \"script\".scpt";
  if (r.content) WriteFile(path, r.content);
  const auto result = home.Run(ScriptRunner(), {QString::fromStdString(path)});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  ASSERT_FALSE(result.err.empty());
  ASSERT_EQ(result.err.back(), '\n');
  const std::size_t start = result.err.rfind('\n', result.err.size() - 2);
  const std::string last = result.err.substr(start == std::string::npos ? 0 : start + 1);
  EXPECT_EQ(last.rfind("marlivo-script-runner: " + path + ": ", 0), 0u) << result.err;
  EXPECT_NE(last.find(r.reason), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Scripts, RunnerRefuses,
                         ::testing::Values(Refusal{"MissingFile", nullptr, "cannot be read"},
                                           Refusal{"SourceText", "function run() return true end\n",
                                                   "not a compiled script"},
                                           Refusal{"EmptyFile", "", "not a compiled script"},
                                           // A compiled script with handlers, but none called run.
                                           Refusal{"NoRunHandler", nullptr, "has no run handler", "Songlist.scpt"}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(Scripts, RunnerWantsExactlyOneArgument) {
  EXPECT_EQ(home.Run(ScriptRunner(), {}).exitCode, 2);
  EXPECT_EQ(home.Run(ScriptRunner(), {"a", "b"}).exitCode, 2);
}

}  // namespace
