// C_Preferences over the store: prefixed and plain keys naming one stored key, missing keys,
// types that do not match the read, removal, text cut to the buffer, and a restart.
#include <gtest/gtest.h>

#include <string>

#include "plugin/platform/C_Preferences.h"
#include "tests/support/ConfigFolder.h"
#include "toolbox/Preferences.h"

namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  testsupport::ScopedConfigFolder config{std::string("plugin/") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  C_Preferences prefs;
};

TEST_F(PreferencesTest, MissingKeysReadAsZeroAndEmpty) {
  EXPECT_EQ(prefs.Read("Lyrics", true), 0);
  char text[16] = "untouched";
  prefs.Read("Title", text, true);
  EXPECT_STREQ(text, "");
}

TEST_F(PreferencesTest, ThePrefixNamesTheSameStoredKey) {
  prefs.Write("CDSize", 5, true);
  EXPECT_EQ(prefs.Read("Marlivo:CDSize", false), 5);
  EXPECT_EQ(prefs.Read("CDSize", false), 0);
  prefs.Write("Marlivo:Layout", 3, false);
  EXPECT_EQ(prefs.Read("Layout", true), 3);
}

TEST_F(PreferencesTest, ValuesSurviveARestartWithTheirTypes) {
  prefs.Write("CDSize", -1234567, true);
  prefs.Write("Artist", "Café “Live” 東京", true);
  prefs.Save();
  toolbox::ForgetPreferences();
  C_Preferences again;
  EXPECT_EQ(again.Read("CDSize", true), -1234567);
  char text[64];
  again.Read("Artist", text, sizeof text, true);
  EXPECT_STREQ(text, "Café “Live” 東京");
  // A type that does not match the read is missing.
  again.Read("CDSize", text, sizeof text, true);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(again.Read("Artist", true), 0);
}

TEST_F(PreferencesTest, UnsavedWritesAreReadInTheSameRunOnly) {
  prefs.Write("Version", 220, true);
  EXPECT_EQ(prefs.Read("Version", true), 220);
  toolbox::ForgetPreferences();
  EXPECT_EQ(prefs.Read("Version", true), 0);
}

TEST_F(PreferencesTest, RemovedKeysReadAsMissing) {
  prefs.Write("Song", 1, true);
  prefs.Write("Name", "x", true);
  prefs.Save();
  prefs.Remove("Song", true);
  prefs.Remove("Name", true);
  prefs.Save();
  toolbox::ForgetPreferences();
  EXPECT_EQ(prefs.Read("Song", true), 0);
  char text[8] = "old";
  prefs.Read("Name", text, sizeof text, true);
  EXPECT_STREQ(text, "");
}

TEST_F(PreferencesTest, TextIsCutToTheBuffer) {
  prefs.Write("Long", "Hello, world", true);
  char small[6];
  prefs.Read("Long", small, sizeof small, true);
  EXPECT_STREQ(small, "Hello");
  std::string longText(400, 'a');
  prefs.Write("Longer", longText.c_str(), true);
  char standard[256 + 8];
  std::fill(std::begin(standard), std::end(standard), 'z');
  prefs.Read("Longer", standard, true);
  EXPECT_EQ(std::string(standard), std::string(255, 'a'));
  EXPECT_EQ(standard[256], 'z');  // nothing past the 256 bytes of the short form
}

TEST_F(PreferencesTest, KeysLongerThanTheKeyBufferAreCutNotOverrun) {
  const std::string key(2000, 'k');
  prefs.Write(key.c_str(), 9, true);
  EXPECT_EQ(prefs.Read(key.c_str(), true), 9);
}

}  // namespace
