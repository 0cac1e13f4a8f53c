// The host protocol level: registration, message dispatch, the playing clock, track and
// album comparison, full-screen requests and key events.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/host/C_VisualPlugin.h"
#include "plugin/platform/Utilities.h"
#include "tests/support/TestSupport.h"
#include "toolbox/Timing.h"

namespace {

// Records what the plug-in asks of its host.
struct FakeHost {
  std::vector<OSType> requests;
  PlayerMessageInfo last{};
  std::vector<std::pair<int, int>> fullScreenOptions;
  OSStatus registerStatus = noErr;

  static OSStatus Proc(void* cookie, OSType message, PlayerMessageInfo* info) {
    auto* host = static_cast<FakeHost*>(cookie);
    host->requests.push_back(message);
    host->last = *info;
    if (message == kPlayerSetFullScreenOptionsMessage)
      host->fullScreenOptions.push_back(
          {info->u.setFullScreenOptionsMessage.desiredWidth, info->u.setFullScreenOptionsMessage.desiredHeight});
    return message == kPlayerRegisterVisualPluginMessage ? host->registerStatus : noErr;
  }
};

// Counts the operations the tests watch, and exposes the protected state.
class Probe : public C_VisualPlugin {
 public:
  int trackChanged = 0, trackDataChanged = 0, unPaused = 0, upArrows = 0, downArrows = 0;
  int idles = 0, renders = 0, optionsPanels = 0, cleanUps = 0;

  void TrackChanged(ITTrackInfo* t) override {
    ++trackChanged;
    C_VisualPlugin::TrackChanged(t);
  }
  void TrackDataChanged(ITTrackInfo* t) override {
    ++trackDataChanged;
    C_VisualPlugin::TrackDataChanged(t);
  }
  void UnPause() override {
    ++unPaused;
    C_VisualPlugin::UnPause();
  }
  void UpArrow() override { ++upArrows; }
  void DownArrow() override { ++downArrows; }
  void Idle() override { ++idles; }
  void Render() override {
    ++renders;
    C_VisualPlugin::Render();
  }
  void OptionsPanel() override { ++optionsPanels; }
  void CleanUp() override { ++cleanUps; }

  void Connect(FakeHost* host) {
    VisualPluginMessageInfo info{};
    info.u.initMessage.appCookie = host;
    info.u.initMessage.appProc = &FakeHost::Proc;
    InitVis(&info);
  }
  bool SameAlbum() const { return m_SameAlbum != 0; }
  C_Track& Current() { return m_Track; }
};

void Pascal(unsigned char* out, const char* text) {
  out[0] = UInt8(std::strlen(text));
  std::memcpy(out + 1, text, out[0]);
}

ITTrackInfo Track(const char* song, const char* artist, const char* album, UInt32 totalMs) {
  ITTrackInfo t{};
  Pascal(t.name, song);
  Pascal(t.artist, artist);
  Pascal(t.album, album);
  t.totalTimeInMS = totalMs;
  return t;
}

VisualPluginMessageInfo PlayMessage(ITTrackInfo* t) {
  VisualPluginMessageInfo info{};
  info.u.playMessage.trackInfo = t;
  return info;
}

class VisualPluginTest : public ::testing::Test {
 protected:
  void SetUp() override { toolbox::UseVirtualClock(5'000'000); }
  void Advance(UInt32 ms) { toolbox::AdvanceVirtualClock(UInt64(ms) * 1000); }
};

TEST_F(VisualPluginTest, RegistersWithTheHostUsingTheInitMessagesCookie) {
  FakeHost host;
  host.registerStatus = -123;
  C_VisualPlugin plugin;
  PluginMessageInfo info{};
  info.u.initMessage.appCookie = &host;
  info.u.initMessage.appProc = &FakeHost::Proc;
  EXPECT_EQ(plugin.Register(&info), -123) << "the host's status comes back unchanged";
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0], kPlayerRegisterVisualPluginMessage);
  EXPECT_EQ(host.last.messageMajorVersion, 10u);
  EXPECT_EQ(host.last.messageMinorVersion, 1u);
  EXPECT_EQ(host.last.messageInfoSize, 124u);
  const PlayerRegisterVisualPluginMessage& r = host.last.u.registerVisualPluginMessage;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.name + 1), r.name[0]), "VisualPlugin");
  EXPECT_EQ(r.options, 0x28u);
  EXPECT_EQ(r.creator, FOUR_CHAR_CODE("hook"));
  EXPECT_EQ(r.pluginVersion.majorRev, 1);
  EXPECT_EQ(r.pluginVersion.minorAndBugRev, 0);
  EXPECT_EQ(r.pluginVersion.stage, 0x80);
  EXPECT_EQ(r.pluginVersion.nonRelRev, 0);
  EXPECT_EQ(r.handler, &VisualPluginHandler);
  EXPECT_EQ(r.registerRefCon, &plugin);
  EXPECT_EQ(r.timeBetweenDataInMS, 1u);
  EXPECT_EQ(r.numWaveformChannels, 2);
  EXPECT_EQ(r.numSpectrumChannels, 2);
  EXPECT_EQ(r.minWidth, 64);
  EXPECT_EQ(r.minHeight, 64);
  EXPECT_EQ(r.maxWidth, 32767);
  EXPECT_EQ(r.maxHeight, 32767);
  EXPECT_EQ(r.minFullScreenBitDepth, 0);
  EXPECT_EQ(r.maxFullScreenBitDepth, 32);
  EXPECT_EQ(r.windowAlignmentInBytes, 0);
}

TEST_F(VisualPluginTest, VisualInitHandsTheObjectBackAsReference) {
  FakeHost host;
  C_VisualPlugin plugin;
  VisualPluginMessageInfo info{};
  info.u.initMessage.appCookie = &host;
  info.u.initMessage.appProc = &FakeHost::Proc;
  EXPECT_EQ(VisualPluginHandler(kVisualPluginInitMessage, &info, &plugin), noErr);
  EXPECT_EQ(info.u.initMessage.refCon, &plugin);
}

struct DispatchCase {
  const char* code;
  OSStatus result;
};

class DispatchTest : public VisualPluginTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, HandledMessagesReturnZeroOthersMinusFour) {
  Probe plugin;
  FakeHost host;
  plugin.Connect(&host);
  ITTrackInfo track = Track("a", "b", "c", 1000);
  EventRecord event{};
  VisualPluginMessageInfo info{};
  const char* code = GetParam().code;
  const OSType message = (OSType(UInt8(code[0])) << 24) | (OSType(UInt8(code[1])) << 16) |
                         (OSType(UInt8(code[2])) << 8) | OSType(UInt8(code[3]));
  if (message == kVisualPluginPlayMessage || message == kVisualPluginChangeTrackMessage)
    info.u.playMessage.trackInfo = &track;
  if (message == kVisualPluginEventMessage) info.u.eventMessage.event = &event;
  EXPECT_EQ(plugin.Handler(message, &info), GetParam().result) << code;
}

INSTANTIATE_TEST_SUITE_P(Codes, DispatchTest,
                         ::testing::Values(DispatchCase{"null", 0}, DispatchCase{"vrnd", 0}, DispatchCase{"setp", 0},
                                           DispatchCase{"hide", 0}, DispatchCase{"cnfg", 0}, DispatchCase{"ctrk", 0},
                                           DispatchCase{"vply", 0}, DispatchCase{"vstp", 0}, DispatchCase{"vupd", 0},
                                           DispatchCase{"voff", 0}, DispatchCase{"von ", 0}, DispatchCase{"vevt", -4},
                                           DispatchCase{"zzzz", -4}, DispatchCase{"show", 0}, DispatchCase{"swin", 0}),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
                           return testsupport::ParamName(info.param.code);
                         });

TEST_F(VisualPluginTest, MessagesReachTheirOperations) {
  Probe plugin;
  VisualPluginMessageInfo info{};
  plugin.Handler(kVisualPluginIdleMessage, &info);
  plugin.Handler(kVisualPluginRenderMessage, &info);
  plugin.Handler(kVisualPluginConfigureMessage, &info);
  plugin.Handler(kVisualPluginDisableMessage, &info);
  EXPECT_EQ(plugin.idles, 1);
  EXPECT_EQ(plugin.renders, 1);
  EXPECT_EQ(plugin.optionsPanels, 1);
  EXPECT_EQ(plugin.cleanUps, 1);
}

TEST_F(VisualPluginTest, PlayingTheCurrentTrackAgainResumesTheClock) {
  Probe plugin;
  ITTrackInfo track = Track("Song", "Artist", "Album", 200000);
  VisualPluginMessageInfo play = PlayMessage(&track);
  plugin.Play(&play);
  EXPECT_EQ(plugin.trackChanged, 1);
  Advance(1500);
  plugin.UpdateTime();
  EXPECT_EQ(plugin.ElapsedTime(), 1500u);

  plugin.Stop();
  Advance(10000);  // paused: the clock stands still
  plugin.UpdateTime();
  EXPECT_EQ(plugin.ElapsedTime(), 1500u);

  plugin.Play(&play);
  EXPECT_EQ(plugin.trackChanged, 1) << "same signature: no track change";
  EXPECT_EQ(plugin.unPaused, 1);
  Advance(500);
  plugin.UpdateTime();
  EXPECT_EQ(plugin.ElapsedTime(), 2000u);
}

TEST_F(VisualPluginTest, TrackChangeWithEqualTotalTimeIsNewDataForTheSameTrack) {
  Probe plugin;
  ITTrackInfo first = Track("One", "Artist", "Album", 180000);
  VisualPluginMessageInfo play = PlayMessage(&first);
  plugin.Play(&play);
  Advance(4000);
  ITTrackInfo renamed = Track("One (edit)", "Artist", "Album", 180000);
  VisualPluginMessageInfo change{};
  change.u.changeTrackMessage.trackInfo = &renamed;
  plugin.CDNextTrackORTrackDataChanged(&change);
  EXPECT_EQ(plugin.trackDataChanged, 1);
  EXPECT_EQ(plugin.trackChanged, 1);
  EXPECT_STREQ(plugin.Current().Song(), "One (edit)");
  plugin.UpdateTime();
  EXPECT_EQ(plugin.ElapsedTime(), 4000u) << "the clock keeps running";

  ITTrackInfo next = Track("Two", "Artist", "Album", 90000);
  change.u.changeTrackMessage.trackInfo = &next;
  plugin.CDNextTrackORTrackDataChanged(&change);
  EXPECT_EQ(plugin.trackChanged, 2);
  plugin.UpdateTime();
  EXPECT_EQ(plugin.ElapsedTime(), 0u) << "a new track starts its clock at 0";
}

TEST_F(VisualPluginTest, SetPositionMovesTheClock) {
  Probe plugin;
  ITTrackInfo track = Track("Song", "Artist", "Album", 200000);
  VisualPluginMessageInfo play = PlayMessage(&track);
  plugin.Play(&play);
  VisualPluginMessageInfo seek{};
  seek.u.setPositionMessage.positionTimeInMS = 60000;
  EXPECT_EQ(plugin.Handler(kVisualPluginSetPositionMessage, &seek), noErr);
  Advance(250);
  plugin.UpdateTime();
  EXPECT_EQ(plugin.ElapsedTime(), 60250u);
  EXPECT_EQ(plugin.RemainingTime(), 200000u - 60250u);
}

TEST_F(VisualPluginTest, ElapsedTimeStaysContinuousWhenTheMillisecondCounterWraps) {
  // The low 32 bits of the microsecond counter wrap at 2^32 us; start 2 s before that.
  toolbox::UseVirtualClock((UInt64(1) << 32) - 2'000'000);
  Probe plugin;
  ITTrackInfo track = Track("Song", "Artist", "Album", 600000);
  VisualPluginMessageInfo play = PlayMessage(&track);
  plugin.Play(&play);
  UInt32 last = 0;
  for (int step = 0; step < 40; ++step) {
    Advance(100);
    plugin.UpdateTime();
    const UInt32 elapsed = UInt32(plugin.ElapsedTime());
    EXPECT_GE(elapsed, last) << "step " << step;
    EXPECT_LE(elapsed, last + 200) << "step " << step;
    last = elapsed;
  }
  EXPECT_NEAR(double(last), 4000.0, 200.0);
}

struct AlbumCase {
  const char *artistA, *albumA, *artistB, *albumB;
  bool same;
};

class SameAlbumTest : public VisualPluginTest, public ::testing::WithParamInterface<AlbumCase> {};

TEST_P(SameAlbumTest, ComparesAlbumAndArtist) {
  const AlbumCase& c = GetParam();
  Probe plugin;
  ITTrackInfo a = Track("one", c.artistA, c.albumA, 1000);
  ITTrackInfo b = Track("two", c.artistB, c.albumB, 2000);
  VisualPluginMessageInfo playA = PlayMessage(&a), playB = PlayMessage(&b);
  plugin.Play(&playA);
  plugin.Play(&playB);
  EXPECT_EQ(plugin.SameAlbum(), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Albums, SameAlbumTest,
    ::testing::Values(AlbumCase{"Ann", "Blue", "Ann", "Blue", true}, AlbumCase{"Ann", "Blue", "Bob", "Blue", false},
                      AlbumCase{"Ann", "Blue", "Ann", "Green", false}, AlbumCase{"Ann", "", "Ann", "", false}),
    [](const ::testing::TestParamInfo<AlbumCase>& info) {
      const AlbumCase& c = info.param;
      return testsupport::ParamName(std::string(c.artistA) + " " + c.albumA + " or " + c.artistB + " " + c.albumB);
    });

TEST_F(VisualPluginTest, PortAtTheOriginMeansFullScreen) {
  Probe plugin;
  plugin.GrafPort(nullptr, Rect{0, 0, 480, 640});
  EXPECT_TRUE(plugin.FullScreen());
  plugin.GrafPort(nullptr, Rect{76, 0, 556, 640});
  EXPECT_FALSE(plugin.FullScreen());
  plugin.GrafPort(nullptr, Rect{0, 10, 480, 640});
  EXPECT_FALSE(plugin.FullScreen());
}

TEST_F(VisualPluginTest, FullScreenResAsksOnlyForPositiveSizes) {
  Probe plugin;
  FakeHost host;
  plugin.Connect(&host);
  plugin.FullScreenRes(0, 480);
  plugin.FullScreenRes(640, 0);
  plugin.FullScreenRes(-5, 100);
  EXPECT_TRUE(host.requests.empty());
  plugin.FullScreenRes(1024, 768);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0], kPlayerSetFullScreenOptionsMessage);
  EXPECT_EQ(host.last.messageInfoSize, 124u);
  const auto& o = host.last.u.setFullScreenOptionsMessage;
  EXPECT_EQ(o.minBitDepth, 32);
  EXPECT_EQ(o.maxBitDepth, 32);
  EXPECT_EQ(o.preferredBitDepth, 32);
  EXPECT_EQ(o.desiredWidth, 1024);
  EXPECT_EQ(o.desiredHeight, 768);
}

TEST_F(VisualPluginTest, FullScreenNativeAndSmallUseTheChosenDisplay) {
  toolbox::DisplayDescription main;
  main.widthPixels = 1920;
  main.heightPixels = 1080;
  main.modes = {{640, 480}, {800, 600}, {960, 540}, {1280, 720}, {1920, 1080}};
  toolbox::DisplayDescription second;
  second.widthPixels = 1600;
  second.heightPixels = 1200;
  second.modes = {{800, 600}, {1600, 1200}};
  toolbox::SetDisplaysForTesting({main, second});
  Probe plugin;
  FakeHost host;
  plugin.Connect(&host);
  plugin.FullScreenNative(1);
  plugin.FullScreenNative(2);
  plugin.FullScreenSmall(1);  // 960 x 540 is a mode of the main display
  // Half of the second display is 800 x 600, but modes always come from the main display:
  // the best one there for 800 x 600 is exact.
  plugin.FullScreenSmall(2);
  toolbox::SetDisplaysForTesting({main});
  plugin.FullScreenNative(2);  // no second display: the main one stands in
  toolbox::SetDisplaysForTesting({});
  const std::vector<std::pair<int, int>> expected = {{1920, 1080}, {1600, 1200}, {960, 540}, {800, 600}, {1920, 1080}};
  EXPECT_EQ(host.fullScreenOptions, expected);
}

TEST_F(VisualPluginTest, ClosestScreenResRetriesWhenTheAspectIsOff) {
  toolbox::DisplayDescription main;
  main.widthPixels = 1920;
  main.heightPixels = 1200;
  // Asked 1000 x 562 (16:9): the smallest mode at least that large is 1024 x 768 (4:3);
  // the retry asks 16:9 at height 768, i.e. 1366 x 768, which exists.
  main.modes = {{1024, 768}, {1366, 768}, {1920, 1200}};
  toolbox::SetDisplaysForTesting({main});
  Probe plugin;
  int width = 1000, height = 562;
  plugin.ClosestScreenRes(width, height);
  EXPECT_EQ(width, 1366);
  EXPECT_EQ(height, 768);

  width = 1024;
  height = 768;  // exact
  plugin.ClosestScreenRes(width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);

  toolbox::SetDisplaysForTesting({});
}

TEST_F(VisualPluginTest, KeyEventsCompareTheWholeLowSixteenBits) {
  Probe plugin;
  EventRecord event{};
  VisualPluginMessageInfo info{};
  info.u.eventMessage.event = &event;
  event.what = keyDown;
  event.message = 30;
  plugin.Event(&info);
  event.message = 31;
  plugin.Event(&info);
  event.message = (126u << 8) | 30;  // with a key code the low 16 bits are no longer 30
  plugin.Event(&info);
  event.message = 0x10000u | 31;  // bits above 16 do not count
  plugin.Event(&info);
  event.what = keyUp;
  event.message = 30;
  plugin.Event(&info);
  EXPECT_EQ(plugin.upArrows, 1);
  EXPECT_EQ(plugin.downArrows, 2);
}

}  // namespace
