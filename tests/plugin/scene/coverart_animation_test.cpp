// The case's motion frame by frame: turning and wrapping, stopping at the front and the back,
// the exchange's leave and arrival with their frame counts and reversal, the spin speed that
// an exchange puts aside, and how a new track decides between an exchange and a turn to the
// front.  The textures an exchange rebuilds are left out here, and so is everything that runs
// the track swap: the scene tests run it for real.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/support/GLCanvas.h"
#include "tests/plugin/scene/coverart_support.h"

namespace {

using scenetest::SceneProbe;

// The scene without the texture work of its case swap: swaps are counted, nothing is composed.
class MotionProbe : public SceneProbe {
 public:
  int swapCDs = 0;
  void SwapCD() override {
    ++swapCDs;
    ++m_CaseExchanges;
  }
  // One frame of motion from the camera's position; returns the translation it added.
  Vec3 Step() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Animate();
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return Vec3(m[12], m[13], m[14]);
  }
  // A new album as the play message announces it, after the logo.
  void NewAlbum() {
    m_LogoCountdown = -1;
    m_SameAlbum = 0;
    TrackInfo();
  }
};

class Motion : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    REQUIRE_GL(gl);
    probe = std::make_unique<MotionProbe>();
  }
  testsupport::GLCanvas gl{64, 64};
  std::unique_ptr<MotionProbe> probe;

  // Frames until the case has left (SwapCD), then until the exchange is over, with the frame
  // on which the text first reached full opacity.
  struct Exchange {
    int leave = 0, arrival = 0, fadeIn = 0;
  };
  Exchange RunExchange() {
    Exchange e;
    const int before = probe->swapCDs;
    while (probe->swapCDs == before && e.leave < 1000) {
      probe->Step();
      ++e.leave;
    }
    while (probe->m_ExchangeState != 0 && e.arrival < 1000) {
      probe->Step();
      ++e.arrival;
      if (e.fadeIn == 0 && probe->m_TextOpacity >= 1.0f) e.fadeIn = e.arrival;
    }
    return e;
  }
};

// The difference of two angles as a turn, in (-180, 180].
float Turn(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

TEST_F(Motion, SpeedFiveGrowsTheDestinationHalfADegreeAFrameAndWrapsWithoutAJump) {
  probe->m_SpinSpeed = 5;
  int wraps = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    const float dest = probe->m_DestAngle;
    probe->Step();
    ASSERT_NEAR(Turn(probe->m_DestAngle, dest), 0.5f, 1e-3) << "frame " << frame;
    if (probe->m_DestAngle < dest) ++wraps;
    // The pair wraps together, so the case turns on by half a degree and never jumps; the
    // destination may lie a few degrees past 180 until the angle following it wraps too.
    ASSERT_GT(probe->m_DestAngle, -180.0f);
    ASSERT_LT(probe->m_DestAngle, 184.0f);
    ASSERT_GT(probe->m_Angle, -180.0f);
    ASSERT_LT(probe->m_Angle, 180.0f);
    ASSERT_LT(std::fabs(Turn(probe->m_Angle, probe->m_PrevAngle)), 1.0f) << "frame " << frame;
    if (frame > 100) {
      ASSERT_NEAR(Turn(probe->m_DestAngle, probe->m_Angle), 0.5f * 0.85f / 0.15f, 0.01f);
    }
  }
  EXPECT_EQ(wraps, 3) << "1000 degrees from 0 pass 180, 540 and 900";
}

TEST_F(Motion, TheUnsetSpinSpeedStandsForTheDefault) {
  probe->m_SpinSpeed = C_CoverArt::kSpinSpeedUnset;
  probe->m_DefaultSpinSpeed = -8;
  probe->Step();
  EXPECT_EQ(probe->m_SpinSpeed, -8);
  EXPECT_NEAR(probe->m_DestAngle, -0.8f, 1e-5);
}

struct StopCase {
  const char* name;
  float speed, dest;
  int framesToStop;  // frames until the destination is held at the front
};

class StopAtFront : public Motion, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopAtFront, TheDestinationStopsOnlyOncePastTheFrontInTheSpinningDirection) {
  const StopCase& c = GetParam();
  probe->m_SpinStopState = 1;
  probe->m_SpinSpeed = c.speed;
  probe->m_DestAngle = c.dest;
  probe->m_Angle = c.dest;
  for (int frame = 1; frame < c.framesToStop; ++frame) {
    probe->Step();
    ASSERT_EQ(probe->m_SpinSpeed, c.speed) << "still turning at frame " << frame;
    ASSERT_EQ(probe->m_SpinStopState, 1);
  }
  probe->Step();
  EXPECT_EQ(probe->m_DestAngle, 0);
  EXPECT_EQ(probe->m_SpinSpeed, 0);
  // The angle then eases to the front, and the case counts as stopped there.
  int frames = 0;
  while (probe->m_SpinStopState == 1 && frames < 500) {
    probe->Step();
    ++frames;
  }
  EXPECT_EQ(probe->m_SpinStopState, 2);
  EXPECT_NEAR(probe->m_Angle, 0, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopAtFront,
                         ::testing::Values(StopCase{"ForwardFromBehindTheFront", 100, -45, 5},
                                           // Spinning backwards: a positive destination must first come down through 0.
                                           StopCase{"BackwardFromPastTheFront", -100, 45, 5},
                                           StopCase{"BackwardFromTheBack", -100, 175, 18},
                                           // Already past the front in the spinning direction: held at once.
                                           StopCase{"ForwardAlreadyPast", 100, 30, 1}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(Motion, StoppingAtTheBackHoldsTheDestinationAt180) {
  probe->m_SpinStopState = 3;
  probe->m_SpinSpeed = 100;
  for (int frame = 1; frame < 18; ++frame) {
    probe->Step();
    ASSERT_EQ(probe->m_SpinStopState, 3) << frame;
  }
  probe->Step();
  EXPECT_EQ(probe->m_DestAngle, 180);
  EXPECT_EQ(probe->m_SpinStopState, 0);
  EXPECT_EQ(probe->m_SpinSpeed, 0);
  for (int frame = 0; frame < 200; ++frame) probe->Step();
  EXPECT_NEAR(probe->m_Angle, 180, 0.01f) << "the case rests at its back";
}

TEST_F(Motion, TheFirstExchangeOfTheProcessLeavesInFiftyFrames) {
  // The leave's counter is a function-static that starts at 0 when the plug-in is loaded; a
  // fresh process shows the first exchange, whatever ran before in this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        probe->NewAlbum();
        const Exchange e = RunExchange();
        std::fprintf(stderr, "leave %d arrival %d fade %d\n", e.leave, e.arrival, e.fadeIn);
        std::_Exit(e.leave == 50 && e.arrival == 122 && e.fadeIn == 118 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "leave 50 arrival 122 fade 118");
}

TEST_F(Motion, ALaterExchangeLeavesInSixtyFramesArrivesIn122AndFadesTheTextInIn118) {
  probe->NewAlbum();
  RunExchange();  // the first of this process, or one after others: either way it ends the same
  for (int round = 0; round < 2; ++round) {
    probe->NewAlbum();
    const Exchange e = RunExchange();
    EXPECT_EQ(e.leave, 60) << round;
    EXPECT_EQ(e.arrival, 122) << round;
    EXPECT_EQ(e.fadeIn, 118) << round;
    EXPECT_EQ(probe->m_TextOpacity, 1.0f);
  }
}

TEST_F(Motion, TheLeavingCaseSwingsRightAndAwayAndTheNewOneComesInFromTheLeft) {
  probe->NewAlbum();
  RunExchange();
  probe->NewAlbum();
  float lastZ = 0;
  int frames = 0;
  while (probe->m_ExchangeState != 0 && frames < 400) {
    const int state = probe->m_ExchangeState;
    const Vec3 move = probe->Step();
    ++frames;
    if (state == 2) {
      ASSERT_GE(move.x, 0) << frames;
      // Moving away; the last frame of the leave overshoots the quarter turn by a little.
      ASSERT_LE(move.z, lastZ + 2.0f) << "moving away, frame " << frames;
      lastZ = move.z;
    } else {
      ASSERT_LE(move.x, 0) << "arriving from the left, frame " << frames;
      ASSERT_GE(move.z, lastZ - 2.0f) << "coming closer, frame " << frames;
      lastZ = move.z;
    }
  }
  EXPECT_EQ(probe->m_ExchangeState, 0);
  EXPECT_GT(lastZ, -0.01f) << "the arrival ends where the case rests";
  EXPECT_EQ(probe->Step().z, 0) << "no translation once the case has arrived";
}

TEST_F(Motion, AnAlbumArrivingDuringAnArrivalReversesTheCaseAndFadesItsTextFromWhereItWas) {
  probe->NewAlbum();
  RunExchange();
  probe->NewAlbum();
  const int swaps = probe->swapCDs;
  while (probe->swapCDs == swaps) probe->Step();
  for (int i = 0; i < 40; ++i) probe->Step();  // 40 frames into the arrival
  ASSERT_EQ(probe->m_ExchangeState, 1);
  const Vec3 arriving = probe->Step();
  ASSERT_LT(arriving.x, 0);
  const float opacity = probe->m_TextOpacity;

  probe->NewAlbum();
  EXPECT_EQ(probe->m_ExchangeState, 2);
  const Vec3 reversed = probe->Step();
  // The case turns back from where it was, to the right now and still away from the viewer.
  EXPECT_GT(reversed.x, 0);
  EXPECT_LT(reversed.z, 0);
  EXPECT_NEAR(probe->m_TextOpacity, opacity / 1.1f, 1e-5);
  int leave = 1;
  while (probe->swapCDs == swaps + 1 && leave < 200) {
    const float before = probe->m_TextOpacity;
    probe->Step();
    ++leave;
    if (probe->swapCDs == swaps + 1) {
      ASSERT_NEAR(probe->m_TextOpacity, before / 1.1f, 1e-5);
    }
  }
  // 40 frames of arrival are undone in about as many frames of leaving, not a whole leave.
  EXPECT_GE(leave, 38);
  EXPECT_LE(leave, 42);
}

struct SpinSaveCase {
  const char* name;
  float speed, saved, defaultSpeed;
  bool save;  // SaveSpinSpeed, else RestoreSpinSpeed
  float speedAfter, savedAfter;
  int stop = 0, stopAfter = 0;  // the spin stop state before and after
};

class SpinSave : public Motion, public ::testing::WithParamInterface<SpinSaveCase> {};

TEST_P(SpinSave, PutsTheSpeedAsideOnceAndGivesItBack) {
  const SpinSaveCase& c = GetParam();
  probe->m_SpinSpeed = c.speed;
  probe->m_SavedSpinSpeed = c.saved;
  probe->m_DefaultSpinSpeed = c.defaultSpeed;
  probe->m_SpinStopState = c.stop;
  if (c.save)
    probe->SaveSpinSpeed();
  else
    probe->RestoreSpinSpeed();
  EXPECT_EQ(probe->m_SpinSpeed, c.speedAfter);
  EXPECT_EQ(probe->m_SavedSpinSpeed, c.savedAfter);
  EXPECT_EQ(probe->m_SpinStopState, c.stopAfter);
}

constexpr float kUnset = C_CoverArt::kSpinSpeedUnset;
INSTANTIATE_TEST_SUITE_P(
    Cases, SpinSave,
    ::testing::Values(SpinSaveCase{"SaveWithNoneSaved", -23, kUnset, 5, true, -23, -23},
                      // A second save gives up both: the default takes over.
                      SpinSaveCase{"SaveWithOneSaved", 40, -23, 5, true, kUnset, kUnset},
                      SpinSaveCase{"RestoreTheSaved", 100, -23, 5, false, -23, kUnset},
                      SpinSaveCase{"RestoreWithNoneSaved", 100, kUnset, 7, false, 100, 7},
                      // The speed given back ends a stop at the front under
                      // way, which would set it to 0 on the next frame.
                      SpinSaveCase{"RestoreEndsAStopAtTheFront", 0, 5, 5, false, 5, kUnset, 1, 0},
                      SpinSaveCase{"RestoreKeepsAStopAtTheBack", 0, 5, 5, false, 5, kUnset, 3, 3},
                      SpinSaveCase{"RestoreWithNoneSavedKeepsTheStop", 100, kUnset, 5, false, 100, 5, 1, 1}),
    [](const ::testing::TestParamInfo<SpinSaveCase>& info) { return std::string(info.param.name); });

TEST_F(Motion, AnExchangeHandsTheSavedSpinBackAfterTheArrivalsFastSpinHasDecayed) {
  probe->NewAlbum();
  RunExchange();
  probe->m_SpinSpeed = -23;
  probe->m_SavedSpinSpeed = kUnset;
  probe->NewAlbum();
  const int swaps = probe->swapCDs;
  while (probe->swapCDs == swaps) probe->Step();
  // The new case arrives spinning fast, 820 / 1.2 times the speed put aside.
  EXPECT_NEAR(probe->m_SpinSpeed, -23 * 820 / 1.2f, 0.5f);
  EXPECT_EQ(probe->m_DestAngle, 240);
  float last = std::fabs(probe->m_SpinSpeed);
  while (probe->m_ExchangeState != 0) {
    probe->Step();
    // It decays every frame until the arrival ends and the saved speed is handed back.
    if (probe->m_ExchangeState != 0) {
      ASSERT_LE(std::fabs(probe->m_SpinSpeed), last + 1e-3f);
    }
    last = std::fabs(probe->m_SpinSpeed);
  }
  EXPECT_EQ(probe->m_SpinSpeed, -23);
  EXPECT_EQ(probe->m_SavedSpinSpeed, kUnset);
}

TEST_F(Motion, AnArrivingCaseSpinsInThoughTheLeavingOneWasStillStoppingAtItsFront) {
  probe->NewAlbum();
  RunExchange();
  // As a same-album track change leaves the case: turning to its front from far before it, its
  // speed put aside; the leave takes over the turn and ends before the case has settled there.
  probe->m_SpinStopState = 1;
  probe->m_SpinSpeed = 100;
  probe->m_SavedSpinSpeed = 5;
  probe->m_DestAngle = probe->m_Angle = -150;
  probe->NewAlbum();
  const int swaps = probe->swapCDs;
  while (probe->swapCDs == swaps) probe->Step();
  EXPECT_GT(std::fabs(probe->m_SpinSpeed), 1000.0f) << "the new case spins in fast";
  int frames = 0;
  while (probe->m_ExchangeState != 0 && frames < 400) {
    probe->Step();
    ++frames;
    ASSERT_GT(std::fabs(probe->m_SpinSpeed), 1.0f)
        << "arrival frame " << frames << ": the old case's stop took the spin";
  }
  EXPECT_EQ(probe->m_SpinSpeed, 5) << "and slows down to the speed";
}

TEST_F(Motion, ANewTrackOfTheSameAlbumTurnsTheCaseToItsFrontAndShrinksTheText) {
  probe->m_LogoCountdown = -1;
  probe->m_SameAlbum = 1;
  probe->m_SpinSpeed = -23;
  probe->m_DestAngle = 120;
  probe->m_TextSize = 42;
  probe->TrackInfo();
  EXPECT_EQ(probe->m_ExchangeState, 0) << "no exchange within an album";
  EXPECT_EQ(probe->m_TrackChangePending, 1);
  EXPECT_EQ(probe->m_TrackChangeHold, 1);
  EXPECT_EQ(probe->m_TextFollowsCase, 0);
  EXPECT_EQ(probe->m_TextSize, 0);
  EXPECT_FLOAT_EQ(probe->m_SizeEasingRate, 0.2f);
  EXPECT_EQ(probe->m_SpinStopState, 1);
  EXPECT_EQ(probe->m_SpinSpeed, 100);
  EXPECT_EQ(probe->m_SavedSpinSpeed, -23);
  EXPECT_EQ(probe->m_RestAngle, 0) << "a spinning case has no rest angle to keep";
  // The wait for the text, the track swap and the spin afterwards run on the real scene
  // (coverart_scene_test.cpp, coverart_spin_test.cpp).
}

struct DecisionCase {
  const char* name;
  int smooth, same, logoCountdown;
  int exchangeAfter, trackPendingAfter, albumPendingAfter;
};

class TrackDecision : public Motion, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(TrackDecision, ANewTrackStartsAnExchangeATurnOrWaits) {
  const DecisionCase& c = GetParam();
  probe->m_SmoothTrackChange = c.smooth;
  probe->m_SameAlbum = c.same;
  probe->m_LogoCountdown = c.logoCountdown;
  probe->TrackInfo();
  EXPECT_EQ(probe->m_ExchangeState, c.exchangeAfter);
  EXPECT_EQ(probe->m_TrackChangePending, c.trackPendingAfter);
  EXPECT_EQ(probe->m_AlbumChangePending, c.albumPendingAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackDecision,
                         ::testing::Values(DecisionCase{"NewAlbumAfterTheLogo", 1, 0, -1, 2, 0, 1},
                                           // During the logo's intro the album waits for the intro to start it.
                                           DecisionCase{"NewAlbumDuringTheLogo", 1, 0, 30, 0, 0, 1},
                                           DecisionCase{"SameAlbumAfterTheLogo", 1, 1, -1, 0, 1, 0},
                                           DecisionCase{"SameAlbumDuringTheLogo", 1, 1, 30, 0, 0, 0},
                                           // Without smooth track changes every track exchanges the case.
                                           DecisionCase{"SameAlbumNotSmooth", 0, 1, -1, 2, 0, 1}),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Motion, AStoppedCaseKeepsItsRestAngleThroughATrackChange) {
  probe->m_LogoCountdown = -1;
  probe->m_SameAlbum = 1;
  probe->m_SpinSpeed = 0;
  probe->m_SpinStopState = 0;
  probe->m_DestAngle = 35;
  probe->TrackInfo();
  EXPECT_EQ(probe->m_RestAngle, 35);
  EXPECT_EQ(probe->m_SavedSpinSpeed, 0);
}

TEST_F(Motion, HugeOrBrokenAnglesAreFoldedInsteadOfTurningForEver) {
  probe->m_DestAngle = 3.0e9f;
  probe->m_Angle = 3.0e9f;
  probe->m_SpinSpeed = 5;
  probe->Step();
  EXPECT_GT(probe->m_DestAngle, -180.0f);
  EXPECT_LT(probe->m_DestAngle, 180.0f);
  probe->m_DestAngle = NAN;
  probe->Step();
  EXPECT_TRUE(std::isfinite(probe->m_DestAngle));
  EXPECT_TRUE(std::isfinite(probe->m_Angle));
}

}  // namespace
