// Shared utilities: time text, comparisons, vectors, display resolution, the clock, asserts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plugin/platform/Utilities.h"
#include "tests/support/TestSupport.h"
#include "toolbox/Timing.h"

namespace {

struct TimeCase {
  unsigned long ms;
  const char* text;
};

class TimeTextTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, FormatsMinutesAndSeconds) {
  char out[64];
  TimeForMilliSecs(GetParam().ms, out);
  EXPECT_STREQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Times, TimeTextTest,
                         ::testing::Values(TimeCase{0, "0:00"}, TimeCase{999, "0:00"}, TimeCase{9999, "0:09"},
                                           TimeCase{10000, "0:10"}, TimeCase{59999, "0:59"}, TimeCase{60000, "1:00"},
                                           TimeCase{187000, "3:07"}, TimeCase{3600000, "60:00"},
                                           TimeCase{5999000, "99:59"}),
                         [](const ::testing::TestParamInfo<TimeCase>& info) {
                           return "ms" + std::to_string(info.param.ms);
                         });

TEST(UtilitiesTest, IsNearHasStrictBounds) {
  // Values exactly representable in single precision, so the bounds are what they look like.
  EXPECT_FALSE(IsNear(1.0f, 1.5f, 0.5f));
  EXPECT_FALSE(IsNear(2.0f, 1.5f, 0.5f));
  EXPECT_TRUE(IsNear(1.0f, 1.25f, 0.5f));
  EXPECT_TRUE(IsNear(1.75f, 1.5f, 0.5f));
  EXPECT_TRUE(IsNear(-2.0f, -2.0f, 0.001f));
}

TEST(UtilitiesTest, IsEqualTreatsNullPointers) {
  EXPECT_TRUE(IsEqual(nullptr, nullptr));
  EXPECT_FALSE(IsEqual("", nullptr));
  EXPECT_FALSE(IsEqual(nullptr, ""));
  EXPECT_TRUE(IsEqual("", ""));
  EXPECT_TRUE(IsEqual("Blue", "Blue"));
  EXPECT_FALSE(IsEqual("Blue", "blue"));
}

TEST(UtilitiesTest, VectorArithmetic) {
  Vec3 a(1, 2, 3), b(4, 5, 6);
  Vec3 c = a.cross(b);
  EXPECT_FLOAT_EQ(c.x, -3);
  EXPECT_FLOAT_EQ(c.y, 6);
  EXPECT_FLOAT_EQ(c.z, -3);
  Vec3 d = (a + b) * 2.0f - b;
  EXPECT_FLOAT_EQ(d.x, 6);
  EXPECT_FLOAT_EQ(d.z, 12);
  Vec3 e = Vec3(3, 0, 4) / 5.0f;
  EXPECT_FLOAT_EQ(e.length(), 1.0f);
  Vec3 f(0, 3, 4);
  f.normalize();
  EXPECT_FLOAT_EQ(f.y, 0.6f);
  f.negate();
  EXPECT_FLOAT_EQ(f.z, -0.8f);
  f += Vec3(1, 1, 1);
  EXPECT_FLOAT_EQ(f.x, 1.0f);
  Vec2 g = Vec2(1, 2) - Vec2(3, 5);
  EXPECT_FLOAT_EQ(g.y, -3);
  EXPECT_FLOAT_EQ(RadToDeg(DegToRad(37.5f)), 37.5f);
}

TEST(UtilitiesTest, MinMaxMemZeroAndVideoMemory) {
  EXPECT_EQ(Min(2, -1), -1);
  EXPECT_EQ(Max(2, -1), 2);
  char bytes[4] = {1, 2, 3, 4};
  MemZero(bytes, 0);
  MemZero(bytes, -3);
  EXPECT_EQ(bytes[0], 1);
  MemZero(bytes, 3);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 4);
  EXPECT_EQ(VideoMemSize(), 64L * 1024 * 1024);
}

TEST(UtilitiesTest, NowIsTheLowThirtyTwoBitsOfMicrosecondsInMilliseconds) {
  toolbox::UseVirtualClock((UInt64(1) << 32) + 5'000'000);
  EXPECT_EQ(Now(), 5000u);
  toolbox::UseVirtualClock((UInt64(1) << 32) - 1000);
  EXPECT_EQ(Now(), 4294966u);
}

TEST(UtilitiesTest, FPSSmoothsTheFrameInterval) {
  toolbox::UseVirtualClock(1'000'000);
  const float first = FPS();
  EXPECT_TRUE(std::isinf(first)) << "the first call measures an interval of 0";
  float rate = 0;
  for (int i = 0; i < 2000; ++i) {
    toolbox::AdvanceVirtualClock(10'000);
    rate = FPS();
  }
  EXPECT_NEAR(rate, 100.0f, 0.5f);
}

TEST(UtilitiesTest, CStringsRoundTripThroughCFStrings) {
  const char* text = "école • café 東京 🌙";
  CFStringRef s = CFStringForCString(text);
  char out[64];
  EXPECT_STREQ(CStringForCFString(s, out), text);
  CFRelease(s);
  CFStringRef empty = CFStringForCString("");
  EXPECT_STREQ(CStringForCFString(empty, out), "");
  CFRelease(empty);
}

class DisplayDPITest : public ::testing::Test {
 protected:
  void TearDown() override { toolbox::SetDisplaysForTesting({}); }
};

TEST_F(DisplayDPITest, ResolutionFromPhysicalSize) {
  toolbox::DisplayDescription d;
  d.widthPixels = 1920;
  d.heightPixels = 1200;
  d.widthMillimetres = 508;  // 20 inches
  d.heightMillimetres = 254;
  toolbox::SetDisplaysForTesting({d});
  CFDictionaryRef mode = CGDisplayCurrentMode(CGMainDisplayID());
  double h = -1, v = -1;
  EXPECT_EQ(GetDisplayDPI(mode, CGMainDisplayID(), &h, &v), 0);
  EXPECT_DOUBLE_EQ(h, 96.0);
  EXPECT_DOUBLE_EQ(v, 120.0);
}

TEST_F(DisplayDPITest, ZeroMillimetresGivesZeroAndZero) {
  toolbox::DisplayDescription d;
  d.widthPixels = 1280;
  d.heightPixels = 800;
  d.widthMillimetres = 0;
  d.heightMillimetres = 200;
  toolbox::SetDisplaysForTesting({d});
  double h = -1, v = -1;
  EXPECT_EQ(GetDisplayDPI(CGDisplayCurrentMode(1), 1, &h, &v), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(v, 0);
}

TEST_F(DisplayDPITest, DisplayWithoutInformationLeavesOutputsUntouched) {
  toolbox::DisplayDescription d;
  d.widthPixels = 1280;
  d.heightPixels = 800;
  d.hasInformation = false;
  toolbox::DisplayDescription noService = d;
  noService.hasService = false;
  toolbox::SetDisplaysForTesting({d, noService});
  double h = 7, v = 8;
  EXPECT_EQ(GetDisplayDPI(CGDisplayCurrentMode(1), 1, &h, &v), 1000);
  EXPECT_EQ(GetDisplayDPI(CGDisplayCurrentMode(2), 2, &h, &v), 1000);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(v, 8);
}

TEST(UtilitiesTest, DictionaryIntegersReadAsZeroWhenMissingOrNotNumbers) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  SInt32 seven = 7;
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
  CFDictionarySetValue(d, CFSTR("Width"), n);
  CFDictionarySetValue(d, CFSTR("Name"), CFSTR("not a number"));
  EXPECT_EQ(GetIntFromDictionaryForKey(d, CFSTR("Width")), 7);
  EXPECT_EQ(GetIntFromDictionaryForKey(d, CFSTR("Height")), 0);
  EXPECT_EQ(GetIntFromDictionaryForKey(d, CFSTR("Name")), 0);
  EXPECT_EQ(GetIntFromDictionaryForKey(nullptr, CFSTR("Width")), 0);
  CFRelease(n);
  CFRelease(d);
}

TEST(AssertTest, PolicyDecidesWhatAnAssertDoes) {
  G_AssertPolicy = 1;
  EXPECT_EQ(QvAssert("file.cpp", 12, "x > 0"), 0);
  G_AssertPolicy = 2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(QvAssert("file.cpp", 12, "x > 0"), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Assert: file file.cpp:12 x > 0\n"), std::string::npos);
  G_AssertPolicy = 1;
}

TEST(AssertDeathTest, PolicyThreeEndsTheProcess) {
  G_AssertPolicy = 3;
  EXPECT_EXIT(QvAssert("f.cpp", 3, "boom"), ::testing::ExitedWithCode(1), "Assert: file f.cpp:3 boom");
  G_AssertPolicy = 1;
}

}  // namespace

// The byte sums the per-album choices and the composed front's hue are made from: Latin text's
// Mac OS Roman bytes, signed (as they always were), any other text's UTF-8 bytes, unsigned (so
// that its hue is not negative, which would make every composed front of it black).
TEST(UtilitiesTest, TextByteSumTakesMacRomanBytesWhenMacRomanHoldsTheText) {
  std::size_t n = 0;
  EXPECT_EQ(TextByteSum("abc", &n), 'a' + 'b' + 'c');
  EXPECT_EQ(n, 3u);
  // é is 0x8E in Mac OS Roman, -114 as a signed byte; written with a separate accent as well.
  EXPECT_EQ(TextByteSum("\xC3\xA9t\xC3\xA9", &n), -114 + 't' - 114);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(TextByteSum("e\xCC\x81", &n), -114);
  EXPECT_EQ(n, 1u);
  // 東 is E6 9D B1 in UTF-8.
  EXPECT_EQ(TextByteSum("\xE6\x9D\xB1", &n), 0xE6 + 0x9D + 0xB1);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(TextByteSum(nullptr, &n), 0);
  EXPECT_EQ(n, 0u);
}
