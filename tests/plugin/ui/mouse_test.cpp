// Mouse and keys on the real bundle, with input delivered to the host window as the window
// system delivers it: the drag that turns the case (0.2 degrees a pixel, inertia, the axis
// switch and the flip at the back), double-clicks on the case and beside it, a third quick click,
// resizing with the control and option keys, the context menu, and the handler installed once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/plugin/ui/ui_support.h"
#include "toolbox/host/HostWindow.h"

namespace {

using uitest::UIHost;

constexpr int kWidth = 480, kHeight = 360;

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<UIHost>("mouse", kWidth, kHeight);
    host->Start();
    host->host->Play(*scenetest::DemoAlbum("Night Trains"), 0);
    host->PastIntro();
    ASSERT_EQ(host->probe->m_CaseExchanges, 1);
    ASSERT_EQ(host->probe->m_HostWindow, host->hostWindow) << "the port's window is the host window";
    // Frames to let the double-click time of the arrival's last click run out.
    host->Frame(60);
  }
  uitest::UIProbe& ui() { return *host->probe; }
  std::unique_ptr<UIHost> host;
};

TEST_F(Mouse, FiftyPixelsOfDragOnTheCaseAddTenDegreesAndTheReleaseKeepsTheLastFramesSpeed) {
  ui().RestAt(0);
  host->Frame();
  const QPoint at = host->CaseMiddle();
  host->Press(at.x(), at.y());
  host->Frame();
  ASSERT_EQ(ui().m_DragRotation, 1) << "the press is on the case";
  EXPECT_FLOAT_EQ(ui().m_SpinSpeed, 0);
  const float start = ui().m_DestAngle;
  for (int i = 1; i <= 10; ++i) {
    host->Move(at.x() + 5 * i, at.y(), Qt::LeftButton);
    host->Frame();
  }
  EXPECT_NEAR(ui().m_DestAngle - start, 10.0f, 1e-3f);
  EXPECT_EQ(ui().m_HorizontalSpin, 0);
  // Released: the next frame gives the case ten times its last frame's turn as its speed.
  host->Release(at.x() + 50, at.y());
  const float angle = ui().m_Angle, previous = ui().m_PrevAngle;
  host->Frame();
  EXPECT_EQ(ui().m_MouseDown, 0);
  EXPECT_EQ(ui().m_DragRotation, 0);
  EXPECT_NEAR(ui().m_SpinSpeed, (angle - previous) * 10.0f, 1e-3f);
  EXPECT_GT(ui().m_SpinSpeed, 0) << "it keeps turning the way it was dragged";
}

// A vertical drag at a given angle: where the axis changes and the flip toggles.
struct AxisCase {
  const char* name;
  float angle;
  int axisAfter;
  bool flips;
};

std::ostream& operator<<(std::ostream& os, const AxisCase& c) { return os << c.name; }

class Axis : public Mouse, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(Axis, AVerticalDragSwitchesTheAxisOnlyAtTheFrontOrTheBack) {
  const AxisCase& c = GetParam();
  ui().RestAt(c.angle);
  ui().m_HorizontalSpin = 0;
  host->Frame();
  const int flipped = ui().m_Flipped;
  const QPoint at = host->CaseMiddle();
  host->Press(at.x(), at.y());
  host->Frame();
  ASSERT_EQ(ui().m_DragRotation, 1);
  host->Move(at.x(), at.y() + 6, Qt::LeftButton);
  host->Frame();
  EXPECT_EQ(ui().m_HorizontalSpin, c.axisAfter);
  EXPECT_EQ(ui().m_Flipped != flipped, c.flips);
  host->Release(at.x(), at.y() + 6);
  host->Frame();
}

INSTANTIATE_TEST_SUITE_P(Mouse, Axis,
                         ::testing::Values(AxisCase{"AtTheFront", 0, 1, false}, AxisCase{"At90Degrees", 90, 0, false},
                                           AxisCase{"AtTheBack", 179, 1, true},
                                           AxisCase{"AtTheBackTurnedTheOtherWay", -176, 1, true}),
                         [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

TEST_F(Mouse, DoubleClicksTurnAStoppedCaseToItsBackAndBackToItsFrontTheShortWay) {
  ui().RestAt(0);
  host->Frame();
  const QPoint at = host->CaseMiddle();
  const int before = ui().doubleClicks;
  host->Click(at.x(), at.y());
  host->Click(at.x(), at.y());
  EXPECT_EQ(ui().doubleClicks, before + 1);
  EXPECT_EQ(ui().m_SpinStopState, 3);
  for (int i = 0; i < 300 && ui().m_SpinStopState == 3; ++i) host->Frame();
  EXPECT_EQ(ui().m_SpinStopState, 0);
  host->Frame(120);
  EXPECT_NEAR(std::fabs(ui().m_Angle), 180, 1) << "at its back";

  const QPoint back = host->CaseMiddle();
  host->Click(back.x(), back.y());
  host->Click(back.x(), back.y());
  EXPECT_EQ(ui().doubleClicks, before + 2);
  EXPECT_EQ(ui().m_SpinStopState, 1);
  // The short way from +180 is onward (speed +100 while the angle is at most 0), or back.
  EXPECT_FLOAT_EQ(std::fabs(ui().m_SpinSpeed), 100);
  EXPECT_EQ(ui().m_SpinSpeed > 0, ui().m_Angle <= 0);
  for (int i = 0; i < 400 && ui().m_SpinStopState != 2; ++i) host->Frame();
  EXPECT_EQ(ui().m_SpinStopState, 2);
  EXPECT_NEAR(ui().m_Angle, 0, 0.2);
}

TEST_F(Mouse, AThirdQuickClickCountsAsASingleClickAgain) {
  const QPoint at = host->CaseMiddle();
  const int downs = ui().mouseDowns, doubles = ui().doubleClicks;
  host->Click(at.x(), at.y());
  host->Click(at.x(), at.y());
  host->Click(at.x(), at.y());
  EXPECT_EQ(ui().doubleClicks, doubles + 1);
  // The first and the third press reach MouseDown (the frame's polling sees none of them).
  EXPECT_EQ(ui().mouseDowns, downs + 2);
}

TEST_F(Mouse, AnotherPressOfTheSameWindowFoundAgainArrivesOnce) {
  // The host window is found again (forgotten, then taken from the front): one handler stays.
  ui().m_HostWindow = nullptr;
  ui().iTunesWindow();
  ASSERT_EQ(ui().m_HostWindow, host->hostWindow);
  ui().InstallWindowHandler();
  const QPoint at = host->CaseMiddle();
  const int downs = ui().mouseDowns, doubles = ui().doubleClicks;
  host->Click(at.x(), at.y());
  EXPECT_EQ(ui().mouseDowns, downs + 1);
  EXPECT_EQ(ui().doubleClicks, doubles);
}

TEST_F(Mouse, MovingWithTheControlKeyResizesTheCaseUpTo1002) {
  ui().CDSize(400);
  host->Move(10, 100);
  host->Frame();
  for (int x = 10; x <= 2010; x += 100) host->Move(x, 100, Qt::NoButton, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(ui().m_CDSize, 1002);
  EXPECT_EQ(ui().m_ControlKey, 1);
  EXPECT_FLOAT_EQ(ui().m_SizeEasingRate, 0.13f);
  host->Move(1910, 100, Qt::NoButton, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(ui().m_CDSize, 902) << "a pixel to the left is one size unit less";
  host->Move(1910, 100);
  EXPECT_EQ(ui().m_ControlKey, 0);
}

TEST_F(Mouse, MovingWithTheOptionKeyResizesTheTextTenPixelsAUnit) {
  // The text keeps a size of its own only while it does not follow the case.
  ui().m_TextFollowsCase = 0;
  ui().m_TextSize = 20;
  host->Move(100, 100);
  host->Move(150, 100, Qt::NoButton, Qt::AltModifier);
  EXPECT_FLOAT_EQ(ui().m_TextSize, 25);
  host->Move(50, 100, Qt::NoButton, Qt::AltModifier);
  EXPECT_FLOAT_EQ(ui().m_TextSize, 15);
  host->Move(-400, 100, Qt::NoButton, Qt::AltModifier);
  EXPECT_FLOAT_EQ(ui().m_TextSize, 1) << "nothing or less is one";
}

TEST_F(Mouse, ASecondaryClickOrAControlClickOpensThePluginMenuWhereThePressWas) {
  OpaqueMenuRef* shown = nullptr;
  Point where{0, 0};
  int popUps = 0;
  toolbox::SetPopUpMenuChooser([&](OpaqueMenuRef* menu, Point p) {
    shown = menu;
    where = p;
    ++popUps;
    return UInt16(0);
  });
  host->Press(100, 120, Qt::RightButton);
  host->Frame();
  host->Release(100, 120, Qt::RightButton);
  host->Frame(60);
  EXPECT_EQ(popUps, 1);
  EXPECT_EQ(shown, ui().m_PluginMenu);
  EXPECT_EQ(where.h, host->Global(100, 120).h);
  EXPECT_EQ(where.v, host->Global(100, 120).v);
  host->Press(200, 150, Qt::LeftButton, Qt::ControlModifier);
  host->Frame();
  host->Release(200, 150);
  host->Frame();
  EXPECT_EQ(popUps, 2) << "once, although the button was held for a frame";
  EXPECT_EQ(ui().m_DragRotation, 0) << "a control-click starts no drag";
  toolbox::SetPopUpMenuChooser(nullptr);
}

// A track whose lyrics are longer than the area.
class Lyrics : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<UIHost>("mouse_lyrics", kWidth, kHeight);
    host->Start();
    // Text beside the case: the first launch's per-album layout puts this album's in a corner
    // over a large case, where a point "beside" it lies on the case.
    host->probe->LayoutMenu(1);
    host->host->Play(*scenetest::DemoAlbum("Paper Satellites"), 0);
    host->PastIntro();
    ASSERT_EQ(host->probe->m_LyricsAvailable, 1);
    ASSERT_TRUE(host->probe->m_ScreenLayout.Lyrics());
    host->Frame(60);
  }
  uitest::UIProbe& ui() { return *host->probe; }
  // A point beside the case (the layout puts the text beside it).
  QPoint Beside() {
    const GLRect cd = ui().m_ScreenLayout.CDBounds();
    return cd.x > kWidth / 2 ? QPoint(8, kHeight / 2) : QPoint(kWidth - 8, kHeight / 2);
  }
  std::unique_ptr<UIHost> host;
};

TEST_F(Lyrics, ADoubleClickBesideTheCaseScrollsToTheEndAndTheNextBackToTheTop) {
  const QPoint at = Beside();
  host->Click(at.x(), at.y());
  ASSERT_TRUE(ui().m_ScreenLayout.IsLyricsAtTop()) << "a press stops a scroll toward the top where it is";
  host->Click(at.x(), at.y());
  EXPECT_FALSE(ui().m_ScreenLayout.IsLyricsAtTop());
  host->Frame(240);
  EXPECT_TRUE(ui().m_ScreenLayout.IsLyricsNearEnd()) << "the lyrics scrolled to their end";
  host->Frame(60);
  host->Click(at.x(), at.y());
  host->Click(at.x(), at.y());
  host->Frame(240);
  EXPECT_FALSE(ui().m_ScreenLayout.IsLyricsNearEnd());
}

TEST_F(Lyrics, TheWheelScrollsTwoUnitsAStepAndTheArrowKeysTwenty) {
  ui().m_ScreenLayout.ClearDeltaMouse();
  ASSERT_TRUE(ui().m_ScreenLayout.IsLyricsAtTop());
  host->Wheel(200, 200, -3);
  EXPECT_FALSE(ui().m_ScreenLayout.IsLyricsAtTop());
  host->Wheel(200, 200, 3);
  EXPECT_TRUE(ui().m_ScreenLayout.IsLyricsAtTop()) << "back where it was";
  // The host's key messages: the down arrow scrolls 20 units on, the up arrow 20 back.
  EventRecord key{};
  key.what = keyDown;
  key.message = kDownArrowCharCode;
  VisualPluginMessageInfo info{};
  info.u.eventMessage.event = &key;
  host->host->Send(kVisualPluginEventMessage, &info);
  EXPECT_FALSE(ui().m_ScreenLayout.IsLyricsAtTop());
  host->Wheel(200, 200, 10);
  EXPECT_TRUE(ui().m_ScreenLayout.IsLyricsAtTop()) << "ten wheel steps undo one arrow";
  key.message = kDownArrowCharCode;
  host->host->Send(kVisualPluginEventMessage, &info);
  key.message = kUpArrowCharCode;
  host->host->Send(kVisualPluginEventMessage, &info);
  EXPECT_TRUE(ui().m_ScreenLayout.IsLyricsAtTop());
  // Scrolled on over frames, the lyrics move down their text.
  host->Wheel(200, 200, -40);
  host->Frame(120);
  EXPECT_FALSE(ui().m_ScreenLayout.IsLyricsNearTop());
}

}  // namespace
