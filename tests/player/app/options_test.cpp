// The player's command line: good arguments fill the options, bad ones give one clear line.
#include <gtest/gtest.h>

#include "player/app/Options.h"

#include "tests/support/TestSupport.h"

namespace {

// Calls ParseOptions directly on argument lists, with no player process started. Each BadCase
// pairs the arguments with a piece of the expected error text, and the parameterized test runs
// once per pair. One further test passes a full set of good arguments and reads back the fields
// they set.
struct BadCase {
  std::vector<std::string> args;
  const char* message;
};

class BadOptionsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptionsTest, IsRefusedWithAClearLine) {
  player::Options options;
  std::string error;
  EXPECT_FALSE(player::ParseOptions(GetParam().args, &options, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // The error has no line break at all, not even a closing one, so a caller that prints it must
  // end the line itself.
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// The size rows fail for different reasons: "640" has no second number, "10x10" has the right form
// but is still refused, and "640x480x2" has something left over after two numbers.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadOptionsTest,
    ::testing::Values(BadCase{{"--frobnicate"}, "unknown option \"--frobnicate\""},
                      BadCase{{"--frames"}, "--frames needs a value"},
                      BadCase{{"--frames", "ten"}, "--frames wants a whole number"},
                      BadCase{{"--frames", "-3"}, "--frames wants a whole number"},
                      BadCase{{"--size", "640"}, "--size wants WIDTHxHEIGHT"},
                      BadCase{{"--size", "10x10"}, "--size wants WIDTHxHEIGHT"},
                      BadCase{{"--size", "640x480x2"}, "--size wants WIDTHxHEIGHT"},
                      BadCase{{"--capture-every", "0"}, "--capture-every wants a whole number from 1"},
                      BadCase{{"--plugin"}, "--plugin needs a value"},
                      BadCase{{"--clock-start", "-1"}, "--clock-start wants a whole number of seconds"},
                      BadCase{{"--clock-start", "4294.5"}, "--clock-start wants a whole number of seconds"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      std::string line;
      // Test names must be unique within a suite, and several rows share their first argument, so
      // the name is built from all of them: {"--frames", "ten"} gives "--frames ten ".
      for (const std::string& a : info.param.args) line += a + " ";
      return testsupport::ParamName(line);
    });

TEST(OptionsTest, GoodArgumentsFillTheOptions) {
  player::Options options;
  std::string error;
  ASSERT_TRUE(player::ParseOptions({"--headless", "--size", "1280x720", "--capture", "out", "--capture-every", "5",
                                    "--plugin", "/tmp/X.bundle", "--library", "demo", "--clock-start", "4290"},
                                   &options, &error))
      << error;
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.width, 1280);
  EXPECT_EQ(options.height, 720);
  // No --frames is passed above, so 600 is the count ParseOptions itself settles on here.
  EXPECT_EQ(options.frames, 600) << "headless runs end by themselves";
  EXPECT_EQ(options.captureDir, "out");
  EXPECT_EQ(options.captureEvery, 5);
  EXPECT_EQ(options.plugin, "/tmp/X.bundle");
  EXPECT_EQ(options.library, "demo");
  EXPECT_EQ(options.clockStartSeconds, 4290);
}

}  // namespace
