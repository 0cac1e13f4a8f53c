// Pascal-string helpers: lengths stop at 255, bounded copies always leave room for the NUL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolbox/Strings.h"

TEST(Strings, PascalConversionsRoundTripAndCutAt255) {
  Str255 pascal;
  CopyCStringToPascal("Gill Sans Light", pascal);
  EXPECT_EQ(pascal[0], 15);
  char back[256];
  CopyPascalStringToC(pascal, back);
  EXPECT_STREQ(back, "Gill Sans Light");

  const std::string longText(300, 'x');
  CopyCStringToPascal(longText.c_str(), pascal);
  EXPECT_EQ(pascal[0], 255);
  CopyPascalStringToC(pascal, back);
  EXPECT_EQ(std::string(back), std::string(255, 'x'));

  CopyCStringToPascal(nullptr, pascal);
  EXPECT_EQ(pascal[0], 0);
}

TEST(Strings, BoundedCopyNeverWritesPastTheBuffer) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(CopyCStringBounded("abcdefghijk", buffer, 5), 4u);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(buffer[5], '#');
  EXPECT_EQ(CopyCStringBounded(nullptr, buffer, 8), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(CopyCStringBounded("abc", buffer, 0), 0u);
}
