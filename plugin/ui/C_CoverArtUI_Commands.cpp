// Commands of the plug-in menu, its Layout and font submenus and the controls of the plug-in's
// windows: one four-character code each, mapped to the operation that changes the setting, and
// the menus whose marks, texts and hidden state follow the settings.
#include <cstdio>
#include <string>

#include "plugin/platform/Utilities.h"
#include "plugin/ui/C_CoverArtUI.h"
#include "toolbox/Folders.h"
#include "toolbox/PDFContext.h"
#include "toolbox/Strings.h"

namespace {

// Menu IDs of the Layout submenu and the three font menus.
constexpr MenuID kLayoutMenuID = 141;
constexpr MenuID kScreenFontMenuID = 145;
constexpr MenuID kSpineFontMenuID = 146;
constexpr MenuID kBackFontMenuID = 147;

// Items of the plug-in menu that follow settings.
constexpr MenuItemIndex kLyricsItem = 5;
// The back-style popup's item that toggles the reversed back instead of choosing a style.
constexpr int kBackReverseItem = 5;

// Layout values: 1 to 6 the layouts, 7 no screen text, 9 chosen per album.
constexpr int kNoTextLayout = 7;
constexpr int kPerAlbumLayout = 9;

// Font menus and popups: item 1 all capitals, 2 a separator, 3 to 19 the fonts 1 to 17.
constexpr int kAllCapsItem = 1;
constexpr int kFirstFontItem = 3;
constexpr int kFontCount = 17;
constexpr int kLastFontItem = kFirstFontItem + kFontCount - 1;

// The non-negative remainder, so that byte sums below zero still pick a valid item.
int Modulo(int x, int n) {
  const int r = x % n;
  return r < 0 ? r + n : r;
}

MenuRef PopupMenuOf(C_Control& control) { return GetControlPopupMenuHandle(control.CtrlRef()); }

}  // namespace

OSStatus C_CoverArtUI::Command(unsigned long command, int item, MenuRef menu) {
  // A command may change what the coming swap shows: its ahead work starts again.
  ++m_Generation;
  (void)menu;
  // Commands arrive from the event loop between frames, when whichever context drew last may
  // still be current; the handlers rasterise text and upload textures, as the frames do, in
  // the visualizer's context.
  if (m_SetUpComplete) m_GLContext.MakeCurrent();

  switch (command) {
    case FOUR_CHAR_CODE("advn"): AdvancedClick(); break;
    case FOUR_CHAR_CODE("afmv"): AfterMarlivoClick(); break;
    case FOUR_CHAR_CODE("albm"): AlbumClick(); break;
    case FOUR_CHAR_CODE("anti"): AntiAliasClick(); break;
    case FOUR_CHAR_CODE("arts"): ArtistClick(); break;
    case FOUR_CHAR_CODE("asrt"): AssertClick(); break;
    case FOUR_CHAR_CODE("auto"): AutoSwitchClick(); break;
    case FOUR_CHAR_CODE("bamt"): BlurAmountClick(); break;
    case FOUR_CHAR_CODE("bbsl"): BlurBackClick(); break;
    case FOUR_CHAR_CODE("bfmv"): BeforeMarlivoClick(); break;
    case FOUR_CHAR_CODE("bfmt"): SongListFormatClick(); break;
    case FOUR_CHAR_CODE("bfnt"): BackFontClick(); break;
    case FOUR_CHAR_CODE("bkft"): BackFontMenu(item, true); break;
    case FOUR_CHAR_CODE("blnk"): BlankClick(); break;
    case FOUR_CHAR_CODE("blur"): BlurClick(); break;
    case FOUR_CHAR_CODE("bsgl"): BackSongListClick(); break;
    case FOUR_CHAR_CODE("bstl"): BackStyleClick(); break;
    case FOUR_CHAR_CODE("bwtx"): BlackWhiteClick(); break;
    case FOUR_CHAR_CODE("cdsm"): CDSizeClick(); break;
    case FOUR_CHAR_CODE("cmpc"): ComposerClassicalOnlyClick(); break;
    case FOUR_CHAR_CODE("cncl"): UnInstallCancel(); break;
    case FOUR_CHAR_CODE("comp"): ComposerClick(); break;
    case FOUR_CHAR_CODE("dbug"): DebugClick(); break;
    case FOUR_CHAR_CODE("egg "): EggClick(); break;
    case FOUR_CHAR_CODE("escp"): return EscapeKeyPressed_1();
    case FOUR_CHAR_CODE("esct"): EscapeKeyEnabledClick(); break;
    case FOUR_CHAR_CODE("fmt1"): FormatMenu(1); break;
    case FOUR_CHAR_CODE("fmt2"): FormatMenu(2); break;
    case FOUR_CHAR_CODE("fmt3"): FormatMenu(3); break;
    case FOUR_CHAR_CODE("font"): FontClick(); break;
    case FOUR_CHAR_CODE("fres"): FullScreenResClick(); break;
    // The host's own full-screen command stays the host's.
    case FOUR_CHAR_CODE("full"): return eventNotHandledErr;
    case FOUR_CHAR_CODE("hack"): ShowHackClick(); break;
    case FOUR_CHAR_CODE("help"): Help(); break;
    case FOUR_CHAR_CODE("hlpp"): HelpPrefs(); break;
    case FOUR_CHAR_CODE("layt"): ScreenLayoutClick(); break;
    case FOUR_CHAR_CODE("lght"): LightingClick(); break;
    case FOUR_CHAR_CODE("lyln"): LayoutLinesClick(); break;
    case FOUR_CHAR_CODE("lyrc"): LyricsClick(); break;
    case FOUR_CHAR_CODE("lyt0"): LayoutMenu(kNoTextLayout); break;
    case FOUR_CHAR_CODE("lyt1"): LayoutMenu(1); break;
    case FOUR_CHAR_CODE("lyt2"): LayoutMenu(2); break;
    case FOUR_CHAR_CODE("lyt3"): LayoutMenu(3); break;
    case FOUR_CHAR_CODE("lyt4"): LayoutMenu(4); break;
    case FOUR_CHAR_CODE("lyt5"): LayoutMenu(5); break;
    case FOUR_CHAR_CODE("lyt6"): LayoutMenu(6); break;
    case FOUR_CHAR_CODE("lytr"): LayoutMenu(kPerAlbumLayout); break;
    case FOUR_CHAR_CODE("mail"): EmailUs(); break;
    case FOUR_CHAR_CODE("mvab"): AboutClick(); break;
    case FOUR_CHAR_CODE("mvmn"): MarlivoMenuClick(); break;
    case FOUR_CHAR_CODE("mvpf"): Preferences(); break;
    case FOUR_CHAR_CODE("mvsh"): ShowMarlivo_1(); break;
    case FOUR_CHAR_CODE("optn"): OptionsClick(); break;
    case FOUR_CHAR_CODE("pmnt"): PerformanceClick(); break;
    // The host opens its own preferences (and quits) after the plug-in's step.
    case FOUR_CHAR_CODE("pref"): return iTunesPrefs();
    case FOUR_CHAR_CODE("prnt"): PrintInsertClick(); break;
    case FOUR_CHAR_CODE("quit"): return Quit();
    case FOUR_CHAR_CODE("scft"): ScreenFontMenu(item, true); break;
    case FOUR_CHAR_CODE("send"): SendToAFriend(); break;
    case FOUR_CHAR_CODE("sfbk"): SpineSolidFromBackClick(); break;
    case FOUR_CHAR_CODE("sfmp"): SoftMipMapClick(); break;
    case FOUR_CHAR_CODE("sfnt"): SpineFontClick(); break;
    case FOUR_CHAR_CODE("sgl1"): SongListMenu(1); break;
    case FOUR_CHAR_CODE("sgl2"): SongListMenu(2); break;
    case FOUR_CHAR_CODE("sgl3"): SongListMenu(3); break;
    case FOUR_CHAR_CODE("song"): SongClick(); break;
    case FOUR_CHAR_CODE("spft"): SpineFontMenu(item, true); break;
    case FOUR_CHAR_CODE("spne"): SpineStyleClick(); break;
    case FOUR_CHAR_CODE("stbl"): StabilityClick(); break;
    case FOUR_CHAR_CODE("swin"): return ShowWindow();
    case FOUR_CHAR_CODE("time"): TimeClick(); break;
    case FOUR_CHAR_CODE("txsz"): TextSizeClick(); break;
    case FOUR_CHAR_CODE("unin"): UnInstallClick(); break;
    case FOUR_CHAR_CODE("unok"): ClearPrefsClick(); break;
    case FOUR_CHAR_CODE("webs"): Website(); break;
    case FOUR_CHAR_CODE("year"): YearClick(); break;
    case FOUR_CHAR_CODE("zmcl"): ZoomControlClick(); break;
    default: return eventNotHandledErr;
  }
  return noErr;
}

// ---- screen text and case settings ----

void C_CoverArtUI::TextSizeClick() {}

void C_CoverArtUI::TimeClick() {
  m_ScreenLayout.DisplayTime(m_TIME.Value() != 0);
  UpdateScreenText();
}

void C_CoverArtUI::SongClick() { UpdateScreenText(); }
void C_CoverArtUI::ArtistClick() { UpdateScreenText(); }
void C_CoverArtUI::AlbumClick() { UpdateScreenText(); }
void C_CoverArtUI::YearClick() { UpdateScreenText(); }
void C_CoverArtUI::ComposerClick() { UpdateScreenText(); }

void C_CoverArtUI::ComposerClassicalOnlyClick() {
  m_ComposerClassicalOnly = m_CMPC.Value() > 0 ? 1 : 0;
  UpdateScreenText();
}

void C_CoverArtUI::AntiAliasClick() { m_Case.AntiAlias(m_ANTI.Value() != 0); }

void C_CoverArtUI::LightingClick() { m_Case.Lighting(m_LGHT.Value() != 0); }

void C_CoverArtUI::SpineStyleClick() {
  m_SpineCreator.SpineStyle(m_SPNE.Value());
  // A composed front always has plain spines; its album keeps them.
  if (!m_NoCover) UpdateCDText();
}

void C_CoverArtUI::SpineSolidFromBackClick() {}

void C_CoverArtUI::BackStyleClick() {
  const int previous = m_Case.BackStyle();
  const int value = m_BSTL.Value();
  if (value != kBackReverseItem) {
    m_Case.BackStyle(value);
  } else {
    m_Case.BackReverse(!m_Case.BackReverse());
    m_BSTL.SetValue(previous);
    CheckMenuItem(PopupMenuOf(m_BSTL), kBackReverseItem, m_Case.BackReverse());
  }
  if (!m_NoCover) UpdateCDText();
}

void C_CoverArtUI::BlurClick() {
  m_Case.LoadBackCover();
  UpdateCDText();
}

void C_CoverArtUI::BlurAmountClick() {
  m_Case.LoadBackCover();
  UpdateCDText();
}

// No control sends these: the blur's resolution and kernel follow the back-blur popup.
void C_CoverArtUI::BlurResClick() {}
void C_CoverArtUI::BlurKernelClick() {}

void C_CoverArtUI::BlurBackClick() {
  DoBlur();
  m_Case.LoadBackCover();
  UpdateCDText();
}

// ---- debug window ----

void C_CoverArtUI::AutoSwitchClick() {}

void C_CoverArtUI::AssertClick() { G_AssertPolicy = m_ASRT.Value(); }

void C_CoverArtUI::BlankClick() { m_Blank = m_BLNK.Value() != 0 ? 1 : 0; }

void C_CoverArtUI::LayoutLinesClick() {
  G_LayoutLines = m_LYLN.Value() != 0 ? 1 : 0;
  UpdateScreenText();
}

void C_CoverArtUI::BlackWhiteClick() {
  const bool on = m_BWTX.Value() != 0;
  C_Texture* textures[] = {m_ScreenLayout.SongArtistAlbum()->Texture(), m_ScreenLayout.TimeText()->Texture(),
                           m_BackCreator.SongList()->Texture(), m_FrontCreator.ArtistAlbum()->Texture()};
  for (C_Texture* texture : textures) {
    texture->BlackAndWhite(on);
    texture->Upload();
  }
}

void C_CoverArtUI::SoftMipMapClick() { C_Texture::SoftMipMap(m_SFMP.Value() == 0); }

void C_CoverArtUI::ShowHackClick() { m_ShowHack = m_HACK.Value() != 0 ? 1 : 0; }

int C_CoverArtUI::MenuValForMaxTexture(int size) {
  switch (size) {
    case 2048: return 3;
    case 1024: return 4;
    case 512: return 5;
    case 256: return 6;
    default: return 1;
  }
}

int C_CoverArtUI::MaxTextureForMenuVal(int item) {
  switch (item) {
    case 1: return 1;
    case 3: return 2048;
    case 4: return 1024;
    case 5: return 512;
    case 6: return 256;
    default: return 2048;
  }
}

// ---- preferences window ----

void C_CoverArtUI::EscapeKeyEnabledClick() { m_EscapeKey = m_ESCT.Value() != 0 ? 1 : 0; }

void C_CoverArtUI::StabilityClick() {
  // The box of settings that only the stability mode uses is enabled exactly while the mode is
  // on; following the checkbox rather than flipping the box keeps the two in step even when the
  // window file starts the box in the other state.
  m_Stability = m_STBL.Value() != 0 ? 1 : 0;
  m_SBOX.Enable(m_Stability != 0);
}

void C_CoverArtUI::BeforeMarlivoClick() { m_BeforeView = m_BFMV.Value() == 2 ? 1 : 0; }

void C_CoverArtUI::AfterMarlivoClick() { m_AfterView = m_AFMV.Value(); }

void C_CoverArtUI::MarlivoMenuClick() {
  if (!m_SetUpComplete) LateSetUp();
  // The checkbox does not toggle itself: the command does, from the value it had.
  const bool wasShown = m_MVMN.Value() != 0;
  m_MVMN.SetValue(wasShown ? 0 : 1);
  m_PluginMenuOn = wasShown ? 0 : 1;
  if (wasShown)
    ChangeMenuAttributes(m_PluginMenu, kMenuAttrHidden, 0);
  else
    ChangeMenuAttributes(m_PluginMenu, 0, kMenuAttrHidden);
  // The only setting stored at once: a hidden menu must stay hidden, and a shown one shown,
  // even when the host ends without the plug-in's cleanup.  After an uninstall the settings
  // stay removed.
  if (m_Uninstalled) return;
  m_Preferences.Write("MarlivoMenu", m_PluginMenuOn, true);
  m_Preferences.Save();
}

// ---- lyrics ----

void C_CoverArtUI::LyricsClick() {
  LyricsScript();
  // The checkbox does not toggle itself: the command turns the setting over.
  m_LyricsOn = m_LYRC.Value() == 0 ? 1 : 0;
  m_LYRC.SetValue(m_LyricsOn);
  CheckMenuItem(m_PluginMenu, kLyricsItem, m_LyricsOn != 0);
  m_ScreenLayout.Lyrics(m_LyricsOn && m_LyricsAvailable);
  UpdateScreenText();
}

// ---- layouts and the per-album choice ----

int C_CoverArtUI::HashForString(const char* s) {
  // Bytes as signed 8-bit values, as the per-album choices have always been made: an album's
  // layout and fonts stay the same from one run to the next and on every machine.  Latin text
  // gives the sum of its Mac OS Roman bytes, any other of its UTF-8 bytes (TextByteSum).
  return int(TextByteSum(s));
}

void C_CoverArtUI::ScreenLayoutClick() {
  if (m_LAYT.Value() == kPerAlbumLayout) {
    char artistAlbum[2 * 256 + 1];
    std::snprintf(artistAlbum, sizeof artistAlbum, "%s%s", m_Track.Artist(), m_Track.Album());
    const int h = HashForString(artistAlbum);
    const int ha = HashForString(m_Track.Artist());
    const int hb = HashForString(m_Track.Album());
    ScreenFontMenu(Modulo(h, kFontCount) + kFirstFontItem, false);
    SpineFontMenu(Modulo(ha, kFontCount) + kFirstFontItem, false);
    BackFontMenu(Modulo(hb, kFontCount) + kFirstFontItem, true);
    m_ScreenLayout.Layout(Modulo(h, 6) + 1, false);
    m_LayoutOn = 1;
  }
  LayoutMenu(m_LAYT.Value());
}

void C_CoverArtUI::LayoutMenu(int item) {
  MenuRef layoutMenu = GetMenuHandle(kLayoutMenuID);
  for (int i = 1; i <= kPerAlbumLayout; ++i) CheckMenuItem(layoutMenu, MenuItemIndex(i), false);
  CheckMenuItem(layoutMenu, MenuItemIndex(item), true);
  m_LAYT.SetValue(item);
  if (item == kNoTextLayout) {
    m_LayoutOn = 0;
    m_ScreenLayout.Layout(kNoTextLayout, true);
    return;
  }
  m_LayoutOn = 1;
  if (item == kPerAlbumLayout) {
    char artistAlbum[2 * 256 + 1];
    std::snprintf(artistAlbum, sizeof artistAlbum, "%s%s", m_Track.Artist(), m_Track.Album());
    m_ScreenLayout.Layout(Modulo(HashForString(artistAlbum), 6) + 1, true);
  } else {
    m_ScreenLayout.Layout(item, true);
  }
}

// ---- fonts ----

void C_CoverArtUI::FontClick() {
  // The popup keeps showing the font: its caps item is a toggle, not a choice.
  const int chosen = m_FONT.Value();
  m_FONT.SetValue(m_ScreenFont.FontNumber() + 2);
  ScreenFontMenu(chosen, true);
}

void C_CoverArtUI::SpineFontClick() {
  const int chosen = m_SFNT.Value();
  m_SFNT.SetValue(m_SpineFont.FontNumber() + 2);
  SpineFontMenu(chosen, true);
}

void C_CoverArtUI::BackFontClick() {
  const int chosen = m_BFNT.Value();
  m_BFNT.SetValue(m_BackFont.FontNumber() + 2);
  BackFontMenu(chosen, true);
}

void C_CoverArtUI::ScreenFontMenu(int item, bool update) {
  MenuRef menu = GetMenuHandle(kScreenFontMenuID);
  if (item == kAllCapsItem) {
    C_TextBlock* block = m_ScreenLayout.SongArtistAlbum();
    FontAllCaps(*block, PopupMenuOf(m_FONT), menu, !block->AllCapsOn());
    UpdateScreenText();
    return;
  }
  for (int i = 2; i <= kLastFontItem; ++i) CheckMenuItem(menu, MenuItemIndex(i), false);
  CheckMenuItem(menu, MenuItemIndex(item), true);
  m_ScreenFont.FontNumber(item - 2);
  m_FONT.SetValue(item);
  if (update) UpdateScreenText();
}

void C_CoverArtUI::SpineFontMenu(int item, bool update) {
  MenuRef menu = GetMenuHandle(kSpineFontMenuID);
  if (item == kAllCapsItem) {
    C_TextureText* text = m_SpineCreator.SpineText();
    FontAllCaps(*text, PopupMenuOf(m_SFNT), menu, !text->AllCapsOn());
    UpdateCDText();
    return;
  }
  for (int i = 2; i <= kLastFontItem; ++i) CheckMenuItem(menu, MenuItemIndex(i), false);
  CheckMenuItem(menu, MenuItemIndex(item), true);
  m_SpineFont.FontNumber(item - 2);
  m_SFNT.SetValue(item);
  if (update) UpdateCDText();
}

void C_CoverArtUI::BackFontMenu(int item, bool update) {
  MenuRef menu = GetMenuHandle(kBackFontMenuID);
  if (item == kAllCapsItem) {
    C_TextBlock* block = m_BackCreator.SongList();
    FontAllCaps(*block, PopupMenuOf(m_BFNT), menu, !block->AllCapsOn());
    UpdateCDText();
    return;
  }
  for (int i = 2; i <= kLastFontItem; ++i) CheckMenuItem(menu, MenuItemIndex(i), false);
  CheckMenuItem(menu, MenuItemIndex(item), true);
  m_BackFont.FontNumber(item - 2);
  m_BFNT.SetValue(item);
  if (update) UpdateCDText();
}

void C_CoverArtUI::FontAllCaps(C_Text& text, MenuRef popupMenu, MenuRef menu, bool caps) {
  text.AllCapsOn(caps);
  CheckMenuItem(popupMenu, kAllCapsItem, caps);
  CheckMenuItem(menu, kAllCapsItem, caps);
}

// ---- the back's song list ----

void C_CoverArtUI::BackSongListClick() { SongListMenu(m_BSGL.Value()); }

void C_CoverArtUI::SongListMenu(int item) {
  m_BSGL.SetValue(item);
  m_SongListMode = item;
  FindSongList();
  UpdateCDText();
}

void C_CoverArtUI::SongListFormatClick() { FormatMenu(m_BFMT.Value()); }

void C_CoverArtUI::FormatMenu(int item) {
  m_BFMT.SetValue(item);
  m_SongList.TrackNumberOn(item != 1);
  m_SongList.TrackTimeOn(item != 1 && item != 2);

  switch (m_SongListMode) {
    case 1:
      m_SongList.ConstructSongList();
      m_SongList.CopySongList(m_SongListText, kSongListCapacity);
      break;
    case 2: {
      const int number = int(m_Track.Number());
      const char* song = m_Track.Song();
      if (item == 1) {
        std::snprintf(m_SongListText, sizeof m_SongListText, "%s\n", song);
      } else if (item == 2) {
        if (number)
          std::snprintf(m_SongListText, sizeof m_SongListText, "%d.  %s\n", number, song);
        else
          std::snprintf(m_SongListText, sizeof m_SongListText, "%s\n", song);
      } else {
        char time[64];
        TimeForMilliSecs(m_Track.TotalTime(), time);
        if (number)
          std::snprintf(m_SongListText, sizeof m_SongListText, "%d.  %s  %s\n", number, song, time);
        else
          std::snprintf(m_SongListText, sizeof m_SongListText, "%s  %s\n", song, time);
      }
      break;
    }
    case 3: std::snprintf(m_SongListText, sizeof m_SongListText, "\n"); break;
    default: break;
  }
  UpdateCDText();
}

// ---- printing ----

// The current album's insert, written into the user's documents folder as "Artist - Album (CD
// insert).pdf" on the locale's paper; printing the same album again replaces its file.
void C_CoverArtUI::PrintInsertClick() {
  if (m_CaseExchanges == 0 || !m_Track.Album()[0]) {
    std::fprintf(stderr, "Marlivo: no album is playing, so there is no CD insert to print\n");
    return;
  }
  const std::string folder = toolbox::UserDocumentsFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "Marlivo: there is no documents folder to write the CD insert into\n");
    return;
  }
  char title[600];
  if (m_Compilation || !m_Track.Artist()[0])
    std::snprintf(title, sizeof title, "%s (CD insert)", m_Track.Album());
  else
    std::snprintf(title, sizeof title, "%s - %s (CD insert)", m_Track.Artist(), m_Track.Album());
  // A name, not a path: separators and control characters become dashes, and it does not start
  // with a dot (a hidden file).
  for (char* c = title; *c; ++c)
    if (*c == '/' || (static_cast<unsigned char>(*c) < 0x20)) *c = '-';
  if (title[0] == '.') title[0] = '_';
  char name[256];
  CopyCStringBounded(title, name, sizeof name - 4);
  const std::string path = folder + "/" + name + ".pdf";
  const int paper = PDFPaperIsLetter() ? C_InsertPrinter::kLetter : C_InsertPrinter::kA4;
  const OSStatus status = PrintInsert(path.c_str(), paper);
  if (status != noErr)
    std::fprintf(stderr, "Marlivo: cannot write the CD insert %s (error %d)\n", path.c_str(), int(status));
  else
    std::printf("Marlivo: the CD insert of \"%s\" is in %s\n", m_Track.Album(), path.c_str());
  std::fflush(stdout);
}
