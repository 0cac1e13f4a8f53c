// marlivo-installer --install in a home whose path has spaces, quotes and letters beyond ASCII:
// a first install, a replacing one, a failed one that keeps the old bundle, a link at the
// destination, the player that finds what was installed, and the check of a running player.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QImage>

#include "tests/installer/InstallerHome.h"
#include "tests/support/TestSupport.h"

namespace {

using installertest::CarriedBundle;
using installertest::Exists;
using installertest::InstallerHome;
using installertest::ReadFile;
using installertest::Tree;
using installertest::WriteFile;

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class Unattended : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(home.valid());
    ASSERT_FALSE(Tree(CarriedBundle()).empty()) << "the installer bundle carries Marlivo.bundle";
  }

  // An older bundle in place, with a file the carried one does not have.
  void InstallOld() {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home.installed() + "/Contents/Linux")));
    WriteFile(home.installed() + "/Contents/Info.plist", "<plist>old</plist>");
    WriteFile(home.installed() + "/Contents/Linux/stale.so", "only in the old bundle");
  }

  InstallerHome home;
};

TEST_F(Unattended, FirstInstallPutsTheBundleInThePlugInFolderAndTouchesNothingElse) {
  const auto result = home.RunInstaller({"--install"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Lines(result.out), 1) << result.out;
  EXPECT_NE(result.out.find("installed Marlivo in " + home.installed()), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("marlivo-player loads it when it starts"), std::string::npos) << result.out;
  EXPECT_TRUE(installertest::SameTree(home.installed(), CarriedBundle()));
  // The home holds the plug-in's folders and nothing else.
  const std::string bundle = ".local/share/marlivo-player/plug-ins/Marlivo.bundle";
  for (const auto& [path, kind] : Tree(home.home())) {
    const bool onTheWay = path.empty() || (bundle + "/").rfind(path + "/", 0) == 0;
    const bool inside = path.rfind(bundle + "/", 0) == 0;
    EXPECT_TRUE(onTheWay || inside) << "unexpected in the home: " << path;
  }
}

TEST_F(Unattended, ReplacingInstallRemovesTheOldBundleWhole) {
  InstallOld();
  WriteFile(home.plugInsFolder() + "/Another.bundle", "another plug-in");
  const auto result = home.RunInstaller({"--install"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(installertest::SameTree(home.installed(), CarriedBundle()));
  EXPECT_FALSE(Exists(home.installed() + "/Contents/Linux/stale.so"));
  EXPECT_EQ(ReadFile(home.plugInsFolder() + "/Another.bundle"), "another plug-in");
  EXPECT_EQ(QDir(QString::fromStdString(home.plugInsFolder()))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"Another.bundle", "Marlivo.bundle"}));
}

TEST_F(Unattended, FailedCopyKeepsTheOldBundleAndSaysWhyOnOneLine) {
  InstallOld();
  const auto before = Tree(home.installed());
  ASSERT_EQ(::chmod(home.plugInsFolder().c_str(), 0555), 0);
  const auto result = home.RunInstaller({"--install"}, /*unprivileged=*/true);
  ::chmod(home.plugInsFolder().c_str(), 0755);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_FALSE(result.crashed);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Lines(result.err), 1) << result.err;
  EXPECT_NE(result.err.find("not installed"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(home.plugInsFolder()), std::string::npos) << result.err;
  EXPECT_TRUE(Tree(home.installed()) == before) << "the old bundle changed";
}

TEST_F(Unattended, LinkAtTheDestinationIsReplacedNotFollowed) {
  const std::string elsewhere = home.root() + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(elsewhere)));
  WriteFile(elsewhere + "/keep.txt", "keep me");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home.plugInsFolder())));
  ASSERT_EQ(::symlink(elsewhere.c_str(), home.installed().c_str()), 0);
  const auto result = home.RunInstaller({"--install"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(installertest::SameTree(home.installed(), CarriedBundle()));
  EXPECT_EQ(Tree(elsewhere), (std::map<std::string, std::string>{{"", "folder"}, {"keep.txt", "file keep me"}}));
}

TEST_F(Unattended, WithoutAHomeItSaysSoAndInstallsNothing) {
  unsetenv("HOME");
  const auto result = home.RunInstaller({"--install"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Lines(result.err), 1) << result.err;
  EXPECT_NE(result.err.find("HOME"), std::string::npos) << result.err;
}

TEST_F(Unattended, UnknownArgumentIsRefused) {
  const auto result = home.RunInstaller({"--instal"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("--instal"), std::string::npos) << result.err;
  EXPECT_FALSE(Exists(home.installed()));
}

// The player given no --plugin loads the installed bundle, says so, and draws with it.
TEST_F(Unattended, PlayerFindsAndShowsTheInstalledBundle) {
  ASSERT_EQ(home.RunInstaller({"--install"}).exitCode, 0);
  const std::string frames = home.root() + "/frames";
  const auto result = home.Run(testsupport::BuildDir() + "/marlivo-player",
                               {"--headless", "--frames", "24", "--capture-every", "24", "--size", "160x120",
                                "--capture", QString::fromStdString(frames)});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("\" from " + home.installed() + "\n"), std::string::npos) << result.out;
  const QImage frame(QString::fromStdString(frames + "/frame-000024.png"));
  ASSERT_FALSE(frame.isNull());
  int lit = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) lit += qGray(frame.pixel(x, y)) > 64;
  EXPECT_GT(lit, frame.width() * frame.height() / 50) << "the plug-in draws in the player";
}

TEST_F(Unattended, TellsWhetherThePlayerIsRunning) {
  home.StartPlayer();
  ASSERT_TRUE(home.WaitForPlayer(true));
  const auto result = home.RunInstaller({"--install"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Lines(result.out), 1) << result.out;
  EXPECT_NE(result.out.find("marlivo-player is running: quit it and start it again"), std::string::npos) << result.out;
}

// A control socket of another user's cannot be believed either way: the check says it cannot
// tell whether the player runs, never that it does not.
TEST_F(Unattended, AControlSocketOfAnotherUserCannotTell) {
  std::string why;
  if (!home.StartForeignSocket(&why)) GTEST_SKIP() << why;
  const auto check = home.RunScript("iTunesCheck.scpt");
  EXPECT_EQ(check.exitCode, 1) << check.out;
  EXPECT_EQ(check.out, "");
  EXPECT_NE(check.err.find("cannot be told"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("belongs to another user"), std::string::npos) << check.err;
  const auto result = home.RunInstaller({"--install"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("whether marlivo-player is running could not be told"), std::string::npos) << result.out;
}

}  // namespace
