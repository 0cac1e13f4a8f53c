// Core Graphics contexts on window ports: ending one lets the window system catch up with the
// window, so that each step of a blocking loop reaches the screen.
#include "toolbox/CoreGraphics.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include "toolbox/MacWindows.h"
#include "toolbox/WindowsImpl.h"

struct CGContext {
  CGrafPtr port;
};

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) {
  if (!port || !context) return paramErr;
  *context = new CGContext{port};
  return noErr;
}

OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context) {
  if (!port || !context || !*context || (*context)->port != port) return paramErr;
  delete *context;
  *context = nullptr;
  WindowRef window = GetWindowFromPort(port);
  if (window && window->widget && window->widget->isVisible() && QCoreApplication::instance()) {
    // What changed is sent to the window system and the window repaints; input, timers and
    // sockets wait, so nothing of the program runs inside a fade.
    toolbox::HoldEventDelivery(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    toolbox::HoldEventDelivery(false);
  }
  return noErr;
}
