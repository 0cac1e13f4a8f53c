// The player's render policy, in process with the real bundles: a plug-in that presents frames
// from its own timer gets no render messages on top (one picture a player frame, not two), the
// OpenGL level's square, which draws only when asked, gets one every frame, and a plug-in whose
// timer is away is driven by render messages until it is back.
#include <gtest/gtest.h>

#include <memory>

#include "player/app/PlayerApp.h"
#include "tests/support/ConfigFolder.h"
#include "tests/support/TestSupport.h"

namespace {

struct Counts {
  UInt64 swaps = 0, renderMessages = 0, ownPresents = 0;
};

class RenderPolicy : public ::testing::Test {
 protected:
  void Start(const char* bundle) {
    testsupport::EnsureApplication();
    player::Options options;
    options.plugin = testsupport::BuildDir() + "/" + bundle;
    options.headless = true;
    options.width = 320;
    options.height = 240;
    app = std::make_unique<player::PlayerApp>(options);
    ASSERT_TRUE(app->Start()) << app->error();
    app->visualizer().SetAreaSize(options.width, options.height);
    app->visualizer().Show();
    app->playback().PlayQueueIndex(0);
  }
  void TearDown() override {
    if (!app) return;
    app->visualizer().Hide();
    app->host().PrepareToQuit();
    app.reset();
  }
  Counts Now() const {
    const player::Visualizer& v = app->visualizer();
    return Counts{v.swapCount(), v.renderMessages(), v.ownPresents()};
  }
  // What `frames` player frames did.
  Counts Run(int frames) {
    const Counts before = Now();
    for (int i = 0; i < frames; ++i) app->HeadlessFrame();
    const Counts after = Now();
    return Counts{after.swaps - before.swaps, after.renderMessages - before.renderMessages,
                  after.ownPresents - before.ownPresents};
  }

  testsupport::ScopedConfigFolder config{"render_policy"};
  std::unique_ptr<player::PlayerApp> app;
};

TEST_F(RenderPolicy, APluginDrivingItsOwnFramesIsNotSentRenderMessagesToo) {
  Start("Marlivo.bundle");
  Run(30);  // the plug-in's late set-up installs its frame timer
  const Counts c = Run(240);
  EXPECT_EQ(c.swaps, 240u) << "one picture a player frame";
  EXPECT_EQ(c.ownPresents, 240u) << "every one from the plug-in's own timer";
  EXPECT_EQ(c.renderMessages, 0u);
}

TEST_F(RenderPolicy, APluginThatDrawsOnlyWhenAskedGetsARenderMessageEveryFrame) {
  Start("MarlivoGLTest.bundle");
  const Counts c = Run(120);
  EXPECT_EQ(c.renderMessages, 120u);
  EXPECT_EQ(c.swaps, 120u);
  EXPECT_EQ(c.ownPresents, 0u);
}

TEST_F(RenderPolicy, RenderMessagesDriveAPluginWhileItsTimerIsAway) {
  Start("Marlivo.bundle");
  Run(30);
  // Turning the visualizer off removes the plug-in's timer; on again, its idles put it back a
  // little later.
  app->visualizer().SetEnabled(false);
  EXPECT_EQ(Run(10).swaps, 0u);
  app->visualizer().SetEnabled(true);
  const Counts c = Run(120);
  EXPECT_GT(c.renderMessages, 0u) << "the host draws the frames until the timer is back";
  EXPECT_GT(c.ownPresents, 0u) << "the timer came back";
  EXPECT_EQ(c.swaps, c.renderMessages + c.ownPresents);
  // One picture a frame; the timer's first firing, due the moment it is put back, comes with
  // the next clock step together with that step's own, so one frame has two.
  EXPECT_GE(c.swaps, 120u);
  EXPECT_LE(c.swaps, 121u);
  EXPECT_EQ(Run(60).renderMessages, 0u);
}

}  // namespace
