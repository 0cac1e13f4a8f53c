// Placeholders for the operations whose topic file has not been written yet, so that the
// class links while its topics are built one by one.  Each topic moves its operations out
// of here into its own file; this file goes when it is empty.
#include "plugin/ui/C_CoverArtUI.h"

// ---- commands and menus (C_CoverArtUI_Commands.cpp) ----

OSStatus C_CoverArtUI::Command(unsigned long command, int item, MenuRef menu) {
  return eventNotHandledErr;
}
void C_CoverArtUI::TextSizeClick() {
}
void C_CoverArtUI::TimeClick() {
}
void C_CoverArtUI::AntiAliasClick() {
}
void C_CoverArtUI::SpineStyleClick() {
}
void C_CoverArtUI::FontClick() {
}
void C_CoverArtUI::SpineFontClick() {
}
void C_CoverArtUI::BackFontClick() {
}
void C_CoverArtUI::BackStyleClick() {
}
void C_CoverArtUI::BlurClick() {
}
void C_CoverArtUI::BlurAmountClick() {
}
void C_CoverArtUI::BlurResClick() {
}
void C_CoverArtUI::BlurKernelClick() {
}
void C_CoverArtUI::SpineSolidFromBackClick() {
}
void C_CoverArtUI::ScreenLayoutClick() {
}
void C_CoverArtUI::LayoutMenu(int item) {
}
void C_CoverArtUI::BlurBackClick() {
}
void C_CoverArtUI::SongClick() {
}
void C_CoverArtUI::ArtistClick() {
}
void C_CoverArtUI::AlbumClick() {
}
void C_CoverArtUI::BlankClick() {
}
void C_CoverArtUI::LayoutLinesClick() {
}
void C_CoverArtUI::BlackWhiteClick() {
}
void C_CoverArtUI::SoftMipMapClick() {
}
void C_CoverArtUI::BackSongListClick() {
}
void C_CoverArtUI::SongListMenu(int item) {
}
void C_CoverArtUI::SongListFormatClick() {
}
void C_CoverArtUI::FormatMenu(int item) {
}
void C_CoverArtUI::LightingClick() {
}
void C_CoverArtUI::AutoSwitchClick() {
}
void C_CoverArtUI::AssertClick() {
}
void C_CoverArtUI::MarlivoMenuClick() {
}
void C_CoverArtUI::EscapeKeyEnabledClick() {
}
void C_CoverArtUI::YearClick() {
}
void C_CoverArtUI::ComposerClick() {
}
void C_CoverArtUI::LyricsClick() {
}
void C_CoverArtUI::StabilityClick() {
}
void C_CoverArtUI::BeforeMarlivoClick() {
}
void C_CoverArtUI::AfterMarlivoClick() {
}
void C_CoverArtUI::ScreenFontMenu(int item, bool update) {
}
void C_CoverArtUI::SpineFontMenu(int item, bool update) {
}
void C_CoverArtUI::BackFontMenu(int item, bool update) {
}
void C_CoverArtUI::FontAllCaps(C_Text& text, MenuRef popupMenu, MenuRef menu, bool caps) {
}
int C_CoverArtUI::MenuValForMaxTexture(int size) {
  return 0;
}
int C_CoverArtUI::MaxTextureForMenuVal(int item) {
  return 0;
}
int C_CoverArtUI::HashForString(const char* s) {
  return 0;
}
void C_CoverArtUI::ShowHackClick() {
}
void C_CoverArtUI::ComposerClassicalOnlyClick() {
}

// ---- options panel and toolbar (C_CoverArtUI_Options.cpp) ----

void cdSizeSliderProc(ControlRef control, ControlPartCode part) {}

void C_CoverArtUI::OptionsPanel() {
  C_CoverArt::OptionsPanel();
}
void C_CoverArtUI::CDSizeClick() {
}
void C_CoverArtUI::PerformanceClick() {
}
void C_CoverArtUI::DebugClick() {
}
void C_CoverArtUI::AdvancedClick() {
}
void C_CoverArtUI::CDSizeLive() {
}
void C_CoverArtUI::Preferences() {
}
void C_CoverArtUI::OptionsClick() {
}
void C_CoverArtUI::Options(bool open) {
}
void C_CoverArtUI::ToolBarShow(bool show) {
}
void C_CoverArtUI::ZoomControlClick() {
}
void C_CoverArtUI::ContextAdjust(bool on) {
}
void C_CoverArtUI::NotchAdjust() {
}
void C_CoverArtUI::ReattachToolbar() {
}

// ---- about, help and links (C_CoverArtUI_About.cpp) ----

void C_CoverArtUI::EggClick() {
}
void C_CoverArtUI::ClearPrefsClick() {
}
void C_CoverArtUI::About(bool show) {
}
void C_CoverArtUI::AboutClick() {
}
void C_CoverArtUI::Help() {
}
void C_CoverArtUI::HelpPrefs() {
}
void C_CoverArtUI::Website() {
}
void C_CoverArtUI::EmailUs() {
}
void C_CoverArtUI::SendToAFriend() {
}
void C_CoverArtUI::UnInstallClick() {
}
void C_CoverArtUI::UnInstallCancel() {
}
void C_CoverArtUI::RenderAbout() {
}
