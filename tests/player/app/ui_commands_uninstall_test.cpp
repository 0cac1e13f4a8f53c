// The real player with an installed copy of the real bundle, headless, in a home folder with
// spaces and quotes in its path: the uninstaller, reached through the preferences and its sheet,
// removes the plug-in's files and settings and nothing else, and the player then quits by itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <fstream>
#include <string>

#include "tests/player/app/ui_e2e_support.h"
#include "toolbox/Launch.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

const char* const kScenario = R"(# uninstall from the preferences
play album 1 track 1
wait 300
plugin-menu "Marlivo Preferences…"
wait 10
control ADVN 0 1
wait 10
control unin 0 1
wait 10
control unok 0 1
wait 600
capture still-running.png
)";

TEST(UninstallEndToEnd, RemovesMarlivoAndNothingElseThenThePlayerQuits) {
  const uie2e::Folders f = uie2e::MakeFolders("uninstall", "Ana's \"home\" folder");
  const std::string plugins = f.data + "/marlivo-player/plug-ins";
  const std::string bundle = plugins + "/Marlivo.bundle";
  std::string why;
  ASSERT_TRUE(toolbox::CopyBundle(testsupport::BuildDir() + "/Marlivo.bundle", bundle, &why)) << why;
  const std::string support = f.data + "/Marlivo";
  QDir().mkpath(QString::fromStdString(support + "/cache"));
  std::ofstream(support + "/cache/covers") << "x";
  const std::string outside = f.home + "/Music";
  QDir().mkpath(QString::fromStdString(outside + "/Albums"));
  std::ofstream(outside + "/Albums/song.flac") << "x";
  ASSERT_EQ(::symlink(outside.c_str(), (bundle + "/Contents/Resources/Music").c_str()), 0);
  QDir().mkpath(QString::fromStdString(plugins + "/Other.bundle"));
  std::ofstream(plugins + "/Other.bundle/keep") << "x";

  const auto result = uie2e::RunScenario(f, kScenario, bundle);
  ASSERT_FALSE(result.crashed) << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("scenario.txt:"), std::string::npos) << result.err;
  // It quit before the scenario's end.
  EXPECT_TRUE(QImage(QString::fromStdString(f.captures + "/still-running.png")).isNull());
  EXPECT_NE(result.out.find("scenario ran"), std::string::npos) << result.out;

  EXPECT_FALSE(Exists(bundle));
  EXPECT_FALSE(Exists(support));
  EXPECT_TRUE(Exists(outside + "/Albums/song.flac"));
  EXPECT_TRUE(Exists(plugins + "/Other.bundle/keep"));
  bool present = true;
  uie2e::StoredSetting(f.config, "Version", &present);
  EXPECT_FALSE(present) << "the settings were written back";
  uie2e::StoredSetting(f.config, "Layout", &present);
  EXPECT_FALSE(present);
}

}  // namespace
