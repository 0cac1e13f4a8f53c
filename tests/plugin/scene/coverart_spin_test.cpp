// The case's spin through track changes, on the whole plug-in as the player runs it: the user
// interface's frame driver around the scene, so the text shrinks and grows at its real sizes in
// the real layout, and the real track swap and case swap rebuild the textures.  Whenever a
// same-album track change comes (at any angle of the case, during an arrival, just before an
// album change), the case must turn on at its speed afterwards, and every album change must
// bring its case in spinning fast and slowing down to that speed.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <string>

#include "tests/plugin/ui/ui_support.h"

namespace {

using uitest::UIHost;
using uitest::UIProbe;

constexpr int kWidth = 320, kHeight = 240;
constexpr int kMoments = 24;
// Frames over which a turning case is watched.
constexpr int kTurningFrames = 120;

// The difference of two angles as a turn, in (-180, 180].
float Turn(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Pixels round the case's front rectangle that differ clearly between two frames.
int CaseChange(const QImage& a, const QImage& b, const GLRect& front) {
  const int margin = front.width / 4;
  const QRect box = QRect(front.x - margin, kHeight - (front.y + front.height) - margin, front.width + 2 * margin,
                          front.height + 2 * margin)
                        .intersected(a.rect());
  int n = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60) ++n;
    }
  return n;
}

// The plug-in past its intro with the first demo album's case turning; `speed` is the speed it
// turns at, which every later check expects back.
class Spin : public ::testing::Test {
 protected:
  void Start(const std::string& name) {
    first = scenetest::DemoAlbum("Night Trains");
    second = scenetest::DemoAlbum("Harbour Lights");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    host = std::make_unique<UIHost>(name, kWidth, kHeight);
    host->host->Init();
    host->host->Play(*first, 0);
    host->host->Show();
    host->PastIntro();
    ASSERT_EQ(ui().m_CaseExchanges, 1);
    ASSERT_EQ(ui().m_ExchangeState, 0);
    speed = ui().m_SpinSpeed;
    ASSERT_GT(std::fabs(speed), 1.0f) << "the first album's case turns";
  }
  void TearDown() override { host.reset(); }

  UIProbe& ui() { return *host->probe; }

  // Frames until `done` holds, at most `limit`; the frames run.
  template <class Done>
  int FramesUntil(Done done, int limit) {
    int frames = 0;
    while (!done() && frames < limit) {
      host->Frame();
      ++frames;
    }
    return frames;
  }

  // Frames until the turning case passes `target` degrees.
  void UntilAngle(float target) {
    float previous = ui().m_Angle;
    FramesUntil(
        [&] {
          const float now = Turn(ui().m_Angle, target), before = Turn(previous, target);
          previous = ui().m_Angle;
          return now * before <= 0 && std::fabs(now) < 30;
        },
        int(3600 / std::fabs(speed)) + 60);
    ASSERT_NEAR(Turn(ui().m_Angle, target), 0, 3) << "the case never came to " << target << " degrees";
  }

  // A new track of the shown album: the text stops following the case until the track swap.
  void ChangeTrack(const player::Album& album, int track) {
    host->host->Play(album, track);
    ASSERT_EQ(ui().m_TextFollowsCase, 0) << "a turn to the front";
  }
  void UntilTrackSwapped() {
    FramesUntil([&] { return ui().m_TextFollowsCase != 0 && ui().m_ExchangeState == 0; }, 600);
    ASSERT_EQ(ui().m_TextFollowsCase, 1) << "the track swap never ran";
    ASSERT_EQ(ui().m_ExchangeState, 0);
  }

  // The case turns freely at `speed`: not held at the front, and over a second the angle
  // advances by what the speed gives and the picture of the case changes.
  void ExpectTurning(const char* when) {
    EXPECT_NE(ui().m_SpinStopState, 1) << when << ": still held at the front";
    EXPECT_FLOAT_EQ(ui().m_SpinSpeed, speed) << when;
    const QImage before = host->Area();
    float turned = 0;
    for (int frame = 0; frame < kTurningFrames; ++frame) {
      const float angle = ui().m_Angle;
      host->Frame();
      turned += Turn(ui().m_Angle, angle);
    }
    EXPECT_NEAR(turned, speed * 0.1f * kTurningFrames, std::fabs(speed) * 0.1f * 20) << when;
    EXPECT_FLOAT_EQ(ui().m_SpinSpeed, speed) << when;
    const GLRect& front = ui().m_CDFrontRect;
    EXPECT_GT(CaseChange(before, host->Area(), front), front.width * front.height / 20)
        << when << ": the case's picture stood still";
  }

  // The case leaves; from its swap on the new case spins fast, slower every frame, until the
  // arrival ends.
  void ExpectArrivalSpinning(const player::Album& album, const char* when) {
    const int exchanges = ui().m_CaseExchanges;
    host->host->Play(album, 0);
    ASSERT_EQ(ui().m_ExchangeState, 2) << when;
    FramesUntil([&] { return ui().m_CaseExchanges == exchanges + 1; }, 300);
    ASSERT_EQ(ui().m_CaseExchanges, exchanges + 1) << when << ": the case never left";
    ASSERT_EQ(ui().m_ExchangeState, 1);
    host->Frame();
    EXPECT_GT(std::fabs(ui().m_SpinSpeed), 100 * std::fabs(speed)) << when << ": the new case spins in fast";
    float last = std::fabs(ui().m_SpinSpeed);
    int slower = 0;
    for (int frame = 0; frame < 300 && ui().m_ExchangeState != 0; ++frame) {
      host->Frame();
      if (ui().m_ExchangeState == 0) break;
      ASSERT_LE(std::fabs(ui().m_SpinSpeed), last) << when << ", arrival frame " << frame;
      if (std::fabs(ui().m_SpinSpeed) < last) ++slower;
      last = std::fabs(ui().m_SpinSpeed);
    }
    EXPECT_EQ(ui().m_ExchangeState, 0) << when;
    EXPECT_GT(slower, 20) << when << ": the fast spin slows frame by frame";
  }

  const player::Album* first = nullptr;
  const player::Album* second = nullptr;
  std::unique_ptr<UIHost> host;
  float speed = 0;
};

// The track changes as the case passes one of kMoments angles spread over a whole turn: far
// from the front the track swap comes before the case has settled there, near it after.
class TrackChangeAtAngle : public Spin, public ::testing::WithParamInterface<int> {};

TEST_P(TrackChangeAtAngle, TheCaseTurnsOnAndTheNextAlbumArrivesSpinning) {
  Start("spin_angle_" + std::to_string(GetParam()));
  UntilAngle(-180.0f + 360.0f * float(GetParam()) / kMoments + 7.5f);
  ChangeTrack(*first, 1);
  UntilTrackSwapped();
  host->Frame(60);  // the text grows back
  ExpectTurning("after the track change");
  ExpectArrivalSpinning(*second, "the next album");
  ExpectTurning("after the next album arrived");
}

INSTANTIATE_TEST_SUITE_P(OneTurn, TrackChangeAtAngle, ::testing::Range(0, kMoments),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const int degrees = -180 + 360 * info.param / kMoments + 7;
                           return "At" + std::string(degrees < 0 ? "Minus" : "") + std::to_string(std::abs(degrees)) +
                                  "Degrees";
                         });

// The next album comes so many frames after a track change that started far from the front:
// while the case still turns to the front, while the text still shrinks, just after the swap.
class AlbumAfterTrackChange : public Spin, public ::testing::WithParamInterface<int> {};

TEST_P(AlbumAfterTrackChange, TheNewCaseArrivesSpinning) {
  Start("spin_album_after_" + std::to_string(GetParam()));
  UntilAngle(-150);
  ChangeTrack(*first, 1);
  host->Frame(GetParam());
  ExpectArrivalSpinning(*second, "the album after the track change");
  if (!ui().m_TextFollowsCase) UntilTrackSwapped();
  ExpectTurning("after the arrival");
}

INSTANTIATE_TEST_SUITE_P(Frames, AlbumAfterTrackChange, ::testing::Values(0, 50),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "After" + std::to_string(info.param);
                         });

// A track change so many frames into an arrival (the arrival takes 122): the arrival hands the
// saved speed back, and the stop at the front must not take it again.
class TrackChangeDuringArrival : public Spin, public ::testing::WithParamInterface<int> {};

TEST_P(TrackChangeDuringArrival, TheCaseTurnsOnAndTheNextAlbumArrivesSpinning) {
  Start("spin_during_arrival_" + std::to_string(GetParam()));
  host->host->Play(*second, 0);
  FramesUntil([&] { return ui().m_CaseExchanges == 2; }, 300);
  ASSERT_EQ(ui().m_CaseExchanges, 2);
  host->Frame(GetParam());
  ASSERT_EQ(ui().m_ExchangeState, 1) << "still arriving";
  ChangeTrack(*second, 1);
  UntilTrackSwapped();
  host->Frame(60);
  ExpectTurning("after the track change");
  ExpectArrivalSpinning(*first, "the next album");
  ExpectTurning("after the next album arrived");
}

INSTANTIATE_TEST_SUITE_P(Frames, TrackChangeDuringArrival, ::testing::Values(0, 110, 118),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "After" + std::to_string(info.param);
                         });

}  // namespace
