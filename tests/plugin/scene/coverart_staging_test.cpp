// The new case made ready while the old one leaves, on the whole plug-in as the player runs it:
// the song list, artwork, fonts, front, back and spines composed a step a frame once the leaving
// case is out of view, the artwork decoded beside the frames, the screen text built ahead.
// Whatever comes meanwhile (a track of the new album, a font from the menu, the fonts chosen for
// each album), the arriving case must be the case that composing it at once gives.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "tests/plugin/ui/ui_support.h"

namespace {

using uitest::UIHost;
using uitest::UIProbe;

constexpr int kWidth = 320, kHeight = 240;

enum class Meanwhile { kNothing, kTrack, kBackFont, kSpineFont };

struct StagedCase {
  const char* name;
  bool perAlbumFonts;  // the layout menu's automatic item: layout and fonts chosen per album
  Meanwhile meanwhile;
  int frame;  // after the first frame that composed part of the new case, when it comes
};

// The case held at each angle that shows a face of it: front, back, both spines.
struct Faces {
  QImage front, back, left, right;
};

class StagedSwap : public ::testing::TestWithParam<StagedCase> {
 protected:
  UIProbe& ui() { return *host->probe; }

  Faces Capture() {
    Faces faces;
    QImage* pictures[] = {&faces.front, &faces.back, &faces.left, &faces.right};
    const float angles[] = {0, 180, 75, -75};
    for (int i = 0; i < 4; ++i) {
      ui().RestAt(angles[i]);
      host->Frame(3);
      *pictures[i] = host->Area();
    }
    return faces;
  }

  std::unique_ptr<UIHost> host;
};

TEST_P(StagedSwap, ArrivesAsComposingItAtOnce) {
  const StagedCase& c = GetParam();
  const player::Album* first = scenetest::DemoAlbum("Night Trains");
  const player::Album* second = scenetest::DemoAlbum("Harbour Lights");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  host = std::make_unique<UIHost>(std::string("staged_swap_") + c.name, kWidth, kHeight);
  host->host->Init();
  host->host->Play(*first, 0);
  host->host->Show();
  host->PastIntro();
  ASSERT_EQ(ui().m_CaseExchanges, 1);
  if (c.perAlbumFonts) {
    ui().m_LAYT.SetValue(9);
    ASSERT_EQ(host->Send("layt"), noErr);
  }

  host->host->Play(*second, 0);
  ASSERT_EQ(ui().m_ExchangeState, 2);
  // Into the composing: the first frame that composed part of the new case, then `frame` more.
  for (int i = 0; i < 120 && ui().m_CaseStepsDone == 0; ++i) host->Frame();
  ASSERT_GT(ui().m_CaseStepsDone, 0) << "the leaving case never went out of view";
  host->Frame(c.frame);
  ASSERT_EQ(ui().m_CaseExchanges, 1) << "the old case is still leaving";
  switch (c.meanwhile) {
    case Meanwhile::kNothing: break;
    case Meanwhile::kTrack: host->host->Play(*second, 1); break;
    case Meanwhile::kBackFont:
      ui().m_BFNT.SetValue(7);
      ASSERT_EQ(host->Send("bfnt"), noErr);
      break;
    case Meanwhile::kSpineFont:
      ui().m_SFNT.SetValue(12);
      ASSERT_EQ(host->Send("sfnt"), noErr);
      break;
  }
  for (int i = 0; i < 600 && (ui().m_CaseExchanges < 2 || ui().m_ExchangeState != 0); ++i) host->Frame();
  ASSERT_EQ(ui().m_CaseExchanges, 2);
  ASSERT_EQ(ui().m_ExchangeState, 0);
  // The screen text off, and the case's size and place settled, so that only the case's faces
  // can differ between the pictures.
  ui().m_LayoutOn = 0;
  host->Frame(300);

  const Faces staged = Capture();
  const Faces settled = Capture();
  ASSERT_TRUE(staged.front == settled.front && staged.back == settled.back) << "the pictures stand still";
  ui().UpdateCDText();
  const Faces once = Capture();
  EXPECT_TRUE(staged.front == once.front) << "front";
  EXPECT_TRUE(staged.back == once.back) << "back";
  EXPECT_TRUE(staged.left == once.left) << "left spine";
  EXPECT_TRUE(staged.right == once.right) << "right spine";
}

INSTANTIATE_TEST_SUITE_P(Cases, StagedSwap,
                         ::testing::Values(StagedCase{"Plain", false, Meanwhile::kNothing, 0},
                                           StagedCase{"PerAlbumFonts", true, Meanwhile::kNothing, 0},
                                           StagedCase{"TrackWhileComposing", false, Meanwhile::kTrack, 0},
                                           StagedCase{"TrackOnceComposed", false, Meanwhile::kTrack, 2},
                                           StagedCase{"BackFontWhileComposing", false, Meanwhile::kBackFont, 0},
                                           StagedCase{"SpineFontWhileComposing", true, Meanwhile::kSpineFont, 0}),
                         [](const ::testing::TestParamInfo<StagedCase>& info) { return std::string(info.param.name); });

}  // namespace
