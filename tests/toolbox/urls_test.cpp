// Handing URLs to the URL service: only URL text reaches it, and a replaced service sees each URL
// exactly as given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolbox/URLs.h"

namespace {

// The service installed in SetUp holds a pointer to this fixture, so TearDown must take it out
// again, or a launch in a later test would push into a destroyed vector. A URL is recorded before
// the answer is returned, so seen also holds refused ones.
class URLs : public ::testing::Test {
 public:
  void SetUp() override {
    toolbox::SetURLService([this](const std::string& url) {
      seen.push_back(url);
      return accept;
    });
  }
  void TearDown() override { toolbox::SetURLService(nullptr); }
  // The length comes from strlen, so cases about a wrong length or a null pointer have to call
  // LaunchURL directly.
  OSStatus Launch(const char* text) { return LaunchURL(text, long(std::strlen(text))); }
  std::vector<std::string> seen;
  bool accept = true;
};

TEST_F(URLs, TheServiceSeesTheURLAsGiven) {
  EXPECT_EQ(Launch("file:///a%20b/help.html#preferences"), noErr);
  EXPECT_EQ(Launch("mailto:?subject=Marlivo-2.2"), noErr);
  EXPECT_EQ(Launch("https://www.quorvane.example/marlivo/"), noErr);
  const std::vector<std::string> expected{"file:///a%20b/help.html#preferences", "mailto:?subject=Marlivo-2.2",
                                          "https://www.quorvane.example/marlivo/"};
  EXPECT_EQ(seen, expected);
  // Only the given length counts.
  EXPECT_EQ(LaunchURL("https://a.example/xyz", 17), noErr);
  EXPECT_EQ(seen.back(), "https://a.example");
}

TEST_F(URLs, TextThatIsNotAURLNeverReachesTheService) {
  testing::internal::CaptureStderr();
  for (const char* text : {"", "no scheme here", "/just/a/path", ":nothing", "file:", "1http://x", "ht tp://x",
                           "file:///a b", "file:///\xC3\xA9", "mailto:a\nb", "file:///a\tb"})
    EXPECT_EQ(Launch(text), kURLInvalidErr) << text;
  // A null pointer with a positive length and a good text with a negative length must both be
  // refused.
  EXPECT_EQ(LaunchURL(nullptr, 4), kURLInvalidErr);
  EXPECT_EQ(LaunchURL("http://x", -1), kURLInvalidErr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(seen.empty());
  EXPECT_NE(err.find("not a URL"), std::string::npos);
}

TEST_F(URLs, ARefusalIsReported) {
  accept = false;
  // Here the text is a good URL, so the status tells a service that said false from a text that
  // was refused.
  EXPECT_EQ(Launch("https://a.example/"), kURLServiceUnavailableErr);
}

}  // namespace
