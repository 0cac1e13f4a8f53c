// C_Control and C_Slider on a real window file: missing controls read 0, 16-bit values,
// toggling a mixed check box, text in Mac OS Roman, and the slider's read-out while dragged.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <string>

#include "plugin/platform/C_Slider.h"
#include "plugin/platform/C_Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/host/HostWindow.h"

namespace {

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    window.LoadFromNib(testsupport::NibFile(testsupport::WindowsBundlePath(), "Controls"), "Controls");
    ASSERT_NE(window.WinRef(), nullptr);
  }
  void TearDown() override { DisposeWindow(window.WinRef()); }
  template <typename T>
  T* Widget(const char* name) {
    return toolbox::WindowWidget(window.WinRef())->findChild<T*>(name);
  }
  C_Window window;
};

TEST_F(ControlTest, AMissingControlIsBoundButReadsZero) {
  C_Control missing;
  EXPECT_FALSE(missing.Exists());
  missing.Init(window.WinRef(), FOUR_CHAR_CODE("NONE"), 0);
  EXPECT_TRUE(missing.Exists());
  EXPECT_EQ(missing.CtrlRef(), nullptr);
  EXPECT_FALSE(missing.Exists(window.WinRef(), FOUR_CHAR_CODE("NONE"), 0));
  missing.SetValue(3);
  missing.SetValue("text");
  missing.Toggle();
  missing.Enable(true);
  missing.Show(true);
  missing.Move(1, 2);
  missing.Size(3, 4);
  EXPECT_EQ(missing.Value(), 0);
  EXPECT_FALSE(missing.Enable());
  char text[8] = "old";
  missing.GetString(text, sizeof text);
  EXPECT_STREQ(text, "");
  // An ID that does not match is missing too.
  C_Control wrongID;
  wrongID.Init(window.WinRef(), FOUR_CHAR_CODE("CHCK"), 3);
  EXPECT_EQ(wrongID.Value(), 0);
  // And so is any control of a window that was never made.
  C_Control noWindow;
  noWindow.Init(nullptr, FOUR_CHAR_CODE("CHCK"), 0);
  EXPECT_TRUE(noWindow.Exists());
  EXPECT_EQ(noWindow.Value(), 0);
}

TEST_F(ControlTest, ValuesAreSixteenBit) {
  C_Control slider;
  slider.Init(window.WinRef(), FOUR_CHAR_CODE("SLDR"), 0);
  slider.SetValue(70000);
  EXPECT_EQ(slider.Value(), 4464);
  EXPECT_EQ(Widget<QSlider>("slider")->value(), 4464);
}

TEST_F(ControlTest, ToggleTurnsAMixedCheckBoxOff) {
  C_Control check;
  check.Init(window.WinRef(), FOUR_CHAR_CODE("CHCK"), 0);
  check.SetValue(2);
  EXPECT_EQ(Widget<QCheckBox>("check")->checkState(), Qt::PartiallyChecked);
  check.Toggle();
  EXPECT_EQ(check.Value(), 0);
  check.Toggle();
  EXPECT_EQ(check.Value(), 1);
  check.Enable(false);
  EXPECT_FALSE(check.Enable());
  check.Show(false);
  EXPECT_TRUE(Widget<QCheckBox>("check")->isHidden());
}

TEST_F(ControlTest, TextIsUtf8BothWays) {
  C_Control edit;
  edit.Init(window.WinRef(), FOUR_CHAR_CODE("EDIT"), 0);
  char text[64];
  edit.GetString(text);
  EXPECT_STREQ(text, "Hello");
  edit.SetValue("“Café” 東京 🌙");
  edit.GetString(text);
  EXPECT_STREQ(text, "“Café” 東京 🌙");
  // Cut where a character ends: the quote's three bytes and "Ca" fit six bytes, "f" too, not é.
  char small[8];
  edit.GetString(small, sizeof small);
  EXPECT_STREQ(small, "“Caf");
  // A control without text leaves the buffer empty.
  C_Control slider;
  slider.Init(window.WinRef(), FOUR_CHAR_CODE("SLDR"), 0);
  slider.GetString(text);
  EXPECT_STREQ(text, "");
}

TEST_F(ControlTest, ASliderShowsItsValueInItsReadOut) {
  C_Slider slider;
  slider.Init(window.WinRef(), FOUR_CHAR_CODE("SLDR"), 0);
  auto* readout = Widget<QLabel>("readout");
  slider.SetValue(250);
  EXPECT_EQ(readout->text(), "250");
  // While dragged, the live procedure keeps the read-out up to date.
  auto* widget = Widget<QSlider>("slider");
  widget->setSliderDown(true);
  widget->setValue(777);
  EXPECT_EQ(readout->text(), "777");
  widget->setSliderDown(false);
  slider.Show(false);
  EXPECT_TRUE(readout->isHidden());
  EXPECT_TRUE(widget->isHidden());
}

int g_otherCalls = 0;
void OtherProc(ControlRef, ControlPartCode) { ++g_otherCalls; }

TEST_F(ControlTest, AnotherLiveProcedureTakesOverTheDrag) {
  C_Slider slider;
  slider.Init(window.WinRef(), FOUR_CHAR_CODE("SLDR"), 0);
  int owner = 0;
  slider.InstallLiveProc(OtherProc, &owner);
  EXPECT_EQ(GetControlReference(slider.CtrlRef()), &owner);
  auto* readout = Widget<QLabel>("readout");
  auto* widget = Widget<QSlider>("slider");
  g_otherCalls = 0;
  widget->setSliderDown(true);
  widget->setValue(600);
  widget->setSliderDown(false);
  EXPECT_EQ(g_otherCalls, 1);
  EXPECT_EQ(readout->text(), "0");  // no longer followed while dragged
  slider.SetValue(640);
  EXPECT_EQ(readout->text(), "640");  // but still by SetValue
}

TEST_F(ControlTest, ASliderWithoutReadOutChangesOnlyItself) {
  C_Slider lone;
  lone.Init(window.WinRef(), FOUR_CHAR_CODE("LONE"), 0);
  lone.SetValue(501);
  EXPECT_EQ(lone.Value(), 501);
  EXPECT_EQ(Widget<QLabel>("readout")->text(), "0");
  auto* widget = Widget<QSlider>("lone");
  widget->setSliderDown(true);
  widget->setValue(20);  // the live procedure runs and finds nothing to update
  widget->setSliderDown(false);
  EXPECT_EQ(lone.Value(), 20);
}

}  // namespace
