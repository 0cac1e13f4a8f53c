// Windows made from the bundle's window files: creation, showing and hiding, alpha, bounds,
// and the window's port for drawing.
#pragma once

#include "toolbox/CoreFoundation.h"
#include "toolbox/MacTypes.h"
#include "toolbox/Nibs.h"
#include "toolbox/QuickDraw.h"

struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*;
struct OpaqueWindowGroupRef;
using WindowGroupRef = OpaqueWindowGroupRef*;

using WindowPartCode = SInt16;
using WindowRegionCode = UInt16;
using WindowClass = UInt32;

// Where a mouse press lies.  The frame around a window belongs to the window manager, so
// presses reach the program only in the content; the close box arrives as inGoAway.
enum : WindowPartCode {
  inNoWindow = 0,
  inDesk = 0,
  inMenuBar = 1,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,
  inZoomOut = 8,
  inCollapseBox = 11,
  inStructure = 15,
};

enum : WindowRegionCode {
  kWindowStructureRgn = 32,   // the window with its frame
  kWindowContentRgn = 33,     // the inside of the frame
  kWindowGlobalPortRgn = 40,  // the port's area, in global coordinates (the content here)
};

// The class of a window file's window comes from its string property `windowClass`:
// "document" (the default), "floating", "utility", "toolbar", "plain", "overlay", "sheet",
// "modal" or "alert".
enum : WindowClass {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kSheetWindowClass = 11,
  kToolbarWindowClass = 12,
  kPlainWindowClass = 13,
  kOverlayWindowClass = 14,
};

// Creates the window `name` of the window file.  A file's root widget is a window when its
// object name is `name`; otherwise the windows are the root's direct child widgets, found by
// object name, so that one file can hold several windows side by side.  The window starts
// hidden unless it has the boolean property `visibleAtLaunch`.  resNotFound for no nib;
// kIBCarbonRuntimeCantFindNibFile when the file cannot be read or parsed and
// kIBCarbonRuntimeCantFindObject when it has no such window (each said on standard error).
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef name, WindowRef* outWindow);
// Removes the window, its port, its controls and its event handlers.
void DisposeWindow(WindowRef window);

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
// Alpha 0 (transparent) ... 1 (opaque); values outside are clamped.
OSStatus SetWindowAlpha(WindowRef window, float alpha);
OSStatus GetWindowAlpha(WindowRef window, float* alpha);

// The window's port: its content's size, bounds (0, 0, height, width).  An AGL context
// attached to it renders into a buffer of its own, which stays readable while the window is
// hidden; a swap shows that buffer in the window.
CGrafPtr GetWindowPort(WindowRef window);
// The window whose port this is; null for other ports.
WindowRef GetWindowFromPort(CGrafPtr port);
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);

// Bounds in global coordinates (y downward from the main display's top-left corner).
// Changing them sends the window's bounds-changed event at once, also while it is hidden.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
// Moves the frame's top-left corner to (h, v).
OSStatus MoveWindowStructure(WindowRef window, SInt16 h, SInt16 v);
// Moves the content's top-left corner to (h, v); `front` also brings the window forward.
void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front);
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean update);

// The window comes to the front and becomes the active window.
void SelectWindow(WindowRef window);
// The window comes to the front without being activated.
void BringToFront(WindowRef window);
OSStatus ActivateWindow(WindowRef window, Boolean activate);
Boolean IsWindowActive(WindowRef window);
// Collapsed: minimised by the window manager.
Boolean IsWindowCollapsed(WindowRef window);
OSStatus CollapseWindow(WindowRef window, Boolean collapse);

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// The title as a new string the caller releases.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* title);
OSStatus GetWindowClass(WindowRef window, WindowClass* windowClass);

// The visible windows front to back, as the program brought them forward.  Floating windows
// (floating, utility, toolbar and overlay classes, or any window in the floating group) are
// left out of FrontNonFloatingWindow.
WindowRef FrontWindow();
WindowRef FrontNonFloatingWindow();

// Window groups: a window in the floating group floats above the other windows of the
// program (above the host's main window in particular).
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group);
WindowGroupRef GetWindowGroup(WindowRef window);

// Sheets: the sheet window is shown attached to its parent and in front of it.
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent);
OSStatus HideSheetWindow(WindowRef sheet);

// The display that shows most of the window's region, and its bounds (global coordinates).
// A window on no display gets the main one.
OSStatus GetWindowGreatestAreaDevice(WindowRef window, WindowRegionCode region, GDHandle* outDevice,
                                     Rect* outDeviceRect);
