// The persisted settings on the real bundle: the first launch and the table it writes at
// clean-up, old formats cleared, stored values put back into the controls and the scene, the
// types kept across a restart of the store, and damaged settings that still give a usable
// picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/imaging/C_Texture.h"
#include "plugin/text/C_Text.h"
#include "tests/plugin/ui/ui_support.h"
#include "toolbox/Preferences.h"

namespace {

using uitest::StoredInt;
using uitest::UIHost;

constexpr int kWidth = 480, kHeight = 360;

struct Key {
  const char* name;
  int value;
};

// Writes the settings a run of the host would find, then forgets them in memory.
void Store(const std::vector<Key>& keys) {
  C_Preferences p;
  for (const Key& k : keys) p.Write(k.name, k.value, true);
  p.Save();
  toolbox::ForgetPreferences();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The process-wide settings a test may change, put back afterwards.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    m_Layout = G_LayoutLines;
    m_Assert = G_AssertPolicy;
  }
  void TearDown() override {
    G_LayoutLines = m_Layout;
    G_AssertPolicy = m_Assert;
    C_Texture::SoftMipMap(false);
  }

 private:
  int m_Layout = 0;
  SInt32 m_Assert = 1;
};

TEST_F(Settings, AFirstLaunchClearsOnceAndTheCleanUpWritesTheWholeTable) {
  testing::internal::CaptureStdout();
  UIHost host("first_launch", kWidth, kHeight);
  host.Start();
  const std::string out = testing::internal::GetCapturedStdout();
  // Cleared when the plug-in is made; the late set-up finds nothing left to clear.
  EXPECT_EQ(Count(out, "ClearAllPreferences\n"), 1) << out;
  ASSERT_EQ(host.probe->m_SetUpComplete, 1);
  const int actual = int(host.probe->m_ScreenDPI * 500.0f / 86.46f + 0.5f);
  host.Frame(3);
  EXPECT_EQ(StoredInt("Version"), 0) << "nothing but the clears is written before the clean-up";
  host.Quit();

  const Key expected[] = {
      {"Version", 220},      {"SpinSpeed", 500},    {"ToolbarShow", 0},  {"AboutShow", 0},
      {"OptionsShow", 0},    {"MonitorShow", 0},    {"Egged", 0},        {"CDSize", actual},
      {"Advanced", 0},       {"EscapeKey", 0},      {"MarlivoMenu", 1},  {"Shading", 1},
      {"FullScreenRes", 1},  {"LayoutLines", 0},    {"BlankCover", 0},   {"AntiAlias", 1},
      {"BlackWhiteText", 1}, {"HardwareMipMap", 1}, {"AssertPolicy", 1}, {"ComposerClassicalOnly", 0},
      {"Stability", 1},      {"BeforeMarlivo", 2},  {"AfterMarlivo", 1}, {"ShowH", 0},
      {"Song", 1},           {"Artist", 1},         {"Album", 1},        {"Time", 0},
      {"Layout", 9},         {"ScreenFont", 6},     {"SpineStyle", 5},   {"SpineFont", 9},
      {"BlurBack", 2},       {"ReverseBack", 1},    {"BackStyle", 2},    {"SongList", 1},
      {"Format", 1},         {"BackFont", 1},       {"Composer", 0},     {"Year", 0},
      {"Lyrics", 1},         {"ScreenCaps", 0},     {"SpineCaps", 1},    {"BackCaps", 0}};
  // The values are read back as a new run would: from the file, as integers.
  toolbox::ForgetPreferences();
  C_Preferences p;
  for (const Key& k : expected) EXPECT_EQ(p.Read(k.name, true), k.value) << k.name;
  // The positions are written too.
  for (const char* k :
       {"AboutWindow_X", "AboutWindow_Y", "OptionsWindow_X", "OptionsWindow_Y", "MonitorWindow_X", "MonitorWindow_Y"}) {
    const CFStringRef key =
        CFStringCreateWithCString(nullptr, (std::string("Marlivo:") + k).c_str(), kCFStringEncodingUTF8);
    const CFPropertyListRef value = CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication);
    EXPECT_NE(value, nullptr) << k;
    if (value) CFRelease(value);
    CFRelease(key);
  }
  // A key of the integer table is not a string after the restart.
  char text[256];
  p.Read("Layout", text, true);
  EXPECT_STREQ(text, "");
}

TEST_F(Settings, AStoredVersion180IsTreatedAsNoSettingsAtAll) {
  testing::internal::CaptureStdout();
  UIHost host("version_180", kWidth, kHeight, [] {
    Store({{"Version", 180}, {"Layout", 3}, {"CDSize", 300}, {"ShowH", 1}, {"Lyrics", 0}});
  });
  // Cleared at construction, except the key the clear keeps.
  EXPECT_EQ(host.probe->m_Preferences.Read("Layout", true), 0);
  EXPECT_EQ(host.probe->m_Preferences.Read("ShowH", true), 1);
  host.Start();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Count(out, "ClearAllPreferences\n"), 1) << out;
  EXPECT_EQ(host.probe->m_ScreenLayout.Layout(), 6) << "the logo's layout while the logo shows";
  EXPECT_EQ(host.probe->m_LAYT.Value(), 9);
  EXPECT_EQ(host.probe->m_LyricsOn, 1);
  EXPECT_NEAR(host.probe->m_CDSize, host.probe->m_ScreenDPI * 500.0f / 86.46f, 0.5f);
}

QRect ContentOf(C_Window& window) {
  Rect r{0, 0, 0, 0};
  GetWindowBounds(window.WinRef(), kWindowContentRgn, &r);
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A stored window position is the content's corner, restored as it was saved; one on no display
// leaves the window its first place beside the host's window; and the About window open at the
// last clean-up opens again.
TEST_F(Settings, WindowsReopenWhereTheyWereAndAPlaceOnNoDisplayIsNotUsed) {
  UIHost host("window_places", kWidth, kHeight, [] {
    Store({{"Version", 220},
           {"Layout", 1},
           {"CDSize", 300},
           {"OptionsShow", 1},
           {"OptionsWindow_X", 700},
           {"OptionsWindow_Y", 120},
           {"AboutShow", 1},
           {"AboutWindow_X", -30000},
           {"AboutWindow_Y", 40},
           {"MonitorShow", 1},
           {"MonitorWindow_X", 90},
           {"MonitorWindow_Y", 600}});
  });
  testing::internal::CaptureStderr();
  host.Start();
  host.Frame(3);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("About window position (-30000, 40) lies on no display"), std::string::npos) << err;
  uitest::UIProbe& ui = *host.probe;
  EXPECT_EQ(ContentOf(ui.m_OptionsWindow).topLeft(), QPoint(700, 120));
  EXPECT_EQ(ContentOf(ui.m_PerformanceWindow).topLeft(), QPoint(90, 600));
  EXPECT_FALSE(ui.m_PerformanceWindow.IsHidden());
  EXPECT_FALSE(ui.m_AboutWindow.IsHidden()) << "open at the last clean-up, open again";
  Rect hostFrame{0, 0, 0, 0};
  GetWindowBounds(host.hostWindow, kWindowStructureRgn, &hostFrame);
  const QRect about = ContentOf(ui.m_AboutWindow);
  EXPECT_TRUE(about.left() >= hostFrame.right || about.right() < hostFrame.left)
      << "beside the host's window, at " << about.x() << "," << about.y();
  host.Quit();
  EXPECT_EQ(StoredInt("OptionsWindow_X"), 700);
  EXPECT_EQ(StoredInt("OptionsWindow_Y"), 120);
  EXPECT_EQ(StoredInt("MonitorWindow_X"), 90);
  EXPECT_EQ(StoredInt("MonitorWindow_Y"), 600);
  EXPECT_EQ(StoredInt("AboutWindow_X"), about.x()) << "where it opened";
  EXPECT_EQ(StoredInt("AboutWindow_Y"), about.y());
  EXPECT_EQ(StoredInt("AboutShow"), 1);
}

// A whole set of settings other than the first launch's: each reaches its control or its scene
// object, and the clean-up writes the same values back.
const Key kChanged[] = {{"Version", 220},
                        {"Layout", 3},
                        {"ScreenFont", 13},
                        {"SpineFont", 4},
                        {"BackFont", 7},
                        {"SpineStyle", 2},
                        {"BackStyle", 3},
                        {"BlurBack", 5},
                        {"SongList", 2},
                        {"Format", 3},
                        {"Song", 1},
                        {"Artist", 0},
                        {"Album", 1},
                        {"Time", 1},
                        {"Composer", 1},
                        {"Year", 1},
                        {"Lyrics", 0},
                        {"Shading", 0},
                        {"AntiAlias", 0},
                        {"FullScreenRes", 2},
                        {"Stability", 0},
                        {"BeforeMarlivo", 1},
                        {"AfterMarlivo", 2},
                        {"EscapeKey", 1},
                        {"MarlivoMenu", 1},
                        {"CDSize", 400},
                        {"ReverseBack", 0},
                        {"ScreenCaps", 1},
                        {"SpineCaps", 0},
                        {"BackCaps", 1},
                        {"HardwareMipMap", 0},
                        {"BlackWhiteText", 0},
                        {"ComposerClassicalOnly", 1},
                        {"BlankCover", 1},
                        {"ShowH", 1},
                        {"Advanced", 1},
                        {"OptionsShow", 1},
                        {"OptionsWindow_X", 300},
                        {"OptionsWindow_Y", 200}};

TEST_F(Settings, StoredValuesReachTheControlsAndTheSceneAndComeBackUnchanged) {
  UIHost host("load", kWidth, kHeight, [] { Store(std::vector<Key>(std::begin(kChanged), std::end(kChanged))); });
  {
    host.Start();
    uitest::UIProbe& ui = *host.probe;
    EXPECT_EQ(ui.m_LAYT.Value(), 3);
    EXPECT_EQ(ui.m_FONT.Value(), 15);
    EXPECT_EQ(ui.m_ScreenFont.FontNumber(), 13);
    EXPECT_EQ(ui.m_SpineFont.FontNumber(), 4);
    EXPECT_EQ(ui.m_BackFont.FontNumber(), 7);
    EXPECT_EQ(ui.m_SpineCreator.SpineStyle(), 2);
    EXPECT_FALSE(ui.m_Case.BlurOn()) << "blur 5 is none";
    EXPECT_EQ(ui.m_SongListMode, 2);
    EXPECT_TRUE(ui.m_SongList.TrackNumberOn());
    EXPECT_TRUE(ui.m_SongList.TrackTimeOn());
    EXPECT_EQ(ui.m_LyricsOn, 0);
    EXPECT_FALSE(ui.m_Case.Lighting());
    EXPECT_FALSE(ui.m_Case.BackReverse());
    EXPECT_TRUE(ui.m_ScreenLayout.SongArtistAlbum()->AllCapsOn());
    EXPECT_FALSE(ui.m_SpineCreator.SpineText()->AllCapsOn());
    EXPECT_TRUE(ui.m_BackCreator.SongList()->AllCapsOn());
    EXPECT_EQ(ui.m_Stability, 0);
    EXPECT_EQ(ui.m_BeforeView, 0);
    EXPECT_EQ(ui.m_AfterView, 2);
    EXPECT_EQ(ui.m_EscapeKey, 1);
    EXPECT_EQ(ui.m_ComposerClassicalOnly, 1);
    EXPECT_EQ(ui.m_Blank, 1);
    EXPECT_EQ(ui.m_ShowHack, 1);
    EXPECT_EQ(ui.m_OptionsWanted, 1);
    EXPECT_EQ(G_LayoutLines, 0);
    const Point options = ui.m_OptionsWindow.WindowPos();
    EXPECT_EQ(options.h, 300);
    EXPECT_EQ(options.v, 200);
    Rect prefs;
    GetWindowBounds(ui.m_PreferencesWindow.WinRef(), kWindowGlobalPortRgn, &prefs);
    EXPECT_EQ(prefs.bottom - prefs.top, 345) << "the advanced part is shown";
    EXPECT_EQ(ui.m_CDSize, 400);
    host.Frame(3);
  }
  host.Quit();
  toolbox::ForgetPreferences();
  C_Preferences p;
  for (const Key& k : kChanged) {
    if (std::strcmp(k.name, "CDSize") == 0)
      EXPECT_NEAR(p.Read(k.name, true), k.value, 2) << k.name;
    else
      EXPECT_EQ(p.Read(k.name, true), k.value) << k.name;
  }
}

TEST_F(Settings, APluginMenuSwitchedOffIsStillThereButHidden) {
  UIHost host("menu_off", kWidth, kHeight, [] { Store({{"Version", 220}, {"MarlivoMenu", 0}}); });
  host.Start();
  ASSERT_NE(host.probe->m_PluginMenu, nullptr);
  EXPECT_NE(GetMenuAttributes(host.probe->m_PluginMenu) & kMenuAttrHidden, 0u);
  EXPECT_EQ(host.probe->m_MVMN.Value(), 0);
}

TEST_F(Settings, AStoredTextureLimitLimitsTheTextures) {
  const int before = C_Texture::MaxTextureSize();
  {
    UIHost host("texture_limit", kWidth, kHeight, [] { Store({{"Version", 220}, {"MaxTextureSize", 512}}); });
    EXPECT_EQ(host.probe->m_TextureLimit, 512);
    host.Start();
    EXPECT_EQ(C_Texture::MaxTextureSize(), 512);
  }
  C_Texture::MaxTextureSize(before);
}

// Damaged settings: each loads without a crash, says what it did not use, and the first album
// arrives on a case of a usable size in the middle of the picture.
struct Damage {
  const char* name;
  std::vector<Key> keys;
  const char* file;     // written as the settings file instead of keys, when not null
  const char* message;  // part of the line on standard error
  std::vector<std::pair<const char*, const char*>> strings = {};  // strings where numbers belong
};

std::ostream& operator<<(std::ostream& os, const Damage& d) { return os << d.name; }

class DamagedSettings : public Settings, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSettings, LoadWithoutACrashAndShowAUsablePicture) {
  const Damage& d = GetParam();
  testing::internal::CaptureStderr();
  UIHost host(std::string("damaged_") + d.name, kWidth, kHeight, [&d] {
    if (d.file) {
      const std::string path = toolbox::PreferencesFile(kCFPreferencesCurrentApplication);
      QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
      QFile f(QString::fromStdString(path));
      if (f.open(QIODevice::WriteOnly)) f.write(d.file);
    } else {
      C_Preferences p;
      for (const auto& [name, text] : d.strings) p.Write(name, text, true);
      Store(d.keys);
    }
  });
  host.Start();
  const player::Album* album = scenetest::DemoAlbum("Harbour Lights");
  ASSERT_NE(album, nullptr);
  host.host->Play(*album, 0);
  host.PastIntro();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(d.message), std::string::npos) << err;

  uitest::UIProbe& ui = *host.probe;
  EXPECT_EQ(ui.m_ExchangeState, 0);
  EXPECT_EQ(ui.m_CaseExchanges, 1);
  EXPECT_TRUE(ui.m_ScreenLayout.Layout() >= 1 && ui.m_ScreenLayout.Layout() <= 7) << ui.m_ScreenLayout.Layout();
  // The case's front is well inside the area and large enough to see.
  const GLRect f = ui.m_CDFrontRect;
  EXPECT_GT(f.height, kHeight / 4);
  EXPECT_LE(f.height, kHeight);
  EXPECT_GE(f.x, 0);
  EXPECT_LE(f.x + f.width, kWidth);
  ui.RestAt(0);
  host.Frame();
  const QImage area = host.Area();
  const QPoint middle = host.CaseMiddle();
  const scenetest::MeanColor m =
      scenetest::Mean(area, middle.x() - 10, middle.y() - 10, middle.x() + 10, middle.y() + 10);
  EXPECT_GT(m.r + m.g + m.b, 60) << "the case's front is drawn";
  area.save(QString::fromStdString(testsupport::FreshDir(std::string("damaged_picture_") + d.name) + "/area.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DamagedSettings,
    ::testing::Values(
        Damage{"GarbageFile",
               {},
               "\x01\x02<plist><dict><key>Marlivo:Layout<integer>x</dict>\xff\xfe garbage",
               "is damaged"},
        Damage{"WrongTypes",
               {{"Version", 220}, {"Song", 1}},
               nullptr,
               "screen layout 0",
               {{"Layout", "three"}, {"CDSize", "big"}, {"ScreenFont", "Times"}}},
        Damage{"LayoutOutOfRange",
               {{"Version", 220}, {"Layout", 99}, {"Song", 1}, {"Artist", 1}},
               nullptr,
               "screen layout 99"},
        Damage{"LayoutSeparator", {{"Version", 220}, {"Layout", 8}, {"Song", 1}}, nullptr, "screen layout 8"},
        Damage{"NegativeCaseSize", {{"Version", 220}, {"Layout", 1}, {"CDSize", -40}}, nullptr, "case size -40"},
        Damage{"HugeCaseSize", {{"Version", 220}, {"Layout", 1}, {"CDSize", 30000}}, nullptr, "case size 30000"},
        Damage{"FontOutOfRange",
               {{"Version", 220}, {"Layout", 1}, {"CDSize", 300}, {"ScreenFont", 500}, {"SpineFont", -7}, {"Song", 1}},
               nullptr,
               "spine font -7"},
        // The ends of the integers: no arithmetic on them may overflow (the sanitizer build
        // stops at one).
        Damage{"FontAtTheEndsOfTheIntegers",
               {{"Version", 220},
                {"Layout", 1},
                {"CDSize", 300},
                {"ScreenFont", INT_MAX},
                {"SpineFont", INT_MIN},
                {"BackFont", INT_MAX - 1},
                {"Song", 1}},
               nullptr,
               "screen font 2147483647"},
        Damage{"OddTextureLimit",
               {{"Version", 220}, {"Layout", 1}, {"CDSize", 300}, {"MaxTextureSize", 7}},
               nullptr,
               "texture size limit 7"},
        Damage{"AfterViewOutOfRange",
               {{"Version", 220}, {"Layout", 1}, {"CDSize", 300}, {"AfterMarlivo", 9}},
               nullptr,
               "view after Marlivo (9)"},
        Damage{"WindowOffScreen",
               {{"Version", 220}, {"Layout", 1}, {"CDSize", 300}, {"OptionsWindow_X", -30000}, {"OptionsWindow_Y", 5}},
               nullptr,
               "Options window position (-30000, 5)"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
