// The installer's window flow: the main window with its install button and progress, the
// timer that lets the progress show before the copy, the commands, and the four sheets.
#include "installer/C_MarlivoInstaller.h"

C_MarlivoInstaller::C_MarlivoInstaller() = default;

C_MarlivoInstaller::~C_MarlivoInstaller() {
  if (m_Timer) RemoveEventLoopTimer(m_Timer);
  if (m_Handler) RemoveEventHandler(m_Handler);
  if (m_Sheet) DisposeWindow(m_Sheet);
  if (m_MainWindow) DisposeWindow(m_MainWindow);
  if (m_Nib) DisposeNibReference(m_Nib);
}

void C_MarlivoInstaller::Go() {
  CFBundleRef bundle = OwnBundle();
  InstallerAssert(bundle != nullptr);
  OSStatus err = CreateNibReferenceWithCFBundle(bundle, CFSTR("main"), &m_Nib);
  InstallerAssert(err == noErr);
  err = SetMenuBarFromNib(m_Nib, CFSTR("MenuBar"));
  InstallerAssert(err == noErr);
  err = CreateWindowFromNib(m_Nib, CFSTR("MainWindow"), &m_MainWindow);
  InstallerAssert(err == noErr);

  static const EventTypeSpec kAppEvents[] = {
      {kEventClassCommand, kEventCommandProcess},  {kEventClassMouse, kEventMouseDown},
      {kEventClassMouse, kEventMouseUp},           {kEventClassMouse, kEventMouseMoved},
      {kEventClassApplication, 1 /* activated */}, {kEventClassApplication, 2 /* deactivated */},
  };
  err = InstallApplicationEventHandler(NewEventHandlerUPP(appEventHandler), 6, kAppEvents, this, &m_Handler);
  InstallerAssert(err == noErr);
  // The close box ends the installer, as its Quit item does.
  static const EventTypeSpec kCloseEvent[] = {{kEventClassWindow, kEventWindowClose}};
  err = InstallWindowEventHandler(m_MainWindow, NewEventHandlerUPP(closeEventHandler), 1, kCloseEvent, this,
                                  &m_CloseHandler);
  InstallerAssert(err == noErr);
  ShowWindow(m_MainWindow);

  ControlRef white = nullptr;
  ControlID id = {FOUR_CHAR_CODE("WHIT"), 0};
  err = GetControlByID(m_MainWindow, &id, &white);
  InstallerAssert(err == noErr);
  ControlFontStyleRec style{};
  style.flags = kControlUseForeColorMask;
  style.foreColor = RGBColor{65535, 65535, 65535};
  err = SetControlFontStyle(white, &style);
  InstallerAssert(err == noErr);

  id = {FOUR_CHAR_CODE("PROG"), 0};
  err = GetControlByID(m_MainWindow, &id, &m_ProgressControl);
  InstallerAssert(err == noErr);
  id = {FOUR_CHAR_CODE("INSL"), 0};
  err = GetControlByID(m_MainWindow, &id, &m_InstallControl);
  InstallerAssert(err == noErr);
  id = {FOUR_CHAR_CODE("STAT"), 0};
  err = GetControlByID(m_MainWindow, &id, &m_StatusControl);
  InstallerAssert(err == noErr);
  id = {FOUR_CHAR_CODE("DEST"), 0};
  err = GetControlByID(m_MainWindow, &id, &m_DestinationControl);
  InstallerAssert(err == noErr);

  // Before anything is done the window says where the plug-in will go.
  const std::string destination = Destination();
  SetText(m_DestinationControl, destination.empty() ? "(nowhere: HOME is not set)" : destination);
  ShowProgress(false);
  InstallTimer();
}

OSStatus C_MarlivoInstaller::closeEventHandler(EventHandlerCallRef, EventRef, void* installer) {
  static_cast<C_MarlivoInstaller*>(installer)->End();
  return noErr;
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
  m_SheetName = name;
}

void C_MarlivoInstaller::HideSheet() {
  if (!m_Sheet) return;
  HideSheetWindow(m_Sheet);
  DisposeWindow(m_Sheet);
  m_Sheet = nullptr;
  m_SheetName.clear();
}

void C_MarlivoInstaller::SetText(ControlRef control, const std::string& text) {
  if (!control) return;
  CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  if (!string) return;
  SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, Size(sizeof string), &string);
  CFRelease(string);
  Draw1Control(control);
}

void C_MarlivoInstaller::Status(const std::string& text) { SetText(m_StatusControl, text); }

void C_MarlivoInstaller::ShowProgress(bool show) {
  if (!m_ProgressControl) return;
  if (show)
    ShowControl(m_ProgressControl);
  else
    HideControl(m_ProgressControl);
}

void C_MarlivoInstaller::InstallButton(const char* title, bool show) {
  if (!m_InstallControl) return;
  SetText(m_InstallControl, title);
  if (show)
    ShowControl(m_InstallControl);
  else
    HideControl(m_InstallControl);
}
