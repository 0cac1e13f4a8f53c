// Helpers for window tests: the window files of the test bundle and of the product bundle,
// and Qt input delivered to a toolbox window as the window system would deliver it.
#pragma once

#include <QPointF>
#include <string>

#include "toolbox/MacWindows.h"
#include "toolbox/Nibs.h"

namespace testsupport {

// The bundle folder with the window files of tests/data/windows.
std::string WindowsBundlePath();
// The product bundle in the build tree.
std::string ProductBundlePath();
// A nib reference for `name` in the bundle folder; null when there is none.  The caller
// disposes of it (DisposeNibReference), or takes a NibFile instead.
IBNibRef OpenNib(const std::string& bundlePath, const char* name);
// A nib reference that is disposed of when it goes; it converts to the IBNibRef the calls take,
// so `window.LoadFromNib(NibFile(path, "Name"), "Name")` leaves nothing behind.
class NibFile {
 public:
  NibFile(const std::string& bundlePath, const char* name) : m_Nib(OpenNib(bundlePath, name)) {}
  ~NibFile() {
    if (m_Nib) DisposeNibReference(m_Nib);
  }
  NibFile(const NibFile&) = delete;
  NibFile& operator=(const NibFile&) = delete;
  operator IBNibRef() const { return m_Nib; }

 private:
  IBNibRef m_Nib;
};
// The window `windowName` of nib `nibName`; null (with the status in *status) when refused.
WindowRef LoadWindow(const std::string& bundlePath, const char* nibName, const char* windowName,
                     OSStatus* status = nullptr);

// Mouse input at a global position, sent to the window's QWindow; the window must be shown.
void SendMousePress(WindowRef window, QPointF global, int qtButton = 1, int qtModifiers = 0);
void SendMouseRelease(WindowRef window, QPointF global, int qtButton = 1, int qtModifiers = 0);
void SendMouseMove(WindowRef window, QPointF global, int qtButtonsHeld = 0, int qtModifiers = 0);
// Shows the window and waits until the window system has mapped it.
void ShowAndWait(WindowRef window);

}  // namespace testsupport
