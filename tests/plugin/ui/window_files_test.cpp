// What the commands, the options panel, the toolbar and the About window rely on in the bundle's
// window files: the menus by name and ID, the items at fixed positions with their commands, each
// window's controls by signature and ID with the kind and items the code expects, and no widget
// sending a command the controller does not know.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QVariant>
#include <QWidget>
#include <set>
#include <string>

#include "tests/plugin/ui/uicmd_support.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/Controls.h"
#include "toolbox/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

using uicmdtest::NibBundlePath;
using uicmdtest::UIProbe;

std::string CodeText(UInt32 code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += char((code >> shift) & 0xFF);
  return s;
}

// Every code the controller handles or passes on on purpose.
const std::set<std::string>& KnownCodes() {
  static const std::set<std::string> codes = {
      "advn", "afmv", "albm", "anti", "arts", "asrt", "auto", "bamt", "bbsl", "bfmv", "bfmt", "bfnt", "bkft",
      "blnk", "blur", "bsgl", "bstl", "bwtx", "cdsm", "cmpc", "cncl", "comp", "dbug", "egg ", "escp", "esct",
      "fmt1", "fmt2", "fmt3", "font", "fres", "full", "hack", "help", "hlpp", "layt", "lght", "lyln", "lyrc",
      "lyt0", "lyt1", "lyt2", "lyt3", "lyt4", "lyt5", "lyt6", "lytr", "mail", "mvab", "mvmn", "mvpf", "mvsh",
      "optn", "pmnt", "pref", "quit", "scft", "send", "sfbk", "sfmp", "sfnt", "sgl1", "sgl2", "sgl3", "song",
      "spft", "spne", "stbl", "swin", "time", "txsz", "unin", "unok", "webs", "year", "zmcl"};
  return codes;
}

class WindowFiles : public ::testing::Test {
 public:
  void SetUp() override { testsupport::EnsureApplication(); }
  void TearDown() override {
    for (MenuRef m : m_Menus) ReleaseMenu(m);
  }
  MenuRef Menu(const char* name) {
    IBNibRef nib = testsupport::OpenNib(NibBundlePath(), "Menu");
    EXPECT_NE(nib, nullptr);
    if (!nib) return nullptr;
    CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    MenuRef menu = nullptr;
    CreateMenuFromNib(nib, s, &menu);
    CFRelease(s);
    DisposeNibReference(nib);
    if (menu) m_Menus.push_back(menu);
    return menu;
  }
  static std::string Command(MenuRef menu, int item) {
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, MenuItemIndex(item), &command);
    return command ? CodeText(command) : std::string();
  }
  static ControlRef Control(WindowRef window, const char* signature, int id = 0) {
    const ControlID cid{UIProbe::Code(signature), id};
    ControlRef control = nullptr;
    GetControlByID(window, &cid, &control);
    return control;
  }
  static std::string Command(ControlRef control) {
    UInt32 command = 0;
    GetControlCommandID(control, &command);
    return command ? CodeText(command) : std::string();
  }
  // A control whose clicks the command toggles must not toggle itself.
  static bool TogglesItself(WindowRef window, const char* signature) {
    for (QAbstractButton* b : toolbox::WindowWidget(window)->findChildren<QAbstractButton*>())
      if (b->property("signature").toString() == signature) {
        const QVariant autoToggle = b->property("autoToggle");
        return b->isCheckable() && (!autoToggle.isValid() || autoToggle.toBool());
      }
    return true;
  }
  // Every command any widget of the window sends is one the controller knows.
  static void ExpectOnlyKnownCommands(WindowRef window, const char* name) {
    for (QWidget* w : toolbox::WindowWidget(window)->findChildren<QWidget*>()) {
      const QString command = w->property("command").toString();
      if (!command.isEmpty()) {
        EXPECT_EQ(KnownCodes().count(command.toStdString()), 1u) << name << ": " << command.toStdString();
      }
    }
  }

  std::vector<MenuRef> m_Menus;
};

TEST_F(WindowFiles, ThePluginMenuHasItsItemsWhereTheCodeLooks) {
  MenuRef menu = Menu("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Command(menu, 1), "mvsh");  // its text follows the view: "Show Marlivo" / "Hide Marlivo"
  MenuID layout = 0;
  GetMenuItemHierarchicalID(menu, 4, &layout);
  EXPECT_EQ(layout, uicmdtest::kLayoutMenuID);
  EXPECT_EQ(Command(menu, 5), "lyrc");
  EXPECT_EQ(Command(menu, 12), "cdsm");
  EXPECT_EQ(Command(menu, 13), "zmcl");
  for (int item = 1; item <= CountMenuItems(menu); ++item) {
    const std::string code = Command(menu, item);
    if (!code.empty()) {
      EXPECT_EQ(KnownCodes().count(code), 1u) << item << ": " << code;
    }
  }
}

TEST_F(WindowFiles, TheLayoutMenuHasTheNineItemsOfTheLayoutValues) {
  MenuRef menu = Menu("Layout");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuID(menu), uicmdtest::kLayoutMenuID);
  ASSERT_GE(CountMenuItems(menu), 9);
  const char* codes[] = {"lyt1", "lyt2", "lyt3", "lyt4", "lyt5", "lyt6", "lyt0"};
  for (int item = 1; item <= 7; ++item) EXPECT_EQ(Command(menu, item), codes[item - 1]) << item;
  EXPECT_EQ(Command(menu, 9), "lytr");
}

TEST_F(WindowFiles, TheFontMenusHaveCapitalsASeparatorAndSeventeenFonts) {
  const struct {
    const char* name;
    MenuID id;
    const char* code;
  } menus[] = {{"ScreenFont", uicmdtest::kScreenFontMenuID, "scft"},
               {"SpineFont", uicmdtest::kSpineFontMenuID, "spft"},
               {"BackFont", uicmdtest::kBackFontMenuID, "bkft"}};
  for (const auto& m : menus) {
    MenuRef menu = Menu(m.name);
    ASSERT_NE(menu, nullptr) << m.name;
    EXPECT_EQ(GetMenuID(menu), m.id) << m.name;
    EXPECT_EQ(CountMenuItems(menu), 19) << m.name;
    EXPECT_EQ(Command(menu, 1), m.code) << m.name;
    EXPECT_EQ(Command(menu, 2), "") << m.name;
    for (int item = 3; item <= 19; ++item) EXPECT_EQ(Command(menu, item), m.code) << m.name << " " << item;
  }
}

TEST_F(WindowFiles, TheOptionsPanelHasEveryControlWithItsItems) {
  WindowRef w = testsupport::LoadWindow(NibBundlePath(), "Options", "Options");
  ASSERT_NE(w, nullptr);
  const struct {
    const char* signature;
    const char* command;
    int items;  // pop-up items, 0 for other controls
  } controls[] = {{"LAYT", "layt", 9}, {"FONT", "font", 19}, {"BFNT", "bfnt", 19}, {"SFNT", "sfnt", 19},
                  {"BFMT", "bfmt", 3}, {"BSGL", "bsgl", 3},  {"SONG", "song", 0},  {"ARTS", "arts", 0},
                  {"ALBM", "albm", 0}, {"TIME", "time", 0},  {"BSTL", "bstl", 5},  {"BBSL", "bbsl", 5},
                  {"SPNE", "spne", 5}, {"YEAR", "year", 0},  {"COMP", "comp", 0},  {"LYRC", "lyrc", 0}};
  for (const auto& c : controls) {
    ControlRef control = Control(w, c.signature);
    ASSERT_NE(control, nullptr) << c.signature;
    EXPECT_EQ(Command(control), c.command) << c.signature;
    if (c.items) {
      MenuRef popup = GetControlPopupMenuHandle(control);
      ASSERT_NE(popup, nullptr) << c.signature;
      EXPECT_EQ(CountMenuItems(popup), c.items) << c.signature;
    }
  }
  EXPECT_FALSE(TogglesItself(w, "LYRC"));
  ExpectOnlyKnownCommands(w, "Options");
}

TEST_F(WindowFiles, TheToolbarHasTheSliderAndSixNotches) {
  WindowRef w = testsupport::LoadWindow(NibBundlePath(), "Toolbar", "ToolbarOver");
  ASSERT_NE(w, nullptr);
  ControlRef slider = Control(w, "CDSZ");
  ASSERT_NE(slider, nullptr);
  // The slider reaches the actual size and beyond, in size units.
  EXPECT_LT(GetControlMinimum(slider), 500);
  EXPECT_GE(GetControlMaximum(slider), 1000);
  for (int i = 0; i < 6; ++i) EXPECT_NE(Control(w, "NTCH", i), nullptr) << i;
  ExpectOnlyKnownCommands(w, "ToolbarOver");
}

TEST_F(WindowFiles, ThePreferencesDebugAndUninstallWindowsHaveTheirControls) {
  WindowRef prefs = testsupport::LoadWindow(NibBundlePath(), "Preferences", "Preferences");
  WindowRef debug = testsupport::LoadWindow(NibBundlePath(), "Preferences", "Debug");
  WindowRef unin = testsupport::LoadWindow(NibBundlePath(), "Preferences", "UnInstall");
  ASSERT_NE(prefs, nullptr);
  ASSERT_NE(debug, nullptr);
  ASSERT_NE(unin, nullptr);
  const struct {
    const char* signature;
    const char* command;
  } prefControls[] = {{"LGHT", "lght"}, {"ANTI", "anti"}, {"FRES", "fres"}, {"ADVN", "advn"}, {"PMNT", "pmnt"},
                      {"DBUG", "dbug"}, {"MVMN", "mvmn"}, {"ESCT", "esct"}, {"SBOX", ""},     {"STBL", "stbl"},
                      {"CMPC", "cmpc"}, {"BFMV", "bfmv"}, {"AFMV", "afmv"}},
    debugControls[] = {{"SFMP", "sfmp"}, {"BWTX", "bwtx"}, {"ASRT", "asrt"}, {"AUTO", "auto"},
                       {"LYLN", "lyln"}, {"BLNK", "blnk"}, {"MTXS", ""},     {"HACK", "hack"}};
  for (const auto& c : prefControls) {
    ControlRef control = Control(prefs, c.signature);
    ASSERT_NE(control, nullptr) << c.signature;
    if (*c.command) {
      EXPECT_EQ(Command(control), c.command) << c.signature;
    }
  }
  for (const auto& c : debugControls) {
    ControlRef control = Control(debug, c.signature);
    ASSERT_NE(control, nullptr) << c.signature;
    if (*c.command) {
      EXPECT_EQ(Command(control), c.command) << c.signature;
    }
  }
  EXPECT_FALSE(TogglesItself(prefs, "MVMN"));
  // The texture-size pop-up has the six items of the size table.
  MenuRef sizes = GetControlPopupMenuHandle(Control(debug, "MTXS"));
  ASSERT_NE(sizes, nullptr);
  EXPECT_EQ(CountMenuItems(sizes), 6);

  std::set<std::string> commands;
  for (WindowRef w : {prefs, unin})
    for (QWidget* widget : toolbox::WindowWidget(w)->findChildren<QWidget*>())
      commands.insert(widget->property("command").toString().toStdString());
  for (const char* code : {"unin", "cncl", "unok"}) EXPECT_EQ(commands.count(code), 1u) << code;
  ExpectOnlyKnownCommands(prefs, "Preferences");
  ExpectOnlyKnownCommands(debug, "Debug");
  ExpectOnlyKnownCommands(unin, "UnInstall");
}

TEST_F(WindowFiles, TheAboutAndPerformanceWindowsHaveTheirControls) {
  WindowRef about = testsupport::LoadWindow(NibBundlePath(), "About", "About");
  WindowRef perf = testsupport::LoadWindow(NibBundlePath(), "Performance", "Performance");
  ASSERT_NE(about, nullptr);
  ASSERT_NE(perf, nullptr);
  EXPECT_NE(Control(about, "EGG "), nullptr);
  for (const char* signature : {"SCTM", "BDTM", "ANTM", "TLTM", "FPS ", "CONT"})
    EXPECT_NE(Control(perf, signature), nullptr) << signature;
  ExpectOnlyKnownCommands(about, "About");
  EXPECT_NE(testsupport::LoadWindow(NibBundlePath(), "Progress", "Progress"), nullptr);
}

}  // namespace
