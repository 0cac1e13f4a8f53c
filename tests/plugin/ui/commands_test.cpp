// The command table: each code reaches its operation and changes what that operation owns
// (a setting of the scene, a control, a menu mark, a window, a link), or is left to the host.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <memory>
#include <string>

#include "tests/plugin/ui/ui_support.h"

namespace {

using uitest::UIProbe;
using uitest::UITest;

// The case model's and the screen layout's settings that have no getter.
struct BoxPeek : C_MarlivoBox {
  // Naming the member through the derived struct gives access to it, while the pointer's type
  // still belongs to C_MarlivoBox. It can therefore be applied to the plain box of the plug-in,
  // with no BoxPeek object and no cast.
  static bool AntiAlias(C_MarlivoBox& box) { return box.*(&BoxPeek::m_AntiAlias); }
};
struct LayoutPeek : C_ScreenLayout {
  // The same access by member pointer as in BoxPeek; the comparison with 0 turns the stored value
  // into a bool.
  static bool DisplayTime(C_ScreenLayout& layout) { return layout.*(&LayoutPeek::m_DisplayTime) != 0; }
};

// Counts of the calls into other topics before the command, for checks that want one more.
struct Before {
  // The order matters: the test fills this struct by position, in just this sequence. Counters
  // that are not kept here, such as escape1 or quit, are compared with a plain 1 instead.
  int updateScreenText, updateCDText, findSongList, doBlur, resize;
};

// A code of the command table with the item it is sent with, what it answers (handled, or left
// to the host on purpose: a code that reached nothing would answer "not handled" silently), and
// what it changes.
struct CommandCase {
  const char* name;
  const char* code;
  // Non-zero only for the three font menu codes, bkft, scft and spft, which take their choice from
  // the menu item and not from a control.
  int item;
  // Runs before the counters are taken and the links are cleared, so commands sent from here do
  // not disturb the check.
  std::function<void(UITest&)> arrange;
  // Gets the answer as well, so that a case can compare it with something known only at run time,
  // as the escape case does.
  std::function<void(UITest&, OSStatus, const Before&)> check;
  // Last and with a default, so that only the cases left to the host have to spell it out.
  OSStatus answer = noErr;
};

// Cases print as their names.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// For codes whose outcome needs no control or window put in a certain state first.
void Nothing(UITest&) {}

// The screen text is rebuilt once.
void RebuildsScreenText(UITest& t, OSStatus, const Before& b) {
  EXPECT_EQ(t.ui->updateScreenText, b.updateScreenText + 1);
}

// The case's pictures are composed again once.
void RebuildsCase(UITest& t, OSStatus, const Before& b) { EXPECT_EQ(t.ui->updateCDText, b.updateCDText + 1); }

// Nothing else happens: no text is composed again.
void DoesNothing(UITest& t, OSStatus, const Before& b) {
  // Only these two counters are compared, so a command may still do other work and pass: bwtx
  // uploads textures again and counts as doing nothing here.
  EXPECT_EQ(t.ui->updateScreenText, b.updateScreenText);
  EXPECT_EQ(t.ui->updateCDText, b.updateCDText);
}

// The answer is all there is to check.
void AnswerOnly(UITest&, OSStatus, const Before&) {}

// The Layout menu's item `layout` is chosen: the layout, the popup and the menu's mark.
std::function<void(UITest&, OSStatus, const Before&)> ChoosesLayout(int layout) {
  // The number is captured by value, because the returned function runs long after this call has
  // ended.
  return [layout](UITest& t, OSStatus, const Before&) {
    EXPECT_EQ(t.ui->m_ScreenLayout.Layout(), layout);
    EXPECT_EQ(t.ui->m_LAYT.Value(), layout);
    // Layout number, popup value and menu item are the same number here: layout 4 is popup value 4
    // and marks item 4.
    EXPECT_TRUE(UITest::Checked(uitest::kLayoutMenuID, layout));
  };
}

std::function<void(UITest&)> Set(C_Control UIProbe::*control, int value) {
  // The table is built before any plug-in exists, so a control is named by member pointer and
  // looked up only when the case runs. The get() is needed because the smart pointer offers no ->*
  // of its own.
  return [control, value](UITest& t) { (t.ui.get()->*control).SetValue(value); };
}

// A window that has not been created has no reference and counts as not visible; that test has to
// come before the system call.
bool Visible(C_Window& window) { return window.WinRef() && IsWindowVisible(window.WinRef()); }

// The window must exist already. The height is that of the content region, so the title bar is not
// part of it.
int PortHeight(C_Window& window) {
  // Zeroed first, so that a call that fails without filling it gives height 0 and not a random
  // number.
  Rect r{0, 0, 0, 0};
  GetWindowBounds(window.WinRef(), kWindowContentRgn, &r);
  return r.bottom - r.top;
}

// Rows are built at static initialisation and hold only codes, numbers and functions that receive
// the fixture later. A code is four characters long, a trailing space included, as in "egg ".
// Where a code stands in several rows, they cover different control values or a second press.
const CommandCase kCases[] = {
    {"AdvancedOpensThePreferencesFully", "advn", 0, Set(&UIProbe::m_ADVN, 1),
     [](UITest& t, OSStatus, const Before&) {
       // Fully opened, the window is 140 units taller than the 205 it has with the advanced part
       // off.
       EXPECT_EQ(PortHeight(t.ui->m_PreferencesWindow), 345);
     }},
    {"AdvancedOffShortensThePreferences", "advn", 0, Set(&UIProbe::m_ADVN, 0),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(PortHeight(t.ui->m_PreferencesWindow), 205);
     }},
    {"AfterViewTakesThePopup", "afmv", 0, Set(&UIProbe::m_AFMV, 3),
     [](UITest& t, OSStatus, const Before&) {
       // Taken over unchanged, 3 for 3, unlike the before-view popup, whose setting is one less
       // than its value.
       EXPECT_EQ(t.ui->m_AfterView, 3);
     }},
    {"Album", "albm", 0, Nothing, RebuildsScreenText},
    {"AntiAliasOff", "anti", 0, Set(&UIProbe::m_ANTI, 0),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_FALSE(BoxPeek::AntiAlias(t.ui->m_Case));
     }},
    {"AntiAliasOn", "anti", 0, Set(&UIProbe::m_ANTI, 1),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_TRUE(BoxPeek::AntiAlias(t.ui->m_Case));
     }},
    {"Artist", "arts", 0, Nothing, RebuildsScreenText},
    {"AssertPolicyTakesThePopup", "asrt", 0, Set(&UIProbe::m_ASRT, 2),
     [](UITest&, OSStatus, const Before&) {
       // The policy is a global and not a member of the plug-in, which is why this check needs no
       // fixture.
       EXPECT_EQ(G_AssertPolicy, 2);
     }},
    {"AutoSwitch", "auto", 0, Nothing, DoesNothing},
    {"BlurAmount", "bamt", 0, Nothing, RebuildsCase},
    {"BlurBack", "bbsl", 0, Set(&UIProbe::m_BBSL, 5),
     [](UITest& t, OSStatus r, const Before& b) {
       // The shared check is called directly, so that this case can ask for the blur on top of the
       // rebuild.
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->doBlur, b.doBlur + 1);
     }},
    {"BeforeViewSafe", "bfmv", 0, Set(&UIProbe::m_BFMV, 2),
     [](UITest& t, OSStatus, const Before&) {
       // The setting counts from 0 and the popup from 1: value 2 is stored as 1, and value 1 in
       // the next case as 0.
       EXPECT_EQ(t.ui->m_BeforeView, 1);
     }},
    {"BeforeViewAny", "bfmv", 0, Set(&UIProbe::m_BFMV, 1),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_BeforeView, 0);
     }},
    {"FormatPopupNumbersTitlesTimes", "bfmt", 0, Set(&UIProbe::m_BFMT, 3),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       // The three formats build up: 1 shows neither numbers nor times, 2 adds the numbers, 3 has
       // both.
       EXPECT_TRUE(t.ui->m_SongList.TrackNumberOn());
       EXPECT_TRUE(t.ui->m_SongList.TrackTimeOn());
     }},
    {"BackFontPopup", "bfnt", 0, Set(&UIProbe::m_BFNT, 7),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       // The font number is the popup value less 2, so value 7 is font 5. The other font popups
       // and menus count the same way.
       EXPECT_EQ(t.ui->m_BackFont.FontNumber(), 5);
       EXPECT_EQ(t.ui->m_BFNT.Value(), 7);
       EXPECT_TRUE(UITest::Checked(uitest::kBackFontMenuID, 7));
     }},
    {"BackFontMenuUsesTheItem", "bkft", 10, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       // Item 10 less 2 is font 8. The choice came with the menu item, so the command has to move
       // the popup to 10 itself to keep both in step.
       EXPECT_EQ(t.ui->m_BackFont.FontNumber(), 8);
       EXPECT_EQ(t.ui->m_BFNT.Value(), 10);
       EXPECT_TRUE(UITest::Checked(uitest::kBackFontMenuID, 10));
     }},
    {"BlankCover", "blnk", 0, Set(&UIProbe::m_BLNK, 1),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_Blank, 1);
     }},
    {"Blur", "blur", 0, Nothing, RebuildsCase},
    // The texts are uploaded again as they are, not composed again.
    {"BlackAndWhiteText", "bwtx", 0, Set(&UIProbe::m_BWTX, 1), DoesNothing},
    {"SongListPopupNone", "bsgl", 0, Set(&UIProbe::m_BSGL, 3),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->m_SongListMode, 3);
       EXPECT_EQ(t.ui->findSongList, b.findSongList + 1);
       // With no song list the text is a single line feed, not an empty string.
       EXPECT_STREQ(t.ui->m_SongListText, "\n");
     }},
    {"BackStyle", "bstl", 0, Set(&UIProbe::m_BSTL, 3),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_Case.BackStyle(), 3);
     }},
    {"ActualSize", "cdsm", 0, [](UITest& t) { t.ui->m_CDSize = 120; },
     [](UITest& t, OSStatus, const Before& b) {
       // The frame that the resize draws rounds the size to whole units, as the slider has them.
       EXPECT_NEAR(t.ui->m_CDSize, t.ui->m_ScreenDPI * 500.0f / 86.46f, 1.0f);
       // The start at 120 keeps the size check apart from an untouched value: on a screen of 72
       // DPI the target would be 72 * 500 / 86.46, about 416.4. The case eases to the new size at
       // this rate.
       EXPECT_FLOAT_EQ(t.ui->m_SizeEasingRate, 0.13f);
       EXPECT_EQ(t.ui->resize, b.resize + 1);
     }},
    {"ComposerForClassicalOnly", "cmpc", 0, Set(&UIProbe::m_CMPC, 1),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsScreenText(t, r, b);
       EXPECT_EQ(t.ui->m_ComposerClassicalOnly, 1);
     }},
    {"UninstallCancelled", "cncl", 0, [](UITest& t) { t.Send("unin"); },
     [](UITest& t, OSStatus, const Before&) {
       // The arrange step put the window up with unin. A hidden window and one that no longer
       // exists both count as not visible.
       EXPECT_FALSE(Visible(t.ui->m_UnInstallWindow));
     }},
    {"Composer", "comp", 0, Nothing, RebuildsScreenText},
    {"Debug", "dbug", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_TRUE(Visible(t.ui->m_DebugWindow));
     }},
    {"Egg", "egg ", 0, Nothing, DoesNothing},
    {"EscapeGivesTheEscapeKeysResult", "escp", 0, Nothing,
     [](UITest& t, OSStatus r, const Before&) {
       // Checked before the next line calls the key's function once more.
       EXPECT_EQ(t.ui->escape1, 1);
       // The qualified name calls the base class's function directly, past any override in the
       // probe. The test itself also expects noErr for this row, so both answers have to be noErr.
       EXPECT_EQ(r, t.ui->C_CoverArtUI::EscapeKeyPressed_1());
     }},
    {"EscapeKeyEnabled", "esct", 0, Set(&UIProbe::m_ESCT, 1),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_EscapeKey, 1);
     }},
    {"Format1", "fmt1", 0, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       // The menu command has to move the popup along, since the arrange step did not touch it.
       EXPECT_EQ(t.ui->m_BFMT.Value(), 1);
       EXPECT_FALSE(t.ui->m_SongList.TrackNumberOn());
       EXPECT_FALSE(t.ui->m_SongList.TrackTimeOn());
     }},
    {"Format2", "fmt2", 0, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->m_BFMT.Value(), 2);
       EXPECT_TRUE(t.ui->m_SongList.TrackNumberOn());
       EXPECT_FALSE(t.ui->m_SongList.TrackTimeOn());
     }},
    {"Format3", "fmt3", 0, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->m_BFMT.Value(), 3);
       EXPECT_TRUE(t.ui->m_SongList.TrackTimeOn());
     }},
    {"ScreenFontPopup", "font", 0, Set(&UIProbe::m_FONT, 5),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsScreenText(t, r, b);
       EXPECT_EQ(t.ui->m_ScreenFont.FontNumber(), 3);
       EXPECT_EQ(t.ui->m_FONT.Value(), 5);
       EXPECT_TRUE(UITest::Checked(uitest::kScreenFontMenuID, 5));
     }},
    {"FullScreenResolution", "fres", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->fullScreenResClick, 1);
     }},
    {"FullScreenIsTheHosts", "full", 0, Nothing,
     AnswerOnly, eventNotHandledErr},
    {"ShowHack", "hack", 0, Set(&UIProbe::m_HACK, 1),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_ShowHack, 1);
     }},
    {"Help", "help", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       // An ASSERT, because the lines below index the list. The test clears the list just before
       // sending, so the single entry belongs to this command.
       ASSERT_EQ(t.urls.size(), 1u);
       // Searching backwards from position 0 can match only at the very start, so this is a test
       // for the prefix. The path in the middle depends on where the bundle lies and is left open.
       EXPECT_EQ(t.urls[0].rfind("file:///", 0), 0u) << t.urls[0];
       EXPECT_NE(t.urls[0].find("/Contents/Resources/help.html"), std::string::npos) << t.urls[0];
       // Plain help opens the page at its top; only the preferences' help button adds an anchor.
       EXPECT_EQ(t.urls[0].find('#'), std::string::npos) << t.urls[0];
     }},
    {"HelpAtPreferences", "hlpp", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       ASSERT_EQ(t.urls.size(), 1u);
       const std::string& url = t.urls[0];
       // Compares just the end of the link, the last 22 characters, for the same reason that the
       // folder before it varies.
       EXPECT_EQ(url.substr(url.size() - std::string("/help.html#preferences").size()), "/help.html#preferences");
     }},
    {"LayoutPopup", "layt", 0, Set(&UIProbe::m_LAYT, 3),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_ScreenLayout.Layout(), 3);
       // Choosing a layout also switches the screen text on; lyt0 is the code that switches it
       // off.
       EXPECT_EQ(t.ui->m_LayoutOn, 1);
       EXPECT_TRUE(UITest::Checked(uitest::kLayoutMenuID, 3));
     }},
    {"ShadingOff", "lght", 0, Set(&UIProbe::m_LGHT, 0),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_FALSE(t.ui->m_Case.Lighting());
     }},
    {"LayoutLines", "lyln", 0, Set(&UIProbe::m_LYLN, 1),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsScreenText(t, r, b);
       EXPECT_EQ(G_LayoutLines, 1);
     }},
    {"LyricsToggles", "lyrc", 0, Set(&UIProbe::m_LYRC, 0),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsScreenText(t, r, b);
       EXPECT_EQ(t.ui->lyricsScript, 1);
       // The command flips the checkbox itself: it starts at 0 and ends at 1, and the setting and
       // the menu mark follow it.
       EXPECT_EQ(t.ui->m_LyricsOn, 1);
       EXPECT_EQ(t.ui->m_LYRC.Value(), 1);
       EXPECT_TRUE(UITest::Checked(t.ui->m_PluginMenu, 5));
     }},
    {"NoScreenText", "lyt0", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_LayoutOn, 0);
       // Having no text is layout 7, not 0 as the code might suggest, and the popup and the menu
       // use 7 too.
       EXPECT_EQ(t.ui->m_ScreenLayout.Layout(), 7);
       EXPECT_EQ(t.ui->m_LAYT.Value(), 7);
       EXPECT_TRUE(UITest::Checked(uitest::kLayoutMenuID, 7));
     }},
    {"Layout1", "lyt1", 0, Nothing, ChoosesLayout(1)},
    {"Layout2", "lyt2", 0, Nothing, ChoosesLayout(2)},
    {"Layout3", "lyt3", 0, Nothing, ChoosesLayout(3)},
    {"Layout4", "lyt4", 0, Nothing, ChoosesLayout(4)},
    {"Layout5", "lyt5", 0, Nothing, ChoosesLayout(5)},
    {"Layout6", "lyt6", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_ScreenLayout.Layout(), 6);
       EXPECT_TRUE(UITest::Checked(uitest::kLayoutMenuID, 6));
       // The mark moves and does not add up: with item 6 chosen, item 1 carries none.
       EXPECT_FALSE(UITest::Checked(uitest::kLayoutMenuID, 1));
     }},
    {"LayoutPerAlbum", "lytr", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       // The popup stays on its own entry 9, while the layout in use is one of the real ones.
       // Which one is not fixed, so the next two lines check only the range 1 to 6.
       EXPECT_EQ(t.ui->m_LAYT.Value(), 9);
       EXPECT_GE(t.ui->m_ScreenLayout.Layout(), 1);
       EXPECT_LE(t.ui->m_ScreenLayout.Layout(), 6);
       EXPECT_TRUE(UITest::Checked(uitest::kLayoutMenuID, 9));
     }},
    {"Mail", "mail", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       ASSERT_EQ(t.urls.size(), 1u);
       EXPECT_EQ(t.urls[0], "mailto:marlivo@quorvane.example?subject=Marlivo-2.2");
     }},
    {"About", "mvab", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_TRUE(Visible(t.ui->m_AboutWindow));
       EXPECT_EQ(t.ui->m_PortSet, 1);
     }},
    {"AboutAgainCloses", "mvab", 0, [](UITest& t) { t.Send("mvab"); },
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_FALSE(Visible(t.ui->m_AboutWindow));
     }},
    {"PluginMenuHidden", "mvmn", 0, Set(&UIProbe::m_MVMN, 1),
     [](UITest& t, OSStatus, const Before&) {
       // The command flips the value it finds, so the 1 set beforehand becomes 0 and hides the
       // menu; the next case goes from 0 to 1.
       EXPECT_EQ(t.ui->m_MVMN.Value(), 0);
       // The mask leaves out the menu's other attributes. The cast makes both sides unsigned for
       // the comparison.
       EXPECT_EQ(GetMenuAttributes(t.ui->m_PluginMenu) & kMenuAttrHidden, UInt32(kMenuAttrHidden));
       // The setting can be read back as soon as the command returns, without closing the
       // preferences.
       EXPECT_EQ(t.ui->m_Preferences.Read("MarlivoMenu", true), 0);
     }},
    {"PluginMenuShown", "mvmn", 0, Set(&UIProbe::m_MVMN, 0),
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_MVMN.Value(), 1);
       EXPECT_EQ(GetMenuAttributes(t.ui->m_PluginMenu) & kMenuAttrHidden, 0u);
       EXPECT_EQ(t.ui->m_Preferences.Read("MarlivoMenu", true), 1);
     }},
    {"Preferences", "mvpf", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_TRUE(Visible(t.ui->m_PreferencesWindow));
     }},
    {"CodesAreCaseSensitive", "MVPF", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       // The lower-case mvpf opens this window; the same letters in capitals must not, and go back
       // to the host.
       EXPECT_FALSE(Visible(t.ui->m_PreferencesWindow));
     },
     eventNotHandledErr},
    {"ShowMarlivo", "mvsh", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->showMarlivo1, 1);
     }},
    {"Options", "optn", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_TRUE(Visible(t.ui->m_OptionsWindow));
       EXPECT_EQ(t.ui->m_OptionsOpen, 1);
     }},
    {"Performance", "pmnt", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_TRUE(Visible(t.ui->m_PerformanceWindow));
     }},
    {"HostPreferencesPassOn", "pref", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       
       // The plug-in takes note and still answers not handled, so the host goes on to carry out
       // its own command. The quit and show-window cases work the same way.
       EXPECT_EQ(t.ui->hostPrefs, 1);
     }, eventNotHandledErr},
    {"QuitPassesOn", "quit", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       
       EXPECT_EQ(t.ui->quit, 1);
     }, eventNotHandledErr},
    {"ScreenFontMenuUsesTheItem", "scft", 7, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsScreenText(t, r, b);
       // Item 7 less 2 is font 5, and the popup is moved to the item's number.
       EXPECT_EQ(t.ui->m_ScreenFont.FontNumber(), 5);
       EXPECT_EQ(t.ui->m_FONT.Value(), 7);
     }},
    {"TellAFriend", "send", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       ASSERT_EQ(t.urls.size(), 1u);
       // Only the beginning is compared; the rest of the message body is free to change.
       EXPECT_EQ(t.urls[0].rfind("mailto:?subject=Marlivo-2.2%20Plug-in%20for%20iTunes&body=Marlivo%20is%20", 0), 0u)
           << t.urls[0];
     }},
    {"SpineSolidFromBack", "sfbk", 0, Nothing, DoesNothing},
    {"SoftwareMipmaps", "sfmp", 0, Set(&UIProbe::m_SFMP, 0),
     [](UITest&, OSStatus, const Before&) {
       // The checkbox is the reverse of the flag: 0 means software mipmaps, 1 hardware. The flag
       // is static, so it holds for all textures at once.
       EXPECT_TRUE(C_Texture::s_SoftMipMap);
     }},
    {"HardwareMipmaps", "sfmp", 0, Set(&UIProbe::m_SFMP, 1),
     [](UITest&, OSStatus, const Before&) {
       EXPECT_FALSE(C_Texture::s_SoftMipMap);
     }},
    {"SpineFontPopup", "sfnt", 0, Set(&UIProbe::m_SFNT, 12),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       // Popup value 12 less 2 is font 10, while the menu mark stays on item 12.
       EXPECT_EQ(t.ui->m_SpineFont.FontNumber(), 10);
       EXPECT_TRUE(UITest::Checked(uitest::kSpineFontMenuID, 12));
     }},
    {"SongListAlbum", "sgl1", 0, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->m_SongListMode, 1);
       EXPECT_EQ(t.ui->m_BSGL.Value(), 1);
     }},
    {"SongListCurrentTrack", "sgl2", 0, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->m_SongListMode, 2);
       EXPECT_EQ(t.ui->m_BSGL.Value(), 2);
     }},
    {"SongListNone", "sgl3", 0, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->m_SongListMode, 3);
     }},
    {"Song", "song", 0, Nothing, RebuildsScreenText},
    {"SpineFontMenuUsesTheItem", "spft", 4, Nothing,
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->m_SpineFont.FontNumber(), 2);
       EXPECT_EQ(t.ui->m_SFNT.Value(), 4);
     }},
    {"SpineStyle", "spne", 0, Set(&UIProbe::m_SPNE, 2),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsCase(t, r, b);
       EXPECT_EQ(t.ui->m_SpineCreator.SpineStyle(), 2);
     }},
    {"SpineStyleOfAComposedFrontWaits", "spne", 0,
     [](UITest& t) {
       t.ui->m_SPNE.SetValue(3);
       t.ui->m_NoCover = 1;
     },
     [](UITest& t, OSStatus, const Before& b) {
       // The style is stored at once, but with m_NoCover set the pictures are not composed again
       // by this command, as the unchanged counter shows.
       EXPECT_EQ(t.ui->m_SpineCreator.SpineStyle(), 3);
       EXPECT_EQ(t.ui->updateCDText, b.updateCDText);
     }},
    {"StabilityOn", "stbl", 0,
     [](UITest& t) {
       t.ui->m_STBL.SetValue(1);
       t.ui->m_SBOX.Enable(false);
     },
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_Stability, 1);
       // The arrange step put this control in the opposite state, so only the command can have
       // enabled it.
       EXPECT_TRUE(t.ui->m_SBOX.Enable());
     }},
    {"StabilityOff", "stbl", 0,
     [](UITest& t) {
       t.ui->m_STBL.SetValue(0);
       t.ui->m_SBOX.Enable(true);
     },
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_EQ(t.ui->m_Stability, 0);
       // Here the control was enabled beforehand, and switching stability off has to disable it.
       EXPECT_FALSE(t.ui->m_SBOX.Enable());
     }},
    {"ShowWindowPassesOn", "swin", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       
       EXPECT_EQ(t.ui->showWindow, 1);
     }, eventNotHandledErr},
    {"Time", "time", 0, Set(&UIProbe::m_TIME, 1),
     [](UITest& t, OSStatus r, const Before& b) {
       RebuildsScreenText(t, r, b);
       EXPECT_TRUE(LayoutPeek::DisplayTime(t.ui->m_ScreenLayout));
     }},
    {"TextSize", "txsz", 0, Nothing, DoesNothing},
    {"Uninstall", "unin", 0, [](UITest& t) { t.Send("mvpf"); },
     [](UITest& t, OSStatus, const Before&) {
       // The preferences are opened first, so the uninstall window comes up over them as it would
       // for a user.
       EXPECT_TRUE(Visible(t.ui->m_UnInstallWindow));
     }},
    {"Website", "webs", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       ASSERT_EQ(t.urls.size(), 1u);
       EXPECT_EQ(t.urls[0], "https://www.quorvane.example/marlivo/");
     }},
    {"Year", "year", 0, Nothing, RebuildsScreenText},
    {"Toolbar", "zmcl", 0, Nothing,
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_TRUE(Visible(t.ui->m_ToolbarWindow));
       // The mark on item 13 follows the toolbar; sending the code a second time hides the window
       // and clears the mark.
       EXPECT_TRUE(UITest::Checked(t.ui->m_PluginMenu, 13));
     }},
    {"ToolbarAgainHides", "zmcl", 0, [](UITest& t) { t.Send("zmcl"); },
     [](UITest& t, OSStatus, const Before&) {
       EXPECT_FALSE(Visible(t.ui->m_ToolbarWindow));
       EXPECT_FALSE(UITest::Checked(t.ui->m_PluginMenu, 13));
     }},
    {"UnknownCodeIsTheHosts", "zzzz", 0, Nothing,
     [](UITest& t, OSStatus, const Before& b) {
       EXPECT_EQ(t.ui->updateScreenText, b.updateScreenText);
     },
     eventNotHandledErr},
};

// Each row becomes a test of its own with a new fixture object, so the changes one case makes to
// its plug-in do not reach the next.
class CommandTable : public UITest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTable, ReachesItsOperation) {
  const CommandCase& c = GetParam();
  // The order from here on is fixed: arrange may itself send commands and open links, then the
  // links are cleared and the counters read, and only then is the tested code sent.
  c.arrange(*this);
  urls.clear();
  const Before before{ui->updateScreenText, ui->updateCDText, ui->findSongList, ui->doBlur, ui->resize};
  const OSStatus result = Send(c.code, c.item);
  // An EXPECT, so that the case's own check still runs and reports when the answer is wrong.
  EXPECT_EQ(result, c.answer);
  c.check(*this, result, before);
}

INSTANTIATE_TEST_SUITE_P(Codes, CommandTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                           // The names become part of the test names, so they must be unique and
                           // made of letters and digits only.
                           return std::string(info.param.name);
                         });

// Every code of the table, sent one after another to one plug-in, still answers as its case
// says: handled by the controller, or left to the host on purpose.
TEST_F(UITest, EveryCodeOfTheTableIsKnown) {
  // No arrange step runs and the state carries over, so a toggle such as mvab opens its window at
  // its first row and closes it at its second. That is why only the answers are compared, with the
  // case name to tell which code failed.
  for (const CommandCase& c : kCases) EXPECT_EQ(Send(c.code, c.item), c.answer) << c.name;
}

TEST_F(UITest, BlackAndWhiteTextUploadsTheTextsAsGrey) {
  // The texture queries below act on the current context, so it has to be made current before the
  // first of them.
  ui->m_GLContext.MakeCurrent();
  const auto format = [](C_Texture* texture) {
    // Bound again at every query, because the command in between may leave another texture bound.
    texture->Bind();
    GLint internal = 0;
    // Asks for the format of the base level as OpenGL stores it, which shows what was really
    // uploaded and not just what the checkbox says.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    return internal;
  };
  // The pointer is fetched once and used after both commands, so the test relies on the upload
  // going into the same texture object.
  C_Texture* back = ui->m_BackCreator.SongList()->Texture();
  ui->m_BWTX.SetValue(1);
  // An ASSERT, since the format says nothing about the setting if the command was not handled.
  ASSERT_EQ(Send("bwtx"), noErr);
  EXPECT_EQ(format(back), GL_LUMINANCE);
  ui->m_BWTX.SetValue(0);
  ASSERT_EQ(Send("bwtx"), noErr);
  // Which colour format comes back is left open; it only has to be something other than grey.
  EXPECT_NE(format(back), GL_LUMINANCE);
}

// Needs neither the fixture nor any command: the two mapping functions are called on a bare probe.
TEST(TextureSizeMenu, MapsItemsAndSizesBothWays) {
  auto probe = std::make_unique<UIProbe>();
  UIProbe& ui = *probe;
  // Item 2 is missing because it is the separator. Size 1, paired with item 1, stands for no
  // limit.
  const int items[] = {1, 3, 4, 5, 6};
  const int sizes[] = {1, 2048, 1024, 512, 256};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ui.MaxTextureForMenuVal(items[i]), sizes[i]);
    // Inside the table the two functions undo each other: item 4 gives 1024, and 1024 gives item
    // 4. Outside it they do not: item 2 gives 2048, which belongs to item 3.
    EXPECT_EQ(ui.MenuValForMaxTexture(sizes[i]), items[i]);
  }
  // Values outside the table: the separator and unknown items are the largest limit, unknown
  // sizes no limit.
  EXPECT_EQ(ui.MaxTextureForMenuVal(2), 2048);
  EXPECT_EQ(ui.MaxTextureForMenuVal(0), 2048);
  EXPECT_EQ(ui.MaxTextureForMenuVal(7), 2048);
  // A size between two entries is not rounded to the nearest: 300 does not become the item for
  // 256.
  EXPECT_EQ(ui.MenuValForMaxTexture(300), 1);
  EXPECT_EQ(ui.MenuValForMaxTexture(0), 1);
  EXPECT_EQ(ui.MenuValForMaxTexture(4096), 1);
}

}  // namespace
