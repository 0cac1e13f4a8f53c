// The player session: script requests wait for the next frame, and the view changes they ask
// for (visualizer, full screen, small form, safe view, escape) end in the right state.
#include "player/host/PluginHost.h"
#include "player/host/Visualizer.h"
#include "player/library/LibraryScanner.h"
#include "player/playback/PlayerSession.h"
#include "toolbox/host/HostScripting.h"
#include "toolbox/Memory.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

namespace {

using toolbox::HostScriptValue;

player::Library OneAlbum() {
  player::Track a;
  a.title = "One";
  a.album = "Album";
  a.artist = "Artist";
  a.duration_ms = 5000;
  a.trackNumber = 1;
  player::Track b = a;
  b.title = "Two";
  b.duration_ms = 6000;
  b.trackNumber = 2;
  player::Library lib;
  player::GroupAlbums({a, b}, &lib);
  return lib;
}

void Call(const char* name, std::vector<HostScriptValue> args = {}) {
  HostScriptValue result;
  ASSERT_TRUE(toolbox::CallHostScriptHandler(name, args, &result)) << name;
  EXPECT_NE(result.kind, HostScriptValue::Kind::Error) << name << ": " << result.text;
}

class SessionFixture : public ::testing::Test {
 protected:
  // No plug-in is loaded: the host's messages go nowhere, the state is what is checked.
  player::PluginHost host;
  player::Visualizer visualizer{host};
  player::PlayerSession session{host, visualizer, OneAlbum()};
  void SetUp() override {
    visualizer.SetAreaSize(320, 240);
    visualizer.Show();
  }
};

TEST_F(SessionFixture, ScriptRequestsWaitForTheNextFrame) {
  session.playback().PlayQueueIndex(0);
  Call("set_fullscreen", {HostScriptValue::Boolean(true)});
  Call("next_track");
  EXPECT_FALSE(visualizer.fullScreen());
  EXPECT_EQ(session.playback().current()->title, "One");
  EXPECT_EQ(session.deferredCount(), 2u);
  session.RunDeferred();
  EXPECT_TRUE(visualizer.fullScreen());
  EXPECT_EQ(session.playback().current()->title, "Two");
  // The full-screen target follows the full-screen state.
  HostScriptValue target;
  ASSERT_TRUE(toolbox::CallHostScriptHandler("fullscreen_target", {}, &target));
  EXPECT_TRUE(target.IsTrue());
}

TEST_F(SessionFixture, SafeViewLeavesFullScreenAndTheSmallFormForTheTrackList) {
  session.FullScreen(true);
  Call("safe_view");
  session.RunDeferred();
  EXPECT_FALSE(visualizer.fullScreen());
  EXPECT_FALSE(session.smallWindow());
  EXPECT_EQ(session.view(), 1);
  // The track list covers the visualizer's area, which the plug-in is told is hidden; it stays
  // enabled, and its view shows it again.
  EXPECT_FALSE(visualizer.shown());
  EXPECT_TRUE(visualizer.enabled());
  session.ChooseView(3);
  EXPECT_TRUE(visualizer.shown());
}

TEST_F(SessionFixture, TheViewsShowTheVisualizerOnlyInItsOwnViewAndFullScreen) {
  EXPECT_EQ(session.view(), 3);
  session.ChooseView(2);
  EXPECT_FALSE(visualizer.shown());
  // Full screen is the visualizer's: it takes its view, and leaving it shows that view.
  session.FullScreen(true);
  EXPECT_EQ(session.view(), 3);
  EXPECT_TRUE(visualizer.shown());
  session.FullScreen(false);
  EXPECT_TRUE(visualizer.shown());
  // Turned off, the visualizer gives way to the view used before it; turned on, it is shown.
  session.ShowVisualizer(false);
  EXPECT_FALSE(visualizer.enabled());
  EXPECT_EQ(session.view(), 2);
  session.ChooseView(3);
  EXPECT_TRUE(visualizer.enabled());
  EXPECT_TRUE(visualizer.shown());
  // The small form hides it in any view, and leaving it shows it only in its own.
  session.ChooseView(1);
  session.SmallWindow(true);
  session.SmallWindow(false);
  EXPECT_FALSE(visualizer.shown());
}

TEST_F(SessionFixture, SmallFormHidesTheVisualizerUntilRestored) {
  Call("set_small_window", {HostScriptValue::Boolean(true)});
  session.RunDeferred();
  EXPECT_TRUE(session.smallWindow());
  EXPECT_FALSE(visualizer.shown());
  Call("set_small_window", {HostScriptValue::Boolean(false)});
  session.RunDeferred();
  EXPECT_TRUE(visualizer.shown());
}

TEST_F(SessionFixture, FullScreenFromTheSmallFormLeavesIt) {
  session.SmallWindow(true);
  session.FullScreen(true);
  EXPECT_FALSE(session.smallWindow());
  EXPECT_TRUE(visualizer.fullScreen());
  EXPECT_TRUE(visualizer.shown());
}

TEST_F(SessionFixture, EscapeLeavesFullScreenOnly) {
  session.FullScreen(true);
  session.EscapeKey();
  EXPECT_FALSE(visualizer.fullScreen());
  session.EscapeKey();
  EXPECT_TRUE(visualizer.shown());
  EXPECT_TRUE(visualizer.enabled());
}

TEST_F(SessionFixture, VisualizerOffAndFullScreenOnShowsItAgain) {
  Call("set_visualizer", {HostScriptValue::Boolean(false)});
  session.RunDeferred();
  EXPECT_FALSE(visualizer.enabled());
  session.FullScreen(true);
  EXPECT_TRUE(visualizer.enabled());
  EXPECT_TRUE(visualizer.fullScreen());
}

TEST_F(SessionFixture, SwitchesWantABoolean) {
  HostScriptValue result;
  ASSERT_TRUE(toolbox::CallHostScriptHandler("set_visualizer", {HostScriptValue::Text("yes")}, &result));
  EXPECT_EQ(result.kind, HostScriptValue::Kind::Error);
  ASSERT_TRUE(toolbox::CallHostScriptHandler("set_fullscreen", {}, &result));
  EXPECT_EQ(result.kind, HostScriptValue::Kind::Error);
  EXPECT_EQ(session.deferredCount(), 0u);
}

TEST_F(SessionFixture, HostCallsForArtworkAndFullScreen) {
  // The plug-in's artwork request goes to playback: nothing playing, no artwork.
  OSType format = 7;
  ASSERT_TRUE(host.coverArt);
  EXPECT_EQ(host.coverArt(&format), nullptr);
  EXPECT_EQ(format, 0u);
  ASSERT_TRUE(host.onSetFullScreen);
  host.onSetFullScreen(true);
  EXPECT_FALSE(visualizer.fullScreen());
  session.RunDeferred();
  EXPECT_TRUE(visualizer.fullScreen());
}

// The session's share of the library scan: a headless frame takes the tracks of a fixed number
// of files, the first track plays once there is one, and scripts get lyrics the scan left in
// the file.
TEST(SessionScan, FramesTakeFixedSharesAndTheFirstTrackPlaysWhenItArrives) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  for (const char* album : {"Mira Holm/Paper Satellites", "Orla Finch/Untitled Sketches"}) {
    std::filesystem::create_directories(root + "/" + album);
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MARLIVO_SOURCE_DIR "/demo/") + album))
      std::filesystem::copy_file(entry.path(), root + "/" + album + "/" + entry.path().filename().string());
  }
  player::PluginHost host;
  player::Visualizer visualizer{host};
  player::PlayerSession session{host, visualizer, player::Library{}};
  session.StartScan(root, 2);
  session.PlayWhenTracksArrive();
  EXPECT_EQ(session.playback().current(), nullptr);
  EXPECT_TRUE(session.scanning());
  testing::internal::CaptureStdout();
  session.TakeScanned();
  EXPECT_EQ(session.playback().queueSize(), 2u);
  ASSERT_NE(session.playback().current(), nullptr);
  EXPECT_EQ(session.playback().current()->title, "Paper Satellites");
  session.TakeScanned();
  EXPECT_EQ(session.playback().queueSize(), 4u);
  EXPECT_TRUE(session.scanning());
  session.TakeScanned();
  EXPECT_FALSE(session.scanning());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("6 tracks in 2 albums"), std::string::npos) << out;
  EXPECT_EQ(session.playback().library().root, std::filesystem::weakly_canonical(root).string());
  // The library keeps no lyrics; the script's record of the playing track has them.
  EXPECT_TRUE(session.playback().current()->lyrics.empty());
  const player::Track* scripted = session.ScriptCurrentTrack();
  ASSERT_NE(scripted, nullptr);
  EXPECT_GT(scripted->lyrics.size(), 1000u);
  EXPECT_EQ(scripted->title, "Paper Satellites");
}

TEST(SessionScan, FinishScanWaitsForTheWholeLibrary) {
  player::PluginHost host;
  player::Visualizer visualizer{host};
  player::PlayerSession session{host, visualizer, player::Library{}};
  testing::internal::CaptureStdout();
  session.StartScan(MARLIVO_SOURCE_DIR "/demo", 1);
  session.FinishScan();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(session.scanning());
  EXPECT_EQ(session.playback().queueSize(), 24u);
  EXPECT_EQ(session.playback().library().albums.size(), 7u);
}

}  // namespace
