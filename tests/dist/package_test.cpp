// The Debian package's control fields: its name and version, and dependencies that cover every
// library its programs load (found by dpkg-shlibdeps) and the font faces and image readers that no
// library names, so that `apt-get install ./marlivo-player_*.deb` brings all a fresh system lacks.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "tests/dist/Dist.h"
#include "toolbox/Fonts.h"

namespace {

std::string Field(const std::string& name) {
  const auto result =
      disttest::Run("dpkg-deb", {"-f", QString::fromStdString(disttest::PackageFile()), QString::fromStdString(name)});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string value = result.out;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The packages a Depends field names, alternatives included, without versions.
std::set<std::string> Packages(const std::string& field) {
  std::set<std::string> names;
  const std::regex name("(?:^|[,|\n]) *([a-z0-9][a-z0-9+.-]+)");
  for (std::sregex_iterator it(field.begin(), field.end(), name), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

TEST(Package, IsNamedAndVersionedAsTheProject) {
  ASSERT_FALSE(disttest::PackageFile().empty()) << "no package in " MARLIVO_DIST_TEST_OUT "/package";
  EXPECT_EQ(Field("Package"), "marlivo-player");
  EXPECT_EQ(Field("Version"), MARLIVO_VERSION);
  EXPECT_NE(disttest::PackageFile().find("/marlivo-player_" MARLIVO_VERSION "_"), std::string::npos);
  EXPECT_FALSE(Field("Maintainer").empty());
  EXPECT_FALSE(Field("Description").empty());
}

// Every library an ELF file of the package needs, but the package's own platform layer, belongs
// to a package that Depends names, or that one of those depends on (libtag1v5 stands for
// libtag1v5-vanilla, which holds the library).
TEST(Package, DependsOnThePackageOfEveryLibraryItsProgramsNeed) {
  const std::set<std::string> depends = Packages(Field("Depends"));
  std::set<std::string> reached = depends;
  QStringList named;
  for (const std::string& name : depends) named << QString::fromStdString(name);
  // Packages of Depends that this machine lacks are left out (and say so on standard error).
  const auto theirs = disttest::Run("dpkg-query", QStringList{"-W", "-f", "${Depends}\n"} + named);
  for (const std::string& name : Packages(theirs.out)) reached.insert(name);

  std::set<std::string> needed;
  for (const std::string& file : disttest::ElfFiles(disttest::DebPrefix())) {
    const auto dump = disttest::Run("readelf", {"-d", QString::fromStdString(disttest::DebPrefix() + "/" + file)});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::regex library(R"(\(NEEDED\)[^\[]*\[([^\]]+)\])");
    for (std::sregex_iterator it(dump.out.begin(), dump.out.end(), library), end; it != end; ++it)
      if ((*it)[1] != "libtoolbox.so") needed.insert((*it)[1]);
  }
  ASSERT_TRUE(needed.count("libQt6Core.so.6")) << "the programs need Qt";
  QStringList patterns;
  for (const std::string& library : needed) patterns << QString::fromStdString("*/" + library);
  const auto owners = disttest::Run("dpkg", QStringList{"-S"} + patterns);
  ASSERT_EQ(owners.exitCode, 0) << owners.err;
  std::stringstream lines(owners.out);
  std::set<std::string> covered;
  for (std::string line; std::getline(lines, line);) {
    // "libqt6core6:amd64: /usr/lib/x86_64-linux-gnu/libQt6Core.so.6"; one path may have several owners.
    const std::size_t colon = line.find(": /");
    if (colon == std::string::npos) continue;
    const std::string path = line.substr(colon + 2), library = path.substr(path.find_last_of('/') + 1);
    std::stringstream owners(line.substr(0, colon));
    for (std::string owner; std::getline(owners, owner, ',');) {
      owner.erase(0, owner.find_first_not_of(' '));
      owner = owner.substr(0, owner.find(':'));
      if (reached.count(owner)) covered.insert(library);
    }
  }
  for (const std::string& library : needed)
    EXPECT_TRUE(covered.count(library)) << library << " has no package in Depends";
}

TEST(Package, DependsOnTheFontsOfTheFontTableTheImageReadersAndWayland) {
  const std::set<std::string> depends = Packages(Field("Depends"));
  std::size_t count = 0;
  const toolbox::FontSubstitution* table = toolbox::FontSubstitutions(&count);
  ASSERT_GT(count, 0u);
  for (std::size_t i = 0; i < count; ++i)
    EXPECT_TRUE(depends.count(table[i].package)) << table[i].package << " (" << table[i].macFamily << ")";
  // WebP and TIFF artwork; Qt's own package reads only JPEG, PNG, GIF and BMP.
  EXPECT_TRUE(depends.count("qt6-image-formats-plugins"));
  // Qt's Wayland platform, which no library of the programs names.
  EXPECT_TRUE(depends.count("qt6-wayland"));
}

}  // namespace
