// MarlivoInstaller: puts the Marlivo bundle it carries into the user's plug-in folder, asks
// whether the player is running, and offers in sheets to quit it or to start a demonstration.
// The same copy and check also run without a window, for packagers and scripted set-ups.
#pragma once

#include <string>

#include "toolbox/CarbonEvents.h"
#include "toolbox/Controls.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/EventLoop.h"
#include "toolbox/MacWindows.h"
#include "toolbox/Menus.h"
#include "toolbox/Nibs.h"

// The installer's failed assertion: source file, line and condition on standard error, then
// the program stops.  Used for faults of the installer's own build (a missing window file,
// window or control), never for what the user's system does.
#define InstallerAssert(condition) \
  ((condition) ? (void)0 : C_MarlivoInstaller::AssertFailed(__FILE__, __LINE__, #condition))

class C_MarlivoInstaller {
 public:
  // The answer of the check script.
  enum PlayerState { kPlayerUnknown = -1, kPlayerNotRunning = 0, kPlayerRunning = 1 };

  C_MarlivoInstaller();
  virtual ~C_MarlivoInstaller();
  C_MarlivoInstaller(const C_MarlivoInstaller&) = delete;
  C_MarlivoInstaller& operator=(const C_MarlivoInstaller&) = delete;

  // The window flow.
  virtual void Go();
  virtual void InstallTimer();
  static void mainLoopTimer(EventLoopTimerRef timer, void* installer);
  virtual void MainLoop();
  static OSStatus appEventHandler(EventHandlerCallRef handler, EventRef event, void* installer);
  // The main window's close box.
  static OSStatus closeEventHandler(EventHandlerCallRef handler, EventRef event, void* installer);
  virtual OSStatus Command(unsigned long commandID, int menuItem);
  virtual void InstallClick();
  virtual void Install();
  virtual void iTunesRunning();
  virtual void iTunesNot();
  virtual void Nope();
  virtual void Demo();
  virtual void OkGo();
  virtual void OkNo();

  // Without a window: the copy and the check, one line on standard output saying where the
  // plug-in went (or on standard error saying why it did not); the program's exit status.
  virtual int InstallUnattended();

  // Where the plug-in goes: Marlivo.bundle in the user's plug-in folder, mapped by the toolbox
  // as the player maps it; empty when the user has no home or data folder.
  virtual std::string Destination();
  // Copies the carried bundle into place; false with the reason in `why`.
  virtual bool CopyPlugIn(std::string* why);
  // Runs the check script and reads the first word it writes.
  virtual PlayerState CheckPlayer();
  // Runs a script of the installer's bundle with the script runner, waiting for it and giving
  // its output, or in the background; false with a line on standard error when it cannot run.
  virtual bool RunScript(const char* scriptName, bool wait, std::string* output);

  // The status the program ends with: non-zero after a failed copy (until one succeeds).
  int ExitStatus() const { return m_ExitStatus; }
  // Whether a command has asked the program to end.
  bool Ended() const { return m_Ended; }
  // The sheet now shown on the main window ("" when none), and the main window.
  const std::string& SheetName() const { return m_SheetName; }
  WindowRef MainWindow() const { return m_MainWindow; }

  [[noreturn]] static void AssertFailed(const char* file, unsigned line, const char* condition);

 protected:
  // Ends the event loop; main returns ExitStatus().
  virtual void End();
  // The text under the install button, which says what the installer will do or what it did.
  virtual void SetText(ControlRef control, const std::string& text);
  virtual void Status(const std::string& text);
  virtual void ShowProgress(bool show);
  // The install button's title, and whether it is shown.
  virtual void InstallButton(const char* title, bool show);
  virtual void ShowSheet(const char* name);
  virtual void HideSheet();
  // The installer's bundle, found by its identifier; null when the program runs outside it.
  virtual CFBundleRef OwnBundle();
  // The file-system path of a resource of the installer's bundle; empty when it has none.
  virtual std::string ResourcePath(const char* name);

  CFBundleRef m_Bundle = nullptr;
  IBNibRef m_Nib = nullptr;
  WindowRef m_MainWindow = nullptr;
  WindowRef m_Sheet = nullptr;
  ControlRef m_ProgressControl = nullptr;
  ControlRef m_InstallControl = nullptr;
  EventLoopTimerRef m_Timer = nullptr;
  int m_Countdown = -1;

  ControlRef m_StatusControl = nullptr;
  ControlRef m_DestinationControl = nullptr;
  std::string m_SheetName;
  int m_ExitStatus = 0;
  bool m_Ended = false;
  EventHandlerRef m_Handler = nullptr;
  EventHandlerRef m_CloseHandler = nullptr;
};
