// Placeholders for the operations whose topic file has not been written yet, so that the
// class links while its topics are built one by one.  Each topic moves its operations out
// of here into its own file; this file goes when it is empty.
#include <new>

#include "plugin/ui/C_CoverArtUI.h"

// ---- lifecycle (C_CoverArtUI.cpp) ----

C_CoverArtUI::C_CoverArtUI() {}
C_CoverArtUI::~C_CoverArtUI() {}
C_VisualPlugin* C_CoverArtUI::NewVisualPlugin() {
  return new (std::nothrow) C_CoverArtUI;
}

void C_CoverArtUI::CleanUp() {
  C_CoverArt::CleanUp();
}
void C_CoverArtUI::SetUp() {
  C_CoverArt::SetUp();
}
void C_CoverArtUI::Update() {
  C_CoverArt::Update();
}
void C_CoverArtUI::LateSetUp() {
  C_CoverArt::LateSetUp();
}
void C_CoverArtUI::OSVersion() {
}
void C_CoverArtUI::InstallWindowHandler() {
}
void C_CoverArtUI::UpdateWindow() {
}
void C_CoverArtUI::WhiteEmbossed(WindowRef window) {
}
OSStatus C_CoverArtUI::Quit() {
  return eventNotHandledErr;
}
void C_CoverArtUI::InstallAppEventHandler() {
}

// ---- preferences (C_CoverArtUI_Preferences.cpp) ----

void C_CoverArtUI::InitialPreferences() {
}
void C_CoverArtUI::LoadPreferences() {
}
void C_CoverArtUI::SavePreferences() {
}
void C_CoverArtUI::ClearAllPreferences() {
}
void C_CoverArtUI::EarlyPreferences() {
}

// ---- frame driver (C_CoverArtUI_Frame.cpp) ----

void C_CoverArtUI::TrackInfo() {
  C_CoverArt::TrackInfo();
}
void C_CoverArtUI::Render() {
  C_CoverArt::Render();
}
void C_CoverArtUI::Idle() {
  C_CoverArt::Idle();
}
void C_CoverArtUI::ProfilerStart() {
  C_CoverArt::ProfilerStart();
}
void C_CoverArtUI::SwapCD() {
  C_CoverArt::SwapCD();
}
void C_CoverArtUI::LogoCD() {
  C_CoverArt::LogoCD();
}
void C_CoverArtUI::ShowFirstCD() {
  C_CoverArt::ShowFirstCD();
}
bool C_CoverArtUI::ShouldRender() {
  return C_CoverArt::ShouldRender();
}
void C_CoverArtUI::UpdateScreenText() {
  C_CoverArt::UpdateScreenText();
}
void C_CoverArtUI::AdjustTextSize() {
  C_CoverArt::AdjustTextSize();
}
void C_CoverArtUI::DisplayTime() {
}
void C_CoverArtUI::DoBlur() {
}

// ---- mouse and keyboard (C_CoverArtUI_Mouse.cpp) ----

OSStatus appEventHandler(EventHandlerCallRef call, EventRef event, void* object) {
  return eventNotHandledErr;
}
OSStatus iTunesWindowEventHandler(EventHandlerCallRef call, EventRef event, void* object) {
  return eventNotHandledErr;
}

void C_CoverArtUI::UpArrow() {
  C_CoverArt::UpArrow();
}
void C_CoverArtUI::DownArrow() {
  C_CoverArt::DownArrow();
}
void C_CoverArtUI::MouseMove(Point p) {
}
void C_CoverArtUI::MouseDown(Point p, int button) {
}
void C_CoverArtUI::MouseDowniTunesControl() {
}
void C_CoverArtUI::MouseUp() {
}
void C_CoverArtUI::DoubleClick(Point p) {
}
bool C_CoverArtUI::IsInContent(Point p) {
  return false;
}
void C_CoverArtUI::MouseUpdate() {
}
void C_CoverArtUI::MouseRotate() {
}
void C_CoverArtUI::HorizontalSpin(bool on) {
}
OSStatus C_CoverArtUI::EscapeKeyPressed_1() {
  return eventNotHandledErr;
}
void C_CoverArtUI::EscapeKeyPressed_2() {
}
OSStatus C_CoverArtUI::EscapeKeyPressed() {
  return eventNotHandledErr;
}
void C_CoverArtUI::Modifiers(unsigned long modifiers) {
}
bool C_CoverArtUI::IsMouseOnCD() {
  return false;
}
void C_CoverArtUI::DoubleClickCD() {
}
void C_CoverArtUI::DoubleClickLyrics() {
}
void C_CoverArtUI::ScrollWheel(int delta) {
}
void C_CoverArtUI::PollMouse() {
}

// ---- full screen and host window (C_CoverArtUI_FullScreen.cpp) ----

void C_CoverArtUI::ShowVisWindow() {
  C_CoverArt::ShowVisWindow();
}
void C_CoverArtUI::HideVisWindow() {
  C_CoverArt::HideVisWindow();
}
void C_CoverArtUI::ExitFullScreen() {
  C_CoverArt::ExitFullScreen();
}
void C_CoverArtUI::EnterFullScreen() {
  C_CoverArt::EnterFullScreen();
}
void C_CoverArtUI::GrafPort(CGrafPtr port, Rect rect) {
  C_CoverArt::GrafPort(port, rect);
}
void C_CoverArtUI::Resize() {
  C_CoverArt::Resize();
}
void C_CoverArtUI::FirstWindowedGrafPort() {
  C_CoverArt::FirstWindowedGrafPort();
}
void C_CoverArtUI::FullScreenResClick() {
}
void C_CoverArtUI::FullScreenClick() {
}
void C_CoverArtUI::PostExitFullScreenFix() {
}
void C_CoverArtUI::iTunesView(int view) {
}
OSStatus C_CoverArtUI::iTunesPrefs() {
  return eventNotHandledErr;
}
void C_CoverArtUI::iTunesPrefsClose() {
}
void C_CoverArtUI::ShowMarlivo_1() {
}
void C_CoverArtUI::ShowMarlivo_2() {
}
void C_CoverArtUI::FullScreenClick_1() {
}
void C_CoverArtUI::FullScreenClick_2() {
}
void C_CoverArtUI::ShowMarlivo() {
}
void C_CoverArtUI::ExecuteAppleScript(const char* file, const char* handler) {
}
void C_CoverArtUI::MarlivoLaunchScript(bool show) {
}
void C_CoverArtUI::FullScreenScript(bool on) {
}
void C_CoverArtUI::FullScreenSetRes() {
}
void C_CoverArtUI::WhichMonitor() {
}
void C_CoverArtUI::MonitorSwitched() {
}
OSStatus C_CoverArtUI::ShowWindow() {
  return eventNotHandledErr;
}
void C_CoverArtUI::iTunesSpecial(Point p) {
}
void C_CoverArtUI::iTunesCheckResize(Point p) {
}
void C_CoverArtUI::iTunesResize(Rect* bounds) {
}
void C_CoverArtUI::iTunesMinimized(bool minimized) {
}
void C_CoverArtUI::iTunesActivate() {
}
void C_CoverArtUI::iTunesDeactivate() {
}
void C_CoverArtUI::iTunesWindow() {
}
bool C_CoverArtUI::iTunesWindowEvent() {
  return false;
}
void C_CoverArtUI::iTunesWindowEvent(bool clicked) {
}
void C_CoverArtUI::Launch() {
}
int C_CoverArtUI::SafeView() {
  return 0;
}
Rect C_CoverArtUI::iTunes7ViewBounds() {
  return Rect{0, 0, 0, 0};
}
void C_CoverArtUI::iTunesMiniScript(bool minimize) {
}
void C_CoverArtUI::Command_T() {
}
