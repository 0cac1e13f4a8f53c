// The bundle's window files: well-formed XML, every window, menu, menu ID, item position,
// control signature, ID and command the plug-in relies on, the pop-ups' items, and pictures of
// each window (build/test-output/windows/) to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QSlider>
#include <QWidget>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/Controls.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Menus.h"

namespace {

std::string ResourcesDir() { return testsupport::SourceDir() + "/plugin/resources"; }

TEST(WindowFiles, AreWellFormedXml) {
  const QStringList files = QDir(QString::fromStdString(ResourcesDir())).entryList({"*.ui"}, QDir::Files);
  ASSERT_GE(files.size(), 9) << "Canvas, Text, Options, Menu, Progress, About, Toolbar, Preferences, Performance";
  for (const QString& file : files) {
    QProcess lint;
    lint.start("xmllint", {"--noout", QString::fromStdString(ResourcesDir()) + "/" + file});
    ASSERT_TRUE(lint.waitForFinished(20000)) << "xmllint did not run (package libxml2-utils)";
    EXPECT_EQ(lint.exitCode(), 0) << file.toStdString() << ": " << lint.readAllStandardError().toStdString();
  }
}

class Nibs : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
  void TearDown() override {
    for (auto& entry : windows) DisposeWindow(entry.second);
  }
  WindowRef Window(const std::string& nib, const std::string& name) {
    WindowRef& w = windows[nib + "/" + name];
    if (!w) w = testsupport::LoadWindow(testsupport::ProductBundlePath(), nib.c_str(), name.c_str());
    return w;
  }
  std::map<std::string, WindowRef> windows;
};

struct WindowCase {
  const char* nib;
  const char* window;
  int width, height;
  WindowClass windowClass;
};

class BundleWindows : public Nibs, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(BundleWindows, AreFoundByNameWithTheirSizeAndClass) {
  const WindowCase& c = GetParam();
  WindowRef w = Window(c.nib, c.window);
  ASSERT_NE(w, nullptr);
  Rect r;
  GetWindowPortBounds(w, &r);
  EXPECT_EQ(r.right, c.width);
  EXPECT_EQ(r.bottom, c.height);
  WindowClass cls = 0;
  GetWindowClass(w, &cls);
  EXPECT_EQ(cls, c.windowClass);
  EXPECT_FALSE(IsWindowVisible(w));

  // A picture of the window, for people to look at.
  QWidget* widget = toolbox::WindowWidget(w);
  QImage picture(widget->size(), QImage::Format_ARGB32);
  picture.fill(Qt::magenta);
  widget->render(&picture);
  const QString dir = QString::fromStdString(testsupport::BuildDir() + "/test-output/windows");
  QDir().mkpath(dir);
  EXPECT_TRUE(picture.save(dir + "/" + c.window + ".png"));
  EXPECT_NE(picture.pixel(picture.width() / 2, picture.height() - 2), QColor(Qt::magenta).rgb());
}

INSTANTIATE_TEST_SUITE_P(Nibs, BundleWindows,
                         ::testing::Values(WindowCase{"Canvas", "Canvas", 1024, 1024, kPlainWindowClass},
                                           WindowCase{"Text", "Text", 2048, 1024, kPlainWindowClass},
                                           WindowCase{"Options", "Options", 334, 454, kFloatingWindowClass},
                                           WindowCase{"Progress", "Progress", 174, 41, kOverlayWindowClass},
                                           WindowCase{"About", "About", 480, 200, kFloatingWindowClass},
                                           WindowCase{"Toolbar", "ToolbarOver", 600, 26, kOverlayWindowClass},
                                           WindowCase{"Preferences", "Preferences", 395, 345, kFloatingWindowClass},
                                           WindowCase{"Preferences", "Debug", 330, 250, kUtilityWindowClass},
                                           WindowCase{"Preferences", "UnInstall", 380, 136, kSheetWindowClass},
                                           WindowCase{"Performance", "Performance", 244, 168, kUtilityWindowClass}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           return std::string(info.param.window);
                         });

struct ControlCase {
  const char* nib;
  const char* window;
  const char* signature;
  int id;
  const char* kind;     // the Qt class the plug-in's use needs
  const char* command;  // empty: sends none
};

class BundleControls : public Nibs, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(BundleControls, ExistWithTheirKindAndCommand) {
  const ControlCase& c = GetParam();
  WindowRef w = Window(c.nib, c.window);
  ASSERT_NE(w, nullptr);
  const char* s = c.signature;
  const ControlID id{FOUR_CHAR_CODE({s[0], s[1], s[2], s[3], 0}), c.id};
  ControlRef control = nullptr;
  ASSERT_EQ(GetControlByID(w, &id, &control), noErr) << c.signature << " " << c.id;
  UInt32 command = 0;
  GetControlCommandID(control, &command);
  const UInt32 wanted = c.command[0] ? FOUR_CHAR_CODE({c.command[0], c.command[1], c.command[2], c.command[3], 0}) : 0;
  EXPECT_EQ(command, wanted) << c.signature;
  // The widget of that control is of the kind its use needs.
  QWidget* found = nullptr;
  for (QWidget* widget : toolbox::WindowWidget(w)->findChildren<QWidget*>())
    if (widget->property("signature").toString() == QString::fromLatin1(c.signature) &&
        widget->property("controlId").toInt() == c.id)
      found = widget;
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->inherits(c.kind)) << c.signature << " is a " << found->metaObject()->className();
}

std::vector<ControlCase> AllControls() {
  std::vector<ControlCase> all;
  auto add = [&](const char* nib, const char* window, const char* s, int id, const char* kind, const char* cmd) {
    all.push_back({nib, window, s, id, kind, cmd});
  };
  for (auto [s, cmd] : std::vector<std::pair<const char*, const char*>>{{"LGHT", "lght"},
                                                                        {"ANTI", "anti"},
                                                                        {"ADVN", "advn"},
                                                                        {"MVMN", "mvmn"},
                                                                        {"ESCT", "esct"},
                                                                        {"STBL", "stbl"},
                                                                        {"CMPC", "cmpc"}})
    add("Preferences", "Preferences", s, 0, "QCheckBox", cmd);
  add("Preferences", "Preferences", "FRES", 0, "QComboBox", "fres");
  add("Preferences", "Preferences", "BFMV", 0, "QComboBox", "bfmv");
  add("Preferences", "Preferences", "AFMV", 0, "QComboBox", "afmv");
  add("Preferences", "Preferences", "PMNT", 0, "QAbstractButton", "pmnt");
  add("Preferences", "Preferences", "DBUG", 0, "QAbstractButton", "dbug");
  add("Preferences", "Preferences", "SBOX", 0, "QWidget", "");
  for (auto [s, cmd] : std::vector<std::pair<const char*, const char*>>{
           {"SFMP", "sfmp"}, {"BWTX", "bwtx"}, {"AUTO", "auto"}, {"LYLN", "lyln"}, {"BLNK", "blnk"}, {"HACK", "hack"}})
    add("Preferences", "Debug", s, 0, "QCheckBox", cmd);
  add("Preferences", "Debug", "ASRT", 0, "QComboBox", "asrt");
  add("Preferences", "Debug", "MTXS", 0, "QComboBox", "");
  add("About", "About", "EGG ", 0, "QAbstractButton", "egg ");
  add("Toolbar", "ToolbarOver", "CDSZ", 0, "QSlider", "");
  for (int i = 0; i <= 5; ++i) add("Toolbar", "ToolbarOver", "NTCH", i, "QWidget", "");
  for (auto [s, cmd] : std::vector<std::pair<const char*, const char*>>{{"LAYT", "layt"},
                                                                        {"FONT", "font"},
                                                                        {"BFNT", "bfnt"},
                                                                        {"SFNT", "sfnt"},
                                                                        {"BFMT", "bfmt"},
                                                                        {"BSGL", "bsgl"},
                                                                        {"BSTL", "bstl"},
                                                                        {"BBSL", "bbsl"},
                                                                        {"SPNE", "spne"}})
    add("Options", "Options", s, 0, "QComboBox", cmd);
  for (auto [s, cmd] : std::vector<std::pair<const char*, const char*>>{{"SONG", "song"},
                                                                        {"ARTS", "arts"},
                                                                        {"ALBM", "albm"},
                                                                        {"TIME", "time"},
                                                                        {"YEAR", "year"},
                                                                        {"COMP", "comp"},
                                                                        {"LYRC", "lyrc"}})
    add("Options", "Options", s, 0, "QCheckBox", cmd);
  for (const char* s : {"SCTM", "BDTM", "ANTM", "TLTM", "FPS ", "CONT"})
    add("Performance", "Performance", s, 0, "QLabel", "");
  return all;
}

INSTANTIATE_TEST_SUITE_P(Table, BundleControls, ::testing::ValuesIn(AllControls()),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                           std::string name = std::string(info.param.window) + "_" + info.param.signature;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name + (info.param.id ? std::to_string(info.param.id) : "");
                         });

TEST_F(Nibs, PopupsHaveTheItemsTheirValuesName) {
  struct Popup {
    const char* window;
    const char* signature;
    int items;
    std::vector<int> separators;
  };
  const std::vector<Popup> popups = {
      {"Options", "LAYT", 9, {8}},    {"Options", "FONT", 19, {2}},   {"Options", "SFNT", 19, {2}},
      {"Options", "BFNT", 19, {2}},   {"Options", "SPNE", 5, {}},     {"Options", "BSTL", 5, {}},
      {"Options", "BBSL", 5, {4}},    {"Options", "BSGL", 3, {}},     {"Options", "BFMT", 3, {}},
      {"Preferences", "FRES", 2, {}}, {"Preferences", "BFMV", 2, {}}, {"Preferences", "AFMV", 3, {}},
      {"Debug", "ASRT", 3, {}},       {"Debug", "MTXS", 6, {2}},
  };
  for (const Popup& p : popups) {
    const std::string nib = std::string(p.window) == "Options" ? "Options" : "Preferences";
    WindowRef w = Window(nib, p.window);
    const char* s = p.signature;
    const ControlID id{FOUR_CHAR_CODE({s[0], s[1], s[2], s[3], 0}), 0};
    ControlRef control = nullptr;
    ASSERT_EQ(GetControlByID(w, &id, &control), noErr) << s;
    EXPECT_EQ(GetControlMaximum(control), p.items) << s;
    MenuRef menu = GetControlPopupMenuHandle(control);
    for (int sep : p.separators) {
      SetControlValue(control, SInt16(sep));
      EXPECT_EQ(GetControlValue(control), sep) << s << ": a separator keeps the value but shows nothing";
    }
    // The font popups' fonts are the font table's, in its order, from item 3.
    if (p.items == 19) {
      CFStringRef text = nullptr;
      CopyMenuItemTextAsCFString(menu, 3, &text);
      char name[64];
      CFStringGetCString(text, name, sizeof name, kCFStringEncodingMacRoman);
      CFRelease(text);
      EXPECT_STREQ(name, "Century Gothic") << s;
      CopyMenuItemTextAsCFString(menu, 19, &text);
      CFStringGetCString(text, name, sizeof name, kCFStringEncodingMacRoman);
      CFRelease(text);
      EXPECT_STREQ(name, "Lucida Grande") << s;
    }
  }
}

TEST_F(Nibs, WhiteLabelsAreNumberedWithoutGaps) {
  for (auto [nib, window, count] : std::vector<std::tuple<const char*, const char*, int>>{
           {"Options", "Options", 9}, {"Performance", "Performance", 6}}) {
    WindowRef w = Window(nib, window);
    int n = 0;
    for (;;) {
      const ControlID id{FOUR_CHAR_CODE("WHTS"), n + 1};
      ControlRef control = nullptr;
      if (GetControlByID(w, &id, &control) != noErr) break;
      ++n;
    }
    EXPECT_EQ(n, count) << window;
  }
}

TEST_F(Nibs, TheSlidersMiddleIsThirteenPixelsLeftOfTheToolbarsMiddle) {
  WindowRef w = Window("Toolbar", "ToolbarOver");
  for (int width : {600, 1024, 1917}) {
    const Rect content{100, 10, 126, SInt16(10 + width)};
    SetWindowBounds(w, kWindowContentRgn, &content);
    const ControlID id{FOUR_CHAR_CODE("CDSZ"), 0};
    ControlRef slider = nullptr;
    GetControlByID(w, &id, &slider);
    Rect r;
    GetControlBounds(slider, &r);
    EXPECT_EQ((r.left + r.right) / 2, width / 2 - 13) << width;
    EXPECT_LE(r.bottom, 20) << "the notch rows below the slider stay free";
  }
}

class BundleMenus : public Nibs {
 protected:
  void SetUp() override {
    Nibs::SetUp();
    nib = testsupport::OpenNib(testsupport::ProductBundlePath(), "Menu");
    ASSERT_NE(nib, nullptr);
  }
  void TearDown() override {
    for (MenuRef m : menus) ReleaseMenu(m);
    DisposeNibReference(nib);
    Nibs::TearDown();
  }
  MenuRef Make(const char* name) {
    CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    MenuRef m = nullptr;
    EXPECT_EQ(CreateMenuFromNib(nib, text, &m), noErr) << name;
    CFRelease(text);
    if (m) menus.push_back(m);
    return m;
  }
  UInt32 Command(MenuRef m, int item) {
    MenuCommand c = 0;
    GetMenuItemCommandID(m, MenuItemIndex(item), &c);
    return c;
  }
  IBNibRef nib = nullptr;
  std::vector<MenuRef> menus;
};

TEST_F(BundleMenus, ThePlugInMenuHasItsItemsWhereTheyAreNeeded) {
  MenuRef menu = Make("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuID(menu), 140);
  EXPECT_EQ(Command(menu, 1), FOUR_CHAR_CODE("mvsh"));
  MenuID hier = 0;
  GetMenuItemHierarchicalID(menu, 4, &hier);
  EXPECT_EQ(hier, 141);
  EXPECT_EQ(Command(menu, 5), FOUR_CHAR_CODE("lyrc"));
  EXPECT_EQ(Command(menu, 12), FOUR_CHAR_CODE("cdsm"));
  EXPECT_EQ(Command(menu, 13), FOUR_CHAR_CODE("zmcl"));
  // The font menus hang under items that name them by ID.
  std::set<int> ids;
  for (int item = 1; item <= CountMenuItems(menu); ++item) {
    GetMenuItemHierarchicalID(menu, MenuItemIndex(item), &hier);
    if (hier) ids.insert(hier);
  }
  EXPECT_EQ(ids, (std::set<int>{141, 142, 143, 145, 146, 147}));
  // The escape key is the "escp" command of one of its items.
  bool escape = false;
  for (QAction* action : toolbox::MenuWidget(menu)->actions())
    if (action->shortcut() == QKeySequence(Qt::Key_Escape)) escape = action->property("command").toString() == "escp";
  EXPECT_TRUE(escape);
}

TEST_F(BundleMenus, LayoutAndFontMenusNumberTheirItemsAsTheCommandsDo) {
  MenuRef layout = Make("Layout");
  EXPECT_EQ(GetMenuID(layout), 141);
  ASSERT_EQ(CountMenuItems(layout), 9);
  const char* codes[] = {"lyt1", "lyt2", "lyt3", "lyt4", "lyt5", "lyt6", "lyt0"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(Command(layout, i + 1), FOUR_CHAR_CODE({codes[i][0], codes[i][1], codes[i][2], codes[i][3], 0}));
  EXPECT_TRUE(toolbox::MenuWidget(layout)->actions()[7]->isSeparator());
  EXPECT_EQ(Command(layout, 9), FOUR_CHAR_CODE("lytr"));
  for (auto [name, id, code] :
       std::vector<std::tuple<const char*, int, UInt32>>{{"ScreenFont", 145, FOUR_CHAR_CODE("scft")},
                                                         {"SpineFont", 146, FOUR_CHAR_CODE("spft")},
                                                         {"BackFont", 147, FOUR_CHAR_CODE("bkft")}}) {
    MenuRef font = Make(name);
    EXPECT_EQ(GetMenuID(font), id);
    ASSERT_EQ(CountMenuItems(font), 19) << name;
    EXPECT_EQ(Command(font, 1), code);
    EXPECT_TRUE(toolbox::MenuWidget(font)->actions()[1]->isSeparator());
    EXPECT_EQ(Command(font, 3), code);
    EXPECT_EQ(toolbox::MenuWidget(font)->actions()[18]->text(), "Lucida Grande");
  }
  MenuRef songs = Make("SongList");
  EXPECT_EQ(Command(songs, 2), FOUR_CHAR_CODE("sgl2"));
  MenuRef format = Make("Format");
  EXPECT_EQ(Command(format, 3), FOUR_CHAR_CODE("fmt3"));
}

}  // namespace
