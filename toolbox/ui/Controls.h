// Controls of a window made from a window file: found by window, four-character signature
// and number (the widget's `signature` and `controlId` properties), with values, ranges, text,
// visibility, enabling, bounds, a reference constant and a live-tracking action procedure.
//
// Values by widget: sliders, scroll bars, dials, spin boxes and progress bars their value and
// range; check boxes 0, 1 or 2 (mixed); radio buttons and checkable buttons 0 or 1; pop-ups
// (combo boxes) the chosen item from 1 (items whose text is "-" in the file are separators and
// count as items); tab widgets the page from 1; other widgets keep the value they are given.
// Text ("cfst" data) is a line edit's, label's, button's or group box's text.
//
// Widgets with a `command` property (four characters) send it as a command event (class
// "cmds", kind 1) to their window's target when the user operates them: a click, a pop-up
// choice, the end of a slider drag, a finished edit.  A check box or checkable button whose
// `autoToggle` property is false keeps its state when clicked; the command's handler decides.
#pragma once

#include "toolbox/CoreFoundation.h"
#include "toolbox/MacTypes.h"
#include "toolbox/MacWindows.h"
#include "toolbox/Menus.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
using ControlPartCode = SInt16;
using SRefCon = void*;
using ResType = OSType;

struct ControlID {
  OSType signature;
  SInt32 id;
};

enum : OSStatus { errDataNotSupported = -30580, errItemNotControl = -30581, errUnknownControl = -30584 };

enum : ControlPartCode {
  kControlNoPart = 0,
  kControlEntireControl = 0,
  kControlLabelPart = 1,
  kControlMenuPart = 2,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlUpButtonPart = 20,
  kControlDownButtonPart = 21,
  kControlPageUpPart = 22,
  kControlPageDownPart = 23,
  kControlIndicatorPart = 129,
};

// The control's text as a CFStringRef: SetControlData takes a pointer to the string (the
// control keeps its own copy); GetControlData gives a new string the caller releases.
enum : ResType {
  kControlEditTextCFStringTag = FOUR_CHAR_CODE("cfst"),
  kControlStaticTextCFStringTag = FOUR_CHAR_CODE("cfst"),
};

using ControlActionProcPtr = void (*)(ControlRef control, ControlPartCode part);
using ControlActionUPP = ControlActionProcPtr;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) { return proc; }
inline void DisposeControlActionUPP(ControlActionUPP) {}

// The first widget of the window, in the window file's order, whose `signature` is the four
// characters of id->signature and whose `controlId` (0 when it has none) is id->id.
// errUnknownControl, with *outControl null, when there is none.
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
WindowRef GetControlOwner(ControlRef control);
OSStatus GetControlID(ControlRef control, ControlID* id);

// Values are 16-bit: a value is pinned to the control's range.
SInt16 GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, SInt16 value);
SInt16 GetControlMinimum(ControlRef control);
void SetControlMinimum(ControlRef control, SInt16 minimum);
SInt16 GetControlMaximum(ControlRef control);
void SetControlMaximum(ControlRef control, SInt16 maximum);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);

OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size, const void* data);
OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize, void* buffer,
                     Size* actualSize);

void ShowControl(ControlRef control);
void HideControl(ControlRef control);
Boolean IsControlVisible(ControlRef control);
OSErr EnableControl(ControlRef control);
OSErr DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
// Redraws the control now.
void Draw1Control(ControlRef control);

// Bounds in the window's port coordinates (y downward from the content's top-left corner).
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
// The top-left corner to (h, v) in the window's port coordinates.
void MoveControl(ControlRef control, SInt16 h, SInt16 v);
void SizeControl(ControlRef control, SInt16 width, SInt16 height);

void SetControlReference(ControlRef control, SRefCon reference);
SRefCon GetControlReference(ControlRef control);
// Called while the user drags the control (or pages it), after each change of its value.
void SetControlAction(ControlRef control, ControlActionUPP action);
ControlActionUPP GetControlAction(ControlRef control);
OSStatus GetControlCommandID(ControlRef control, UInt32* command);
OSStatus SetControlCommandID(ControlRef control, UInt32 command);

// A pop-up's items as a menu: item texts, check marks and enabling, numbered like its values.
MenuRef GetControlPopupMenuHandle(ControlRef control);

// Font and colours of a control's text.
struct ControlFontStyleRec {
  SInt16 flags;
  SInt16 font;
  SInt16 size;
  SInt16 style;
  SInt16 mode;
  SInt16 just;
  RGBColor foreColor;
  RGBColor backColor;
};
enum : SInt16 {
  kControlUseFontMask = 0x0001,
  kControlUseFaceMask = 0x0002,
  kControlUseSizeMask = 0x0004,
  kControlUseForeColorMask = 0x0008,
  kControlUseBackColorMask = 0x0010,
};
// Fonts of ControlFontStyleRec.font: the system's text in four sizes.
enum : SInt16 {
  kControlFontBigSystemFont = -1,
  kControlFontSmallSystemFont = -2,
  kControlFontSmallBoldSystemFont = -3,
  kControlFontViewSystemFont = -4,
  kControlFontMiniSystemFont = -5,
};
OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style);
