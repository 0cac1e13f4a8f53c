// Toolbox core: Mac OS Roman, handles, event-loop timers on the virtual clock, display
// modes, Core Foundation strings and bundles.
#include <gtest/gtest.h>
#include <iconv.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/Displays.h"
#include "toolbox/EventLoop.h"
#include "toolbox/Memory.h"
#include "toolbox/TextEncoding.h"
#include "toolbox/Timing.h"

namespace {

// glibc's own Mac OS Roman converter is the reference for every byte.
std::string IconvMacRoman(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "MACINTOSH");
  if (cd == iconv_t(-1)) return {};
  char in[1] = {char(byte)};
  char out[8] = {0};
  char* inp = in;
  char* outp = out;
  size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  return std::string(out, sizeof out - outLeft);
}

TEST(MacRomanTest, EveryByteMatchesTheSystemConverterAndRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    const char byte = char(b);
    const std::string utf8 = toolbox::MacRomanToUtf8(&byte, 1);
    // Two bytes differ between conventions: glibc reads 0xC6 as Greek capital delta and gives
    // the Apple logo another private-use code point.  Both are checked on their own below.
    if (b != 0xF0 && b != 0xC6) {
      const std::string reference = IconvMacRoman(UInt8(b));
      if (!reference.empty()) {
        EXPECT_EQ(utf8, reference) << "byte 0x" << std::hex << b;
      }
    }
    EXPECT_EQ(toolbox::Utf8ToMacRoman(utf8), std::string(1, byte)) << "byte 0x" << std::hex << b;
  }
  EXPECT_EQ(toolbox::MacRomanToUnicode(0xA5), U'\u2022');
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x8E), U'\u00E9');
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x83), U'\u00C9');
  EXPECT_EQ(toolbox::MacRomanToUnicode(0xC6), U'\u2206');
  EXPECT_EQ(toolbox::MacRomanToUnicode(0xF0), U'\uF8FF');
  EXPECT_EQ(toolbox::UnicodeToMacRoman(U'\u0394'), -1);
}

TEST(MacRomanTest, DecomposedAccentsBecomeTheirLetters) {
  // E + combining acute, n + combining tilde, A + combining ring; the ohm sign is capital omega.
  EXPECT_EQ(toolbox::Utf8ToMacRoman("E\xCC\x81"
                                    "cole, Se"
                                    "n\xCC\x83"
                                    "or, A\xCC\x8A"
                                    "s, \xE2\x84\xA6"),
            "\x83"
            "cole, Se\x96or, \x81s, \xBD");
  // An accent that has no letter of its own in Mac OS Roman is still one replacement.
  EXPECT_EQ(toolbox::Utf8ToMacRoman("q\xCC\x81"), "q?");
}

TEST(MacRomanTest, CharactersOutsideMacRomanBecomeTheReplacement) {
  EXPECT_EQ(toolbox::Utf8ToMacRoman("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"), "caf\x8E ??");
  // Bytes that are not UTF-8 are read as Latin-1.
  EXPECT_EQ(toolbox::Utf8ToMacRoman(std::string("\xE9t\xE9", 3)), "\x8Et\x8E");
}

TEST(HandleTest, SizesContentsAndResizing) {
  Handle h = NewHandle(10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 10);
  EXPECT_EQ((*h)[9], 0);
  std::memcpy(*h, "0123456789", 10);
  EXPECT_EQ(SetHandleSize(h, 20), noErr);
  EXPECT_EQ(std::string(*h, 10), "0123456789");
  EXPECT_EQ((*h)[15], 0);
  DisposeHandle(h);
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  Handle empty = NewHandle(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GetHandleSize(empty), 0);
  DisposeHandle(empty);
  EXPECT_EQ(GetHandleSize(nullptr), 0);
}

struct TimerLog {
  std::vector<UInt64> firings;
  EventLoopTimerRef self = nullptr;
  int removeAfter = -1;
  static void Fire(EventLoopTimerRef timer, void* data) {
    auto* log = static_cast<TimerLog*>(data);
    log->firings.push_back(toolbox::MicrosecondCounter());
    if (int(log->firings.size()) == log->removeAfter) RemoveEventLoopTimer(timer);
  }
};

TEST(EventLoopTest, VirtualClockFiresRepeatingTimersOnTime) {
  toolbox::UseVirtualClock(0);
  TimerLog log;
  EventLoopTimerRef timer = nullptr;
  ASSERT_EQ(
      InstallEventLoopTimer(GetMainEventLoop(), 0.010, 1.0 / 120, NewEventLoopTimerUPP(&TimerLog::Fire), &log, &timer),
      noErr);
  toolbox::AdvanceVirtualClock(9'999);
  EXPECT_TRUE(log.firings.empty());
  toolbox::AdvanceVirtualClock(1);
  ASSERT_EQ(log.firings.size(), 1u);
  toolbox::AdvanceVirtualClock(8'333 * 3);  // three intervals pass in one step: three firings
  EXPECT_EQ(log.firings.size(), 4u);
  RemoveEventLoopTimer(timer);
  toolbox::AdvanceVirtualClock(100'000);
  EXPECT_EQ(log.firings.size(), 4u);
}

TEST(EventLoopTest, TimerMayRemoveItselfAndCanBeRescheduled) {
  toolbox::UseVirtualClock(0);
  TimerLog once, later;
  once.removeAfter = 2;
  const int before = toolbox::InstalledTimerCount();
  EventLoopTimerRef a = nullptr, b = nullptr;
  InstallEventLoopTimer(GetMainEventLoop(), 0, 0.001, &TimerLog::Fire, &once, &a);
  InstallEventLoopTimer(GetMainEventLoop(), kEventDurationForever, 0, &TimerLog::Fire, &later, &b);
  toolbox::AdvanceVirtualClock(10'000);
  EXPECT_EQ(once.firings.size(), 2u);
  EXPECT_TRUE(later.firings.empty()) << "a timer installed with a forever delay waits";
  SetEventLoopTimerNextFireTime(b, 0.005);
  toolbox::AdvanceVirtualClock(5'000);
  EXPECT_EQ(later.firings.size(), 1u);
  toolbox::AdvanceVirtualClock(50'000);
  EXPECT_EQ(later.firings.size(), 1u) << "interval 0 fires once";
  RemoveEventLoopTimer(b);
  EXPECT_EQ(toolbox::InstalledTimerCount(), before);
}

struct ModeCase {
  int width, height;
  int expectWidth, expectHeight;
  bool exact;
};

class BestModeTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  void TearDown() override { toolbox::SetDisplaysForTesting({}); }
};

TEST_P(BestModeTest, ExactElseSmallestLargerElseLargest) {
  toolbox::DisplayDescription d;
  d.widthPixels = 1920;
  d.heightPixels = 1080;
  d.modes = {{640, 480}, {1024, 768}, {1280, 720}, {1920, 1080}};
  toolbox::SetDisplaysForTesting({d});
  const ModeCase& c = GetParam();
  boolean_t exact = -1;
  CFDictionaryRef mode = CGDisplayBestModeForParameters(CGMainDisplayID(), 32, c.width, c.height, &exact);
  ASSERT_NE(mode, nullptr);
  SInt32 w = 0, h = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(mode, CFSTR("Width"))), kCFNumberSInt32Type, &w);
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(mode, CFSTR("Height"))), kCFNumberSInt32Type, &h);
  EXPECT_EQ(w, c.expectWidth);
  EXPECT_EQ(h, c.expectHeight);
  EXPECT_EQ(exact != 0, c.exact);
}

INSTANTIATE_TEST_SUITE_P(Modes, BestModeTest,
                         ::testing::Values(ModeCase{1280, 720, 1280, 720, true}, ModeCase{800, 600, 1024, 768, false},
                                           ModeCase{1100, 700, 1280, 720, false},
                                           ModeCase{4000, 3000, 1920, 1080, false}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(DisplaysTest, ActiveDisplayListPutsTheMainDisplayFirst) {
  toolbox::DisplayDescription a, b;
  a.widthPixels = 800;
  a.heightPixels = 600;
  b.widthPixels = 1024;
  b.heightPixels = 768;
  toolbox::SetDisplaysForTesting({a, b});
  CGDirectDisplayID ids[4] = {};
  CGDisplayCount count = 0;
  CGGetActiveDisplayList(1, ids, &count);
  EXPECT_EQ(count, 1u) << "no more than asked for";
  CGGetActiveDisplayList(4, ids, &count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ids[0], CGMainDisplayID());
  EXPECT_EQ(CGDisplayPixelsWide(ids[1]), 1024u);
  EXPECT_EQ(CGDisplayPixelsHigh(99), 0u);
  toolbox::SetDisplaysForTesting({});
}

TEST(CoreFoundationTest, StringsConvertAndRefuseWhatDoesNotFit) {
  CFStringRef s = CFStringCreateWithCString(nullptr,
                                            "\x8E"
                                            "t\x8E",
                                            kCFStringEncodingMacRoman);
  EXPECT_EQ(CFStringGetLength(s), 3);
  char small[3];
  EXPECT_FALSE(CFStringGetCString(s, small, sizeof small, kCFStringEncodingMacRoman));
  EXPECT_STREQ(small, "");
  char utf8[16];
  EXPECT_TRUE(CFStringGetCString(s, utf8, sizeof utf8, kCFStringEncodingUTF8));
  EXPECT_STREQ(utf8, "\xC3\xA9t\xC3\xA9");
  CFRelease(s);
  CFStringRef cjk = CFStringCreateWithCString(nullptr, "\xE6\x97\xA5", kCFStringEncodingUTF8);
  char roman[8];
  EXPECT_FALSE(CFStringGetCString(cjk, roman, sizeof roman, kCFStringEncodingMacRoman));
  CFRelease(cjk);
}

TEST(CoreFoundationTest, BundlesAreFoundByIdentifierAndKeepResourcesInside) {
  const std::string dir = testsupport::FreshDir("cf-bundle") + "/Test.bundle";
  QDir().mkpath(QString::fromStdString(dir + "/Contents/Resources/images"));
  QFile plist(QString::fromStdString(dir + "/Contents/Info.plist"));
  ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
  plist.write(
      "<plist><dict><key>CFBundleIdentifier</key><string>org.example.test</string>"
      "<key>CFBundleExecutable</key><string>Test.so</string></dict></plist>");
  plist.close();
  QFile res(QString::fromStdString(dir + "/Contents/Resources/CD.jpg"));
  ASSERT_TRUE(res.open(QIODevice::WriteOnly));
  res.close();
  QFile sub(QString::fromStdString(dir + "/Contents/Resources/images/a.png"));
  ASSERT_TRUE(sub.open(QIODevice::WriteOnly));
  sub.close();

  CFStringRef path = CFStringCreateWithCString(nullptr, dir.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.example.test")), bundle);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.example.other")), nullptr);

  auto found = [&](CFStringRef name, CFStringRef type, CFStringRef subdir) {
    CFURLRef r = CFBundleCopyResourceURL(bundle, name, type, subdir);
    const bool ok = r != nullptr;
    if (r) CFRelease(r);
    return ok;
  };
  EXPECT_TRUE(found(CFSTR("CD.jpg"), nullptr, nullptr));
  EXPECT_TRUE(found(CFSTR("CD"), CFSTR("jpg"), nullptr));
  EXPECT_TRUE(found(CFSTR("a.png"), nullptr, CFSTR("images")));
  EXPECT_FALSE(found(CFSTR("Missing.jpg"), nullptr, nullptr));
  EXPECT_FALSE(found(CFSTR("../Info.plist"), nullptr, nullptr));
  EXPECT_FALSE(found(CFSTR("Info.plist"), nullptr, CFSTR("..")));
  CFRelease(url);
  CFRelease(path);
}

}  // namespace
