// The user's Mac folders mapped to XDG places: the plug-in and application-support folders
// under $XDG_DATA_HOME or ~/.local/share, every other path refused, and the runtime folder
// used only when it is this user's alone.
#include "toolbox/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sets or unsets environment variables for one test and puts the old values back after it.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it) {
      if (it->had)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
    }
  }
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    m_Saved.push_back({name, old != nullptr, old ? old : ""});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

 private:
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> m_Saved;
};

struct MapCase {
  const char* name;
  const char* home;      // null: unset
  const char* dataHome;  // null: unset
  const char* macPath;
  const char* expected;  // "" when the path must be refused
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class UserFolderMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(UserFolderMapping, MapsOrRefuses) {
  const MapCase& c = GetParam();
  ScopedEnvironment env;
  env.Set("HOME", c.home);
  env.Set("XDG_DATA_HOME", c.dataHome);
  EXPECT_EQ(toolbox::UserFolderPath(std::string(c.macPath)), c.expected);
  char buffer[512];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(toolbox::UserFolderPath(c.macPath, buffer, sizeof buffer), c.expected[0] != '\0');
  EXPECT_STREQ(buffer, c.expected);
}

constexpr char kBundle[] = "Library/iTunes/iTunes Plug-ins/Marlivo.bundle";

INSTANTIATE_TEST_SUITE_P(
    Paths, UserFolderMapping,
    ::testing::Values(
        MapCase{"PlugInUnderLocalShare", "/home/ann", nullptr, kBundle,
                "/home/ann/.local/share/marlivo-player/plug-ins/Marlivo.bundle"},
        MapCase{"PlugInFolderItself", "/home/ann", nullptr, "Library/iTunes/iTunes Plug-ins",
                "/home/ann/.local/share/marlivo-player/plug-ins"},
        MapCase{"ApplicationSupportWithTilde", "/home/ann", nullptr, "~/Library/Application Support/Marlivo",
                "/home/ann/.local/share/Marlivo"},
        MapCase{"ApplicationSupportUnderHome", "/home/ann", nullptr, "/home/ann/Library/Application Support/Marlivo",
                "/home/ann/.local/share/Marlivo"},
        MapCase{"HomeWithTrailingSlash", "/home/ann/", nullptr, "/home/ann/Library/Application Support/Marlivo",
                "/home/ann/.local/share/Marlivo"},
        MapCase{"DoubleSlashesCollapse", "/home/ann", nullptr, "Library//iTunes/iTunes Plug-ins//Marlivo.bundle/",
                "/home/ann/.local/share/marlivo-player/plug-ins/Marlivo.bundle"},
        MapCase{"DataHomeWins", "/home/ann", "/srv/data/", kBundle, "/srv/data/marlivo-player/plug-ins/Marlivo.bundle"},
        MapCase{"RelativeDataHomeIgnored", "/home/ann", "data", kBundle,
                "/home/ann/.local/share/marlivo-player/plug-ins/Marlivo.bundle"},
        MapCase{"EmptyDataHomeIgnored", "/home/ann", "", kBundle,
                "/home/ann/.local/share/marlivo-player/plug-ins/Marlivo.bundle"},
        MapCase{"DataHomeWithoutHome", nullptr, "/srv/data", kBundle,
                "/srv/data/marlivo-player/plug-ins/Marlivo.bundle"},
        MapCase{"OddLettersKept", "/tmp/it's \"my\" Über home", nullptr, "~/Library/Application Support/Marlivo",
                "/tmp/it's \"my\" Über home/.local/share/Marlivo"},
        MapCase{"NoHomeNoDataHome", nullptr, nullptr, kBundle, ""},
        MapCase{"RelativeHome", "home/ann", nullptr, kBundle, ""},
        MapCase{"UnmappedLibraryFolder", "/home/ann", nullptr, "Library/Preferences/Marlivo.plist", ""},
        MapCase{"ParentOfPlugInFolder", "/home/ann", nullptr, "Library/iTunes", ""},
        MapCase{"NameThatOnlyStartsAlike", "/home/ann", nullptr, "Library/iTunes/iTunes Plug-ins Old/Marlivo.bundle",
                ""},
        MapCase{"DotDotLeavesTheFolder", "/home/ann", nullptr, "Library/Application Support/../../.ssh", ""},
        MapCase{"DotComponent", "/home/ann", nullptr, "Library/Application Support/./Marlivo", ""},
        MapCase{"OtherAbsolutePath", "/home/ann", nullptr, "/Library/Receipts/Marlivo.pkg", ""},
        MapCase{"HomeThatOnlyStartsAlike", "/home/ann", nullptr, "/home/anna/Library/Application Support/Marlivo", ""}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

TEST(UserFolderMapping, ResultThatDoesNotFitIsRefusedWhole) {
  ScopedEnvironment env;
  env.Set("HOME", "/home/ann");
  env.Set("XDG_DATA_HOME", nullptr);
  const std::string full = toolbox::UserFolderPath(std::string(kBundle));
  char exact[256];
  ASSERT_LT(full.size(), sizeof exact);
  EXPECT_TRUE(toolbox::UserFolderPath(kBundle, exact, full.size() + 1));
  EXPECT_EQ(exact, full);
  char small[256];
  std::memset(small, 'x', sizeof small);
  EXPECT_FALSE(toolbox::UserFolderPath(kBundle, small, full.size()));
  EXPECT_STREQ(small, "");
  EXPECT_FALSE(toolbox::UserFolderPath(nullptr, small, sizeof small));
}

TEST(UserRuntimeFolder, UsesThePrivateXdgFolder) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString();
  ASSERT_EQ(::chmod(path.c_str(), 0700), 0);
  ScopedEnvironment env;
  env.Set("XDG_RUNTIME_DIR", path.c_str());
  EXPECT_EQ(toolbox::UserRuntimeFolder(), path);
}

// A runtime folder others may enter, or a link to one, would let them reach the user's sockets.
TEST(UserRuntimeFolder, PassesOverAnXdgFolderOthersCanEnter) {
  QTemporaryDir dir;
  const std::string open = dir.path().toStdString() + "/open";
  const std::string link = dir.path().toStdString() + "/link";
  const std::string closed = dir.path().toStdString() + "/closed";
  ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(closed.c_str(), link.c_str()), 0);
  const std::string fallback = "/tmp/marlivo-" + std::to_string(::geteuid());
  for (const std::string& bad : {open, link, std::string("relative/run")}) {
    ScopedEnvironment env;
    env.Set("XDG_RUNTIME_DIR", bad.c_str());
    std::string why;
    const std::string used = toolbox::UserRuntimeFolder(&why);
    EXPECT_NE(used, bad);
    // The replacement is this user's own folder, or nothing at all with a reason.
    if (used.empty())
      EXPECT_FALSE(why.empty());
    else
      EXPECT_EQ(used, fallback);
  }
}

}  // namespace
