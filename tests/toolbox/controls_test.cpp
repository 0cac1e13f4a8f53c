// Controls of window files: 16-bit values pinned to each widget kind's range, pop-ups with
// separators and values outside their items, text as CFString data, the live-tracking action,
// commands sent by user operation, and the pop-up's items as a menu.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QProcess>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/Controls.h"
#include "toolbox/Displays.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    window = testsupport::LoadWindow(testsupport::WindowsBundlePath(), "Controls", "Controls");
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { DisposeWindow(window); }
  ControlRef Find(const char (&signature)[5], SInt32 id = 0) {
    const ControlID wanted{FOUR_CHAR_CODE(signature), id};
    ControlRef control = nullptr;
    EXPECT_EQ(GetControlByID(window, &wanted, &control), noErr) << signature;
    return control;
  }
  template <typename T>
  T* Widget(const char* name) {
    return toolbox::WindowWidget(window)->findChild<T*>(name);
  }
  WindowRef window = nullptr;
};

struct ValueCase {
  const char* label;
  const char signature[5];
  SInt32 set;
  SInt16 read;
};

class ControlValues : public Controls, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ControlValues, AreSixteenBitAndPinnedToTheRange) {
  const ValueCase& c = GetParam();
  ControlRef control = Find(c.signature);
  // The 16-bit parameter is where 70000 becomes 4464.
  SetControlValue(control, SInt16(c.set));
  EXPECT_EQ(GetControlValue(control), c.read);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ControlValues,
    ::testing::Values(ValueCase{"SliderTakesTheLowSixteenBits", "SLDR", 70000, 4464},
                      ValueCase{"SliderIsPinnedToItsMaximum", "LONE", 5000, 1002},
                      ValueCase{"SliderIsPinnedToItsMinimum", "LONE", -5, 0}, ValueCase{"CheckBoxOn", "CHCK", 1, 1},
                      ValueCase{"CheckBoxMixed", "CHCK", 2, 2}, ValueCase{"CheckBoxAboveMixed", "CHCK", 7, 2},
                      ValueCase{"PopupItem", "POPU", 3, 3}, ValueCase{"PopupSeparatorShowsNothing", "POPU", 2, 2},
                      ValueCase{"PopupBeyondItsItems", "POPU", 9, 9}, ValueCase{"PopupZero", "POPU", 0, 0},
                      ValueCase{"PaneKeepsWhatItIsGiven", "PANE", 70000, 4464},
                      ValueCase{"PaneNegative", "PANE", -12, -12}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.label); });

TEST_F(Controls, WidgetsShowTheirValue) {
  SetControlValue(Find("CHCK"), 2);
  EXPECT_EQ(Widget<QCheckBox>("check")->checkState(), Qt::PartiallyChecked);
  auto* popup = Widget<QComboBox>("popup");
  EXPECT_EQ(popup->count(), 5);  // the "-" item became a separator, still counted
  SetControlValue(Find("POPU"), 4);
  EXPECT_EQ(popup->currentText(), "Four");
  SetControlValue(Find("POPU"), 2);
  EXPECT_EQ(popup->currentIndex(), -1);
  EXPECT_EQ(GetControlMinimum(Find("POPU")), 1);
  EXPECT_EQ(GetControlMaximum(Find("POPU")), 5);
  EXPECT_EQ(GetControlMaximum(Find("CHCK")), 2);
  ControlRef slider = Find("SLDR");
  SetControlMaximum(slider, 500);
  EXPECT_EQ(Widget<QSlider>("slider")->maximum(), 500);
  EXPECT_EQ(GetControlMaximum(slider), 500);
}

TEST_F(Controls, TextIsCFStringData) {
  ControlRef edit = Find("EDIT");
  CFStringRef text = nullptr;
  ASSERT_EQ(GetControlData(edit, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr), noErr);
  char buffer[64];
  CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingMacRoman);
  CFRelease(text);
  EXPECT_STREQ(buffer, "Hello");
  CFStringRef roman = CFStringCreateWithCString(nullptr, "Caf\x8E", kCFStringEncodingMacRoman);
  ASSERT_EQ(SetControlData(Find("BUTN"), 0, kControlEditTextCFStringTag, sizeof roman, &roman), noErr);
  CFRelease(roman);
  EXPECT_EQ(Widget<QPushButton>("button")->text().toStdString(), "Caf\u00e9");
  // Text is plain: no keyboard-shortcut marks, no markup.
  for (const char* signature : {"BUTN", "SLDR"}) {
    ControlRef control = signature[0] == 'B' ? Find("BUTN") : Find("SLDR", 1);
    CFStringRef plain = CFStringCreateWithCString(nullptr, "Rock & Roll <b>", kCFStringEncodingMacRoman);
    SetControlData(control, 0, kControlEditTextCFStringTag, sizeof plain, &plain);
    CFRelease(plain);
    CFStringRef back = nullptr;
    GetControlData(control, 0, kControlEditTextCFStringTag, sizeof back, &back, nullptr);
    char text[64];
    CFStringGetCString(back, text, sizeof text, kCFStringEncodingMacRoman);
    CFRelease(back);
    EXPECT_STREQ(text, "Rock & Roll <b>") << signature;
  }
  EXPECT_EQ(Widget<QLabel>("readout")->textFormat(), Qt::PlainText);
  // A slider has no text.
  EXPECT_EQ(GetControlData(Find("SLDR"), 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr),
            errDataNotSupported);
}

TEST_F(Controls, VisibilityEnablingAndMissingControls) {
  ControlRef check = Find("CHCK");
  EXPECT_TRUE(IsControlVisible(check));  // visible in its window, though the window is hidden
  HideControl(check);
  EXPECT_FALSE(IsControlVisible(check));
  ShowControl(check);
  EXPECT_TRUE(IsControlVisible(check));
  DisableControl(check);
  EXPECT_FALSE(IsControlEnabled(check));
  EXPECT_FALSE(Widget<QCheckBox>("check")->isEnabled());
  EnableControl(check);
  EXPECT_TRUE(IsControlEnabled(check));

  // Every call on no control does nothing and reads 0.
  SetControlValue(nullptr, 5);
  EXPECT_EQ(GetControlValue(nullptr), 0);
  EXPECT_FALSE(IsControlEnabled(nullptr));
  EXPECT_EQ(GetControlReference(nullptr), nullptr);
  EXPECT_EQ(GetControlPopupMenuHandle(nullptr), nullptr);
  MoveControl(nullptr, 1, 2);
}

TEST_F(Controls, MovingAndSizingUseWindowCoordinates) {
  ControlRef pane = Find("PANE");
  MoveControl(pane, 100, 120);
  SizeControl(pane, 30, 20);
  Rect r;
  GetControlBounds(pane, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right, 130);
  EXPECT_EQ(r.bottom, 140);
}

struct Tracked {
  std::vector<std::pair<SInt16, ControlPartCode>> calls;  // value and part at each call
};
Tracked* g_tracked = nullptr;

void Track(ControlRef control, ControlPartCode part) { g_tracked->calls.push_back({GetControlValue(control), part}); }

TEST_F(Controls, TheActionFollowsADragButNotTheProgram) {
  Tracked tracked;
  g_tracked = &tracked;
  ControlRef control = Find("SLDR");
  SetControlAction(control, Track);
  SetControlReference(control, &tracked);
  EXPECT_EQ(GetControlReference(control), &tracked);
  auto* slider = Widget<QSlider>("slider");
  SetControlValue(control, 100);  // the program's own change is not tracked
  slider->setSliderDown(true);
  slider->setValue(200);
  slider->setValue(300);
  slider->setSliderDown(false);
  ASSERT_EQ(tracked.calls.size(), 2u);
  EXPECT_EQ(tracked.calls[0], (std::pair<SInt16, ControlPartCode>{200, kControlIndicatorPart}));
  EXPECT_EQ(tracked.calls[1].first, 300);
  g_tracked = nullptr;
}

struct Commands {
  std::vector<HICommand> seen;
  OSStatus answer = noErr;
};

OSStatus SeeCommand(EventHandlerCallRef, EventRef event, void* data) {
  auto* commands = static_cast<Commands*>(data);
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  commands->seen.push_back(command);
  return commands->answer;
}

class ControlCommands : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    const EventTypeSpec type{kEventClassCommand, kEventCommandProcess};
    InstallApplicationEventHandler(SeeCommand, 1, &type, &commands, &handler);
  }
  void TearDown() override {
    RemoveEventHandler(handler);
    toolbox::SetCommandFallback(nullptr);
    Controls::TearDown();
  }
  std::vector<UInt32> Codes() const {
    std::vector<UInt32> codes;
    for (const HICommand& c : commands.seen) codes.push_back(c.commandID);
    return codes;
  }
  Commands commands;
  EventHandlerRef handler = nullptr;
};

TEST_F(ControlCommands, UserOperationsSendTheirCommand) {
  Widget<QPushButton>("button")->click();
  Widget<QPushButton>("unsigned")->click();  // a command without a signature still goes out
  Widget<QCheckBox>("check")->click();
  emit Widget<QComboBox>("popup")->activated(3);
  auto* slider = Widget<QSlider>("slider");
  slider->setSliderDown(true);
  slider->setValue(40);
  slider->setSliderDown(false);
  EXPECT_EQ(Codes(), (std::vector<UInt32>{FOUR_CHAR_CODE("butn"), FOUR_CHAR_CODE("help"), FOUR_CHAR_CODE("chck"),
                                          FOUR_CHAR_CODE("popu"), FOUR_CHAR_CODE("sldr")}));
  EXPECT_EQ(commands.seen[0].attributes, UInt32(kHICommandFromControl));
  EXPECT_EQ(GetControlValue(Find("CHCK")), 1);
  // The program's own changes send nothing.
  SetControlValue(Find("CHCK"), 0);
  SetControlValue(Find("POPU"), 1);
  EXPECT_EQ(commands.seen.size(), 5u);
}

TEST_F(ControlCommands, ACheckBoxThatDoesNotToggleItselfLeavesItToTheCommand) {
  auto* lyrics = Widget<QCheckBox>("lyrics");
  lyrics->click();
  EXPECT_FALSE(lyrics->isChecked());
  ASSERT_EQ(commands.seen.size(), 1u);
  EXPECT_EQ(commands.seen[0].commandID, FOUR_CHAR_CODE("lyrc"));
  SetControlValue(Find("LYRC"), 1);  // what the handler does
  lyrics->click();
  EXPECT_TRUE(lyrics->isChecked());
}

TEST_F(ControlCommands, AnUnhandledCommandGoesToTheHost) {
  commands.answer = eventNotHandledErr;
  std::vector<UInt32> fallback;
  toolbox::SetCommandFallback([&](const HICommand& c) { fallback.push_back(c.commandID); });
  Widget<QPushButton>("button")->click();
  commands.answer = noErr;
  Widget<QPushButton>("button")->click();
  EXPECT_EQ(fallback, (std::vector<UInt32>{FOUR_CHAR_CODE("butn")}));
  EXPECT_EQ(commands.seen.size(), 2u);
}

TEST_F(Controls, APopupsItemsAreAMenu) {
  ControlRef popup = Find("POPU");
  MenuRef menu = GetControlPopupMenuHandle(popup);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetControlPopupMenuHandle(popup), menu);
  EXPECT_EQ(CountMenuItems(menu), 5);
  CheckMenuItem(menu, 5, true);
  CharParameter mark = 0;
  GetItemMark(menu, 5, &mark);
  EXPECT_EQ(mark, checkMark);
  EXPECT_FALSE(Widget<QComboBox>("popup")->itemIcon(4).isNull());
  CheckMenuItem(menu, 5, false);
  GetItemMark(menu, 5, &mark);
  EXPECT_EQ(mark, noMark);
  CFStringRef text = CFStringCreateWithCString(nullptr, "Reverse", kCFStringEncodingMacRoman);
  SetMenuItemTextWithCFString(menu, 4, text);
  CFRelease(text);
  EXPECT_EQ(Widget<QComboBox>("popup")->itemText(3), "Reverse");
  DisableMenuItem(menu, 3);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 3));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 4));
  EXPECT_EQ(GetControlPopupMenuHandle(Find("SLDR")), nullptr);
}

TEST_F(Controls, FontStylesColourAndSizeTheText) {
  ControlRef label = Find("SLDR", 1);
  const double before = Widget<QLabel>("readout")->font().pointSizeF();
  ControlFontStyleRec style{};
  style.flags = kControlUseFontMask | kControlUseForeColorMask;
  style.font = kControlFontMiniSystemFont;
  style.foreColor = RGBColor{65535, 65535, 65535};
  ASSERT_EQ(SetControlFontStyle(label, &style), noErr);
  auto* readout = Widget<QLabel>("readout");
  EXPECT_LT(readout->font().pointSizeF(), before);
  EXPECT_EQ(readout->palette().color(QPalette::WindowText), QColor(Qt::white));
}

// What the leak check finds at exit of a run that asked for pop-up menu handles and display
// modes: nothing from either (their owners give them back).  The check needs the sanitizer
// build; the probe below is the run it watches.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakCheck = true;
#else
constexpr bool kLeakCheck = false;
#endif

TEST_F(Controls, LeakProbe) {
  if (!std::getenv("MARLIVO_LEAK_PROBE")) GTEST_SKIP() << "run by PopupHandlesAndDisplayModesAreGivenBack";
  ASSERT_NE(GetControlPopupMenuHandle(Find("POPU")), nullptr);
  EXPECT_NE(CGDisplayCurrentMode(CGMainDisplayID()), nullptr);
  boolean_t exact = 0;
  EXPECT_NE(CGDisplayBestModeForParameters(CGMainDisplayID(), 32, 640, 480, &exact), nullptr);
}

TEST(LeakCheck, PopupHandlesAndDisplayModesAreGivenBack) {
  if (!kLeakCheck) GTEST_SKIP() << "the leak check needs the sanitizer build (preset asan)";
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("MARLIVO_LEAK_PROBE", "1");
  // The sanitizer build's own options (the leak check's work-around among them), then the
  // probe's: a report instead of an abort, and whole allocation stacks to look for names in.
  environment.insert("ASAN_OPTIONS",
                     environment.value("ASAN_OPTIONS") + ":detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0");
  probe.setProcessEnvironment(environment);
  probe.start(QStringLiteral("/proc/self/exe"), {"--gtest_filter=Controls.LeakProbe"});
  const testsupport::ProcessResult result = testsupport::FinishProcess(probe, "the leak probe", 120000);
  const std::string& err = result.err;
  ASSERT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out << err;
  if (err.find("LeakSanitizer has encountered a fatal error") != std::string::npos)
    GTEST_SKIP() << "the leak check cannot run here: " << err.substr(0, 400);
  for (const char* source : {"CGDisplayCurrentMode", "CGDisplayBestModeForParameters", "PopupMenuOf"})
    EXPECT_EQ(err.find(source), std::string::npos) << source << " leaks:\n" << err.substr(0, 20000);
}

}  // namespace
