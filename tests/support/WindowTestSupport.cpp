#include "tests/support/WindowTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include "toolbox/CoreFoundation.h"
#include "toolbox/host/HostWindow.h"

namespace testsupport {

std::string WindowsBundlePath() { return std::string(MARLIVO_TEST_DATA_DIR) + "/windows/Windows.bundle"; }
std::string ProductBundlePath() { return std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle"; }

IBNibRef OpenNib(const std::string& bundlePath, const char* name) {
  CFStringRef path = CFStringCreateWithCString(nullptr, bundlePath.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(path);
  if (!bundle) return nullptr;
  CFStringRef nibName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  IBNibRef nib = nullptr;
  CreateNibReferenceWithCFBundle(bundle, nibName, &nib);
  CFRelease(nibName);
  return nib;
}

WindowRef LoadWindow(const std::string& bundlePath, const char* nibName, const char* windowName, OSStatus* status) {
  IBNibRef nib = OpenNib(bundlePath, nibName);
  CFStringRef name = CFStringCreateWithCString(nullptr, windowName, kCFStringEncodingUTF8);
  WindowRef window = nullptr;
  const OSStatus result = CreateWindowFromNib(nib, name, &window);
  CFRelease(name);
  DisposeNibReference(nib);
  if (status) *status = result;
  return window;
}

namespace {

void Send(WindowRef window, QEvent::Type type, QPointF global, int button, int held, int modifiers) {
  QWidget* widget = toolbox::WindowWidget(window);
  if (!widget || !widget->windowHandle()) return;
  QWindow* handle = widget->windowHandle();
  const QPointF local = global - QPointF(handle->geometry().topLeft());
  QMouseEvent event(type, local, local, global, Qt::MouseButton(button), Qt::MouseButtons(held),
                    Qt::KeyboardModifiers(modifiers));
  QCoreApplication::sendEvent(handle, &event);
}

}  // namespace

void SendMousePress(WindowRef window, QPointF global, int button, int modifiers) {
  Send(window, QEvent::MouseButtonPress, global, button, button, modifiers);
}

void SendMouseRelease(WindowRef window, QPointF global, int button, int modifiers) {
  Send(window, QEvent::MouseButtonRelease, global, button, 0, modifiers);
}

void SendMouseMove(WindowRef window, QPointF global, int held, int modifiers) {
  Send(window, QEvent::MouseMove, global, 0, held, modifiers);
}

void ShowAndWait(WindowRef window) {
  ShowWindow(window);
  QWidget* widget = toolbox::WindowWidget(window);
  if (!widget) return;
  QElapsedTimer clock;
  clock.start();
  while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();
}

}  // namespace testsupport
