// The persisted settings: one integer per key in the host's preferences, read early (before
// any window), put into the controls and the scene at the late set-up, written whole at
// clean-up, and cleared when the stored format is too old.
#include <cmath>
#include <cstdio>

#include "plugin/imaging/C_Texture.h"
#include "plugin/ui/C_CoverArtUI.h"

namespace {

// The settings format this version writes; formats of 200 and later are read as they are.
constexpr int kPreferencesVersion = 220;
// The stored case sizes that can be drawn (pixels); anything else is damage.
constexpr int kMinStoredCDSize = 20;
constexpr int kMaxStoredCDSize = 2000;

// Items of the popups and menus that the stored values are put into.
constexpr MenuItemIndex kLyricsItem = 5;
constexpr MenuItemIndex kToolbarItem = 13;
constexpr MenuItemIndex kReverseBackItem = 5;
constexpr MenuID kScreenFontMenuID = 145;
constexpr MenuID kSpineFontMenuID = 146;
constexpr MenuID kBackFontMenuID = 147;
// Font popups hold the font number plus 2 (the capitals item and a separator come first).
constexpr int kFontItemOffset = 2;
// Font numbers run from 1 to 17; each font setting has a default of its own.
constexpr int kFirstFontNumber = 1;
constexpr int kLastFontNumber = 17;
constexpr int kDefaultScreenFont = 6;
constexpr int kDefaultSpineFont = 9;
constexpr int kDefaultBackFont = 1;

// The keys a clear removes, in the order it removes them.  "ShowH" is kept on purpose.
// clang-format off
const char* const kClearedKeys[] = {
    "AfterMarlivo", "BeforeMarlivo", "Composer", "ComposerClassicalOnly", "Lyrics", "Stability", "Year", "Egged",
    "SpinSpeed", "AlbumSwap", "Version", "CDSize", "Shading", "FuzzyText", "FullScreenRes", "LayoutLines",
    "BlankCover", "AntiAlias", "BlackWhiteText", "HardwareMipMap", "MaxTextureSize", "AssertPolicy", "Song",
    "Artist", "Album", "Time", "Layout", "ScreenFont", "SpineStyle", "SpineFont", "BlurBack", "BackStyle",
    "SongList", "Format", "BackFont", "MonitorShow", "MonitorWindow_X", "MonitorWindow_Y", "AboutShow",
    "AboutWindow_X", "AboutWindow_Y", "BackCaps", "OptionsWindow_X", "OptionsWindow_Y", "ReverseBack",
    "ScreenCaps", "SpineCaps", "Random", "MarlivoMenu", "Advanced", "EscapeKey", "OptionsShow", "ToolbarShow"};
// clang-format on

// Whether a global point lies on one of the displays, so that a window moved there can be seen.
bool IsOnSomeDisplay(int h, int v) {
  CGDirectDisplayID displays[8];
  CGDisplayCount count = 0;
  if (CGGetActiveDisplayList(8, displays, &count) != kCGErrorSuccess) return false;
  for (CGDisplayCount i = 0; i < count; ++i) {
    const CGRect r = CGDisplayBounds(displays[i]);
    if (h >= r.origin.x && h < r.origin.x + r.size.width && v >= r.origin.y && v < r.origin.y + r.size.height)
      return true;
  }
  return false;
}

// A window's stored position is its content's top-left corner, both ways: the frame around the
// content is the window manager's, and is not known before the window is first shown, so a
// frame position restored then would land the content where the frame belongs.
Point ContentPos(C_Window& window) {
  Rect bounds{0, 0, 0, 0};
  if (window.WinRef()) GetWindowBounds(window.WinRef(), kWindowContentRgn, &bounds);
  return Point{bounds.top, bounds.left};
}

// A position on no display is not used: the window keeps the place the platform gives it.
void MoveWindowTo(C_Window& window, int h, int v, const char* key) {
  if (!window.WinRef()) return;
  if (IsOnSomeDisplay(h, v))
    MoveWindow(window.WinRef(), SInt16(h), SInt16(v), false);
  else
    std::fprintf(stderr, "Marlivo: the stored %s window position (%d, %d) lies on no display; it is not used\n", key, h,
                 v);
}

bool IsScreenLayout(int layout) { return (layout >= 1 && layout <= 7) || layout == 9; }

bool IsTextureLimit(int size) { return size == 256 || size == 512 || size == 1024 || size == 2048; }

// A stored font number is checked before any arithmetic on it: one beyond the fonts (up to
// INT_MAX, from a damaged or hand-edited file) is told and the setting's default is used.
int StoredFont(int number, const char* what, int fallback) {
  if (number >= kFirstFontNumber && number <= kLastFontNumber) return number;
  std::fprintf(stderr, "Marlivo: the stored %s font %d is none of the fonts; font %d is used\n", what, number,
               fallback);
  return fallback;
}

}  // namespace

void C_CoverArtUI::EarlyPreferences() {
  const int policy = m_Preferences.Read("AssertPolicy", true);
  if (policy != 0) G_AssertPolicy = policy;

  // A missing key reads 0, which also means no limit.  A size the debug popup cannot show
  // would shrink every texture to nothing, so it is not used.
  const int limit = m_Preferences.Read("MaxTextureSize", true);
  if (limit != 1) {
    if (limit == 0 || IsTextureLimit(limit)) {
      m_TextureLimit = limit;
    } else {
      std::fprintf(
          stderr,
          "Marlivo: the stored texture size limit %d is none of 256, 512, 1024 and 2048; textures are not limited\n",
          limit);
      m_TextureLimit = 1;
    }
  }

  if (m_Preferences.Read("Version", true) <= 199) {
    ClearAllPreferences();
    m_ClearedAtStart = 1;
    m_AfterView = 1;
    m_EscapeKey = 0;
    m_PluginMenuOn = 1;
    m_ToolbarWanted = 1;
    m_Stability = 1;
    m_BeforeView = 1;
    return;
  }
  m_EscapeKey = m_Preferences.Read("EscapeKey", true) != 0;
  m_PluginMenuOn = m_Preferences.Read("MarlivoMenu", true) != 0;
  m_ToolbarWanted = m_Preferences.Read("ToolbarShow", true) != 0;
  m_AfterView = m_Preferences.Read("AfterMarlivo", true);
  // The after-view choice names one of the host's three view buttons, which the stability mode
  // clicks: another number would click beside them.
  if (m_AfterView < 1 || m_AfterView > 3) {
    std::fprintf(stderr, "Marlivo: the stored view after Marlivo (%d) is none of the three views; view 1 is used\n",
                 m_AfterView);
    m_AfterView = 1;
  }
  m_Stability = m_Preferences.Read("Stability", true) != 0;
  m_BeforeView = m_Preferences.Read("BeforeMarlivo", true) == 2;
}

void C_CoverArtUI::InitialPreferences() {
  m_ASRT.SetValue(G_AssertPolicy);
  SpinSpeed(5.0f);
  m_ToolbarWanted = 0;
  // The set-up checked the toolbar item for the early first-launch flag; the menu follows the
  // flag the first launch ends with.
  CheckMenuItem(m_PluginMenu, kToolbarItem, false);

  m_ESCT.SetValue(0);
  m_MVMN.SetValue(1);
  m_LGHT.SetValue(1);
  m_FRES.SetValue(1);
  m_LYLN.SetValue(0);
  m_BLNK.SetValue(0);
  m_ANTI.SetValue(1);
  m_BWTX.SetValue(1);
  m_SFMP.SetValue(1);
  m_CMPC.SetValue(0);
  m_STBL.SetValue(1);
  m_SBOX.Enable(true);
  m_BFMV.SetValue(2);
  m_AFMV.SetValue(1);
  m_EscapeKey = 0;

  m_Case.Lighting(true);
  m_FrontCreator.BlurText(false);
  m_BackCreator.BlurText(false);
  m_ScreenLayout.BlurText(false);
  G_LayoutLines = 0;
  m_Blank = 0;
  m_Case.AntiAlias(true);
  m_ScreenLayout.SongArtistAlbum()->Texture()->BlackAndWhite(true);
  m_ScreenLayout.TimeText()->Texture()->BlackAndWhite(true);
  m_BackCreator.SongList()->Texture()->BlackAndWhite(true);
  m_FrontCreator.ArtistAlbum()->Texture()->BlackAndWhite(true);
  C_Texture::SoftMipMap(false);
  m_SmoothTrackChange = 1;

  m_COMP.SetValue(0);
  m_YEAR.SetValue(0);
  m_LYRC.SetValue(1);
  m_SONG.SetValue(1);
  m_ARTS.SetValue(1);
  m_ALBM.SetValue(1);
  m_TIME.SetValue(0);
  m_LAYT.SetValue(9);
  m_FONT.SetValue(8);
  m_SPNE.SetValue(5);
  m_SFNT.SetValue(11);
  m_BSTL.SetValue(2);
  m_BSGL.SetValue(1);
  m_BFMT.SetValue(1);
  m_BFNT.SetValue(3);
  m_BBSL.SetValue(2);
  CheckMenuItem(GetControlPopupMenuHandle(m_BSTL.CtrlRef()), kReverseBackItem, true);
  m_Case.BackReverse(true);
  m_LyricsOn = 1;
  // The menu's lyrics item shows the setting from the first launch on, as after every later one.
  CheckMenuItem(m_PluginMenu, kLyricsItem, true);

  m_ScreenLayout.Layout(9, true);
  m_ScreenFont.FontNumber(6);
  m_SpineCreator.SpineStyle(5);
  m_SpineFont.FontNumber(9);
  m_Case.BackStyle(2);
  m_SongListMode = 1;
  m_BackFont.FontNumber(1);
  m_SongList.TrackNumberOn(false);
  m_SongList.TrackTimeOn(false);

  DoBlur();
  FontAllCaps(*m_SpineCreator.SpineText(), GetControlPopupMenuHandle(m_SFNT.CtrlRef()), GetMenuHandle(kSpineFontMenuID),
              true);
}

void C_CoverArtUI::LoadPreferences() {
  C_Preferences& p = m_Preferences;
  auto key = [&p](const char* name) { return p.Read(name, true); };

  m_ASRT.SetValue(G_AssertPolicy);
  SaveSpinSpeed();
  m_DefaultSpinSpeed = m_SpinSpeed;

  // Windows.
  const int egged = key("Egged");
  const int monitorShow = key("MonitorShow");
  const int monitorX = key("MonitorWindow_X"), monitorY = key("MonitorWindow_Y");
  const int aboutX = key("AboutWindow_X"), aboutY = key("AboutWindow_Y");
  const int optionsShow = key("OptionsShow");
  const int optionsX = key("OptionsWindow_X"), optionsY = key("OptionsWindow_Y");
  MoveWindowTo(m_AboutWindow, aboutX, aboutY, "About");
  MoveWindowTo(m_OptionsWindow, optionsX, optionsY, "Options");
  MoveWindowTo(m_PerformanceWindow, monitorX, monitorY, "Performance");
  m_OptionsWanted = optionsShow != 0;
  if (monitorShow != 0) m_PerformanceWindow.Show();
  if (egged != 0) EggClick();

  // The case size.  A size the slider could never have given (none at all, or far beyond any
  // screen) would leave no case to see: the actual size is used instead.
  int size = key("CDSize");
  if (size < kMinStoredCDSize || size > kMaxStoredCDSize) {
    const int actual = int(m_ScreenDPI * 500.0f / 86.46f + 0.5f);
    std::fprintf(stderr, "Marlivo: the stored case size %d lies outside %d ... %d; the actual size %d is used\n", size,
                 kMinStoredCDSize, kMaxStoredCDSize, actual);
    size = actual;
  }
  m_CurrentCDSize = float(size);
  CDSize(float(size));
  m_CDSZ.SetValue(size);

  // The preferences and debug windows.
  const int advanced = key("Advanced");
  const int shading = key("Shading");
  const int fullScreenRes = key("FullScreenRes");
  const int layoutLines = key("LayoutLines");
  const int blank = key("BlankCover");
  const int antiAlias = key("AntiAlias");
  const int blackWhite = key("BlackWhiteText");
  const int hardwareMipMap = key("HardwareMipMap");
  const int composerClassical = key("ComposerClassicalOnly");
  const int stability = key("Stability");
  const int beforeView = key("BeforeMarlivo");
  const int afterView = m_AfterView;  // read and checked by EarlyPreferences
  const int showHack = key("ShowH");
  m_ADVN.SetValue(advanced);
  m_ESCT.SetValue(m_EscapeKey);
  m_MVMN.SetValue(m_PluginMenuOn);
  m_LGHT.SetValue(shading);
  m_FRES.SetValue(fullScreenRes);
  m_LYLN.SetValue(layoutLines);
  m_BLNK.SetValue(blank);
  m_ANTI.SetValue(antiAlias);
  m_BWTX.SetValue(blackWhite);
  m_SFMP.SetValue(hardwareMipMap);
  m_CMPC.SetValue(composerClassical);
  m_STBL.SetValue(stability);
  m_SBOX.Enable(stability != 0);
  m_BFMV.SetValue(beforeView);
  m_AFMV.SetValue(afterView);
  m_HACK.SetValue(showHack);
  m_ShowHack = m_HACK.Value() != 0;
  m_Stability = stability != 0;
  m_BeforeView = beforeView == 2;
  m_ComposerClassicalOnly = composerClassical > 0;

  m_Case.Lighting(shading != 0);
  m_FrontCreator.BlurText(false);
  m_BackCreator.BlurText(false);
  m_ScreenLayout.BlurText(false);
  G_LayoutLines = layoutLines != 0;
  m_Blank = blank != 0;
  m_Case.AntiAlias(antiAlias != 0);
  m_ScreenLayout.SongArtistAlbum()->Texture()->BlackAndWhite(blackWhite != 0);
  m_ScreenLayout.TimeText()->Texture()->BlackAndWhite(blackWhite != 0);
  m_BackCreator.SongList()->Texture()->BlackAndWhite(blackWhite != 0);
  m_FrontCreator.ArtistAlbum()->Texture()->BlackAndWhite(blackWhite != 0);
  C_Texture::SoftMipMap(hardwareMipMap == 0);
  m_SmoothTrackChange = 1;

  // The options window.
  const int composer = key("Composer"), year = key("Year"), lyrics = key("Lyrics");
  const int song = key("Song"), artist = key("Artist"), album = key("Album"), time = key("Time");
  const int spineStyle = key("SpineStyle"), backStyle = key("BackStyle"), songList = key("SongList");
  const int format = key("Format");
  int layout = key("Layout");
  // A layout that is none of the popup's would draw no text and leave the case in a corner.
  if (!IsScreenLayout(layout)) {
    std::fprintf(stderr, "Marlivo: the stored screen layout %d is none of the layouts; the automatic layout is used\n",
                 layout);
    layout = 9;
  }
  const int screenFont = StoredFont(key("ScreenFont"), "screen", kDefaultScreenFont);
  const int spineFont = StoredFont(key("SpineFont"), "spine", kDefaultSpineFont);
  const int backFont = StoredFont(key("BackFont"), "back", kDefaultBackFont);
  const int blurBack = key("BlurBack"), reverseBack = key("ReverseBack");
  m_COMP.SetValue(composer);
  m_YEAR.SetValue(year);
  m_LYRC.SetValue(lyrics);
  m_SONG.SetValue(song);
  m_ARTS.SetValue(artist);
  m_ALBM.SetValue(album);
  m_TIME.SetValue(time);
  m_SPNE.SetValue(spineStyle);
  m_BSTL.SetValue(backStyle);
  m_BSGL.SetValue(songList);
  m_BFMT.SetValue(format);
  m_LAYT.SetValue(layout);
  LayoutMenu(layout);
  m_FONT.SetValue(screenFont + kFontItemOffset);
  ScreenFontMenu(screenFont + kFontItemOffset, true);
  m_SFNT.SetValue(spineFont + kFontItemOffset);
  SpineFontMenu(spineFont + kFontItemOffset, true);
  m_BFNT.SetValue(backFont + kFontItemOffset);
  BackFontMenu(backFont + kFontItemOffset, true);
  m_BBSL.SetValue(blurBack);
  CheckMenuItem(GetControlPopupMenuHandle(m_BSTL.CtrlRef()), kReverseBackItem, reverseBack != 0);
  m_Case.BackReverse(reverseBack != 0);
  m_LyricsOn = lyrics != 0;
  CheckMenuItem(m_PluginMenu, kLyricsItem, m_LyricsOn != 0);
  m_ScreenLayout.DisplayTime(time != 0);
  m_ScreenLayout.Layout(layout, true);
  if (layout == 7) m_LayoutOn = 0;

  m_ScreenFont.FontNumber(screenFont);
  m_SpineCreator.SpineStyle(spineStyle);
  m_SpineFont.FontNumber(spineFont);
  m_Case.BackStyle(backStyle);
  m_SongListMode = songList;
  m_BackFont.FontNumber(backFont);
  m_SongList.TrackNumberOn(format != 1);
  m_SongList.TrackTimeOn(format != 1 && format != 2);
  DoBlur();

  const bool screenCaps = key("ScreenCaps") != 0, spineCaps = key("SpineCaps") != 0, backCaps = key("BackCaps") != 0;
  m_ScreenLayout.SongArtistAlbum()->AllCapsOn(screenCaps);
  m_SpineCreator.SpineText()->AllCapsOn(spineCaps);
  m_BackCreator.SongList()->AllCapsOn(backCaps);
  FontAllCaps(*m_ScreenLayout.SongArtistAlbum(), GetControlPopupMenuHandle(m_FONT.CtrlRef()),
              GetMenuHandle(kScreenFontMenuID), screenCaps);
  FontAllCaps(*m_SpineCreator.SpineText(), GetControlPopupMenuHandle(m_SFNT.CtrlRef()), GetMenuHandle(kSpineFontMenuID),
              spineCaps);
  FontAllCaps(*m_BackCreator.SongList(), GetControlPopupMenuHandle(m_BFNT.CtrlRef()), GetMenuHandle(kBackFontMenuID),
              backCaps);
}

void C_CoverArtUI::SavePreferences() {
  // A half-built set of controls would store zeros for every setting; after an uninstall
  // there is nothing left to save.
  if (!m_SetUpComplete || m_Uninstalled) return;
  C_Preferences& p = m_Preferences;
  auto write = [&p](const char* name, int value) { p.Write(name, value, true); };

  write("Version", kPreferencesVersion);
  SpinSpeed(5.0f);
  write("SpinSpeed", int(100.0f * m_SpinSpeed));
  write("ToolbarShow", m_ToolbarWanted || !m_ToolbarWindow.IsHidden());
  write("AboutShow", !m_AboutWindow.IsHidden());
  const Point about = ContentPos(m_AboutWindow);
  write("AboutWindow_X", about.h);
  write("AboutWindow_Y", about.v);
  write("OptionsShow", m_OptionsOpen || m_OptionsWanted || !m_OptionsWindow.IsHidden());
  const Point options = ContentPos(m_OptionsWindow);
  write("OptionsWindow_X", options.h);
  write("OptionsWindow_Y", options.v);
  write("MonitorShow", !m_PerformanceWindow.IsHidden());
  const Point monitor = ContentPos(m_PerformanceWindow);
  write("MonitorWindow_X", monitor.h);
  write("MonitorWindow_Y", monitor.v);
  write("Egged", m_EggShown && m_EggState);
  write("CDSize", int(float(m_CDSZ.Value()) * m_DPIScale + 0.5f));
  write("Advanced", m_ADVN.Value());
  write("EscapeKey", m_ESCT.Value());
  write("MarlivoMenu", m_MVMN.Value());
  write("Shading", m_LGHT.Value());
  write("FullScreenRes", m_FRES.Value());
  write("LayoutLines", m_LYLN.Value());
  write("BlankCover", m_BLNK.Value());
  write("AntiAlias", m_ANTI.Value());
  write("BlackWhiteText", m_BWTX.Value());
  write("HardwareMipMap", m_SFMP.Value());
  write("MaxTextureSize", MaxTextureForMenuVal(m_MTXS.Value()));
  write("AssertPolicy", G_AssertPolicy);
  write("ComposerClassicalOnly", m_CMPC.Value());
  write("Stability", m_STBL.Value());
  write("BeforeMarlivo", m_BFMV.Value());
  write("AfterMarlivo", m_AFMV.Value());
  write("ShowH", m_HACK.Value());
  write("Song", m_SONG.Value());
  write("Artist", m_ARTS.Value());
  write("Album", m_ALBM.Value());
  write("Time", m_TIME.Value());
  write("Layout", m_LAYT.Value());
  write("ScreenFont", m_FONT.Value() - kFontItemOffset);
  write("SpineStyle", m_SPNE.Value());
  write("SpineFont", m_SFNT.Value() - kFontItemOffset);
  write("BlurBack", m_BBSL.Value());
  // The logo case shows its back the other way round; until the first album has arrived the
  // user's setting is the one put aside for it.
  const bool logoOnCase = m_LogoShown && m_CaseExchanges == 0;
  write("ReverseBack", logoOnCase ? m_SavedBackReverse != 0 : m_Case.BackReverse());
  write("BackStyle", m_BSTL.Value());
  write("SongList", m_BSGL.Value());
  write("Format", m_BFMT.Value());
  write("BackFont", m_BFNT.Value() - kFontItemOffset);
  write("Composer", m_COMP.Value());
  write("Year", m_YEAR.Value());
  write("Lyrics", m_LYRC.Value());
  write("ScreenCaps", m_ScreenLayout.SongArtistAlbum()->AllCapsOn());
  write("SpineCaps", m_SpineCreator.SpineText()->AllCapsOn());
  write("BackCaps", m_BackCreator.SongList()->AllCapsOn());
  p.Save();
}

void C_CoverArtUI::ClearAllPreferences() {
  std::printf("ClearAllPreferences\n");
  std::fflush(stdout);
  for (const char* name : kClearedKeys) m_Preferences.Remove(name, true);
  m_Preferences.Save();
}
