// The per-album layout and fonts chosen from the bytes of artist and album, and the popups whose
// first or fifth item is a toggle rather than a choice.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/plugin/ui/ui_support.h"
#include "toolbox/Preferences.h"

namespace {

using uitest::UIProbe;
using uitest::UITest;

struct HashCase {
  const char* name;
  const char* text;
  int sum;
};
void PrintTo(const HashCase& c, std::ostream* os) { *os << c.name; }

class ByteSum : public ::testing::TestWithParam<HashCase> {};

TEST_P(ByteSum, AddsMacOSRomanBytesAsSignedAndOtherUtf8AsUnsigned) {
  auto ui = std::make_unique<UIProbe>();
  EXPECT_EQ(ui->HashForString(GetParam().text), GetParam().sum);
}

INSTANTIATE_TEST_SUITE_P(Texts, ByteSum,
                         ::testing::Values(HashCase{"Empty", "", 0}, HashCase{"Letter", "A", 65},
                                           HashCase{"Word", "Abba", 65 + 98 + 98 + 97},
                                           // Latin text is summed in Mac OS Roman: its "È" and "…" are
                                           // bytes above 127, below zero.
                                           HashCase{"HighByte", "È", -23}, HashCase{"Mixed", "a…", 97 - 55},
                                           // Other text in its UTF-8 bytes, unsigned: E6 9D B1.
                                           HashCase{"BeyondLatin", "東", 0xE6 + 0x9D + 0xB1}),
                         [](const ::testing::TestParamInfo<HashCase>& info) { return std::string(info.param.name); });

// Worked examples of the per-album choice: the layout from the byte sum of artist and album, the
// screen font from the same sum, the spine font from the artist's and the back font from the
// album's (font items 3 to 19 stand for the fonts 1 to 17).
struct AlbumCase {
  const char* name;
  std::string artist, album;
  int layout, screenItem, spineItem, backItem;
};
void PrintTo(const AlbumCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

const AlbumCase kAlbums[] = {
    // 400 + 600 = 1000: 1000 mod 6 = 4, 1000 mod 17 = 14, 400 mod 17 = 9, 600 mod 17 = 5.
    {"SumOf1000", std::string(4, 'd'), std::string(6, 'd'), 5, 17, 12, 8},
    // Mac OS Roman bytes above 127 only: -110 and -23, so -133 in all; the remainders are taken
    // non-negative.
    {"HighBytesOnly", "……", "È", 6, 6, 12, 14},
    {"NoArtistNoAlbum", "", "", 1, 3, 3, 3},
    // 200 x 121 = 24200 each: 48400 mod 6 = 4, 48400 mod 17 = 1, 24200 mod 17 = 9.
    {"LongNames", std::string(200, 'y'), std::string(200, 'y'), 5, 4, 12, 12},
    // The longest names of the track record's 255 bytes, all high Mac OS Roman bytes (each two
    // bytes of UTF-8): 127 of 0xFF and 127 of 0x80, -127 and -16256, so -16383 in all.
    {"LongestHighNames", Repeat("ˇ", 127), Repeat("Ä", 127), 4, 8, 12, 16},
    // Beyond Latin, the UTF-8 bytes unsigned: 2564 and 5579, so 8143 in all.
    {"BeyondLatin", "水野あおい", "Νυχτερινό Ταξίδι", 2, 3, 17, 6},
};

class PerAlbum : public UITest, public ::testing::WithParamInterface<AlbumCase> {};

TEST_P(PerAlbum, ChoosingAutomaticAppliesLayoutAndFonts) {
  const AlbumCase& c = GetParam();
  ui->SetTrack(c.artist.c_str(), c.album.c_str());
  ui->m_LAYT.SetValue(9);
  ASSERT_EQ(Send("layt"), noErr);

  EXPECT_EQ(ui->m_ScreenLayout.Layout(), c.layout);
  EXPECT_EQ(ui->m_LayoutOn, 1);
  EXPECT_EQ(ui->m_LAYT.Value(), 9);
  EXPECT_TRUE(Checked(uitest::kLayoutMenuID, 9));
  EXPECT_EQ(ui->m_ScreenFont.FontNumber(), c.screenItem - 2);
  EXPECT_EQ(ui->m_SpineFont.FontNumber(), c.spineItem - 2);
  EXPECT_EQ(ui->m_BackFont.FontNumber(), c.backItem - 2);
  EXPECT_EQ(ui->m_FONT.Value(), c.screenItem);
  EXPECT_EQ(ui->m_SFNT.Value(), c.spineItem);
  EXPECT_EQ(ui->m_BFNT.Value(), c.backItem);
  EXPECT_TRUE(Checked(uitest::kScreenFontMenuID, c.screenItem));
  EXPECT_TRUE(Checked(uitest::kSpineFontMenuID, c.spineItem));
  EXPECT_TRUE(Checked(uitest::kBackFontMenuID, c.backItem));
}

TEST_P(PerAlbum, TheLayoutMenusAutomaticItemChoosesTheSameLayout) {
  const AlbumCase& c = GetParam();
  ui->SetTrack(c.artist.c_str(), c.album.c_str());
  ASSERT_EQ(Send("lytr"), noErr);
  EXPECT_EQ(ui->m_ScreenLayout.Layout(), c.layout);
  EXPECT_EQ(ui->m_LAYT.Value(), 9);
}

INSTANTIATE_TEST_SUITE_P(Albums, PerAlbum, ::testing::ValuesIn(kAlbums),
                         [](const ::testing::TestParamInfo<AlbumCase>& info) { return std::string(info.param.name); });

TEST_F(UITest, AChosenLayoutIsCheckedAloneInTheLayoutMenu) {
  for (const char* code : {"lyt3", "lyt0", "lyt5"}) ASSERT_EQ(Send(code), noErr);
  for (int item = 1; item <= 9; ++item) EXPECT_EQ(Checked(uitest::kLayoutMenuID, item), item == 5) << item;
  EXPECT_EQ(ui->m_LayoutOn, 1);
}

// The three font popups: item 1 toggles capitals and leaves the popup on the font.
struct CapsCase {
  const char* name;
  const char* code;
  C_Control UIProbe::*popup;
  C_Font UIProbe::*font;
  MenuID menu;
  int fontItem;
  C_Text* (*text)(UIProbe&);
  bool rebuildsScreenText;
};
void PrintTo(const CapsCase& c, std::ostream* os) { *os << c.name; }

const CapsCase kCaps[] = {
    {"Screen", "font", &UIProbe::m_FONT, &UIProbe::m_ScreenFont, uitest::kScreenFontMenuID, 9,
     [](UIProbe& ui) -> C_Text* { return ui.m_ScreenLayout.SongArtistAlbum(); }, true},
    {"Spine", "sfnt", &UIProbe::m_SFNT, &UIProbe::m_SpineFont, uitest::kSpineFontMenuID, 11,
     [](UIProbe& ui) -> C_Text* { return ui.m_SpineCreator.SpineText(); }, false},
    {"Back", "bfnt", &UIProbe::m_BFNT, &UIProbe::m_BackFont, uitest::kBackFontMenuID, 4,
     [](UIProbe& ui) -> C_Text* { return ui.m_BackCreator.SongList(); }, false},
};

class FontPopup : public UITest, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(FontPopup, TheCapitalsItemTogglesAndTheFontStays) {
  const CapsCase& c = GetParam();
  C_Control& popup = ui.get()->*c.popup;
  popup.SetValue(c.fontItem);
  ASSERT_EQ(Send(c.code), noErr);
  const int font = c.fontItem - 2;
  C_Text* text = c.text(*ui);
  const bool capsBefore = text->AllCapsOn();

  popup.SetValue(1);
  const int screenTexts = ui->updateScreenText, caseTexts = ui->updateCDText;
  ASSERT_EQ(Send(c.code), noErr);
  EXPECT_NE(text->AllCapsOn(), capsBefore);
  EXPECT_EQ(popup.Value(), c.fontItem);
  EXPECT_EQ((ui.get()->*c.font).FontNumber(), font);
  EXPECT_EQ(Checked(PopupMenu(popup), 1), text->AllCapsOn());
  EXPECT_EQ(Checked(c.menu, 1), text->AllCapsOn());
  EXPECT_TRUE(Checked(c.menu, c.fontItem));
  if (c.rebuildsScreenText) {
    EXPECT_EQ(ui->updateScreenText, screenTexts + 1);
  } else {
    EXPECT_EQ(ui->updateCDText, caseTexts + 1);
  }

  // And back.
  popup.SetValue(1);
  ASSERT_EQ(Send(c.code), noErr);
  EXPECT_EQ(text->AllCapsOn(), capsBefore);
  EXPECT_EQ(popup.Value(), c.fontItem);
  EXPECT_EQ(Checked(PopupMenu(popup), 1), capsBefore);
}

TEST_P(FontPopup, TheFontMenusCapitalsItemTogglesThePopupsMarkToo) {
  const CapsCase& c = GetParam();
  const char* menuCode = c.menu == uitest::kScreenFontMenuID  ? "scft"
                         : c.menu == uitest::kSpineFontMenuID ? "spft"
                                                              : "bkft";
  C_Text* text = c.text(*ui);
  const bool capsBefore = text->AllCapsOn();
  ASSERT_EQ(Send(menuCode, 1), noErr);
  EXPECT_NE(text->AllCapsOn(), capsBefore);
  EXPECT_EQ(Checked(PopupMenu(ui.get()->*c.popup), 1), !capsBefore);
  EXPECT_EQ(Checked(c.menu, 1), !capsBefore);
}

INSTANTIATE_TEST_SUITE_P(Popups, FontPopup, ::testing::ValuesIn(kCaps),
                         [](const ::testing::TestParamInfo<CapsCase>& info) { return std::string(info.param.name); });

TEST_F(UITest, TheBackStylesFifthItemFlipsTheReverseBackAndKeepsTheStyle) {
  ui->m_BSTL.SetValue(3);
  ASSERT_EQ(Send("bstl"), noErr);
  const bool reverse = ui->m_Case.BackReverse();

  ui->m_BSTL.SetValue(5);
  ASSERT_EQ(Send("bstl"), noErr);
  EXPECT_EQ(ui->m_Case.BackReverse(), !reverse);
  EXPECT_EQ(ui->m_Case.BackStyle(), 3);
  EXPECT_EQ(ui->m_BSTL.Value(), 3);
  EXPECT_EQ(Checked(PopupMenu(ui->m_BSTL), 5), !reverse);

  ui->m_BSTL.SetValue(5);
  ASSERT_EQ(Send("bstl"), noErr);
  EXPECT_EQ(ui->m_Case.BackReverse(), reverse);
  EXPECT_EQ(ui->m_BSTL.Value(), 3);
  EXPECT_EQ(Checked(PopupMenu(ui->m_BSTL), 5), reverse);
}

TEST_F(UITest, TheCurrentTrackSongListFollowsTheFormat) {
  ui->SetTrack("Artist", "Album", "Sleeper Car", 4, 185000);
  ASSERT_EQ(Send("sgl2"), noErr);
  ASSERT_EQ(Send("fmt1"), noErr);
  EXPECT_STREQ(ui->m_SongListText, "Sleeper Car\n");
  ASSERT_EQ(Send("fmt2"), noErr);
  EXPECT_STREQ(ui->m_SongListText, "4.  Sleeper Car\n");
  ASSERT_EQ(Send("fmt3"), noErr);
  EXPECT_STREQ(ui->m_SongListText, "4.  Sleeper Car  3:05\n");
  // Without a track number the number goes, not the line.
  ui->SetTrack("Artist", "Album", "Sleeper Car", 0, 185000);
  ASSERT_EQ(Send("fmt2"), noErr);
  EXPECT_STREQ(ui->m_SongListText, "Sleeper Car\n");
  ASSERT_EQ(Send("fmt3"), noErr);
  EXPECT_STREQ(ui->m_SongListText, "Sleeper Car  3:05\n");
  ASSERT_EQ(Send("sgl3"), noErr);
  ASSERT_EQ(Send("fmt3"), noErr);
  EXPECT_STREQ(ui->m_SongListText, "\n");
}

TEST_F(UITest, LyricsToggleFromTheMenuAndTheCheckboxAlike) {
  ASSERT_EQ(Send("lyrc"), noErr);
  const int on = ui->m_LyricsOn;
  EXPECT_EQ(ui->m_LYRC.Value(), on);
  EXPECT_EQ(Checked(ui->m_PluginMenu, 5), on != 0);
  ASSERT_EQ(Send("lyrc"), noErr);
  EXPECT_EQ(ui->m_LyricsOn, on ? 0 : 1);
  EXPECT_EQ(ui->m_LYRC.Value(), ui->m_LyricsOn);
  EXPECT_EQ(Checked(ui->m_PluginMenu, 5), ui->m_LyricsOn != 0);
  // Lyrics are shown only when the track has some.
  EXPECT_EQ(ui->m_ScreenLayout.Lyrics(), ui->m_LyricsOn && ui->m_LyricsAvailable);
}

TEST_F(UITest, TheMenuToggleIsStoredAtOnce) {
  ui->m_MVMN.SetValue(1);
  ASSERT_EQ(Send("mvmn"), noErr);
  // A new run of the host reads it back from the file, with no cleanup in between.
  toolbox::ForgetPreferences();
  EXPECT_EQ(ui->m_Preferences.Read("MarlivoMenu", true), 0);
  ASSERT_EQ(Send("mvmn"), noErr);
  toolbox::ForgetPreferences();
  EXPECT_EQ(ui->m_Preferences.Read("MarlivoMenu", true), 1);
}

}  // namespace
