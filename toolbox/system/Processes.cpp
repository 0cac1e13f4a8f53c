// The current process is the only one: bringing it forward activates its front window.
#include "toolbox/Processes.h"

#include <QWidget>

#include "toolbox/MacWindows.h"
#include "toolbox/internal/WindowsImpl.h"

// Hands out the one fixed serial number that SetFrontProcess accepts.
OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  *psn = ProcessSerialNumber{0, kCurrentProcess};
  return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn) {
  if (!psn) return paramErr;
  if (psn->highLongOfPSN != 0 || psn->lowLongOfPSN != kCurrentProcess) return procNotFound;
  // Having no front window, or one without a widget, still counts as success.
  if (WindowRef front = FrontWindow())
    if (front->widget) {
      // Raising only changes the stacking order; activating is what asks for keyboard focus, so
      // both calls are needed.
      front->widget->raise();
      front->widget->activateWindow();
    }
  return noErr;
}

OSErr Gestalt(OSType selector, SInt32* response) {
  if (!response) return paramErr;
  // Any other selector leaves `*response` untouched, so callers must check the result before
  // reading it.
  if (selector != gestaltSystemVersion) return gestaltUndefSelectorErr;
  *response = 0x1049;
  return noErr;
}
