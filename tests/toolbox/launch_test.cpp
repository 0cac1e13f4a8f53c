// Processes started with argument lists (never a shell) and the bundle copy that replaces the
// destination in one rename: copied whole with modes and links, stale files gone, links at the
// destination replaced rather than followed, and every failure leaving the old bundle as it was.
#include "toolbox/Launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/Unprivileged.h"

namespace {

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every entry under `root`, relative, with its kind, permissions and content or link target.
void Describe(const std::string& root, const std::string& rel, std::map<std::string, std::string>* out) {
  const std::string path = rel.empty() ? root : root + "/" + rel;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    (*out)[rel] = "link " + std::string(target, std::size_t(n > 0 ? n : 0));
  } else if (S_ISDIR(st.st_mode)) {
    (*out)[rel] = std::string("folder ") + mode;
    for (const QString& name : QDir(QString::fromStdString(path))
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      Describe(root, rel.empty() ? name.toStdString() : rel + "/" + name.toStdString(), out);
  } else {
    (*out)[rel] = std::string("file ") + mode + " " + ReadFile(path);
  }
}

std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> out;
  Describe(root, "", &out);
  return out;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

class CopyBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Dir.isValid());
    root = m_Dir.path().toStdString();
    source = root + "/carried/Marlivo.bundle";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(source + "/Contents/Linux")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(source + "/Contents/Resources/Empty")));
    WriteFile(source + "/Contents/Info.plist", "<plist>new</plist>");
    WriteFile(source + "/Contents/Linux/Marlivo.so", "new code", 0755);
    WriteFile(source + "/Contents/Resources/Songlist.scpt", "new script", 0600);
    ASSERT_EQ(::symlink("Songlist.scpt", (source + "/Contents/Resources/Current.scpt").c_str()), 0);
    // Quotes, spaces and letters beyond ASCII in every folder on the way.
    folder = root + "/home of \"Ann\" O'Neil/Übung/plug-ins";
    destination = folder + "/Marlivo.bundle";
  }

  // An older bundle at the destination, with a file the new one does not have.
  void InstallOld() {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(destination + "/Contents/Linux")));
    WriteFile(destination + "/Contents/Info.plist", "<plist>old</plist>");
    WriteFile(destination + "/Contents/Linux/Marlivo.so", "old code", 0755);
    WriteFile(destination + "/Contents/Linux/stale.so", "only in the old bundle");
    WriteFile(folder + "/Other.bundle", "a neighbour");
  }

  // Nothing but the destination and the neighbour is in the folder: no copy left behind.
  void ExpectNoLeftovers() {
    const QStringList names = QDir(QString::fromStdString(folder))
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
      EXPECT_TRUE(name == "Marlivo.bundle" || name == "Other.bundle") << "left behind: " << name.toStdString();
  }

  QTemporaryDir m_Dir{QDir::tempPath() + "/copy bundle it's \"é\"-XXXXXX"};
  std::string root, source, folder, destination;
};

TEST_F(CopyBundleTest, FirstCopyMakesTheFoldersAndCopiesEverythingAsItIs) {
  std::string why;
  ASSERT_TRUE(toolbox::CopyBundle(source, destination, &why)) << why;
  EXPECT_TRUE(why.empty());
  EXPECT_EQ(Tree(destination), Tree(source));
  EXPECT_EQ(Tree(destination).at("Contents/Resources/Current.scpt"), "link Songlist.scpt");
  ExpectNoLeftovers();
}

TEST_F(CopyBundleTest, ReplacingCopyRemovesTheOldBundleWholeAndLeavesItsNeighbours) {
  InstallOld();
  std::string why;
  ASSERT_TRUE(toolbox::CopyBundle(source, destination, &why)) << why;
  EXPECT_EQ(Tree(destination), Tree(source));
  EXPECT_FALSE(Exists(destination + "/Contents/Linux/stale.so"));
  EXPECT_EQ(ReadFile(folder + "/Other.bundle"), "a neighbour");
  ExpectNoLeftovers();
  // Again over the copy just made: the same result.
  ASSERT_TRUE(toolbox::CopyBundle(source, destination, &why)) << why;
  EXPECT_EQ(Tree(destination), Tree(source));
  ExpectNoLeftovers();
}

// A link at the destination is replaced by the bundle; what it pointed to stays as it was.
TEST_F(CopyBundleTest, LinkAtTheDestinationIsReplacedNotFollowed) {
  const std::string elsewhere = root + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(elsewhere)));
  WriteFile(elsewhere + "/precious.txt", "keep me");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  ASSERT_EQ(::symlink(elsewhere.c_str(), destination.c_str()), 0);
  std::string why;
  ASSERT_TRUE(toolbox::CopyBundle(source, destination, &why)) << why;
  struct stat st {};
  ASSERT_EQ(::lstat(destination.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode)) << "a real folder, not the link";
  EXPECT_EQ(Tree(destination), Tree(source));
  EXPECT_EQ((Tree(elsewhere)),
            (std::map<std::string, std::string>{{"", "folder 755"}, {"precious.txt", "file 644 keep me"}}));
  ExpectNoLeftovers();
}

TEST_F(CopyBundleTest, FileAtTheDestinationIsReplaced) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  WriteFile(destination, "not a bundle");
  std::string why;
  ASSERT_TRUE(toolbox::CopyBundle(source, destination, &why)) << why;
  EXPECT_EQ(Tree(destination), Tree(source));
  ExpectNoLeftovers();
}

// Something a bundle cannot hold stops the copy half-way: the old bundle is untouched.
TEST_F(CopyBundleTest, CopyFailingHalfWayKeepsTheOldBundle) {
  InstallOld();
  const auto before = Tree(destination);
  ASSERT_EQ(::mkfifo((source + "/Contents/Resources/pipe").c_str(), 0600), 0);
  std::string why;
  EXPECT_FALSE(toolbox::CopyBundle(source, destination, &why));
  EXPECT_NE(why.find("pipe"), std::string::npos) << why;
  EXPECT_NE(why.find(folder), std::string::npos) << why;
  EXPECT_EQ(Tree(destination), before);
  ExpectNoLeftovers();
}

TEST_F(CopyBundleTest, ReadOnlyFolderKeepsTheOldBundle) {
  InstallOld();
  const auto before = Tree(destination);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const int result = testsupport::RunUnprivileged([&] {
    std::string why;
    const bool ok = toolbox::CopyBundle(source, destination, &why);
    std::fprintf(stderr, "%s\n", why.c_str());
    return ok ? 0 : why.find("cannot write in " + folder) != std::string::npos ? 1 : 2;
  });
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(result, 1) << "the copy fails and says where it could not write";
  EXPECT_EQ(Tree(destination), before);
  ExpectNoLeftovers();
}

TEST_F(CopyBundleTest, RefusesWhatIsNoBundleOrNoPlace) {
  std::string why;
  EXPECT_FALSE(toolbox::CopyBundle(root + "/missing.bundle", destination, &why));
  EXPECT_NE(why.find("missing.bundle"), std::string::npos) << why;
  EXPECT_FALSE(toolbox::CopyBundle(source, "/", &why));
  EXPECT_FALSE(toolbox::CopyBundle(source, source + "/Contents/Resources/Marlivo.bundle", &why));
  EXPECT_NE(why.find("into itself"), std::string::npos) << why;
  // A file where a folder on the way should be.
  WriteFile(root + "/blocker", "x");
  EXPECT_FALSE(toolbox::CopyBundle(source, root + "/blocker/plug-ins/Marlivo.bundle", &why));
  EXPECT_NE(why.find("blocker"), std::string::npos) << why;
  EXPECT_FALSE(Exists(destination));
}

TEST(RunProcess, ArgumentsArriveWholeAndNothingIsInterpreted) {
  const std::vector<std::string> args = {"%s|\n", "two words", "it's \"quoted\"", "$(touch /tmp/x) ; rm -rf ~",
                                         "*",     "Ünïcode"};
  std::string out, why;
  int status = -1;
  ASSERT_TRUE(toolbox::RunProcess("/usr/bin/printf", args, 10, &out, &status, &why)) << why;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "two words|\nit's \"quoted\"|\n$(touch /tmp/x) ; rm -rf ~|\n*|\nÜnïcode|\n");
}

TEST(RunProcess, ExitStatusTimeoutAndMissingProgram) {
  std::string out, why;
  int status = -1;
  ASSERT_TRUE(toolbox::RunProcess("/bin/false", {}, 10, &out, &status, &why)) << why;
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(toolbox::RunProcess("/bin/sleep", {"30"}, 0.3, &out, &status, &why));
  EXPECT_NE(why.find("stopped"), std::string::npos) << why;
  EXPECT_FALSE(toolbox::RunProcess("/nonexistent/program", {}, 10, &out, &status, &why));
  EXPECT_NE(why.find("/nonexistent/program"), std::string::npos) << why;
}

TEST(LaunchProcess, StartsInTheBackgroundWithArgumentsWhole) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/made by it's \"child\"";
  std::string why;
  ASSERT_TRUE(toolbox::LaunchProcess("/usr/bin/touch", {file}, &why)) << why;
  for (int i = 0; i < 500 && !Exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Exists(file));
  EXPECT_FALSE(toolbox::LaunchProcess("/nonexistent/program", {}, &why));
}

}  // namespace
