// What `cmake --install` puts under its prefix, and the Debian package the same: every part in its
// place, and programs that find the platform layer from where they lie, never in the build tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <filesystem>
#include <regex>
#include <set>

#include "tests/dist/Dist.h"

namespace {

using disttest::Prefix;

// A Program is a regular file that must also carry the rwxr-xr-x bits; a Link is judged as a link,
// by its text and by whether it leads anywhere.
enum class Kind { File, Program, Folder, Link };

// One row of kParts. `name` goes into a test's name, so it must be unique and hold only letters
// and digits; `target` stays null except for a Link.
struct Part {
  const char* name;
  std::string path;  // relative to the prefix
  Kind kind;
  const char* target = nullptr;  // a link's target, as written
};

// GoogleTest finds this by argument-dependent lookup and so prints a part's name instead of the
// raw bytes of the struct.
void PrintTo(const Part& part, std::ostream* os) { *os << part.name; }

// Must stay above kParts, which reads it while being built: such objects are initialised in the
// order they are written.
const std::string kIcon = MARLIVO_APP_ID;
// A link's target counts from the folder that holds the link: from
// MarlivoInstaller.app/Contents/Resources the three `..` climb to lib/marlivo-player, where
// plug-ins lies. A new row gives two new tests with no other change.
const std::vector<Part> kParts = {
    {"Player", "bin/marlivo-player", Kind::Program},
    {"InstallerCommand", "bin/marlivo-installer", Kind::Link,
     "../lib/marlivo-player/MarlivoInstaller.app/Contents/Linux/MarlivoInstaller"},
    {"PlatformLayer", "lib/marlivo-player/libtoolbox.so", Kind::File},
    {"BundleInfo", "lib/marlivo-player/plug-ins/Marlivo.bundle/Contents/Info.plist", Kind::File},
    {"BundleObject", "lib/marlivo-player/plug-ins/Marlivo.bundle/Contents/Linux/Marlivo.so", Kind::File},
    {"BundleScript", "lib/marlivo-player/plug-ins/Marlivo.bundle/Contents/Resources/Songlist.scpt", Kind::File},
    {"HelpPage", "lib/marlivo-player/plug-ins/Marlivo.bundle/Contents/Resources/help.html", Kind::File},
    {"Installer", "lib/marlivo-player/MarlivoInstaller.app/Contents/Linux/MarlivoInstaller", Kind::Program},
    {"ScriptRunner", "lib/marlivo-player/MarlivoInstaller.app/Contents/Linux/marlivo-script-runner", Kind::Program},
    {"InstallerInfo", "lib/marlivo-player/MarlivoInstaller.app/Contents/Info.plist", Kind::File},
    {"InstallerWindow", "lib/marlivo-player/MarlivoInstaller.app/Contents/Resources/main.ui", Kind::File},
    {"InstallerCheckScript", "lib/marlivo-player/MarlivoInstaller.app/Contents/Resources/iTunesCheck.scpt", Kind::File},
    {"CarriedBundle", "lib/marlivo-player/MarlivoInstaller.app/Contents/Resources/Marlivo.bundle", Kind::Link,
     "../../../plug-ins/Marlivo.bundle"},
    {"DemoLibrary", "share/marlivo-player/demo/Mira Holm/Paper Satellites", Kind::Folder},
    {"DesktopEntry", "share/applications/" + kIcon + ".desktop", Kind::File},
    {"Metainfo", "share/metainfo/" + kIcon + ".metainfo.xml", Kind::File},
    {"ManPage", "share/man/man1/marlivo-player.1.gz", Kind::File},
    {"HelpPageToRead", "share/doc/marlivo-player/help.html", Kind::File},
    {"ScalableIcon", "share/icons/hicolor/scalable/apps/" + kIcon + ".svg", Kind::File},
    {"Icon16", "share/icons/hicolor/16x16/apps/" + kIcon + ".png", Kind::File},
    {"Icon48", "share/icons/hicolor/48x48/apps/" + kIcon + ".png", Kind::File},
    {"Icon512", "share/icons/hicolor/512x512/apps/" + kIcon + ".png", Kind::File},
};

class InstalledPart : public ::testing::TestWithParam<std::tuple<Part, bool>> {};

TEST_P(InstalledPart, IsInItsPlace) {
  const auto& [part, fromPackage] = GetParam();
  const std::string path = (fromPackage ? disttest::DebPrefix() : Prefix()) + "/" + part.path;
  // lstat describes a link itself where stat would follow it, so a File row cannot pass through a
  // link to a file elsewhere.
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
  switch (part.kind) {
    case Kind::File: EXPECT_TRUE(S_ISREG(st.st_mode)) << path; break;
    case Kind::Program:
      EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
      // The mask asks for these bits and ignores other permissions: 0775 & 0755 is 0755 and
      // passes, 0744 & 0755 is 0744 and fails.
      EXPECT_EQ(st.st_mode & 0755, 0755u) << path;
      break;
    case Kind::Folder: EXPECT_TRUE(S_ISDIR(st.st_mode)) << path; break;
    case Kind::Link: {
      ASSERT_TRUE(S_ISLNK(st.st_mode)) << path;
      char target[4096];
      // readlink writes no ending zero, so the string takes its length from n; a failure (-1)
      // gives an empty string, which matches no target in the table.
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
      EXPECT_EQ(std::string(target, std::size_t(n > 0 ? n : 0)), part.target);
      // Relative, so that it holds under any prefix, and not dangling.
      EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).exists()) << path << " leads nowhere";
      break;
    }
  }
}

// Combine pairs each part with false (the install prefix) and true (the package), which gives
// names such as Player_Install and Player_Package.
INSTANTIATE_TEST_SUITE_P(Parts, InstalledPart, ::testing::Combine(::testing::ValuesIn(kParts), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Part, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Package" : "_Install");
                         });

// The package holds what the install rules install, no more and no less.
TEST(Package, HoldsWhatTheInstallHolds) {
  // Paths are made relative to `root` so that trees in two places can be compared. Links are not
  // followed, so the carried bundle's link is one entry and its content is not listed twice.
  auto entries = [](const std::string& root) {
    std::set<std::string> out;
    QDirIterator it(QString::fromStdString(root), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out.insert(QDir(QString::fromStdString(root)).relativeFilePath(it.next()).toStdString());
    return out;
  };
  const auto installed = entries(Prefix()), packaged = entries(disttest::DebPrefix());
  // Two empty trees would be equal, and the test would pass having compared nothing.
  ASSERT_FALSE(installed.empty());
  std::string differ;
  // Differences gather in one string, so a single failure names them all. Only paths are compared
  // here, not content or permissions.
  for (const auto& e : installed)
    if (!packaged.count(e)) differ += " not packaged: " + e + ";";
  for (const auto& e : packaged)
    if (!installed.count(e)) differ += " only packaged: " + e + ";";
  EXPECT_TRUE(differ.empty()) << differ;
}

// Each program and shared object finds the platform layer through a run path relative to its own
// folder, so the tree works under any prefix and never reaches into the build tree.
class RunPaths : public ::testing::TestWithParam<bool> {};

TEST_P(RunPaths, AreRelativeAndReachThePlatformLayer) {
  const std::string prefix = GetParam() ? disttest::DebPrefix() : Prefix();
  const auto files = disttest::ElfFiles(prefix);
  // Only a floor, which stops the loop from passing over a tree with hardly any files; the exact
  // count of those that need the platform layer is checked after it.
  ASSERT_GE(files.size(), 5u) << "the player, the platform layer, the plug-in, the installer and its runner";
  int needing = 0;
  for (const std::string& file : files) {
    const auto dump = disttest::Run("readelf", {"-d", QString::fromStdString(prefix + "/" + file)});
    ASSERT_EQ(dump.exitCode, 0) << file << ": " << dump.err;
    std::smatch m;
    std::string runpath;
    // Takes the text between the brackets of a line such as `(RUNPATH) Library runpath:
    // [$ORIGIN/../lib]`. Either tag will do; with neither, `runpath` stays empty.
    if (std::regex_search(dump.out, m, std::regex(R"(\((?:RUNPATH|RPATH)\)[^\[]*\[([^\]]*)\])"))) runpath = m[1];
    // A file that does not list libtoolbox.so as needed must have no run path at all, and is left
    // out of the count.
    if (!std::regex_search(dump.out, std::regex(R"(\(NEEDED\)[^\[]*\[libtoolbox\.so\])"))) {
      EXPECT_EQ(runpath, "") << file << " needs no run path";
      continue;
    }
    ++needing;
    ASSERT_FALSE(runpath.empty()) << file << " needs the platform layer and has no run path";
    bool reaches = false;
    std::stringstream entries(runpath);
    // A run path is a list parted by colons. Each entry must start with $ORIGIN, which the loader
    // replaces with the file's own folder, but one that leads to the library is enough.
    for (std::string entry; std::getline(entries, entry, ':');) {
      EXPECT_EQ(entry.rfind("$ORIGIN", 0), 0u) << file << ": " << entry << " is not relative to the file";
      if (entry.rfind("$ORIGIN", 0) != 0) continue;
      const std::filesystem::path folder = std::filesystem::path(prefix + "/" + file).parent_path();
      // `$ORIGIN/` is eight characters, so `$ORIGIN/../lib` leaves `../lib`; a bare `$ORIGIN` has
      // seven and means the folder itself, hence the dot.
      const std::string rest = entry.size() > 8 ? entry.substr(8) : std::string(".");
      const std::filesystem::path lib = folder / rest / "libtoolbox.so";
      // Folds `..` in the text alone, before the disk is asked: P/bin/../lib/x becomes P/lib/x.
      if (std::filesystem::exists(lib.lexically_normal())) reaches = true;
    }
    EXPECT_TRUE(reaches) << file << ": its run path " << runpath << " does not reach libtoolbox.so";
  }
  // Catches a program that no longer links the platform layer, which the branch for files without
  // that need would let pass.
  EXPECT_EQ(needing, 4) << "the player, the plug-in, the installer and the script runner";
}

INSTANTIATE_TEST_SUITE_P(Trees, RunPaths, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Package" : "Install"; });

}  // namespace
