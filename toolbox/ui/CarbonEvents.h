// Carbon events: event records with typed parameters, the targets they are sent to (the
// application and each window), and the handlers installed on targets.  An event goes to its
// target's handlers, the most recently installed first; a handler that answers
// eventNotHandledErr passes it on to the next one, then to the application target, and at the
// end to the default handling (for events made from window-system input: what the window
// would have done without handlers).
#pragma once

#include "toolbox/Displays.h"
#include "toolbox/MacTypes.h"
#include "toolbox/MacWindows.h"
#include "toolbox/Menus.h"

struct OpaqueEventRef;
using EventRef = OpaqueEventRef*;
struct OpaqueEventTargetRef;
using EventTargetRef = OpaqueEventTargetRef*;
struct OpaqueEventHandlerRef;
using EventHandlerRef = OpaqueEventHandlerRef*;
struct OpaqueEventHandlerCallRef;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;

using EventParamName = OSType;
using EventParamType = OSType;
using EventTime = double;  // seconds of the toolbox clock (the virtual clock while it runs)
using EventAttributes = UInt32;
using EventMouseButton = UInt16;
using EventMouseWheelAxis = UInt16;
using HIPoint = CGPoint;
using HIRect = CGRect;

struct EventTypeSpec {
  OSType eventClass;
  UInt32 eventKind;
};

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef nextHandler, EventRef event, void* userData);
using EventHandlerUPP = EventHandlerProcPtr;
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}

enum : OSStatus {
  errAECoercionFail = -1700,
  eventAlreadyPostedErr = -9860,
  eventTargetBusyErr = -9861,
  eventInternalErr = -9868,
  eventKindIncorrectErr = -9869,
  eventParameterNotFoundErr = -9870,
};

// Event classes.
enum : OSType {
  kEventClassMouse = FOUR_CHAR_CODE("mous"),
  kEventClassKeyboard = FOUR_CHAR_CODE("keyb"),
  kEventClassApplication = FOUR_CHAR_CODE("appl"),
  kEventClassWindow = FOUR_CHAR_CODE("wind"),
  kEventClassCommand = FOUR_CHAR_CODE("cmds"),
  kEventClassControl = FOUR_CHAR_CODE("cntl"),
  kEventClassMenu = FOUR_CHAR_CODE("menu"),
};

// Kinds of each class.
enum : UInt32 {
  kEventMouseDown = 1,
  kEventMouseUp = 2,
  kEventMouseMoved = 5,
  kEventMouseDragged = 6,
  kEventMouseEntered = 8,
  kEventMouseExited = 9,
  kEventMouseWheelMoved = 10,

  kEventRawKeyDown = 1,
  kEventRawKeyRepeat = 2,
  kEventRawKeyUp = 3,
  kEventRawKeyModifiersChanged = 4,

  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowShown = 24,
  kEventWindowHidden = 25,
  kEventWindowBoundsChanging = 26,
  kEventWindowBoundsChanged = 27,
  kEventWindowClose = 72,

  kEventCommandProcess = 1,
  kEventCommandUpdateStatus = 2,

  kEventControlHit = 1,
  kEventControlValueFieldChanged = 151,
};

// Parameter names.
enum : EventParamName {
  kEventParamDirectObject = FOUR_CHAR_CODE("----"),
  kEventParamWindowRef = FOUR_CHAR_CODE("wind"),
  kEventParamControlRef = FOUR_CHAR_CODE("ctrl"),
  kEventParamMenuRef = FOUR_CHAR_CODE("menu"),
  kEventParamMouseLocation = FOUR_CHAR_CODE("mloc"),
  kEventParamWindowMouseLocation = FOUR_CHAR_CODE("wmou"),
  kEventParamWindowPartCode = FOUR_CHAR_CODE("wpar"),
  kEventParamKeyModifiers = FOUR_CHAR_CODE("kmod"),
  kEventParamMouseButton = FOUR_CHAR_CODE("mbtn"),
  kEventParamClickCount = FOUR_CHAR_CODE("ccnt"),
  kEventParamMouseChord = FOUR_CHAR_CODE("chor"),
  kEventParamMouseWheelAxis = FOUR_CHAR_CODE("mwax"),
  kEventParamMouseWheelDelta = FOUR_CHAR_CODE("mwdl"),
  kEventParamMouseDelta = FOUR_CHAR_CODE("mdta"),
  kEventParamKeyCode = FOUR_CHAR_CODE("kcod"),
  kEventParamKeyMacCharCodes = FOUR_CHAR_CODE("kchr"),
  kEventParamAttributes = FOUR_CHAR_CODE("attr"),
  kEventParamOriginalBounds = FOUR_CHAR_CODE("obnd"),
  kEventParamPreviousBounds = FOUR_CHAR_CODE("pbnd"),
  kEventParamCurrentBounds = FOUR_CHAR_CODE("crct"),
};

// Parameter types.  Numbers are converted between the integer types, points between
// typeHIPoint and typeQDPoint, rectangles between typeQDRectangle and typeHIRect.
enum : EventParamType {
  typeWildCard = FOUR_CHAR_CODE("****"),
  typeBoolean = FOUR_CHAR_CODE("bool"),
  typeSInt16 = FOUR_CHAR_CODE("shor"),
  typeUInt16 = FOUR_CHAR_CODE("ushr"),
  typeSInt32 = FOUR_CHAR_CODE("long"),
  typeUInt32 = FOUR_CHAR_CODE("magn"),
  typeChar = FOUR_CHAR_CODE("TEXT"),
  typeQDPoint = FOUR_CHAR_CODE("QDpt"),
  typeHIPoint = FOUR_CHAR_CODE("hipt"),
  typeQDRectangle = FOUR_CHAR_CODE("qdrt"),
  typeHIRect = FOUR_CHAR_CODE("hirc"),
  typeWindowRef = FOUR_CHAR_CODE("wind"),
  typeControlRef = FOUR_CHAR_CODE("ctrl"),
  typeMenuRef = FOUR_CHAR_CODE("menu"),
  typeWindowPartCode = FOUR_CHAR_CODE("wpar"),  // WindowPartCode
  typeMouseButton = FOUR_CHAR_CODE("mbtn"),     // EventMouseButton
  typeMouseWheelAxis = FOUR_CHAR_CODE("mwax"),  // EventMouseWheelAxis
  typeHICommand = FOUR_CHAR_CODE("hcmd"),       // HICommand
};

enum : EventMouseButton { kEventMouseButtonPrimary = 1, kEventMouseButtonSecondary = 2, kEventMouseButtonTertiary = 3 };
enum : EventMouseWheelAxis { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };

// kEventParamAttributes of a bounds-changed event.
enum : UInt32 {
  kWindowBoundsChangeUserDrag = 1u << 0,
  kWindowBoundsChangeUserResize = 1u << 1,
  kWindowBoundsChangeSizeChanged = 1u << 2,
  kWindowBoundsChangeOriginChanged = 1u << 3,
};

// A command: its four-character ID and, for a menu item, the menu and the item's index.
// Widgets and actions of a window file send the command in their `command` property.
struct HICommand {
  UInt32 attributes;
  UInt32 commandID;
  struct {
    MenuRef menuRef;
    MenuItemIndex menuItemIndex;
  } menu;
};
enum : UInt32 { kHICommandFromMenu = 1u << 0, kHICommandFromControl = 1u << 1, kHICommandFromWindow = 1u << 2 };

// Event records.  A new event holds one reference.
OSStatus CreateEvent(CFAllocatorRef allocator, UInt32 eventClass, UInt32 kind, EventTime when, EventAttributes flags,
                     EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);
EventTime GetCurrentEventTime();
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size, const void* data);
// eventParameterNotFoundErr when the event has no such parameter, errAECoercionFail when it
// cannot be given as `desiredType`, paramErr when the buffer is too small.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType, EventParamType* actualType,
                           UInt32 bufferSize, UInt32* actualSize, void* data);

// Targets and handlers.  A window's target hands unhandled events on to the application's.
EventTargetRef GetApplicationEventTarget();
EventTargetRef GetWindowEventTarget(WindowRef window);
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 typeCount,
                             const EventTypeSpec* types, void* userData, EventHandlerRef* outRef);
inline OSStatus InstallWindowEventHandler(WindowRef window, EventHandlerUPP handler, UInt32 typeCount,
                                          const EventTypeSpec* types, void* userData, EventHandlerRef* outRef) {
  return InstallEventHandler(GetWindowEventTarget(window), handler, typeCount, types, userData, outRef);
}
inline OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, UInt32 typeCount, const EventTypeSpec* types,
                                               void* userData, EventHandlerRef* outRef) {
  return InstallEventHandler(GetApplicationEventTarget(), handler, typeCount, types, userData, outRef);
}
// paramErr for a handler that is gone already (with its window, say).
OSStatus RemoveEventHandler(EventHandlerRef handler);
OSStatus AddEventTypesToHandler(EventHandlerRef handler, UInt32 typeCount, const EventTypeSpec* types);
// Inside a handler: runs the handlers after this one (and the application target's); their
// result is the result of the whole dispatch unless this handler answers otherwise.
OSStatus CallNextEventHandler(EventHandlerCallRef nextHandler, EventRef event);
// Sends the event now; eventNotHandledErr when no handler took it.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
// The command as an event of class "cmds", kind 1, sent to the application target; one that no
// handler takes goes to the host's own handling.
OSStatus ProcessHICommand(const HICommand* command);

// The main event queue: events posted there are sent to their target (the application's,
// unless the event has a kEventParamWindowRef) from the main event loop, in order.
struct OpaqueEventQueueRef;
using EventQueueRef = OpaqueEventQueueRef*;
using EventPriority = SInt16;
enum : EventPriority { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };
EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
UInt32 GetNumEventsInQueue(EventQueueRef queue);

namespace toolbox {
// Delivers the events waiting in the main queue now (the event loop does so by itself) and
// returns how many there were; events posted meanwhile wait for the next round.
int DeliverPostedEvents();
}  // namespace toolbox
