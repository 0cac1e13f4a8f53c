// Every handler of the bundle's "Songlist.scpt" and "iTunesControl.scpt", run through
// RunAppleScript against the player's scripting interface, as the plug-in runs them.
#include "plugin/platform/AppleScript.h"
#include "player/scripting/ScriptingInterface.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using player::Album;
using player::Track;

class FakePlayer : public player::ScriptablePlayer {
 public:
  Album album;
  int current = 0;  // index into album.tracks, -1 for none
  bool fullScreenTarget = false;
  std::vector<std::string> calls;

  const Track* ScriptCurrentTrack() const override {
    return current >= 0 && current < int(album.tracks.size()) ? &album.tracks[std::size_t(current)] : nullptr;
  }
  const Album* ScriptCurrentAlbum() const override { return current >= 0 ? &album : nullptr; }
  bool ScriptFullScreenTarget() const override { return fullScreenTarget; }
  void ScriptSetVisualizer(bool on) override { calls.push_back(on ? "visualizer on" : "visualizer off"); }
  void ScriptSetFullScreen(bool on) override { calls.push_back(on ? "full screen on" : "full screen off"); }
  void ScriptSetSmallWindow(bool on) override { calls.push_back(on ? "small window" : "large window"); }
  void ScriptNextTrack() override { calls.push_back("next track"); }
  void ScriptEscapeKey() override { calls.push_back("escape key"); }
  void ScriptSafeView() override { calls.push_back("safe view"); }
};

Track MakeTrack(const std::string& title, unsigned number, unsigned ms) {
  Track t;
  t.title = title;
  t.artist = "The Quiet Tides";
  t.album = "Harbour Lights";
  t.trackNumber = number;
  t.trackCount = 3;
  t.duration_ms = ms;
  return t;
}

class BundleScripts : public ::testing::Test {
 protected:
  FakePlayer fake;

  void SetUp() override {
    fake.album.title = "Harbour Lights";
    fake.album.tracks = {MakeTrack("Low Tide, Overture", 2, 61000), MakeTrack("\xC3\x89" "cole \"du\" Soir", 1, 245000),
                         MakeTrack("Back\\slash", 3, 5000)};
    fake.album.tracks[1].lyrics = "Lanterns on the \"water\"\r\ncount the boats";
    fake.album.tracks[1].composer = "Anselm Vidal";
    fake.current = 1;
    player::RegisterScriptingInterface(fake);
    std::string path = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
    CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
    bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(s);
    ASSERT_NE(bundle, nullptr) << path;
  }
  void TearDown() override { player::UnregisterScriptingInterface(); }

  // Runs a handler the way the plug-in does: resource URL, FSRef, RunAppleScript, text.
  std::string Run(const char* script, const char* handler, OSErr* status = nullptr) {
    CFStringRef name = CFStringCreateWithCString(nullptr, script, kCFStringEncodingMacRoman);
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
    CFRelease(name);
    EXPECT_NE(url, nullptr) << script;
    if (!url) return "<no script>";
    FSRef ref;
    bool found = CFURLGetFSRef(url, &ref);
    CFRelease(url);
    EXPECT_TRUE(found);
    AEDesc result;
    AEInitializeDesc(&result);
    OSErr err = RunAppleScript(&ref, &result, const_cast<char*>(handler));
    if (status) *status = err;
    else EXPECT_EQ(err, noErr) << script << " " << handler;
    std::string text(std::size_t(AEGetDescDataSize(&result)), '\0');
    AEGetDescData(&result, text.data(), Size(text.size()));
    AEDisposeDesc(&result);
    return text;
  }

  CFBundleRef bundle = nullptr;
};

TEST_F(BundleScripts, SongListIsThreeListsInAlbumOrder) {
  EXPECT_EQ(Run("Songlist.scpt", "tracksforcurrent"),
            "{{\"Low Tide, Overture\", \"\x83" "cole \\\"du\\\" Soir\", \"Back\\\\slash\"}, "
            "{2, 1, 3}, {\"1:01\", \"4:05\", \"0:05\"}}");
}

TEST_F(BundleScripts, SongListOfAnEmptyChoice) {
  fake.current = -1;
  EXPECT_EQ(Run("Songlist.scpt", "tracksforcurrent"), "");
  fake.current = 0;
  fake.album.tracks.clear();
  EXPECT_EQ(Run("Songlist.scpt", "tracksforcurrent"), "{{}, {}, {}}");
}

TEST_F(BundleScripts, CompilationFlag) {
  EXPECT_EQ(Run("Songlist.scpt", "compilationflag"), "false");
  fake.album.compilation = true;
  EXPECT_EQ(Run("Songlist.scpt", "compilationflag"), "true");
  fake.current = -1;
  EXPECT_EQ(Run("Songlist.scpt", "compilationflag"), "false");
}

TEST_F(BundleScripts, LyricsAndComposerAreQuotedStrings) {
  EXPECT_EQ(Run("iTunesControl.scpt", "lyrics"), "\"Lanterns on the \\\"water\\\"\ncount the boats\"");
  EXPECT_EQ(Run("iTunesControl.scpt", "composer"), "\"Anselm Vidal\"");
  fake.current = 0;  // a track without either
  EXPECT_EQ(Run("iTunesControl.scpt", "lyrics"), "\"\"");
  EXPECT_EQ(Run("iTunesControl.scpt", "composer"), "\"\"");
  fake.current = -1;
  EXPECT_EQ(Run("iTunesControl.scpt", "lyrics"), "\"\"");
}

TEST_F(BundleScripts, FullScreenTarget) {
  EXPECT_EQ(Run("iTunesControl.scpt", "fullscreentarget"), "false");
  fake.fullScreenTarget = true;
  EXPECT_EQ(Run("iTunesControl.scpt", "fullscreentarget"), "true");
}

struct ControlCase {
  const char* handler;
  const char* call;
};

class ControlHandlers : public BundleScripts, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlHandlers, AskThePlayerAndAnswerNothing) {
  EXPECT_EQ(Run("iTunesControl.scpt", GetParam().handler), "");
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0], GetParam().call);
}

INSTANTIATE_TEST_SUITE_P(Handlers, ControlHandlers,
                         ::testing::Values(ControlCase{"minimize", "small window"},
                                           ControlCase{"maximize", "large window"},
                                           ControlCase{"showmarlivo", "visualizer on"},
                                           ControlCase{"hidemarlivo", "visualizer off"},
                                           ControlCase{"fullscreenon", "full screen on"},
                                           ControlCase{"fullscreenoff", "full screen off"},
                                           ControlCase{"cfsafe", "safe view"},
                                           ControlCase{"escapekey", "escape key"},
                                           ControlCase{"nexttrack", "next track"}),
                         [](const auto& info) { return std::string(info.param.handler); });

TEST_F(BundleScripts, WithoutTheInterfaceAScriptErrorComesBackAsText) {
  player::UnregisterScriptingInterface();
  OSErr status = noErr;
  std::string text = Run("iTunesControl.scpt", "lyrics", &status);
  EXPECT_EQ(status, errOSAScriptError);
  EXPECT_NE(text.find("current_track"), std::string::npos) << text;
}

}  // namespace
