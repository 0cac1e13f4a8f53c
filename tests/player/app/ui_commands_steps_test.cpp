// The player's side of the plug-in's menu and windows: choosing from the plug-in's menu in the
// host's menu bar by item numbers and texts, and operating controls of the plug-in's open
// windows, each sending the command a person's choice sends.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <string>
#include <vector>

#include "player/host/PluginInput.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/Controls.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

// Both fixtures load real menus or windows from the product bundle, install Record for command
// events, and act through ChooseMenuItem or OperateControl. Record turns each event into a Sent,
// so a test can compare the command that arrived with the call's result and the reason left in
// why. A refusal must leave the list of sent commands as it was. The handler holds the address of
// the fixture's list, so each TearDown removes it first.
struct Sent {
  std::string command;
  MenuID menu;
  int item;
};

// Takes the highest byte first, so 0x71756974 becomes "quit".
std::string Text(UInt32 code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += char((code >> shift) & 0xFF);
  return s;
}

OSStatus Record(EventHandlerCallRef, EventRef event, void* data) {
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  // A command that comes from no menu, such as a control's, is stored with menu 0 instead of
  // asking a null menu for its ID.
  static_cast<std::vector<Sent>*>(data)->push_back({Text(command.commandID),
                                                    command.menu.menuRef ? GetMenuID(command.menu.menuRef) : MenuID(0),
                                                    command.menu.menuItemIndex});
  return noErr;
}

class PluginMenuSteps : public ::testing::Test {
 public:
  void SetUp() override {
    testsupport::EnsureApplication();
    host = std::make_unique<QMainWindow>();
    // These stand for the player's own menus, which PluginMenuOf has to pass over.
    for (const char* name : {"Player", "Controls", "View", "Visualizer", "Window"}) host->menuBar()->addMenu(name);
    toolbox::SetHostMenuBar(host->menuBar());
    IBNibRef nib = testsupport::OpenNib(testsupport::ProductBundlePath(), "Menu");
    ASSERT_NE(nib, nullptr);
    for (const char* name : {"Menu", "Layout", "SongList", "Format", "ScreenFont", "SpineFont", "BackFont"}) {
      MenuRef m = nullptr;
      CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
      ASSERT_EQ(CreateMenuFromNib(nib, s, &m), noErr) << name;
      CFRelease(s);
      // The main menu goes after the others in the bar; the rest are inserted as hierarchical, so
      // they serve as submenus and get no title there.
      InsertMenu(m, std::string(name) == "Menu" ? 0 : kInsertHierarchicalMenu);
      // The main menu is created first, so the tests can rely on menus[0] being it.
      menus.push_back(m);
    }
    DisposeNibReference(nib);
    const EventTypeSpec type{kEventClassCommand, kEventCommandProcess};
    InstallApplicationEventHandler(Record, 1, &type, &sent, &handler);
  }
  void TearDown() override {
    RemoveEventHandler(handler);
    // DeleteMenu only takes a menu out of the menu list, by ID; the reference from its creation is
    // given back separately below.
    for (MenuID id : {140, 141, 142, 143, 145, 146, 147}) DeleteMenu(id);
    for (MenuRef m : menus) ReleaseMenu(m);
    // The bar is withdrawn while the host window that owns it still exists.
    toolbox::SetHostMenuBar(nullptr);
  }
  // Clears the old reason first, so why speaks of the latest attempt only.
  bool Choose(const std::vector<std::string>& path) {
    why.clear();
    return player::ChooseMenuItem(player::PluginMenuOf(host->menuBar()), path, &why);
  }
  std::unique_ptr<QMainWindow> host;
  std::vector<MenuRef> menus;
  std::vector<Sent> sent;
  EventHandlerRef handler = nullptr;
  std::string why;
};

// Comparing widgets shows that the right menu was found, not just some menu. A bar without menus
// and a null bar both give null.
TEST_F(PluginMenuSteps, ThePluginsMenuIsTheOneThePlayerDidNotMake) {
  ASSERT_NE(player::PluginMenuOf(host->menuBar()), nullptr);
  EXPECT_EQ(player::PluginMenuOf(host->menuBar()), toolbox::MenuWidget(menus[0]));
  QMenuBar empty;
  EXPECT_EQ(player::PluginMenuOf(&empty), nullptr);
  EXPECT_EQ(player::PluginMenuOf(nullptr), nullptr);
}

// Numbers count from 1 and include separators: item 3 is one, and the layouts are item 4. A path
// may mix both forms, as "6" then "All Capitals" does. The item index need not match the command's
// digit: "No Text" is item 7 but sends "lyt0".
TEST_F(PluginMenuSteps, LevelsAreItemNumbersOrExactTexts) {
  ASSERT_TRUE(Choose({"4", "2"})) << why;
  ASSERT_TRUE(Choose({"Screen Layout", "No Text"})) << why;
  ASSERT_TRUE(Choose({"6", "All Capitals"})) << why;
  ASSERT_TRUE(Choose({"Toolbar"})) << why;
  ASSERT_TRUE(Choose({"1"})) << why;
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].command, "lyt2");
  EXPECT_EQ(sent[0].menu, 141);
  EXPECT_EQ(sent[0].item, 2);
  EXPECT_EQ(sent[1].command, "lyt0");
  EXPECT_EQ(sent[1].item, 7);
  // The font menus' item index is what their command uses.
  EXPECT_EQ(sent[2].command, "scft");
  EXPECT_EQ(sent[2].menu, 145);
  EXPECT_EQ(sent[2].item, 1);
  EXPECT_EQ(sent[3].command, "zmcl");
  EXPECT_EQ(sent[4].command, "mvsh");
}

struct Refusal {
  const char* name;
  std::vector<std::string> path;
  // A part of the expected reason, not the whole text.
  const char* why;
};
// Makes GoogleTest print a case by its name in place of its raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PluginMenuRefusals : public PluginMenuSteps, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PluginMenuRefusals, SayWhyAndSendNothing) {
  EXPECT_FALSE(Choose(GetParam().path));
  EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
  EXPECT_TRUE(sent.empty());
}

// "Screen layout" differs from the real item only in the case of one letter, which shows that
// texts must match exactly. A path may neither stop at a submenu nor go on below a plain item.
INSTANTIATE_TEST_SUITE_P(Paths, PluginMenuRefusals,
                         ::testing::Values(Refusal{"Separator", {"3"}, "is a separator"},
                                           Refusal{"PastTheEnd", {"25"}, "items, not 25"},
                                           Refusal{"ZeroIsNoItem", {"0"}, "has no item \"0\""},
                                           Refusal{"UnknownText", {"Screen layout"}, "has no item \"Screen layout\""},
                                           Refusal{"SubmenuAtTheEnd", {"4"}, "is a submenu"},
                                           Refusal{"NoSubmenu", {"5", "1"}, "has no submenu"},
                                           Refusal{"SeparatorInASubmenu", {"4", "8"}, "is a separator"}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(PluginMenuSteps, AHiddenMenuOrADisabledItemCannotBeChosen) {
  ChangeMenuAttributes(menus[0], kMenuAttrHidden, 0);
  EXPECT_FALSE(Choose({"1"}));
  EXPECT_NE(why.find("hidden"), std::string::npos) << why;
  // Shows the menu again, so that the next refusal can only come from the disabled item.
  ChangeMenuAttributes(menus[0], 0, kMenuAttrHidden);
  DisableMenuItem(menus[0], 13);
  EXPECT_FALSE(Choose({"13"}));
  EXPECT_NE(why.find("disabled"), std::string::npos) << why;
  EXPECT_TRUE(sent.empty());
}

// ---- controls of open windows ----

class ControlSteps : public ::testing::Test {
 public:
  void SetUp() override {
    testsupport::EnsureApplication();
    options = testsupport::LoadWindow(testsupport::ProductBundlePath(), "Options", "Options");
    toolbar = testsupport::LoadWindow(testsupport::ProductBundlePath(), "Toolbar", "ToolbarOver");
    ASSERT_NE(options, nullptr);
    ASSERT_NE(toolbar, nullptr);
    testsupport::ShowAndWait(options);
    // Both windows are open at once because OperateControl is given no window, only a signature
    // and an id.
    testsupport::ShowAndWait(toolbar);
    const EventTypeSpec type{kEventClassCommand, kEventCommandProcess};
    InstallApplicationEventHandler(Record, 1, &type, &sent, &handler);
  }
  void TearDown() override {
    RemoveEventHandler(handler);
    DisposeWindow(options);
    DisposeWindow(toolbar);
  }
  // The signature needs at least four characters, as each is read by index. The result stays null
  // if the window has no such control.
  ControlRef Control(WindowRef w, const char* s, int id = 0) {
    const ControlID cid{FOUR_CHAR_CODE({s[0], s[1], s[2], s[3], 0}), id};
    ControlRef c = nullptr;
    GetControlByID(w, &cid, &c);
    return c;
  }
  bool Operate(const char* signature, int id, int value) {
    why.clear();
    return player::OperateControl(signature, id, value, &why);
  }
  WindowRef options = nullptr, toolbar = nullptr;
  std::vector<Sent> sent;
  EventHandlerRef handler = nullptr;
  std::string why;
};

// Item 8 exists but is a separator, while 10 lies past the last of the 9 items, so the reasons
// differ. Neither adds to the one command sent for item 3.
TEST_F(ControlSteps, APopupChoosesItsItemAndSendsItsCommand) {
  ASSERT_TRUE(Operate("LAYT", 0, 3)) << why;
  EXPECT_EQ(GetControlValue(Control(options, "LAYT")), 3);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, "layt");
  EXPECT_FALSE(Operate("LAYT", 0, 8));  // the separator
  EXPECT_NE(why.find("separator"), std::string::npos) << why;
  EXPECT_FALSE(Operate("LAYT", 0, 10));
  EXPECT_NE(why.find("items 1 to 9"), std::string::npos) << why;
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ControlSteps, ACheckBoxIsClickedOnlyToChangeIt) {
  ControlRef song = Control(options, "SONG");
  // Starts from a known state: the first call changes 0 to 1 and sends a command, the second finds
  // 1 already there and succeeds without sending.
  SetControlValue(song, 0);
  ASSERT_TRUE(Operate("SONG", 0, 1)) << why;
  EXPECT_EQ(GetControlValue(song), 1);
  ASSERT_TRUE(Operate("SONG", 0, 1)) << why;
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, "song");
  // A box whose command toggles it: the click sends the command and leaves the box as it was.
  ControlRef lyrics = Control(options, "LYRC");
  SetControlValue(lyrics, 0);
  // Success here means the click was made, not that the box now holds the value asked for.
  ASSERT_TRUE(Operate("LYRC", 0, 1)) << why;
  EXPECT_EQ(GetControlValue(lyrics), 0);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].command, "lyrc");
}

// The control's reference must point to a vector of int; each call adds the value the control has
// at that moment.
void Live(ControlRef control, ControlPartCode) {
  static_cast<std::vector<int>*>(GetControlReference(control))->push_back(GetControlValue(control));
}

TEST_F(ControlSteps, ASliderIsDraggedWithItsLiveProcedureFollowing) {
  ControlRef slider = Control(toolbar, "CDSZ");
  std::vector<int> seen;
  // Set before the action procedure, which follows this pointer without a check.
  SetControlReference(slider, &seen);
  SetControlAction(slider, Live);
  // Starting at 500 leaves room for steps on the way down to 340: the first value seen must lie
  // strictly between the two, and the last must be 340.
  SetControlValue(slider, 500);
  ASSERT_TRUE(Operate("CDSZ", 0, 340)) << why;
  EXPECT_EQ(GetControlValue(slider), 340);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen.back(), 340);
  EXPECT_LT(seen.front(), 500);
  EXPECT_GT(seen.front(), 340);
  EXPECT_FALSE(Operate("CDSZ", 0, 5000));
  EXPECT_NE(why.find("the slider goes from"), std::string::npos) << why;
}

// The name passed is the command "unin", which is also what the click sends.
TEST_F(ControlSteps, AButtonWithoutASignatureIsNamedByItsCommand) {
  WindowRef prefs = testsupport::LoadWindow(testsupport::ProductBundlePath(), "Preferences", "Preferences");
  ASSERT_NE(prefs, nullptr);
  testsupport::ShowAndWait(prefs);
  ASSERT_TRUE(Operate("unin", 0, 1)) << why;
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, "unin");
  DisposeWindow(prefs);
}

TEST_F(ControlSteps, ControlsOfClosedWindowsOrDisabledOnesAreRefused) {
  // Tried while the window is still open, so the reason given is the disabled control and not a
  // closed window.
  DisableControl(Control(options, "BFMT"));
  EXPECT_FALSE(Operate("BFMT", 0, 2));
  EXPECT_NE(why.find("disabled"), std::string::npos) << why;
  HideWindow(options);
  // The same popup can be operated while its window shows, so hiding the window is what makes the
  // difference.
  EXPECT_FALSE(Operate("LAYT", 0, 2));
  EXPECT_NE(why.find("no open window"), std::string::npos) << why;
  EXPECT_FALSE(Operate("XXXX", 0, 1));
  EXPECT_TRUE(sent.empty());
}

}  // namespace
