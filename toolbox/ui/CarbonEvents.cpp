// Carbon events: typed parameters, targets, the handler chain and the main event queue.
#include "toolbox/CarbonEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "toolbox/Timing.h"
#include "toolbox/internal/WindowsImpl.h"

struct OpaqueEventRef {
  UInt32 eventClass = 0;
  UInt32 kind = 0;
  EventTime when = 0;
  // The creator holds the first reference; the queue and a running dispatch each add their own.
  int references = 1;
  struct Parameter {
    EventParamType type;
    std::vector<UInt8> bytes;
  };
  std::map<EventParamName, Parameter> parameters;
};

// One handler call's place in the chain. It lives on RunChain's stack and points at the dispatch's
// chain, so it is valid only until that handler returns.
struct OpaqueEventHandlerCallRef {
  const std::vector<std::shared_ptr<OpaqueEventHandlerRef>>* chain;
  std::size_t next;
  bool passedOn;
};

namespace {

// The handler records that exist: a reference to one that went with its target (a disposed
// window) is refused instead of followed.
std::set<const OpaqueEventHandlerRef*>& LiveHandlers() {
  static std::set<const OpaqueEventHandlerRef*> live;
  return live;
}

}  // namespace

OpaqueEventHandlerRef::OpaqueEventHandlerRef() { LiveHandlers().insert(this); }
OpaqueEventHandlerRef::~OpaqueEventHandlerRef() { LiveHandlers().erase(this); }

// A dispatch that is running may still share these records after the target is gone. Marking them
// removed makes RunChain skip them, and the null target keeps RemoveEventHandler from reaching
// into the freed list.
OpaqueEventTargetRef::~OpaqueEventTargetRef() {
  for (auto& handler : handlers) {
    handler->removed = true;
    handler->target = nullptr;
  }
}

namespace {

OpaqueEventTargetRef& ApplicationTarget() {
  // Allocated once and not destroyed at exit, so its address stays valid for the whole run.
  static auto* target = new OpaqueEventTargetRef;
  return *target;
}

bool Matches(const OpaqueEventHandlerRef& handler, UInt32 eventClass, UInt32 kind) {
  for (const EventTypeSpec& type : handler.types)
    if (type.eventClass == eventClass && type.eventKind == kind) return true;
  return false;
}

// Calls the handlers from index `from` on until one returns something other than
// eventNotHandledErr. An empty chain, or one whose handlers all decline, gives eventNotHandledErr.
OSStatus RunChain(const std::vector<std::shared_ptr<OpaqueEventHandlerRef>>& chain, std::size_t from, EventRef event) {
  for (std::size_t i = from; i < chain.size(); ++i) {
    const auto& handler = chain[i];
    // Checked just before each call, because an earlier handler in this same dispatch may have
    // removed this one.
    if (handler->removed) continue;
    OpaqueEventHandlerCallRef call{&chain, i + 1, false};
    const OSStatus status = handler->proc(&call, event, handler->userData);
    // A handler that called the next ones has already run the rest of the chain.
    if (call.passedOn || status != eventNotHandledErr) return status;
  }
  return eventNotHandledErr;
}

// Integer parameter types and their sizes, for conversions between them.
int IntegerSize(EventParamType type) {
  switch (type) {
    case typeBoolean: return 1;
    case typeSInt16:
    case typeUInt16:
    case typeWindowPartCode:
    case typeMouseButton:
    case typeMouseWheelAxis: return 2;
    case typeSInt32:
    case typeUInt32: return 4;
    // Zero marks a type that is not an integer; Convert relies on it to choose the integer path.
    default: return 0;
  }
}

bool IsSigned(EventParamType type) { return type == typeSInt16 || type == typeSInt32 || type == typeWindowPartCode; }

SInt64 ReadInteger(EventParamType type, const std::vector<UInt8>& bytes) {
  switch (IntegerSize(type)) {
    case 1: return bytes[0];
    case 2: {
      UInt16 v;
      std::memcpy(&v, bytes.data(), 2);
      // The stored type decides the sign: bytes FFFF read as -1 from typeSInt16 but as 65535 from
      // typeUInt16.
      return IsSigned(type) ? SInt64(SInt16(v)) : SInt64(v);
    }
    case 4: {
      UInt32 v;
      std::memcpy(&v, bytes.data(), 4);
      return IsSigned(type) ? SInt64(SInt32(v)) : SInt64(v);
    }
    default: return 0;
  }
}

std::vector<UInt8> WriteInteger(EventParamType type, SInt64 value) {
  std::vector<UInt8> out(std::size_t(IntegerSize(type)));
  // A Boolean is normalised to 0 or 1, so 256 becomes 1 instead of losing its set bit.
  if (out.size() == 1) out[0] = value != 0;
  if (out.size() == 2) {
    // Values that do not fit keep their low bits and raise no error: 70000 is stored as 4464.
    const UInt16 v = UInt16(value);
    std::memcpy(out.data(), &v, 2);
  }
  if (out.size() == 4) {
    const UInt32 v = UInt32(value);
    std::memcpy(out.data(), &v, 4);
  }
  return out;
}

// The parameter's bytes as `desired`; false when there is no such conversion.
bool Convert(const OpaqueEventRef::Parameter& p, EventParamType desired, std::vector<UInt8>* out) {
  if (desired == p.type || desired == typeWildCard) {
    *out = p.bytes;
    return true;
  }
  // The stored size must match the type, since SetEventParameter accepts any size and ReadInteger
  // copies a fixed number of bytes.
  if (IntegerSize(p.type) && IntegerSize(desired) && p.bytes.size() == std::size_t(IntegerSize(p.type))) {
    *out = WriteInteger(desired, ReadInteger(p.type, p.bytes));
    return true;
  }
  if (p.type == typeHIPoint && desired == typeQDPoint && p.bytes.size() == sizeof(HIPoint)) {
    HIPoint hi;
    std::memcpy(&hi, p.bytes.data(), sizeof hi);
    // Point holds the vertical coordinate first and HIPoint the horizontal, so the two are swapped
    // here. Fractions are dropped toward zero: x 10.7 becomes h 10.
    const Point qd{SInt16(hi.y), SInt16(hi.x)};
    out->assign(reinterpret_cast<const UInt8*>(&qd), reinterpret_cast<const UInt8*>(&qd) + sizeof qd);
    return true;
  }
  if (p.type == typeQDPoint && desired == typeHIPoint && p.bytes.size() == sizeof(Point)) {
    Point qd;
    std::memcpy(&qd, p.bytes.data(), sizeof qd);
    const HIPoint hi{double(qd.h), double(qd.v)};
    out->assign(reinterpret_cast<const UInt8*>(&hi), reinterpret_cast<const UInt8*>(&hi) + sizeof hi);
    return true;
  }
  if (p.type == typeQDRectangle && desired == typeHIRect && p.bytes.size() == sizeof(Rect)) {
    Rect r;
    std::memcpy(&r, p.bytes.data(), sizeof r);
    // Edges become an origin and a size: left 10 and right 50 give x 10 and width 40.
    const HIRect hi{{double(r.left), double(r.top)}, {double(r.right - r.left), double(r.bottom - r.top)}};
    out->assign(reinterpret_cast<const UInt8*>(&hi), reinterpret_cast<const UInt8*>(&hi) + sizeof hi);
    return true;
  }
  if (p.type == typeHIRect && desired == typeQDRectangle && p.bytes.size() == sizeof(HIRect)) {
    HIRect hi;
    std::memcpy(&hi, p.bytes.data(), sizeof hi);
    // The far edges are summed before the fraction is dropped: x 0.6 with width 1.6 gives left 0
    // and right 2, where cutting each part first would give right 1.
    const Rect r{SInt16(hi.origin.y), SInt16(hi.origin.x), SInt16(hi.origin.y + hi.size.height),
                 SInt16(hi.origin.x + hi.size.width)};
    out->assign(reinterpret_cast<const UInt8*>(&r), reinterpret_cast<const UInt8*>(&r) + sizeof r);
    return true;
  }
  return false;
}

// The main queue: posted events wait here until the event loop delivers them.
struct Queue {
  std::deque<std::pair<EventRef, EventPriority>> events;
  // True while a wake-up is on its way to QueueDelivery, so that a burst of posts asks for only
  // one.
  bool deliveryPosted = false;
};

Queue& MainQueue() {
  static Queue queue;
  return queue;
}

// A count rather than a flag, so that holds can nest; delivery resumes when it is back to zero.
int g_deliveryHeld = 0;

class QueueDelivery : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    // While held, the queue is left alone and deliveryPosted stays true, so new posts add no
    // second wake-up beside the one being retried.
    if (g_deliveryHeld > 0) {
      // Asked again by a timer, which the held state's event processing does not fire.
      QTimer::singleShot(0, this, [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); });
      return true;
    }
    // Cleared before delivering: an event posted by a handler must be able to ask for a new
    // wake-up, or it would stay in the queue after this round.
    MainQueue().deliveryPosted = false;
    toolbox::DeliverPostedEvents();
    return true;
  }
};

QueueDelivery* Delivery() {
  static QPointer<QueueDelivery> delivery;
  // Without a Qt application there is nothing to wake, and null is returned. Events posted then
  // stay queued until a later post arranges a wake-up or DeliverPostedEvents is called directly.
  if (!delivery && QCoreApplication::instance()) {
    delivery = new QueueDelivery;
    // The first post may come from another thread; the object's events are handled in the thread
    // it belongs to, which must be the application's.
    delivery->moveToThread(QCoreApplication::instance()->thread());
  }
  return delivery;
}

}  // namespace

OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 kind, EventTime when, EventAttributes,
                     EventRef* outEvent) {
  if (!outEvent) return paramErr;
  auto* event = new OpaqueEventRef;
  event->eventClass = eventClass;
  event->kind = kind;
  // A time of zero or less stands for now.
  event->when = when > 0 ? when : GetCurrentEventTime();
  *outEvent = event;
  return noErr;
}

EventRef RetainEvent(EventRef event) {
  if (event) ++event->references;
  return event;
}

void ReleaseEvent(EventRef event) {
  if (event && --event->references == 0) delete event;
}

UInt32 GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
UInt32 GetEventKind(EventRef event) { return event ? event->kind : 0; }
EventTime GetEventTime(EventRef event) { return event ? event->when : 0; }
// Seconds, from the same counter as the tick count, so event times follow the virtual clock when
// it is on.
EventTime GetCurrentEventTime() { return double(toolbox::MicrosecondCounter()) / 1e6; }

// Copies the data, so the caller's buffer need not outlive the call. Setting a name again replaces
// both its type and its bytes; null data is accepted only with size 0.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size, const void* data) {
  if (!event || (size && !data)) return paramErr;
  auto& parameter = event->parameters[name];
  parameter.type = type;
  const auto* bytes = static_cast<const UInt8*>(data);
  parameter.bytes.assign(bytes, bytes + size);
  return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType, EventParamType* actualType,
                           UInt32 bufferSize, UInt32* actualSize, void* data) {
  if (!event) return paramErr;
  auto it = event->parameters.find(name);
  if (it == event->parameters.end()) return eventParameterNotFoundErr;
  std::vector<UInt8> bytes;
  if (!Convert(it->second, desiredType, &bytes)) return errAECoercionFail;
  if (actualType) *actualType = desiredType == typeWildCard ? it->second.type : desiredType;
  // Written before the buffer is checked, so a caller can pass null data to learn the size first,
  // and still gets the size when paramErr reports a buffer that is too small.
  if (actualSize) *actualSize = UInt32(bytes.size());
  if (!data) return noErr;
  if (bufferSize < bytes.size()) return paramErr;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return noErr;
}

EventTargetRef GetApplicationEventTarget() { return &ApplicationTarget(); }

EventTargetRef GetWindowEventTarget(WindowRef window) {
  return toolbox::IsKnownWindow(window) ? window->target.get() : nullptr;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP proc, UInt32 typeCount, const EventTypeSpec* types,
                             void* userData, EventHandlerRef* outRef) {
  // Cleared first, so that a refused call leaves no stale reference with the caller.
  if (outRef) *outRef = nullptr;
  if (!target || !proc || (typeCount && !types)) return paramErr;
  auto handler = std::make_shared<OpaqueEventHandlerRef>();
  handler->target = target;
  handler->proc = proc;
  handler->userData = userData;
  handler->types.assign(types, types + typeCount);
  target->handlers.push_back(handler);
  // The caller gets a plain pointer that owns nothing; the target's list keeps the record alive.
  if (outRef) *outRef = handler.get();
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  // The pointer is looked up before it is followed, because the record may have gone with its
  // target.
  if (!handler || !LiveHandlers().count(handler)) return paramErr;
  // Set before the record leaves the list, so that a dispatch already holding it in its chain
  // passes over it.
  handler->removed = true;
  OpaqueEventTargetRef* target = handler->target;
  if (!target) return noErr;
  handler->target = nullptr;
  auto& list = target->handlers;
  // Erasing releases the record; a dispatch that is running holds its own reference.
  list.erase(std::remove_if(list.begin(), list.end(), [handler](const auto& h) { return h.get() == handler; }),
             list.end());
  return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handler, UInt32 typeCount, const EventTypeSpec* types) {
  // The added types count from the next dispatch on, since a running one has already chosen its
  // handlers.
  if (!handler || !LiveHandlers().count(handler) || handler->removed || (typeCount && !types)) return paramErr;
  handler->types.insert(handler->types.end(), types, types + typeCount);
  return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event) {
  if (!call || !event) return paramErr;
  // Tells RunChain that the rest has run. With handlers A, B and C, when A calls this, B and C run
  // from here, and A's own status then ends the dispatch even if it is eventNotHandledErr;
  // otherwise B and C would run twice.
  call->passedOn = true;
  return RunChain(*call->chain, call->next, event);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (!event || !target) return paramErr;
  // The chain is fixed when the dispatch starts: handlers installed meanwhile wait for the next
  // event, and removed ones are skipped.
  std::vector<std::shared_ptr<OpaqueEventHandlerRef>> chain;
  // Handlers installed last come first within a target, and a target's handlers come before its
  // parent's.
  for (OpaqueEventTargetRef* t = target; t; t = t->parent)
    for (auto it = t->handlers.rbegin(); it != t->handlers.rend(); ++it)
      if (Matches(**it, event->eventClass, event->kind)) chain.push_back(*it);
  // Keeps the event alive for the whole chain even if a handler releases the sender's reference.
  RetainEvent(event);
  const OSStatus status = RunChain(chain, 0, event);
  ReleaseEvent(event);
  return status;
}

OSStatus ProcessHICommand(const HICommand* command) {
  if (!command) return paramErr;
  return toolbox::SendCommand(*command, nullptr);
}

EventQueueRef GetMainEventQueue() { return reinterpret_cast<EventQueueRef>(&MainQueue()); }
EventQueueRef GetCurrentEventQueue() { return GetMainEventQueue(); }

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
  if (!queue || !event) return paramErr;
  // The queue argument is only tested for null; every event goes to the one main queue.
  Queue& q = MainQueue();
  for (const auto& entry : q.events)
    if (entry.first == event) return eventAlreadyPostedErr;
  // The queue's own reference, given back by DeliverPostedEvents, so the poster may release the
  // event right away.
  RetainEvent(event);
  // Higher priorities go before lower ones; equal ones keep their order.
  auto at = std::find_if(q.events.begin(), q.events.end(), [priority](const auto& e) { return e.second < priority; });
  // With priorities 2, 1, 1 waiting, a new 2 goes in after the first entry and a new 1 at the end.
  q.events.insert(at, {event, priority});
  if (!q.deliveryPosted && Delivery()) {
    q.deliveryPosted = true;
    QCoreApplication::postEvent(Delivery(), new QEvent(QEvent::User));
  }
  return noErr;
}

UInt32 GetNumEventsInQueue(EventQueueRef queue) { return queue ? UInt32(MainQueue().events.size()) : 0; }

namespace toolbox {

// Each call with true needs one matching call with false.
void HoldEventDelivery(bool hold) { g_deliveryHeld += hold ? 1 : -1; }

int DeliverPostedEvents() {
  int delivered = 0;
  Queue& q = MainQueue();
  // Events posted while these are delivered wait for the next round, so a handler that posts
  // again cannot keep the loop here.
  std::size_t count = q.events.size();
  // The queue is tested as well as the count, because a handler may call this function itself and
  // empty the queue.
  while (count-- > 0 && !q.events.empty()) {
    EventRef event = q.events.front().first;
    // Taken out before dispatch, so its handler can post the same event again without
    // eventAlreadyPostedErr, and a nested delivery does not send it twice.
    q.events.pop_front();
    WindowRef window = nullptr;
    // The result is not needed: when the parameter is missing, `window` stays null. The window is
    // checked again at delivery, since it may have been disposed of while the event waited; an
    // unknown one sends the event to the application target.
    GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    EventTargetRef target = IsKnownWindow(window) ? GetWindowEventTarget(window) : GetApplicationEventTarget();
    SendEventToEventTarget(event, target);
    ReleaseEvent(event);
    ++delivered;
  }
  return delivered;
}

}  // namespace toolbox
