// Windows from window files: finding them by name, refusing bad names with a status, ports and
// bounds that follow the window, controls by signature and ID, alpha and titles.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QtEndian>
#include <QWidget>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/Controls.h"
#include "toolbox/internal/GrafPortImpl.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/MacWindows.h"
#include "toolbox/QuickDraw.h"

namespace {

using testsupport::LoadWindow;
using testsupport::ProductBundlePath;
using testsupport::WindowsBundlePath;

class Windows : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
  void TearDown() override {
    for (WindowRef w : made) DisposeWindow(w);
  }
  WindowRef Load(const std::string& bundle, const char* nib, const char* name) {
    WindowRef w = LoadWindow(bundle, nib, name);
    if (w) made.push_back(w);
    return w;
  }
  std::vector<WindowRef> made;
};

struct NamedWindow {
  const char* label;
  bool product;  // in the product bundle, else in the test bundle
  const char* nib;
  const char* window;
  int width, height;
};

class WindowsByName : public Windows, public ::testing::WithParamInterface<NamedWindow> {};

TEST_P(WindowsByName, StartHiddenWithAPortOfTheirContentSize) {
  const NamedWindow& c = GetParam();
  WindowRef w = Load(c.product ? ProductBundlePath() : WindowsBundlePath(), c.nib, c.window);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(IsWindowVisible(w));
  Rect port;
  GetPortBounds(GetWindowPort(w), &port);
  EXPECT_EQ(port.top, 0);
  EXPECT_EQ(port.left, 0);
  EXPECT_EQ(port.right, c.width);
  EXPECT_EQ(port.bottom, c.height);
  EXPECT_EQ(toolbox::PortImage(GetWindowPort(w)).size(), QSize(c.width, c.height));
  EXPECT_EQ(GetWindowFromPort(GetWindowPort(w)), w);
  Rect content;
  ASSERT_EQ(GetWindowBounds(w, kWindowContentRgn, &content), noErr);
  EXPECT_EQ(content.right - content.left, c.width);
  EXPECT_EQ(content.bottom - content.top, c.height);
}

INSTANTIATE_TEST_SUITE_P(Files, WindowsByName,
                         ::testing::Values(NamedWindow{"Canvas", true, "Canvas", "Canvas", 1024, 1024},
                                           NamedWindow{"Text", true, "Text", "Text", 2048, 1024},
                                           NamedWindow{"Options", true, "Options", "Options", 334, 454},
                                           NamedWindow{"RootWindow", false, "Plain", "Plain", 320, 200},
                                           NamedWindow{"FirstOfTwo", false, "Several", "First", 200, 100},
                                           NamedWindow{"SecondOfTwo", false, "Several", "Second", 300, 150}),
                         [](const ::testing::TestParamInfo<NamedWindow>& info) {
                           return std::string(info.param.label);
                         });

struct RefusedWindow {
  const char* label;
  const char* nib;
  const char* window;
  OSStatus status;
  const char* message;  // part of the line on standard error; empty: none expected
};

class RefusedWindows : public Windows, public ::testing::WithParamInterface<RefusedWindow> {};

TEST_P(RefusedWindows, AreRefusedWithAStatusAndALine) {
  const RefusedWindow& c = GetParam();
  testing::internal::CaptureStderr();
  OSStatus status = noErr;
  WindowRef w = LoadWindow(WindowsBundlePath(), c.nib, c.window, &status);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(status, c.status);
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedWindows,
    ::testing::Values(
        RefusedWindow{"NoSuchFile", "Missing", "Missing", resNotFound, ""},
        RefusedWindow{"NoSuchWindow", "Several", "Third", kIBCarbonRuntimeCantFindObject, "has no window \"Third\""},
        // A control's name is no window: only the root and its direct children are windows.
        RefusedWindow{"NestedWidget", "Several", "firstBox", kIBCarbonRuntimeCantFindObject, "has no window"},
        RefusedWindow{"CutOffFile", "Broken", "Broken", kIBCarbonRuntimeCantFindNibFile, "is not a window file"},
        RefusedWindow{"NotXml", "NotXml", "NotXml", kIBCarbonRuntimeCantFindNibFile, "is not a window file"}),
    [](const ::testing::TestParamInfo<RefusedWindow>& info) { return std::string(info.param.label); });

TEST_F(Windows, CallsOnNoWindowDoNothing) {
  Rect r{1, 2, 3, 4};
  EXPECT_EQ(GetWindowBounds(nullptr, kWindowContentRgn, &r), paramErr);
  EXPECT_EQ(GetWindowPort(nullptr), nullptr);
  EXPECT_FALSE(IsWindowVisible(nullptr));
  ShowWindow(nullptr);
  HideWindow(nullptr);
  EXPECT_EQ(SetWindowAlpha(nullptr, 0.5f), paramErr);
  ControlRef control = reinterpret_cast<ControlRef>(this);
  const ControlID id{FOUR_CHAR_CODE("VIEW"), 0};
  EXPECT_EQ(GetControlByID(nullptr, &id, &control), paramErr);
  EXPECT_EQ(control, nullptr);
  EXPECT_EQ(GetWindowEventTarget(nullptr), nullptr);
}

// Bounds changes reach the window's handlers at once, with the port already resized, also
// while the window is hidden (the offscreen windows are sized that way).
OSStatus RecordBounds(EventHandlerCallRef, EventRef event, void* data) {
  auto* seen = static_cast<std::vector<Rect>*>(data);
  Rect current{0, 0, 0, 0};
  GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof current, nullptr, &current);
  WindowRef w = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof w, nullptr, &w);
  Rect port;
  GetPortBounds(GetWindowPort(w), &port);
  EXPECT_EQ(port.right, current.right - current.left);
  EXPECT_EQ(port.bottom, current.bottom - current.top);
  seen->push_back(current);
  return eventNotHandledErr;
}

TEST_F(Windows, BoundsChangesAreAnnouncedWithTheNewPortSize) {
  WindowRef w = Load(WindowsBundlePath(), "Plain", "Plain");
  ASSERT_NE(w, nullptr);
  std::vector<Rect> seen;
  const EventTypeSpec type{kEventClassWindow, kEventWindowBoundsChanged};
  ASSERT_EQ(InstallWindowEventHandler(w, RecordBounds, 1, &type, &seen, nullptr), noErr);

  const Rect wanted{100, 200, 400, 700};  // 500 x 300 at (200, 100)
  ASSERT_EQ(SetWindowBounds(w, kWindowContentRgn, &wanted), noErr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].left, 200);
  EXPECT_EQ(seen[0].top, 100);
  EXPECT_EQ(seen[0].right, 700);
  EXPECT_EQ(seen[0].bottom, 400);
  Rect global;
  GetWindowBounds(w, kWindowGlobalPortRgn, &global);
  EXPECT_EQ(global.left, 200);
  EXPECT_EQ(global.bottom, 400);
  EXPECT_EQ(toolbox::PortImage(GetWindowPort(w)).size(), QSize(500, 300));

  // The same bounds again announce nothing; a move keeps the size.
  SetWindowBounds(w, kWindowContentRgn, &wanted);
  EXPECT_EQ(seen.size(), 1u);
  ASSERT_EQ(MoveWindowStructure(w, 50, 60), noErr);
  ASSERT_EQ(seen.size(), 2u);
  Rect structure;
  GetWindowBounds(w, kWindowStructureRgn, &structure);
  EXPECT_EQ(structure.left, 50);
  EXPECT_EQ(structure.top, 60);
  EXPECT_EQ(seen[1].right - seen[1].left, 500);
}

TEST_F(Windows, ControlsAreFoundBySignatureAndID) {
  WindowRef w = Load(WindowsBundlePath(), "Plain", "Plain");
  ASSERT_NE(w, nullptr);
  ControlRef nested = nullptr;
  const ControlID nestedID{FOUR_CHAR_CODE("NEST"), 2};
  ASSERT_EQ(GetControlByID(w, &nestedID, &nested), noErr);
  EXPECT_EQ(GetControlOwner(nested), w);
  // Bounds are in the window's coordinates, whatever widget the control sits in.
  Rect bounds;
  GetControlBounds(nested, &bounds);
  EXPECT_EQ(bounds.left, 15);
  EXPECT_EQ(bounds.top, 70);
  EXPECT_EQ(bounds.right, 115);
  EXPECT_EQ(bounds.bottom, 90);
  const Rect moved{80, 30, 100, 230};
  SetControlBounds(nested, &moved);
  GetControlBounds(nested, &bounds);
  EXPECT_EQ(bounds.left, 30);
  EXPECT_EQ(bounds.top, 80);
  EXPECT_EQ(bounds.right, 230);
  EXPECT_EQ(bounds.bottom, 100);
  // The same control is the same record.
  ControlRef again = nullptr;
  GetControlByID(w, &nestedID, &again);
  EXPECT_EQ(again, nested);

  // Signatures are four characters compared exactly, trailing space included; IDs must match.
  ControlRef found = nullptr;
  const ControlID spaced{FOUR_CHAR_CODE("FPS "), 0};
  EXPECT_EQ(GetControlByID(w, &spaced, &found), noErr);
  const ControlID wrongID{FOUR_CHAR_CODE("NEST"), 0};
  EXPECT_EQ(GetControlByID(w, &wrongID, &found), errUnknownControl);
  EXPECT_EQ(found, nullptr);
  const ControlID view{FOUR_CHAR_CODE("VIEW"), 0};
  EXPECT_EQ(GetControlByID(w, &view, &found), errUnknownControl);
}

TEST_F(Windows, ControlsBelongToTheirOwnWindowOfASharedFile) {
  WindowRef first = Load(WindowsBundlePath(), "Several", "First");
  WindowRef second = Load(WindowsBundlePath(), "Several", "Second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const ControlID id{FOUR_CHAR_CODE("CHCK"), 0};
  ControlRef a = nullptr, b = nullptr;
  ASSERT_EQ(GetControlByID(first, &id, &a), noErr);
  ASSERT_EQ(GetControlByID(second, &id, &b), noErr);
  Rect ra, rb;
  GetControlBounds(a, &ra);
  GetControlBounds(b, &rb);
  EXPECT_EQ(ra.left, 10);
  EXPECT_EQ(rb.left, 40);
  WindowClass cls = 0;
  GetWindowClass(second, &cls);
  EXPECT_EQ(cls, kFloatingWindowClass);
  GetWindowClass(first, &cls);
  EXPECT_EQ(cls, kDocumentWindowClass);
}

TEST_F(Windows, AlphaIsClampedAndEveryChangeIsObserved) {
  WindowRef w = Load(WindowsBundlePath(), "Plain", "Plain");
  ASSERT_NE(w, nullptr);
  std::vector<float> seen;
  toolbox::SetWindowAlphaObserver([&](WindowRef window, float alpha) {
    if (window == w) seen.push_back(alpha);
  });
  float alpha = 0;
  GetWindowAlpha(w, &alpha);
  EXPECT_EQ(alpha, 1.0f);
  SetWindowAlpha(w, 0.25f);
  SetWindowAlpha(w, -3.0f);
  SetWindowAlpha(w, 7.0f);
  toolbox::SetWindowAlphaObserver(nullptr);
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.0f, 1.0f}));
  EXPECT_DOUBLE_EQ(toolbox::WindowWidget(w)->windowOpacity(), 1.0);
}

TEST_F(Windows, TitlesCarryMacRomanText) {
  WindowRef w = Load(WindowsBundlePath(), "Plain", "Plain");
  ASSERT_NE(w, nullptr);
  CFStringRef title = CFStringCreateWithCString(nullptr, "Caf\x8E \xD2Live\xD3", kCFStringEncodingMacRoman);
  ASSERT_EQ(SetWindowTitleWithCFString(w, title), noErr);
  CFRelease(title);
  EXPECT_EQ(toolbox::WindowWidget(w)->windowTitle().toStdString(), "Caf\u00e9 \u201cLive\u201d");
  CFStringRef copy = nullptr;
  ASSERT_EQ(CopyWindowTitleAsCFString(w, &copy), noErr);
  char back[64];
  ASSERT_TRUE(CFStringGetCString(copy, back, sizeof back, kCFStringEncodingMacRoman));
  CFRelease(copy);
  EXPECT_STREQ(back, "Caf\x8E \xD2Live\xD3");
}

// What QuickDraw copies onto a window's port shows once it is flushed (the About icon).
TEST_F(Windows, AQuickDrawCopyShowsInTheViewOnceFlushed) {
  WindowRef w = Load(WindowsBundlePath(), "Viewed", "Viewed");
  ASSERT_NE(w, nullptr);
  testsupport::ShowAndWait(w);
  std::vector<UInt32> red(20 * 20, qToBigEndian(0xFFFF0000u));  // bytes A, R, G, B
  GWorldPtr world = nullptr;
  const Rect source{0, 0, 20, 20};
  ASSERT_EQ(
      NewGWorldFromPtr(&world, k32ARGBPixelFormat, &source, nullptr, nullptr, 0, reinterpret_cast<Ptr>(red.data()), 80),
      noErr);
  const Rect target{30, 20, 50, 40};  // the view's top-left corner
  CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(GetWindowPort(w)), &source, &target, srcCopy,
           nullptr);
  QWidget* widget = toolbox::WindowWidget(w);
  EXPECT_NE(widget->grab().toImage().pixelColor(25, 35), QColor(255, 0, 0));  // not before the flush
  QDFlushPortBuffer(GetWindowPort(w), nullptr);
  EXPECT_EQ(widget->grab().toImage().pixelColor(25, 35), QColor(255, 0, 0));
  DisposeGWorld(world);
}

TEST_F(Windows, FrontWindowsFollowWhatWasBroughtForward) {
  WindowRef plain = Load(WindowsBundlePath(), "Plain", "Plain");
  WindowRef floating = Load(WindowsBundlePath(), "Several", "Second");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(FrontWindow(), nullptr);  // nothing is visible yet
  ShowWindow(plain);
  ShowWindow(floating);
  EXPECT_EQ(FrontWindow(), floating);
  EXPECT_EQ(FrontNonFloatingWindow(), plain);
  HideWindow(plain);
  EXPECT_EQ(FrontNonFloatingWindow(), nullptr);
  // A document window put into the floating group floats too.
  ShowWindow(plain);
  ASSERT_EQ(SetWindowGroup(plain, GetWindowGroupOfClass(kFloatingWindowClass)), noErr);
  EXPECT_TRUE(IsWindowVisible(plain));
  EXPECT_EQ(FrontNonFloatingWindow(), nullptr);
  EXPECT_EQ(GetWindowGroup(plain), GetWindowGroupOfClass(kFloatingWindowClass));
}

}  // namespace
