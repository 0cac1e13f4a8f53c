// The installer's window flow: the main window with its install button and progress, the
// timer that lets the progress show before the copy, the commands, and the four sheets.
#include "installer/C_MarlivoInstaller.h"

#include <cstdio>

C_MarlivoInstaller::C_MarlivoInstaller() = default;

C_MarlivoInstaller::~C_MarlivoInstaller() {
  if (m_Timer) RemoveEventLoopTimer(m_Timer);
  if (m_Handler) RemoveEventHandler(m_Handler);
}

void C_MarlivoInstaller::Go() {
  CFBundleRef bundle = OwnBundle();
  InstallerAssert(bundle != nullptr);
  OSStatus err = CreateNibReferenceWithCFBundle(bundle, CFSTR("main"), &m_Nib);
  InstallerAssert(err == noErr);
  err = CreateWindowFromNib(m_Nib, CFSTR("MainWindow"), &m_MainWindow);
  InstallerAssert(err == noErr);

  static const EventTypeSpec kAppEvents[] = {
      {kEventClassCommand, kEventCommandProcess}, {kEventClassMouse, kEventMouseDown},
      {kEventClassMouse, kEventMouseUp},          {kEventClassMouse, kEventMouseMoved},
      {kEventClassApplication, 1},                {kEventClassApplication, 2},
  };
  err = InstallApplicationEventHandler(NewEventHandlerUPP(appEventHandler), 6, kAppEvents, this, &m_Handler);
  InstallerAssert(err == noErr);
  ShowWindow(m_MainWindow);

  ControlID id = {FOUR_CHAR_CODE("PROG"), 0};
  err = GetControlByID(m_MainWindow, &id, &m_ProgressControl);
  InstallerAssert(err == noErr);
  id = {FOUR_CHAR_CODE("INSL"), 0};
  err = GetControlByID(m_MainWindow, &id, &m_InstallControl);
  InstallerAssert(err == noErr);
  InstallTimer();
}

void C_MarlivoInstaller::InstallTimer() {
  const OSStatus err = InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0.2 * kEventDurationSecond,
                                             NewEventLoopTimerUPP(mainLoopTimer), this, &m_Timer);
  InstallerAssert(err == noErr);
}

void C_MarlivoInstaller::mainLoopTimer(EventLoopTimerRef, void* installer) {
  static unsigned long s_Ticks = 0;
  ++s_Ticks;
  static_cast<C_MarlivoInstaller*>(installer)->MainLoop();
}

void C_MarlivoInstaller::MainLoop() {
  if (m_Countdown == 0) {
    Install();
    m_Countdown = -1;
  } else if (m_Countdown > 0) {
    --m_Countdown;
  }
}

OSStatus C_MarlivoInstaller::appEventHandler(EventHandlerCallRef, EventRef event, void* installer) {
  if (GetEventClass(event) != kEventClassCommand) return eventNotHandledErr;
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
      noErr)
    return eventNotHandledErr;
  return static_cast<C_MarlivoInstaller*>(installer)->Command(command.commandID, command.menu.menuItemIndex);
}

OSStatus C_MarlivoInstaller::Command(unsigned long commandID, int) {
  switch (commandID) {
    case FOUR_CHAR_CODE("insl"): InstallClick(); return noErr;
    case FOUR_CHAR_CODE("demo"): Demo(); return noErr;
    case FOUR_CHAR_CODE("nope"): Nope(); return noErr;
    case FOUR_CHAR_CODE("okgo"): OkGo(); return noErr;
    case FOUR_CHAR_CODE("okno"): OkNo(); return noErr;
    case FOUR_CHAR_CODE("quit"): End(); return noErr;
    // Other commands (the standard items of the menu bar) go on to the standard handling.
    default: return eventNotHandledErr;
  }
}

void C_MarlivoInstaller::InstallClick() {
  // A second click while the copy is pending changes nothing.
  if (m_Countdown >= 0) return;
  InstallButton("Installing...", false);
  ShowProgress(true);
  Status("Copying Marlivo to " + Destination() + "...");
  m_Countdown = 5;
}

void C_MarlivoInstaller::iTunesRunning() { ShowSheet("iTunesRunning"); }

void C_MarlivoInstaller::iTunesNot() { ShowSheet("DemoMarlivo"); }

void C_MarlivoInstaller::Nope() {
  HideSheet();
  ShowSheet("NextTime");
}

void C_MarlivoInstaller::Demo() {
  HideSheet();
  ShowSheet("Remember");
  RunScript("iTunesQuit.scpt", false, nullptr);
}

void C_MarlivoInstaller::OkGo() {
  HideSheet();
  if (RunScript("Demo.scpt", false, nullptr)) Status("The demonstration starts in marlivo-player.");
}

void C_MarlivoInstaller::OkNo() {
  HideSheet();
  End();
}

void C_MarlivoInstaller::End() {
  m_Ended = true;
  QuitApplicationEventLoop();
}

void C_MarlivoInstaller::ShowSheet(const char* name) {
  WindowRef sheet = nullptr;
  CFStringRef windowName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  const OSStatus err = CreateWindowFromNib(m_Nib, windowName, &sheet);
  CFRelease(windowName);
  InstallerAssert(err == noErr);
  ShowSheetWindow(sheet, m_MainWindow);
  m_Sheet = sheet;
}

void C_MarlivoInstaller::HideSheet() {
  if (!m_Sheet) return;
  HideSheetWindow(m_Sheet);
  DisposeWindow(m_Sheet);
  m_Sheet = nullptr;
}

void C_MarlivoInstaller::Status(const std::string&) {}

void C_MarlivoInstaller::ShowProgress(bool) {}

void C_MarlivoInstaller::InstallButton(const char*, bool) {}
