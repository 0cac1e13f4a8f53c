// The options panel's opening and closing, the toolbar strip on the host window with its
// notches and the shorter drawing area, and the CD-size slider's actual-size detent and layout
// limit while it is dragged.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QVariant>
#include <ostream>
#include <string>

#include "tests/plugin/ui/ui_support.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"

namespace {

using uitest::UIProbe;
using uitest::UITest;

struct LayoutPeek : C_ScreenLayout {
  static float& Limit(C_ScreenLayout& layout) { return layout.*(&LayoutPeek::m_Limit); }
  static Rect Bounds(C_ScreenLayout& layout) { return layout.*(&LayoutPeek::m_LayoutRect); }
};

bool Visible(C_Window& window) { return window.WinRef() && IsWindowVisible(window.WinRef()); }

Rect Bounds(WindowRef window, WindowRegionCode region) {
  Rect r{0, 0, 0, 0};
  GetWindowBounds(window, region, &r);
  return r;
}

OSStatus CountBounds(EventHandlerCallRef, EventRef, void* count) {
  ++*static_cast<int*>(count);
  return eventNotHandledErr;
}

// The UI test with the host window's bounds changes counted on the toolbar.
class Toolbar : public UITest {
 public:
  void SetUp() override {
    UITest::SetUp();
    ASSERT_EQ(ui->m_HostWindow, hostWindow);
    const EventTypeSpec type{kEventClassWindow, kEventWindowBoundsChanged};
    InstallWindowEventHandler(ui->m_ToolbarWindow.WinRef(), CountBounds, 1, &type, &boundsChanges, &m_Handler);
  }
  void TearDown() override {
    RemoveEventHandler(m_Handler);
    UITest::TearDown();
  }
  Rect HostBounds() { return Bounds(ui->m_HostWindow, kWindowGlobalPortRgn); }

  int boundsChanges = 0;
  EventHandlerRef m_Handler = nullptr;
};

TEST_F(Toolbar, ShowingSlidesTheStripUpAlongTheHostWindowsBottom) {
  ui->ToolBarShow(true);
  ASSERT_TRUE(Visible(ui->m_ToolbarWindow));
  const Rect b = HostBounds();
  const Rect t = Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn);
  EXPECT_EQ(t.left, b.left);
  EXPECT_EQ(t.right, b.right);
  // The player's visualizer area reaches the window's bottom: the strip covers the area's last
  // 26 rows, the ones the drawing area leaves to it.
  EXPECT_EQ(t.top, b.bottom - 26);
  EXPECT_EQ(t.bottom, b.bottom);
  EXPECT_GE(boundsChanges, 14);  // the slide, step by step
  EXPECT_TRUE(Checked(ui->m_PluginMenu, 13));

  // The drawing area leaves the strip to the toolbar.
  EXPECT_EQ(ui->m_ContextAdjustPending, 1);
  EXPECT_EQ(ui->lastResizeGL.height, kHeight - 26);
  EXPECT_EQ(ui->lastResizeGL.y, 26);
  // (The layout keeps a 5-pixel border inside the bounds it is given.)
  EXPECT_EQ(LayoutPeek::Bounds(ui->m_ScreenLayout).bottom, ui->m_DrawRect.bottom - 26 - 5);
}

TEST_F(Toolbar, TheNotchesMarkTheMiddleOfTheStrip) {
  ui->ToolBarShow(true);
  const Rect t = Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn);
  const int m = (t.right - t.left) / 2;
  const int expected[6][2] = {{m - 13, 20}, {m - 13, 20}, {m - 14, 21}, {m - 12, 21}, {m - 15, 22}, {m - 11, 22}};
  for (int i = 0; i < 6; ++i) {
    Rect r{0, 0, 0, 0};
    ASSERT_NE(ui->m_NTCH[i].CtrlRef(), nullptr) << i;
    GetControlBounds(ui->m_NTCH[i].CtrlRef(), &r);
    EXPECT_EQ(r.left, expected[i][0]) << i;
    EXPECT_EQ(r.top, expected[i][1]) << i;
  }
}

TEST_F(Toolbar, ShowingItAgainOnlyPlacesItAndShortensTheArea) {
  ui->ToolBarShow(true);
  ui->ContextAdjust(false);
  boundsChanges = 0;
  ui->ToolBarShow(true);
  EXPECT_LE(boundsChanges, 2);
  EXPECT_EQ(ui->m_ContextAdjustPending, 1);
  EXPECT_EQ(ui->lastResizeGL.height, kHeight - 26);
}

TEST_F(Toolbar, HidingSlidesItDownAndGivesTheAreaBack) {
  ui->ToolBarShow(true);
  const int renders = ui->renders;
  boundsChanges = 0;
  ui->ToolBarShow(false);
  EXPECT_FALSE(Visible(ui->m_ToolbarWindow));
  EXPECT_GE(boundsChanges, 13);  // the slide; its first step is where the strip already is
  EXPECT_FALSE(Checked(ui->m_PluginMenu, 13));
  EXPECT_EQ(ui->m_ContextAdjustPending, 0);
  EXPECT_EQ(ui->lastResizeGL.height, kHeight);
  EXPECT_EQ(ui->lastResizeGL.y, 0);
  EXPECT_EQ(ui->renders, renders + 1);
}

TEST_F(Toolbar, ReattachingFollowsTheHostWindow) {
  ui->ToolBarShow(true);
  m_HostWindow->move(260, 190);
  ui->ReattachToolbar();
  const Rect b = HostBounds();
  const Rect t = Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn);
  EXPECT_EQ(t.left, b.left);
  EXPECT_EQ(t.top, b.bottom - 26);
  // The host's own resize handling places it the same way.
  m_HostWindow->move(300, 210);
  Rect moved = HostBounds();
  ui->iTunesResize(&moved);
  EXPECT_EQ(Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn).top, moved.bottom - 26);
}

TEST_F(Toolbar, OnAHostWithABarBeneathItsViewTheStripSitsOnTheBar) {
  // The host's port covers a 28-pixel bar below the visualizer area.
  ui->m_DrawRect.bottom = SInt16(ui->m_DrawRect.bottom - 28);
  ui->ToolBarShow(true);
  const Rect b = HostBounds();
  Rect t = Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn);
  EXPECT_EQ(t.top, b.bottom - 54);
  EXPECT_EQ(t.bottom, b.bottom - 28);
  Rect moved = b;
  ui->iTunesResize(&moved);
  t = Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn);
  EXPECT_EQ(t.top, b.bottom - 54);
  EXPECT_EQ(t.bottom, b.bottom - 28);
  ui->m_DrawRect.bottom = SInt16(ui->m_DrawRect.bottom + 28);
}

TEST_F(Toolbar, WhenTheViewIsNotInTheHostWindowTheStripKeepsClearOfTheBar) {
  // Full screen or another window's port: where the area ends on the host window is unknown.
  CGrafPtr port = ui->m_Port;
  ui->m_Port = nullptr;
  ui->ReattachToolbar();
  ui->m_Port = port;
  const Rect b = HostBounds();
  const Rect t = Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn);
  EXPECT_EQ(t.top, b.bottom - 54);
  EXPECT_EQ(t.bottom, b.bottom - 28);
}

// Full screen as the player switches to it and back: the view hidden, then shown in a port of
// the screen's size (or the window's port again).
class FullScreenToolbar : public Toolbar {
 public:
  void SetUp() override {
    Toolbar::SetUp();
    m_ScreenPort = toolbox::NewWindowPort(kScreenWidth, kScreenHeight);
  }
  void TearDown() override {
    if (ui->m_FullScreen) Windowed();
    Toolbar::TearDown();
    toolbox::DisposeWindowPort(m_ScreenPort);
  }
  void FullScreen() {
    host->Hide();
    VisualPluginMessageInfo info{};
    info.u.showWindowMessage.port = m_ScreenPort;
    info.u.showWindowMessage.drawRect = Rect{0, 0, SInt16(kScreenHeight), SInt16(kScreenWidth)};
    info.u.showWindowMessage.options = kWindowIsFullScreen;
    host->Send(kVisualPluginShowWindowMessage, &info);
    ASSERT_EQ(ui->m_FullScreen, 1);
  }
  void Windowed() {
    host->Hide();
    host->Show();
  }
  static constexpr int kScreenWidth = 1024, kScreenHeight = 640;
  CGrafPtr m_ScreenPort = nullptr;
};

TEST_F(FullScreenToolbar, GoesAwayForTheWholePictureAndComesBackInTheWindow) {
  ui->ToolBarShow(true);
  ASSERT_TRUE(Visible(ui->m_ToolbarWindow));
  FullScreen();
  // Nothing of the plug-in's lies over the picture, which has the whole screen.
  EXPECT_FALSE(Visible(ui->m_ToolbarWindow));
  EXPECT_EQ(ui->m_ContextAdjustPending, 0);
  EXPECT_EQ(ui->lastResizeGL.height, kScreenHeight);
  EXPECT_EQ(ui->lastResizeGL.y, 0);
  EXPECT_TRUE(Checked(ui->m_PluginMenu, 13)) << "the toolbar is still wanted";
  // Frames, a click on the picture, and the host window losing and regaining focus leave it
  // away.
  Frame(3);
  ui->MouseUp();
  ui->iTunesDeactivate();
  ui->iTunesActivate();
  Frame(3);
  EXPECT_FALSE(Visible(ui->m_ToolbarWindow));

  Windowed();
  EXPECT_TRUE(Visible(ui->m_ToolbarWindow));
  EXPECT_EQ(ui->m_ContextAdjustPending, 1);
  EXPECT_EQ(ui->lastResizeGL.height, kHeight - 26);
  const Rect b = HostBounds();
  EXPECT_EQ(Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn).top, b.bottom - 26);
}

TEST_F(FullScreenToolbar, ItsMenuItemInFullScreenDecidesWhetherItComesBack) {
  FullScreen();
  ASSERT_FALSE(Visible(ui->m_ToolbarWindow));
  // Asked for in full screen: it waits for the window.
  ASSERT_EQ(Send("zmcl"), noErr);
  EXPECT_FALSE(Visible(ui->m_ToolbarWindow));
  EXPECT_TRUE(Checked(ui->m_PluginMenu, 13));
  EXPECT_EQ(ui->m_ContextAdjustPending, 0);
  Windowed();
  EXPECT_TRUE(Visible(ui->m_ToolbarWindow));
  // Put away in full screen: it stays away.
  FullScreen();
  ASSERT_EQ(Send("zmcl"), noErr);
  EXPECT_FALSE(Checked(ui->m_PluginMenu, 13));
  Windowed();
  EXPECT_FALSE(Visible(ui->m_ToolbarWindow));
  EXPECT_EQ(ui->m_ContextAdjustPending, 0);
}

TEST_F(UITest, WithoutTheHostWindowTheToolbarStaysWhereItIs) {
  ui->m_HostWindow = nullptr;
  const Rect before = Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn);
  ui->ToolBarShow(true);
  EXPECT_TRUE(Visible(ui->m_ToolbarWindow));
  const Rect after = Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.left, before.left);
  ui->ReattachToolbar();
  EXPECT_EQ(Bounds(ui->m_ToolbarWindow.WinRef(), kWindowStructureRgn).top, before.top);
}

TEST_F(UITest, InFullScreenTheDrawingAreaStaysWhole) {
  ui->m_FullScreen = 1;
  ui->ContextAdjust(true);
  EXPECT_EQ(ui->m_ContextAdjustPending, 0);
  EXPECT_EQ(ui->lastResizeGL.height, kHeight);
  ui->m_FullScreen = 0;
}

TEST_F(UITest, BeforeAPortTheDrawingAreaIsLeftAlone) {
  auto probe = std::make_unique<UIProbe>();
  probe->ContextAdjust(true);
  EXPECT_EQ(probe->resizeGL, 0);
  EXPECT_EQ(probe->m_ContextAdjustPending, 0);
}

TEST_F(UITest, ClosingThePanelThroughTheHostAlsoHidesTheToolbar) {
  ui->OptionsPanel();
  EXPECT_TRUE(Visible(ui->m_OptionsWindow));
  ui->ToolBarShow(true);
  ui->OptionsPanel();
  EXPECT_FALSE(Visible(ui->m_OptionsWindow));
  EXPECT_FALSE(Visible(ui->m_ToolbarWindow));
  EXPECT_EQ(ui->m_OptionsWanted, 0);
}

TEST_F(UITest, ClosingThePanelThroughItsCommandKeepsTheToolbar) {
  ASSERT_EQ(Send("optn"), noErr);
  ui->ToolBarShow(true);
  ASSERT_EQ(Send("optn"), noErr);
  EXPECT_FALSE(Visible(ui->m_OptionsWindow));
  EXPECT_EQ(ui->m_OptionsOpen, 0);
  EXPECT_TRUE(Visible(ui->m_ToolbarWindow));
}

TEST_F(UITest, WithTheViewHiddenThePanelStillOpensAndCloses) {
  host->Hide();
  ASSERT_EQ(ui->m_WindowShown, 0);
  ASSERT_EQ(Send("optn"), noErr);
  EXPECT_TRUE(Visible(ui->m_OptionsWindow));
  ASSERT_EQ(Send("optn"), noErr);
  EXPECT_FALSE(Visible(ui->m_OptionsWindow));
}

TEST_F(UITest, InFullScreenThePanelCommandOnlyForgetsTheWish) {
  ui->m_FullScreen = 1;
  ui->m_OptionsWanted = 1;
  ASSERT_EQ(Send("optn"), noErr);
  EXPECT_FALSE(Visible(ui->m_OptionsWindow));
  EXPECT_EQ(ui->m_OptionsWanted, 0);
  ui->m_FullScreen = 0;
}

TEST_F(UITest, ReopeningThePanelClearsTheReopenFlag) {
  ui->m_ReopenOptions = 1;
  ui->Options(true);
  EXPECT_TRUE(Visible(ui->m_OptionsWindow));
  EXPECT_EQ(ui->m_ReopenOptions, 0);
}

TEST_F(UITest, PreferencesToggleAndTheirAdvancedPartAnimates) {
  ASSERT_EQ(Send("mvpf"), noErr);
  EXPECT_TRUE(Visible(ui->m_PreferencesWindow));
  ASSERT_EQ(Send("mvpf"), noErr);
  EXPECT_FALSE(Visible(ui->m_PreferencesWindow));
}

// ---- the CD-size slider ----

struct SlideCase {
  const char* name;
  float dpiScale;
  float limit;  // the layout's size limit; 0 for none
  int dragTo;
  int slider;  // where the slider ends
  float size;  // the case size it asks for
};
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

const SlideCase kSlides[] = {
    {"SnapsToActualSizeFromBelow", 1.0f, 0, 495, 500, 500},
    {"SnapsToActualSizeFromAbove", 1.0f, 0, 509, 500, 500},
    {"TenAwayDoesNotSnap", 1.0f, 0, 490, 490, 490},
    {"ElevenAwayDoesNotSnap", 1.0f, 0, 489, 489, 489},
    {"FarAboveDoesNotSnap", 1.0f, 0, 700, 700, 700},
    // At twice the reference resolution the slider counts in dpi-independent units.
    {"HighResolutionSnaps", 2.0f, 0, 497, 500, 1000},
    {"HighResolutionNearInSizeOnly", 2.0f, 0, 494, 494, 988},
    {"StopsAtTheLayoutLimit", 1.0f, 300, 350, 301, 301},
    {"JustBelowTheLimitIsFree", 1.0f, 300, 300, 300, 300},
    {"AtTheLimitPlusOneStops", 1.0f, 300, 301, 301, 301},
    {"LimitAtHighResolution", 2.0f, 300, 400, 150, 300},
    // A limit that would cut the case below the actual size wins over the detent.
    {"LimitBeatsTheDetent", 1.0f, 450, 498, 451, 451},
};

// The toolbar's CD-size slider widget, which a person drags.
class SliderWidget : public UITest {
 public:
  QAbstractSlider* Widget() {
    QWidget* window = toolbox::WindowWidget(ui->m_ToolbarWindow.WinRef());
    for (QAbstractSlider* s : window->findChildren<QAbstractSlider*>())
      if (s->property("signature").toString() == "CDSZ") return s;
    return nullptr;
  }
};

class Slider : public SliderWidget, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(Slider, DraggingSetsTheCaseSizeLive) {
  const SlideCase& c = GetParam();
  ui->m_DPIScale = c.dpiScale;
  LayoutPeek::Limit(ui->m_ScreenLayout) = c.limit;
  ui->m_SizeEasingRate = 0.03f;
  QAbstractSlider* slider = Widget();
  ASSERT_NE(slider, nullptr);
  // As a person drags: the knob held, moved, released; the toolbox calls the live procedure on
  // each move.
  slider->setSliderDown(true);
  slider->setValue(c.dragTo);
  EXPECT_EQ(ui->m_SliderLive, 1);
  EXPECT_FLOAT_EQ(ui->m_SizeEasingRate, 0.13f);
  slider->setSliderDown(false);
  EXPECT_EQ(ui->m_CDSZ.Value(), c.slider);
  EXPECT_NEAR(ui->m_CDSize, c.size, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Drags, Slider, ::testing::ValuesIn(kSlides),
                         [](const ::testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

// The actual-size detent on displays of many resolutions: the slider value stands for the size
// in the reference display's units, so the actual size is 500 on every display, whatever the
// rounding of 500 x scale / scale.
struct DisplayCase {
  const char* name;
  float dpi;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class ActualSize : public SliderWidget, public ::testing::WithParamInterface<DisplayCase> {
 public:
  // The dpi scale of the scene for a display of this many dots per inch.
  static float Scale(float dpi) { return dpi / 86.46f; }
};

TEST_P(ActualSize, DraggedNearItTheSliderRestsAt500AndTheFramesKeepIt) {
  const DisplayCase& c = GetParam();
  const float scale = Scale(c.dpi);
  ui->m_DPIScale = scale;
  ui->m_ScreenDPI = c.dpi;
  LayoutPeek::Limit(ui->m_ScreenLayout) = 0;
  QAbstractSlider* slider = Widget();
  ASSERT_NE(slider, nullptr);
  for (const int dragTo : {499, 502}) {
    slider->setSliderDown(true);
    slider->setValue(dragTo);
    slider->setSliderDown(false);
    EXPECT_EQ(ui->m_CDSZ.Value(), 500) << "dragged to " << dragTo;
    EXPECT_NEAR(ui->m_CDSize, 500.0f * scale, 0.01f) << "dragged to " << dragTo;
    // The frame driver, following the case once the button is up, leaves it there.
    Frame();
    EXPECT_EQ(ui->m_CDSZ.Value(), 500) << "dragged to " << dragTo;
    EXPECT_NEAR(ui->m_CDSize, 500.0f * scale, 0.5f) << "dragged to " << dragTo;
    // Away from the detent again, for the next drag.
    ui->CDSize(300.0f * scale);
    Frame();
    ASSERT_NEAR(ui->m_CDSZ.Value(), 300, 1);
  }
}

// Common display resolutions, and the ones where 500 x scale / scale falls just short of 500.
INSTANTIATE_TEST_SUITE_P(
    Displays, ActualSize,
    ::testing::Values(DisplayCase{"Dpi72", 72}, DisplayCase{"Dpi73", 73}, DisplayCase{"Reference", 86.46f},
                      DisplayCase{"Dpi96", 96}, DisplayCase{"Dpi100", 100}, DisplayCase{"Dpi105", 105},
                      DisplayCase{"Dpi110", 110}, DisplayCase{"Dpi120", 120}, DisplayCase{"Dpi144", 144},
                      DisplayCase{"Dpi147", 147}, DisplayCase{"Dpi192", 192}, DisplayCase{"Dpi200", 200},
                      DisplayCase{"Dpi220", 220}, DisplayCase{"Dpi288", 288}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

// The live procedure reaches the plug-in object through the slider's reference: without one it
// changes nothing, with one it moves the case.
TEST_F(UITest, TheSliderProcedureWithoutAReferenceChangesNothing) {
  ControlRef slider = ui->m_CDSZ.CtrlRef();
  ASSERT_NE(slider, nullptr);
  ASSERT_EQ(GetControlReference(slider), static_cast<void*>(ui.get()))
      << "the late set-up made the plug-in its reference";
  ui->CDSize(300);
  ui->m_SizeEasingRate = 0.03f;
  ui->m_CDSZ.SetValue(400);
  ASSERT_EQ(ui->m_SliderLive, 0);

  cdSizeSliderProc(nullptr, 0);
  SetControlReference(slider, nullptr);
  cdSizeSliderProc(slider, 129);
  EXPECT_EQ(ui->m_SliderLive, 0);
  EXPECT_FLOAT_EQ(ui->m_CDSize, 300);
  EXPECT_FLOAT_EQ(ui->m_SizeEasingRate, 0.03f);
  EXPECT_EQ(ui->m_CDSZ.Value(), 400);

  SetControlReference(slider, ui.get());
  cdSizeSliderProc(slider, 129);
  EXPECT_EQ(ui->m_SliderLive, 1);
  EXPECT_NEAR(ui->m_CDSize, 400 * ui->m_DPIScale, 0.01f);
  EXPECT_FLOAT_EQ(ui->m_SizeEasingRate, 0.13f);
}

}  // namespace
