// The installed programs at work, run as a desktop runs them (no LD_LIBRARY_PATH, nothing of the
// build tree's environment): the player's command line, a headless run on its own bundle and
// demo library that draws what the build tree's player draws, the menu entry starting the player
// in a window, and the per-user installer copying the system's Marlivo for its user.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <regex>

#include "player/app/Options.h"
#include "tests/dist/Dist.h"
#include "tests/installer/InstallerHome.h"

namespace {

using disttest::Prefix;
using installertest::InstallerHome;

std::string Player(const std::string& prefix) { return prefix + "/bin/marlivo-player"; }
std::string SystemBundle(const std::string& prefix) { return prefix + "/lib/marlivo-player/plug-ins/Marlivo.bundle"; }
std::string Demo(const std::string& prefix) { return prefix + "/share/marlivo-player/demo"; }
std::string AppFile(const std::string& prefix, const std::string& name) {
  return prefix + "/lib/marlivo-player/MarlivoInstaller.app/Contents/" + name;
}

// ---- the command line ----

struct CommandLine {
  const char* name;
  QStringList arguments;
  int exitCode;
  std::string out;  // exactly, unless `outStarts`
  std::string err;
  bool outStarts = false;
};

void PrintTo(const CommandLine& c, std::ostream* os) { *os << c.name; }

class InstalledCommandLine : public ::testing::TestWithParam<CommandLine> {};

// Without a display: what --help and --version say needs none, and a refusal comes first.
TEST_P(InstalledCommandLine, SaysWhatPeopleExpect) {
  const CommandLine& c = GetParam();
  const auto result = disttest::Run(Player(Prefix()), c.arguments, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_FALSE(result.crashed);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  if (c.outStarts)
    EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
  else
    EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
}

const std::string kUsage = player::Usage();
const std::string kHelp = kUsage + "\n" + player::Help();

INSTANTIATE_TEST_SUITE_P(
    Arguments, InstalledCommandLine,
    ::testing::Values(
        CommandLine{"Version", {"--version"}, 0, "marlivo-player " MARLIVO_VERSION "\n", ""},
        CommandLine{"Help", {"--help"}, 0, kHelp, ""}, CommandLine{"ShortHelp", {"-h"}, 0, kHelp, ""},
        CommandLine{
            "UnknownOption", {"--frobnicate"}, 2, "", "marlivo-player: unknown option \"--frobnicate\"\n" + kUsage},
        CommandLine{"UnknownAfterGoodOnes",
                    {"--headless", "--frames", "3", "-x"},
                    2,
                    "",
                    "marlivo-player: unknown option \"-x\"\n" + kUsage},
        CommandLine{"MissingValue", {"--library"}, 2, "", "marlivo-player: --library needs a value\n" + kUsage},
        CommandLine{"NoDisplay",
                    {"--headless"},
                    1,
                    "",
                    "marlivo-player: no display; OpenGL needs an X server (run it under xvfb-run)\n"}),
    [](const ::testing::TestParamInfo<CommandLine>& info) { return std::string(info.param.name); });

// The usage, the help, the manual page and the README's player section name the same options.
TEST(InstalledCommandLine, HelpManualAndReadmeNameEveryOptionOfTheUsage) {
  const auto usage = disttest::OptionsNamedIn(kUsage);
  ASSERT_GE(usage.size(), 15u);
  // Each option of the help's list starts a line of its own.
  std::vector<std::string> listed;
  for (const std::string& option : disttest::OptionsNamedIn(player::Help()))
    if (std::string(player::Help()).find("\n  " + option) != std::string::npos) listed.push_back(option);
  std::sort(listed.begin(), listed.end());
  auto sortedUsage = usage;
  std::sort(sortedUsage.begin(), sortedUsage.end());
  EXPECT_EQ(listed, sortedUsage);

  const auto man =
      disttest::Run("man", {"-l", QString::fromStdString(Prefix() + "/share/man/man1/marlivo-player.1.gz")},
                    {{"MANWIDTH", "1000"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}});
  ASSERT_EQ(man.exitCode, 0) << man.err;
  const std::string options = man.out.substr(man.out.find("\nOPTIONS\n"));
  for (const std::string& option : usage)
    EXPECT_TRUE(std::regex_search(options, std::regex("\n {7}" + option + "[ ,\n]"))) << option << " in the manual";

  const std::string readme = disttest::ReadText(testsupport::SourceDir() + "/README.md");
  const std::size_t section = readme.find("\n## The player\n");
  ASSERT_NE(section, std::string::npos);
  const std::size_t end = readme.find("\n- ", section);
  EXPECT_EQ(disttest::OptionsNamedIn(readme.substr(section, end - section)), usage) << "the README's synopsis";
}

// ---- a headless run from the installed place ----

class InstalledPlayer : public ::testing::TestWithParam<bool> {
 protected:
  std::string prefix() const { return GetParam() ? disttest::DebPrefix() : Prefix(); }
};

TEST_P(InstalledPlayer, PlaysTheDemoOnItsOwnBundleAndDrawsWhatTheBuildTreeDraws) {
  const std::string home = testsupport::FreshPlayerHome();
  QDir().mkpath(QString::fromStdString(home + "/.config"));
  const std::string frames = testsupport::FreshDir("frames");
  const QStringList arguments = {"--headless", "--size", "320x200", "--frames", "360", "--capture-every", "360"};
  // LD_DEBUG=files names every shared object the run loads, on standard error.
  const auto run = disttest::Run(Player(prefix()), arguments + QStringList{"--capture", QString::fromStdString(frames)},
                                 {{"HOME", QString::fromStdString(home)},
                                  {"XDG_CONFIG_HOME", QString::fromStdString(home + "/.config")},
                                  {"XDG_DATA_HOME", QString::fromStdString(home + "/.local/share")},
                                  {"LD_DEBUG", "files"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("marlivo-player: plug-in \"Marlivo\" from " + SystemBundle(prefix()) + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE((run.out + run.err).find(Demo(prefix()) + ": 24 tracks in 7 albums"), std::string::npos) << run.out;

  std::vector<std::string> loaded;
  const std::regex init("calling init: ([^\n]+)");
  for (std::sregex_iterator it(run.err.begin(), run.err.end(), init), end; it != end; ++it)
    loaded.push_back(std::filesystem::path((*it)[1].str()).lexically_normal().string());
  ASSERT_FALSE(loaded.empty());
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), prefix() + "/lib/marlivo-player/libtoolbox.so"), loaded.end());
  for (const std::string& object : loaded) {
    if (object.rfind(MARLIVO_DIST_TEST_OUT "/", 0) == 0) continue;  // the installed tree lies in the build folder
    EXPECT_NE(object.rfind(testsupport::BuildDir() + "/", 0), 0u) << object << " is the build tree's";
    EXPECT_NE(object.rfind(testsupport::SourceDir() + "/", 0), 0u) << object << " is the source tree's";
  }

  // The same run of the build tree's player gives the same frame: the installed product is the one
  // the other tests test.
  const std::string built = testsupport::FreshDir("built-frames");
  const auto reference = testsupport::RunPlayer(arguments + QStringList{"--capture", QString::fromStdString(built)});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  const QImage installedFrame(QString::fromStdString(frames + "/frame-000360.png"));
  const QImage builtFrame(QString::fromStdString(built + "/frame-000360.png"));
  ASSERT_FALSE(builtFrame.isNull());
  EXPECT_EQ(installedFrame, builtFrame);
}

INSTANTIATE_TEST_SUITE_P(Trees, InstalledPlayer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Package" : "Install"; });

// ---- the menu entry and the installer ----

class InstalledDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(home.valid());
  }
  // Asks the running player to quit through the installed quit script, and says whether it did.
  void QuitPlayer() {
    const auto quit = disttest::Run(AppFile(Prefix(), "Linux/marlivo-script-runner"),
                                    {QString::fromStdString(AppFile(Prefix(), "Resources/iTunesQuit.scpt"))});
    EXPECT_EQ(quit.out, "true\n") << quit.err;
    EXPECT_TRUE(home.WaitForPlayer(false));
  }
  InstallerHome home;
};

// What a launcher does with the entry: the Exec line's program found on a PATH that holds the
// installed bin folder, started with the line's arguments and nothing else.
TEST_F(InstalledDesktop, MenuEntryStartsTheInstalledPlayerInAWindow) {
  const std::string entry = disttest::ReadText(disttest::DesktopFile(Prefix()));
  std::smatch exec;
  ASSERT_TRUE(std::regex_search(entry, exec, std::regex("\nExec=([^\n]*)\n")));
  QStringList words = QString::fromStdString(exec[1]).split(' ', Qt::SkipEmptyParts);
  words.erase(std::remove_if(words.begin(), words.end(), [](const QString& w) { return w.startsWith('%'); }),
              words.end());
  ASSERT_FALSE(words.isEmpty());
  const QString path = QString::fromStdString(Prefix() + "/bin") + ":/usr/bin:/bin";
  QString program = words.takeFirst();
  if (!program.startsWith('/')) {
    for (const QString& folder : path.split(':'))
      if (QFileInfo(folder + "/" + program).isExecutable()) {
        program = folder + "/" + program;
        break;
      }
  }
  ASSERT_EQ(program.toStdString(), Player(Prefix()));

  QProcess player;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LD_LIBRARY_PATH", "LD_PRELOAD", "DBUS_SESSION_BUS_ADDRESS"}) environment.remove(name);
  environment.insert("PATH", path);
  player.setProcessEnvironment(environment);
  const std::string out = home.root() + "/player.out";
  player.setStandardOutputFile(QString::fromStdString(out));
  player.start(program, words);
  ASSERT_TRUE(player.waitForStarted(10000));
  ASSERT_TRUE(home.WaitForPlayer(true)) << player.readAllStandardError().toStdString();
  QuitPlayer();
  ASSERT_TRUE(player.waitForFinished(30000));
  EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
  const std::string said = disttest::ReadText(out);
  EXPECT_NE(said.find("\" from " + SystemBundle(Prefix()) + "\n"), std::string::npos) << said;
}

// The installed installer copies the system's Marlivo into the user's plug-in folder, a folder of
// its own (not a link to the system's), and the installed player then loads the user's.
TEST_F(InstalledDesktop, InstallerCopiesTheSystemsMarlivoForTheUserAndThePlayerPrefersIt) {
  const auto install = disttest::Run(Prefix() + "/bin/marlivo-installer", {"--install"});
  ASSERT_EQ(install.exitCode, 0) << install.err;
  EXPECT_NE(install.out.find("installed Marlivo in " + home.installed()), std::string::npos) << install.out;
  EXPECT_EQ(installertest::Tree(home.installed())[""], "folder");
  EXPECT_TRUE(installertest::SameTree(home.installed(), SystemBundle(Prefix())));

  const auto run = disttest::Run(Player(Prefix()), {"--headless", "--frames", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\" from " + home.installed() + "\n"), std::string::npos) << run.out;
}

// The installed installer's demonstration starts the player installed beside it, on its demo
// library, even when that player is not on the PATH.
TEST_F(InstalledDesktop, DemonstrationStartsTheInstalledPlayer) {
  const std::string out = home.root() + "/demo.out", err = home.root() + "/demo.err";
  QProcess runner;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("LD_LIBRARY_PATH");
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  environment.insert("PATH", "/usr/bin:/bin");
  runner.setProcessEnvironment(environment);
  runner.setStandardOutputFile(QString::fromStdString(out));
  runner.setStandardErrorFile(QString::fromStdString(err));
  runner.start(QString::fromStdString(AppFile(Prefix(), "Linux/marlivo-script-runner")),
               {QString::fromStdString(AppFile(Prefix(), "Resources/Demo.scpt"))});
  ASSERT_TRUE(runner.waitForFinished(30000));
  EXPECT_EQ(runner.exitCode(), 0) << installertest::ReadFile(err);
  ASSERT_TRUE(home.WaitForPlayer(true)) << installertest::ReadFile(err);
  QuitPlayer();
  const std::string said = installertest::ReadFile(out) + installertest::ReadFile(err);
  EXPECT_NE(said.find("\" from " + SystemBundle(Prefix()) + "\n"), std::string::npos) << said;
  EXPECT_NE(said.find(Demo(Prefix()) + ": "), std::string::npos) << said;
}

}  // namespace
