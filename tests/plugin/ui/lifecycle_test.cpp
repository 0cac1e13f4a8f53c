// The user interface's life cycle on the real bundle: every control of the nib windows bound at
// the late set-up, the menus the set-up inserts, the white-text walk that stops at the first
// missing number, the progress window of the first port, and a clean-up that saves only after a
// complete set-up and saves what was shown before it hides it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>

#include <string>

#include "tests/plugin/ui/ui_support.h"
#include "toolbox/host/HostWindow.h"
#include "tests/support/WindowTestSupport.h"

namespace {

using uitest::StoredInt;
using uitest::UIHost;

constexpr int kWidth = 480, kHeight = 360;

struct Bound {
  const char* window;
  const char* signature;
  int id;
};

std::ostream& operator<<(std::ostream& os, const Bound& b) {
  return os << b.window << " " << b.signature << " " << b.id;
}

class Controls : public ::testing::TestWithParam<Bound> {
 protected:
  static void SetUpTestSuite() {
    s_Host = new UIHost("controls", kWidth, kHeight);
    s_Host->Start();
  }
  static void TearDownTestSuite() {
    delete s_Host;
    s_Host = nullptr;
  }
  static UIHost* s_Host;
};
UIHost* Controls::s_Host = nullptr;

TEST_P(Controls, IsFoundInItsWindowAtTheLateSetUp) {
  const Bound& b = GetParam();
  C_Control* control = s_Host->probe->Bound(b.signature, b.id);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->Exists());
  ASSERT_NE(control->CtrlRef(), nullptr) << "the window files lack it";
  ControlID id{};
  GetControlID(control->CtrlRef(), &id);
  EXPECT_EQ(id.id, b.id);
}

const Bound kControls[] = {
    {"Preferences", "LGHT", 0}, {"Preferences", "ANTI", 0}, {"Preferences", "FRES", 0}, {"Preferences", "ADVN", 0},
    {"Preferences", "PMNT", 0}, {"Preferences", "DBUG", 0}, {"Preferences", "MVMN", 0}, {"Preferences", "ESCT", 0},
    {"Preferences", "SBOX", 0}, {"Preferences", "STBL", 0}, {"Preferences", "CMPC", 0}, {"Preferences", "BFMV", 0},
    {"Preferences", "AFMV", 0}, {"Debug", "SFMP", 0},       {"Debug", "BWTX", 0},       {"Debug", "ASRT", 0},
    {"Debug", "AUTO", 0},       {"Debug", "LYLN", 0},       {"Debug", "BLNK", 0},       {"Debug", "MTXS", 0},
    {"Debug", "HACK", 0},       {"About", "EGG ", 0},       {"Toolbar", "CDSZ", 0},     {"Toolbar", "NTCH", 0},
    {"Toolbar", "NTCH", 1},     {"Toolbar", "NTCH", 2},     {"Toolbar", "NTCH", 3},     {"Toolbar", "NTCH", 4},
    {"Toolbar", "NTCH", 5},     {"Options", "LAYT", 0},     {"Options", "FONT", 0},     {"Options", "BFNT", 0},
    {"Options", "SFNT", 0},     {"Options", "BFMT", 0},     {"Options", "BSGL", 0},     {"Options", "SONG", 0},
    {"Options", "ARTS", 0},     {"Options", "ALBM", 0},     {"Options", "TIME", 0},     {"Options", "BSTL", 0},
    {"Options", "BBSL", 0},     {"Options", "SPNE", 0},     {"Options", "YEAR", 0},     {"Options", "COMP", 0},
    {"Options", "LYRC", 0},     {"Performance", "SCTM", 0}, {"Performance", "BDTM", 0}, {"Performance", "ANTM", 0},
    {"Performance", "TLTM", 0}, {"Performance", "FPS ", 0}, {"Performance", "CONT", 0}};

INSTANTIATE_TEST_SUITE_P(Lifecycle, Controls, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<Bound>& info) {
                           std::string name = std::string(info.param.window) + "_" + info.param.signature + "_" +
                                              std::to_string(info.param.id);
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST(Lifecycle, TheSetUpInsertsThePluginMenuWithItsSubmenusAndFindsTheHostsFifthMenu) {
  // A host with a menu bar of five menus.
  testsupport::EnsureApplication();
  QMainWindow main;
  QMenu* fifth = nullptr;
  for (const char* title : {"File", "Edit", "Controls", "View", "Window"}) fifth = main.menuBar()->addMenu(title);
  toolbox::SetHostMenuBar(main.menuBar());
  {
    UIHost host("set_up_menus", kWidth, kHeight);
    host.host->Init();
    uitest::UIProbe& ui = *host.probe;
    ASSERT_NE(ui.m_PluginMenu, nullptr);
    ASSERT_NE(ui.m_HostSubmenu, nullptr);
    EXPECT_EQ(toolbox::MenuWidget(ui.m_HostSubmenu), fifth);
    EXPECT_EQ(main.menuBar()->actions().back()->menu(), toolbox::MenuWidget(ui.m_PluginMenu))
        << "at the end of the bar";
    MenuID layout = 0;
    GetMenuItemHierarchicalID(ui.m_PluginMenu, 4, &layout);
    EXPECT_EQ(layout, 141);
    for (MenuID id : {141, 142, 143, 145, 146, 147}) EXPECT_NE(GetMenuHandle(id), nullptr) << id;
    // Before the late set-up the first launch's early flag wants the toolbar; the first launch
    // itself ends with it off, and the menu follows.
    CharParameter mark = noMark;
    GetItemMark(ui.m_PluginMenu, 13, &mark);
    EXPECT_EQ(mark, checkMark);
    host.host->Show();
    GetItemMark(ui.m_PluginMenu, 13, &mark);
    EXPECT_EQ(mark, noMark);
    GetItemMark(ui.m_PluginMenu, 5, &mark);
    EXPECT_EQ(mark, checkMark) << "lyrics are on";
    host.Quit();
  }
  toolbox::SetHostMenuBar(nullptr);
}

TEST(Lifecycle, WhiteTextStopsAtTheFirstMissingNumber) {
  testsupport::EnsureApplication();
  const std::string bundle = testsupport::SourceDir() + "/tests/data/ui/Embossed.bundle";
  WindowRef window = testsupport::LoadWindow(bundle, "Embossed", "Embossed");
  ASSERT_NE(window, nullptr);
  UIHost host("embossed", kWidth, kHeight);
  host.probe->WhiteEmbossed(window);
  QWidget* widget = toolbox::WindowWidget(window);
  auto white = [widget](const char* name) {
    const QLabel* label = widget->findChild<QLabel*>(name);
    return label && label->palette().color(QPalette::WindowText) == QColor(Qt::white);
  };
  EXPECT_TRUE(white("label0")) << "WHTS 1";
  EXPECT_TRUE(white("label1")) << "WHTS 2";
  EXPECT_FALSE(white("label2")) << "WHTS 4 comes after the missing 3";
  EXPECT_TRUE(white("label3")) << "WHTM 1";
  EXPECT_TRUE(white("label4")) << "WHTB 1";
  EXPECT_TRUE(white("label5")) << "WHTB 2";
  const QLabel* small = widget->findChild<QLabel*>("label0");
  const QLabel* big = widget->findChild<QLabel*>("label4");
  EXPECT_LT(small->font().pointSizeF(), big->font().pointSizeF());
  DisposeWindow(window);
}

TEST(Lifecycle, TheFirstPortShowsTheProgressWindowOverTheHostAndTheLogoHidesIt) {
  UIHost host("progress", kWidth, kHeight);
  host.Start();
  uitest::UIProbe& ui = *host.probe;
  ASSERT_NE(ui.m_ProgressWindow.WinRef(), nullptr);
  EXPECT_TRUE(ui.m_ProgressWindow.IsHidden());
  Rect b;
  GetWindowBounds(host.hostWindow, kWindowGlobalPortRgn, &b);
  const Point at = ui.m_ProgressWindow.WindowPos();
  EXPECT_EQ(at.h, b.left + (b.right - b.left - 174) / 2);
  EXPECT_EQ(at.v, b.top + (b.bottom - b.top - 41) / 2);
}

TEST(Lifecycle, ACleanUpBeforeTheLateSetUpSavesNothing) {
  UIHost host("clean_up_early", kWidth, kHeight);
  host.host->Init();
  host.probe->CleanUp();
  EXPECT_EQ(StoredInt("Version"), 0);
  EXPECT_EQ(StoredInt("Layout"), 0);
  host.Quit();
  EXPECT_EQ(StoredInt("Version"), 0);
}

TEST(Lifecycle, TheCleanUpSavesTheWindowsAsTheyWereAndThenHidesThem) {
  UIHost host("clean_up_windows", kWidth, kHeight);
  host.Start();
  uitest::UIProbe& ui = *host.probe;
  ui.m_OptionsWindow.WindowPos(250, 180);
  ui.m_OptionsWindow.Show();
  ui.m_PerformanceWindow.Show();
  host.Frame();
  ui.CleanUp();
  EXPECT_TRUE(ui.m_OptionsWindow.IsHidden());
  EXPECT_TRUE(ui.m_PerformanceWindow.IsHidden());
  EXPECT_EQ(StoredInt("OptionsShow"), 1);
  EXPECT_EQ(StoredInt("MonitorShow"), 1);
  EXPECT_EQ(StoredInt("OptionsWindow_X"), 250);
  EXPECT_EQ(StoredInt("OptionsWindow_Y"), 180);
  EXPECT_EQ(StoredInt("Version"), 220);
}

}  // namespace
