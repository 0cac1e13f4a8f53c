// Removing a tree without following links: links inside it, the item itself being a link, and a
// folder swapped for a link all leave what the links point to untouched.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/TestSupport.h"
#include "toolbox/Removal.h"

namespace {

bool Exists(const std::string& path) {
  // lstat looks at the path itself rather than at what a link leads to, so a dangling link still
  // counts as present and a removed link counts as gone even though its target lives on.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void Write(const std::string& path, const char* text = "x") { std::ofstream(path) << text; }

void Folder(const std::string& path) { ::mkdir(path.c_str(), 0755); }

class Removal : public ::testing::Test {
 public:
  void SetUp() override {
    // The apostrophe, double quotes and spaces are part of every path under test, so a removal
    // that pasted a path into a command line without quoting it would fail here.
    root = testsupport::FreshDir("removal") + "/it's a \"home\" folder";
    Folder(root);
    // The folder sits beside the items the tests remove, never inside them, so a missing file in
    // it means that a link was followed.
    outside = root + "/outside";
    Folder(outside);
    Write(outside + "/keep.txt");
    Folder(outside + "/keepdir");
    Write(outside + "/keepdir/deep.txt");
  }
  std::string root, outside;
};

TEST_F(Removal, RemovesAFolderWithEverythingInItButNotWhatItsLinksPointTo) {
  const std::string bundle = root + "/Marlivo.bundle";
  Folder(bundle);
  Folder(bundle + "/Contents");
  Folder(bundle + "/Contents/Resources");
  Write(bundle + "/Contents/Info.plist");
  Write(bundle + "/Contents/Resources/help.html");
  ASSERT_EQ(::symlink(outside.c_str(), (bundle + "/Contents/Resources/to-folder").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), (bundle + "/to-file").c_str()), 0);
  ASSERT_EQ(::symlink("/nowhere/at/all", (bundle + "/dangling").c_str()), 0);
  // The target is relative to Contents, so this link leads back to the bundle itself; a walk that
  // followed it would go round in a cycle.
  ASSERT_EQ(::symlink("..", (bundle + "/Contents/up").c_str()), 0);

  std::string why;
  EXPECT_TRUE(toolbox::RemoveItem(bundle, &why)) << why;
  EXPECT_FALSE(Exists(bundle));
  EXPECT_TRUE(Exists(outside + "/keep.txt"));
  EXPECT_TRUE(Exists(outside + "/keepdir/deep.txt"));
  // The item's parent folder has to survive; only the named item goes.
  EXPECT_TRUE(Exists(root));
}

TEST_F(Removal, AnItemThatIsALinkIsRemovedAsALink) {
  const std::string link = root + "/Marlivo";
  ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
  EXPECT_TRUE(toolbox::RemoveItem(link));
  EXPECT_FALSE(Exists(link));
  EXPECT_TRUE(Exists(outside + "/keepdir/deep.txt"));
  // Also with a slash at the end, which would make a path lookup follow the link.
  ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
  // The link had to be made again because the first call removed it. The slash must not turn the
  // request into one for the folder behind the link.
  EXPECT_TRUE(toolbox::RemoveItem(link + "/"));
  EXPECT_FALSE(Exists(link));
  EXPECT_TRUE(Exists(outside + "/keep.txt"));
}

TEST_F(Removal, NothingThereIsNothingToDo) {
  EXPECT_TRUE(toolbox::RemoveItem(root + "/absent"));
  // Here the parent folders are missing as well, and that still counts as success, not as a
  // failure to reach the item.
  EXPECT_TRUE(toolbox::RemoveItem(root + "/absent/below/that"));
  EXPECT_TRUE(Exists(outside + "/keep.txt"));
}

TEST_F(Removal, RefusesPathsThatAreNotAnItem) {
  std::string why;
  EXPECT_FALSE(toolbox::RemoveItem("relative/Marlivo.bundle", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(toolbox::RemoveItem("", &why));
  EXPECT_FALSE(toolbox::RemoveItem("/", &why));
  // A last component of ".." or "." names a folder by its position instead of by its own name.
  // Accepting "/.." would take the parent of root, and "/." would take root with everything in it,
  // which the last check would notice.
  EXPECT_FALSE(toolbox::RemoveItem(root + "/..", &why));
  EXPECT_FALSE(toolbox::RemoveItem(root + "/.", &why));
  EXPECT_TRUE(Exists(root));
}

TEST_F(Removal, APlainFileIsRemoved) {
  Write(root + "/receipt");
  EXPECT_TRUE(toolbox::RemoveItem(root + "/receipt"));
  EXPECT_FALSE(Exists(root + "/receipt"));
}

}  // namespace
