// Windows on Qt widgets built from Qt Designer files, each with a toolbox port of its
// content's size and an event target.
#include "toolbox/MacWindows.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QUiLoader>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolbox/Displays.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/QuickDraw.h"
#include "toolbox/internal/WindowsImpl.h"

struct OpaqueWindowGroupRef {
  WindowClass windowClass;
};

namespace {

std::function<void(WindowRef, float)> g_alphaObserver;

OpaqueWindowGroupRef& FloatingGroup() {
  static OpaqueWindowGroupRef group{kFloatingWindowClass};
  return group;
}

OpaqueWindowGroupRef& DocumentGroup() {
  static OpaqueWindowGroupRef group{kDocumentWindowClass};
  return group;
}

std::string Utf8(CFStringRef s) {
  if (!s) return {};
  std::string out(std::size_t(CFStringGetLength(s)) * 4 + 1, '\0');
  if (!CFStringGetCString(s, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8)) return {};
  out.resize(std::strlen(out.c_str()));
  return out;
}

SInt16 Clamp16(int v) { return SInt16(std::clamp(v, -32768, 32767)); }

Rect ToRect(const QRect& r) {
  return Rect{Clamp16(r.top()), Clamp16(r.left()), Clamp16(r.top() + r.height()), Clamp16(r.left() + r.width())};
}

QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
}

WindowClass ClassFromName(const QString& name) {
  static const std::pair<const char*, WindowClass> table[] = {
      {"document", kDocumentWindowClass}, {"floating", kFloatingWindowClass},  {"utility", kUtilityWindowClass},
      {"toolbar", kToolbarWindowClass},   {"plain", kPlainWindowClass},        {"overlay", kOverlayWindowClass},
      {"sheet", kSheetWindowClass},       {"modal", kMovableModalWindowClass}, {"alert", kMovableAlertWindowClass},
  };
  for (const auto& [text, value] : table)
    if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return value;
  return kDocumentWindowClass;
}

Qt::WindowFlags FlagsForClass(WindowClass windowClass) {
  switch (windowClass) {
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kToolbarWindowClass: return Qt::Tool;
    case kPlainWindowClass:
    case kOverlayWindowClass: return Qt::Tool | Qt::FramelessWindowHint;
    case kSheetWindowClass: return Qt::Sheet;
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kAlertWindowClass:
    case kMovableAlertWindowClass: return Qt::Dialog;
    default: return Qt::Window;
  }
}

bool IsFloating(WindowRef w) {
  return w->group == &FloatingGroup() || w->windowClass == kFloatingWindowClass ||
         w->windowClass == kUtilityWindowClass || w->windowClass == kToolbarWindowClass ||
         w->windowClass == kOverlayWindowClass;
}

// Lays out a hidden window's children for its present size: Qt does so only when it is shown,
// but control bounds are read (and GL views sized) while it is hidden.
void LayOutHidden(QWidget* widget) {
  if (widget && !widget->isVisible() && widget->layout()) {
    widget->layout()->activate();
    widget->layout()->setGeometry(widget->rect());
  }
}

// The content's rectangle in global coordinates.
QRect ContentRect(WindowRef w) {
  QWidget* top = w->widget;
  QWidget* content = w->content;
  if (!top) return QRect(0, 0, 1, 1);
  const QRect geometry = top->geometry();
  if (!content || content == top) return geometry;
  return QRect(geometry.topLeft() + content->mapTo(top, QPoint(0, 0)), content->size());
}

QRect StructureRect(WindowRef w) {
  QWidget* top = w->widget;
  return top ? top->frameGeometry() : QRect(0, 0, 1, 1);
}

// Places the window so that its content covers `target` (global coordinates).  A new origin
// is the program's choice of place.
void SetContentRect(WindowRef w, const QRect& target) {
  QWidget* top = w->widget;
  if (!top) return;
  const QRect content = ContentRect(w);
  if (target.topLeft() != content.topLeft()) w->placed = true;
  const QRect geometry = top->geometry();
  const QRect next(geometry.left() + target.left() - content.left(), geometry.top() + target.top() - content.top(),
                   geometry.width() + target.width() - content.width(),
                   geometry.height() + target.height() - content.height());
  top->setGeometry(next);
  LayOutHidden(top);
}

// The windows that get a first place: those the window manager gives a title bar.  Plain and
// overlay windows are placed by the program, sheets hang from their parent, and a host's own
// window is the host's.
bool TakesFirstPlace(WindowRef w) {
  if (!w->ownsWidget) return false;
  switch (w->windowClass) {
    case kPlainWindowClass:
    case kOverlayWindowClass:
    case kSheetWindowClass: return false;
    default: return true;
  }
}

// The host's window that first places are beside: the first shown window a host made a
// toolbox window.
WindowRef AnchorWindow() {
  for (WindowRef w : toolbox::AllWindows())
    if (!w->ownsWidget && w->widget && toolbox::IsShown(w)) return w;
  return nullptr;
}

// The window manager's frame around a top-level widget; none while it is not known (a window
// never shown, or no window manager).
QMargins FrameMargins(const QWidget* top) {
  const QRect g = top->geometry(), f = top->frameGeometry();
  return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The frame of a window not yet shown is taken to be like the host window's, which the window
// manager has framed by then.
QMargins ExpectedFrameMargins(const QWidget* top, const QWidget* like) {
  const QMargins own = FrameMargins(top);
  if (!own.isNull() || !like) return own;
  return FrameMargins(like);
}

// The part of the screen windows may take (without panels and docks) where `at` lies.
QRect AvailableArea(const QWidget* near, QPoint at) {
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen && near) screen = near->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// `frame` moved as little as it takes to lie inside `area`; one larger than the area keeps its
// top-left corner, and so its title bar, inside it.
QRect KeptInside(QRect frame, const QRect& area) {
  if (area.isEmpty()) return frame;
  frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
  frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
  return frame;
}

// A first place for a frame of `size`: beside the host's frame, on its right and else on its
// left, level with its content (so below its menu bar) or else higher up, in the first gap
// the column leaves among `others`; and when neither side has room on the screen, over the
// host's content, below its menu bar, a step away from any of `others` opened at the same
// place.  Always inside `area`.
QRect FirstFrame(QSize size, const QRect& hostFrame, const QRect& hostContent, const QRect& area,
                 const std::vector<QRect>& others) {
  constexpr int kGap = 8;
  auto free = [&](const QRect& r) {
    if (!area.contains(r) || r.intersects(hostFrame)) return false;
    for (const QRect& o : others)
      if (r.intersects(o)) return false;
    return true;
  };
  // The first free place of the column from `top` down, or an empty rectangle.
  auto column = [&](int left, int top) {
    QRect r(QPoint(left, top), size);
    for (bool moved = true; moved && r.bottom() <= area.bottom();) {
      moved = false;
      for (const QRect& o : others)
        if (r.intersects(o)) {
          r.moveTop(o.bottom() + 1 + kGap);
          moved = true;
        }
    }
    return free(r) ? r : QRect();
  };
  // The columns: next to the host on its right, then on its left, then further out beside
  // the windows already there.
  std::vector<int> lefts{hostFrame.right() + 1 + kGap, hostFrame.left() - kGap - size.width()};
  for (const QRect& o : others)
    if (o.left() > hostFrame.right()) lefts.push_back(o.right() + 1 + kGap);
  for (const QRect& o : others)
    if (o.right() < hostFrame.left()) lefts.push_back(o.left() - kGap - size.width());
  const int level = std::max(hostContent.top(), area.top());
  for (const int left : lefts)
    for (const int top : {level, area.top()}) {
      const QRect r = column(left, top);
      if (!r.isNull()) return r;
    }
  QRect over(QPoint(hostContent.center().x() - size.width() / 2, hostContent.top() + kGap), size);
  for (int step = 0; step < 12; ++step) {
    bool taken = false;
    for (const QRect& o : others)
      taken = taken || (std::abs(o.left() - over.left()) < kGap && std::abs(o.top() - over.top()) < kGap);
    if (!taken) break;
    over.translate(3 * kGap, 3 * kGap);
  }
  return KeptInside(over, area);
}

}  // namespace

namespace toolbox {

void PlaceFirst(WindowRef w, bool opening) {
  if (!IsKnownWindow(w) || w->placed || !w->widget || !TakesFirstPlace(w)) return;
  WindowRef anchor = AnchorWindow();
  if (!anchor || anchor == w) return;
  QWidget* top = w->widget;
  const QWidget* host = anchor->widget;
  const QMargins margins = ExpectedFrameMargins(top, host);
  const QRect hostFrame = host->frameGeometry();
  std::vector<QRect> others;
  if (opening)
    for (WindowRef o : AllWindows())
      if (o != w && o != anchor && o->widget && o->widget->isVisible()) others.push_back(StructureRect(o));
  const QRect frame = FirstFrame(top->size().grownBy(margins), hostFrame, ContentRect(anchor),
                                 AvailableArea(host, hostFrame.center()), others);
  const QRect geometry = frame.marginsRemoved(margins);
  if (geometry == top->geometry()) return;
  top->setGeometry(geometry);
  LayOutHidden(top);
  AnnounceBounds(w, 0);
}

void RaiseFloatingWindows(WindowRef host) {
  if (!IsKnownWindow(host) || !host->widget || !host->widget->windowHandle()) return;
  for (WindowRef w : AllWindows())
    if (w != host && IsFloating(w) && w->widget && w->widget->isVisible() && w->widget->windowHandle()) {
      w->widget->windowHandle()->setTransientParent(host->widget->windowHandle());
      w->widget->raise();
    }
}

QWidget* LoadWindowFile(const char* path, const char* who) {
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "%s: window file %s cannot be read\n", who, path);
    return nullptr;
  }
  QUiLoader loader;
  QWidget* root = loader.load(&file, nullptr);
  if (!root) {
    std::fprintf(stderr, "%s: window file %s is not a window file (%s)\n", who, path,
                 loader.errorString().toUtf8().constData());
    return nullptr;
  }
  return root;
}

std::vector<WindowRef>& AllWindows() {
  static std::vector<WindowRef> windows;
  return windows;
}

bool IsShown(WindowRef w) { return IsKnownWindow(w) && w->widget && (w->widget->isVisible() || w->shownOffscreen); }

bool IsKnownWindow(WindowRef window) {
  if (!window) return false;
  const auto& all = AllWindows();
  return std::find(all.begin(), all.end(), window) != all.end();
}

void MoveToFront(WindowRef window) {
  auto& all = AllWindows();
  auto it = std::find(all.begin(), all.end(), window);
  if (it == all.end()) return;
  all.erase(it);
  all.insert(all.begin(), window);
}

Rect ContentBounds(WindowRef window) { return ToRect(ContentRect(window)); }

void AnnounceBounds(WindowRef w, UInt32 attributes) {
  if (!IsKnownWindow(w) || !w->widget) return;
  const Rect now = ContentBounds(w);
  const Rect previous = w->announcedContent;
  if (now.top == previous.top && now.left == previous.left && now.bottom == previous.bottom &&
      now.right == previous.right)
    return;
  w->announcedContent = now;
  const bool sized =
      now.bottom - now.top != previous.bottom - previous.top || now.right - now.left != previous.right - previous.left;
  const bool moved = now.top != previous.top || now.left != previous.left;
  if (sized && w->ownsPort) ResizeWindowPort(w->port, now.right - now.left, now.bottom - now.top);
  if (sized) attributes |= kWindowBoundsChangeSizeChanged;
  if (moved) attributes |= kWindowBoundsChangeOriginChanged;
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, 0, 0, &event);
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
  SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
  SetEventParameter(event, kEventParamOriginalBounds, typeQDRectangle, sizeof previous, &previous);
  SetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, sizeof previous, &previous);
  SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof now, &now);
  SendEventToEventTarget(event, w->target.get());
  ReleaseEvent(event);
  // Windows nobody has placed yet keep to their first place beside the host's window.
  if (!w->ownsWidget) {
    const std::vector<WindowRef> all = AllWindows();
    for (WindowRef other : all)
      if (other != w && IsKnownWindow(other) && other->widget && !other->widget->isVisible()) PlaceFirst(other, false);
  }
}

bool SendToWindow(WindowRef window, EventRef event) {
  if (!IsKnownWindow(window)) return false;
  // The window may go while its handlers run; the target stays until the dispatch is over.
  std::shared_ptr<OpaqueEventTargetRef> target = window->target;
  return SendEventToEventTarget(event, target.get()) == noErr;
}

QWidget* WindowWidget(WindowRef window) { return IsKnownWindow(window) ? window->widget.data() : nullptr; }

WindowRef WindowOfWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  const QWidget* top = widget->window();
  for (WindowRef w : AllWindows())
    if (w->widget == top) return w;
  return nullptr;
}

WindowRef NewHostWindow(QWidget* window, QWidget* content, CGrafPtr port) {
  if (!window) return nullptr;
  if (WindowRef existing = WindowOfWidget(window)) return existing;
  auto* w = new OpaqueWindowPtr;
  w->widget = window;
  w->content = content ? content : window;
  w->ownsWidget = false;
  w->port = port;
  w->ownsPort = false;
  w->target = std::make_shared<OpaqueEventTargetRef>();
  w->target->parent = GetApplicationEventTarget();
  w->announcedContent = ContentBounds(w);
  AllWindows().insert(AllWindows().begin(), w);
  WatchWindow(w);
  return w;
}

void SetWindowShownOffscreen(WindowRef window, bool shown) {
  if (IsKnownWindow(window)) window->shownOffscreen = shown;
}

void SetHostWindowPort(WindowRef window, CGrafPtr port) {
  if (IsKnownWindow(window) && !window->ownsPort) window->port = port;
}

void SetWindowAlphaObserver(std::function<void(WindowRef, float)> observer) { g_alphaObserver = std::move(observer); }

}  // namespace toolbox

OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef name, WindowRef* outWindow) {
  if (!outWindow) return paramErr;
  *outWindow = nullptr;
  if (!nib) return resNotFound;
  if (!name) return paramErr;
  const std::string windowName = Utf8(name);
  const char* path = toolbox::NibPath(nib);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "Windows: no widget application, so window \"%s\" of %s cannot be made\n", windowName.c_str(),
                 path);
    return kIBCarbonRuntimeCantFindNibFile;
  }
  QWidget* root = toolbox::LoadWindowFile(path, "Windows");
  if (!root) return kIBCarbonRuntimeCantFindNibFile;
  const QString wanted = QString::fromStdString(windowName);
  QWidget* widget = nullptr;
  if (root->objectName() == wanted) {
    widget = root;
  } else {
    for (QObject* child : root->children())
      if (child->isWidgetType() && child->objectName() == wanted) {
        widget = static_cast<QWidget*>(child);
        break;
      }
  }
  if (!widget) {
    std::fprintf(stderr, "Windows: window file %s has no window \"%s\"\n", path, windowName.c_str());
    delete root;
    return kIBCarbonRuntimeCantFindObject;
  }
  const QRect designed = widget->geometry();
  const WindowClass windowClass = ClassFromName(widget->property("windowClass").toString());
  if (widget != root) {
    widget->setParent(nullptr);
    delete root;
  }
  // A program's own menu bar lies along the top of its first document window, above the
  // window's content, which the port alone covers.
  QWidget* top = widget;
  QMenuBar* bar = windowClass == kDocumentWindowClass ? toolbox::TakeProgramMenuBar() : nullptr;
  if (bar) {
    top = new QWidget;
    top->setWindowTitle(widget->windowTitle());
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    bar->show();
    layout->addWidget(widget);
    widget->setMinimumSize(widget->minimumSize().expandedTo(designed.size()));
  }
  const int barHeight = bar ? bar->sizeHint().height() : 0;
  top->setWindowFlags(FlagsForClass(windowClass));
  top->setGeometry(QRect(designed.topLeft(), designed.size().expandedTo(QSize(1, 1)) + QSize(0, barHeight)));
  top->setAttribute(Qt::WA_QuitOnClose, false);
  top->setAttribute(Qt::WA_DeleteOnClose, false);
  LayOutHidden(top);

  auto* w = new OpaqueWindowPtr;
  w->widget = top;
  w->content = widget;
  w->windowClass = windowClass;
  w->group = IsFloating(w) ? &FloatingGroup() : &DocumentGroup();
  w->port = toolbox::NewWindowPort(widget->width(), widget->height());
  w->target = std::make_shared<OpaqueEventTargetRef>();
  w->target->parent = GetApplicationEventTarget();
  w->announcedContent = toolbox::ContentBounds(w);
  toolbox::AllWindows().push_back(w);
  toolbox::PrepareControls(w);
  toolbox::WatchWindow(w);
  // Where the window opens unless the program puts it elsewhere: its place in the file is only
  // the designer's (the screen's corner, mostly).
  toolbox::PlaceFirst(w, false);
  if (widget->property("visibleAtLaunch").toBool()) ShowWindow(w);
  *outWindow = w;
  return noErr;
}

void DisposeWindow(WindowRef w) {
  if (!toolbox::IsKnownWindow(w)) return;
  auto& all = toolbox::AllWindows();
  all.erase(std::find(all.begin(), all.end(), w));
  for (WindowRef other : all)
    if (other->sheetParent == w) other->sheetParent = nullptr;
  toolbox::UnwatchWindow(w);
  if (w->ownsWidget && w->widget) {
    w->widget->hide();
    // Later, since the window may be disposed of from one of its own events.
    w->widget->deleteLater();
  }
  // A GL context still attached to the port must not draw into it any more; the caller
  // detaches it first (the plug-in never disposes of its windows).
  if (w->ownsPort) toolbox::DisposeWindowPort(w->port);
  delete w;
}

void ShowWindow(WindowRef w) {
  if (!toolbox::IsKnownWindow(w) || !w->widget) return;
  QWidget* widget = w->widget;
  if (IsFloating(w) && !widget->isVisible()) {
    // A floating window stays above the main window of the program: the window manager keeps
    // a window above the one it is transient for.
    for (WindowRef other : toolbox::AllWindows())
      if (other != w && !IsFloating(other) && other->widget && other->widget->isVisible() &&
          other->windowClass == kDocumentWindowClass) {
        widget->winId();
        other->widget->winId();
        if (widget->windowHandle() && other->widget->windowHandle())
          widget->windowHandle()->setTransientParent(other->widget->windowHandle());
        break;
      }
  }
  if (!w->placed && !widget->isVisible()) {
    toolbox::PlaceFirst(w, true);
    w->placed = true;
  }
  widget->show();
  toolbox::MoveToFront(w);
  toolbox::WatchWindow(w);
  toolbox::AnnounceBounds(w, 0);
}

void HideWindow(WindowRef w) {
  if (toolbox::IsKnownWindow(w) && w->widget) w->widget->hide();
}

Boolean IsWindowVisible(WindowRef w) { return toolbox::IsShown(w); }

OSStatus SetWindowAlpha(WindowRef w, float alpha) {
  if (!toolbox::IsKnownWindow(w)) return paramErr;
  w->alpha = std::clamp(alpha, 0.0f, 1.0f);
  if (w->widget) w->widget->setWindowOpacity(w->alpha);
  if (g_alphaObserver) g_alphaObserver(w, w->alpha);
  return noErr;
}

OSStatus GetWindowAlpha(WindowRef w, float* alpha) {
  if (!toolbox::IsKnownWindow(w) || !alpha) return paramErr;
  *alpha = w->alpha;
  return noErr;
}

CGrafPtr GetWindowPort(WindowRef w) { return toolbox::IsKnownWindow(w) ? w->port : nullptr; }

WindowRef GetWindowFromPort(CGrafPtr port) {
  if (!port) return nullptr;
  for (WindowRef w : toolbox::AllWindows())
    if (w->port == port) return w;
  return nullptr;
}

Rect* GetWindowPortBounds(WindowRef w, Rect* bounds) {
  if (!bounds) return nullptr;
  *bounds = Rect{0, 0, 0, 0};
  if (!toolbox::IsKnownWindow(w)) return bounds;
  const QRect content = ContentRect(w);
  *bounds = Rect{0, 0, Clamp16(content.height()), Clamp16(content.width())};
  return bounds;
}

OSStatus GetWindowBounds(WindowRef w, WindowRegionCode region, Rect* bounds) {
  if (!toolbox::IsKnownWindow(w) || !bounds) return paramErr;
  switch (region) {
    case kWindowStructureRgn: *bounds = ToRect(StructureRect(w)); return noErr;
    case kWindowContentRgn:
    case kWindowGlobalPortRgn: *bounds = ToRect(ContentRect(w)); return noErr;
    default: return paramErr;
  }
}

OSStatus SetWindowBounds(WindowRef w, WindowRegionCode region, const Rect* bounds) {
  if (!toolbox::IsKnownWindow(w) || !bounds || !w->widget) return paramErr;
  const QRect wanted = ToQRect(*bounds);
  switch (region) {
    case kWindowStructureRgn: {
      // The frame is the window manager's: keep its margins around the content.
      const QRect frame = StructureRect(w), content = ContentRect(w);
      SetContentRect(w, wanted.adjusted(content.left() - frame.left(), content.top() - frame.top(),
                                        content.right() - frame.right(), content.bottom() - frame.bottom()));
      break;
    }
    case kWindowContentRgn:
    case kWindowGlobalPortRgn: SetContentRect(w, wanted); break;
    default: return paramErr;
  }
  toolbox::AnnounceBounds(w, 0);
  return noErr;
}

OSStatus MoveWindowStructure(WindowRef w, SInt16 h, SInt16 v) {
  if (!toolbox::IsKnownWindow(w) || !w->widget) return paramErr;
  const QRect frame = StructureRect(w);
  Rect r{v, h, Clamp16(v + frame.height()), Clamp16(h + frame.width())};
  return SetWindowBounds(w, kWindowStructureRgn, &r);
}

void MoveWindow(WindowRef w, SInt16 h, SInt16 v, Boolean front) {
  if (!toolbox::IsKnownWindow(w)) return;
  const QRect content = ContentRect(w);
  const Rect r{v, h, Clamp16(v + content.height()), Clamp16(h + content.width())};
  SetWindowBounds(w, kWindowContentRgn, &r);
  if (front) SelectWindow(w);
}

void SizeWindow(WindowRef w, SInt16 width, SInt16 height, Boolean) {
  if (!toolbox::IsKnownWindow(w)) return;
  const QRect content = ContentRect(w);
  const Rect r{Clamp16(content.top()), Clamp16(content.left()), Clamp16(content.top() + height),
               Clamp16(content.left() + width)};
  SetWindowBounds(w, kWindowContentRgn, &r);
}

void SelectWindow(WindowRef w) {
  BringToFront(w);
  ActivateWindow(w, true);
}

void BringToFront(WindowRef w) {
  if (!toolbox::IsKnownWindow(w) || !w->widget) return;
  w->widget->raise();
  toolbox::MoveToFront(w);
}

OSStatus ActivateWindow(WindowRef w, Boolean activate) {
  if (!toolbox::IsKnownWindow(w) || !w->widget) return paramErr;
  if (activate && w->widget->isVisible()) w->widget->activateWindow();
  return noErr;
}

Boolean IsWindowActive(WindowRef w) { return toolbox::IsKnownWindow(w) && w->widget && w->widget->isActiveWindow(); }

Boolean IsWindowCollapsed(WindowRef w) { return toolbox::IsKnownWindow(w) && w->widget && w->widget->isMinimized(); }

OSStatus CollapseWindow(WindowRef w, Boolean collapse) {
  if (!toolbox::IsKnownWindow(w) || !w->widget) return paramErr;
  if (collapse)
    w->widget->showMinimized();
  else if (w->widget->isMinimized())
    w->widget->showNormal();
  return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef w, CFStringRef title) {
  if (!toolbox::IsKnownWindow(w) || !w->widget) return paramErr;
  w->widget->setWindowTitle(QString::fromStdString(Utf8(title)));
  return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef w, CFStringRef* title) {
  if (!title) return paramErr;
  *title = nullptr;
  if (!toolbox::IsKnownWindow(w) || !w->widget) return paramErr;
  *title = CFStringCreateWithCString(nullptr, w->widget->windowTitle().toUtf8().constData(), kCFStringEncodingUTF8);
  return noErr;
}

OSStatus GetWindowClass(WindowRef w, WindowClass* windowClass) {
  if (!toolbox::IsKnownWindow(w) || !windowClass) return paramErr;
  *windowClass = w->windowClass;
  return noErr;
}

WindowRef FrontWindow() {
  for (WindowRef w : toolbox::AllWindows())
    if (toolbox::IsShown(w)) return w;
  return nullptr;
}

WindowRef FrontNonFloatingWindow() {
  for (WindowRef w : toolbox::AllWindows())
    if (toolbox::IsShown(w) && !IsFloating(w)) return w;
  return nullptr;
}

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass) {
  switch (windowClass) {
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kToolbarWindowClass: return &FloatingGroup();
    default: return &DocumentGroup();
  }
}

OSStatus SetWindowGroup(WindowRef w, WindowGroupRef group) {
  if (!toolbox::IsKnownWindow(w) || !group || !w->widget) return paramErr;
  const bool wasFloating = IsFloating(w);
  w->group = group;
  if (IsFloating(w) != wasFloating) {
    // A window that changes layer gets the window type of its layer; Qt hides it meanwhile.
    const bool visible = w->widget->isVisible();
    Qt::WindowFlags flags = w->widget->windowFlags() & ~Qt::WindowType_Mask;
    flags |= IsFloating(w) ? Qt::Tool : FlagsForClass(w->windowClass) & Qt::WindowType_Mask;
    w->widget->setWindowFlags(flags);
    if (visible) ShowWindow(w);
  }
  return noErr;
}

WindowGroupRef GetWindowGroup(WindowRef w) { return toolbox::IsKnownWindow(w) ? w->group : nullptr; }

OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent) {
  if (!toolbox::IsKnownWindow(sheet) || !toolbox::IsKnownWindow(parent) || !sheet->widget || !parent->widget)
    return paramErr;
  sheet->sheetParent = parent;
  // A sheet hangs from the top of its parent's content, centred, and keeps the parent from
  // input while it is shown.
  const QRect content = ContentRect(parent), own = ContentRect(sheet);
  QRect place(content.left() + (content.width() - own.width()) / 2, content.top(), own.width(), own.height());
  // All of it on the parent's screen, its title bar included.
  const QMargins margins = ExpectedFrameMargins(sheet->widget, parent->widget);
  const QRect frame = place.marginsAdded(margins);
  place = KeptInside(frame, AvailableArea(parent->widget, content.center())).marginsRemoved(margins);
  SetContentRect(sheet, place);
  sheet->widget->winId();
  parent->widget->winId();
  if (sheet->widget->windowHandle() && parent->widget->windowHandle())
    sheet->widget->windowHandle()->setTransientParent(parent->widget->windowHandle());
  sheet->widget->setWindowModality(Qt::WindowModal);
  ShowWindow(sheet);
  return noErr;
}

OSStatus HideSheetWindow(WindowRef sheet) {
  if (!toolbox::IsKnownWindow(sheet) || !sheet->widget) return paramErr;
  sheet->widget->hide();
  sheet->sheetParent = nullptr;
  return noErr;
}

OSStatus GetWindowGreatestAreaDevice(WindowRef w, WindowRegionCode region, GDHandle* outDevice, Rect* outDeviceRect) {
  if (!toolbox::IsKnownWindow(w)) return paramErr;
  Rect bounds{0, 0, 0, 0};
  if (GetWindowBounds(w, region, &bounds) != noErr) GetWindowBounds(w, kWindowStructureRgn, &bounds);
  // One handle per display, stable for the life of the process.
  static GDevice* devices[16] = {};
  CGDirectDisplayID displays[16];
  CGDisplayCount count = 0;
  CGGetActiveDisplayList(16, displays, &count);
  CGDirectDisplayID best = CGMainDisplayID();
  long bestArea = -1;
  for (CGDisplayCount i = 0; i < count; ++i) {
    const CGRect d = CGDisplayBounds(displays[i]);
    const long width =
        std::min<long>(bounds.right, long(d.origin.x + d.size.width)) - std::max<long>(bounds.left, long(d.origin.x));
    const long height =
        std::min<long>(bounds.bottom, long(d.origin.y + d.size.height)) - std::max<long>(bounds.top, long(d.origin.y));
    const long area = width > 0 && height > 0 ? width * height : 0;
    if (area > bestArea && area > 0) {
      bestArea = area;
      best = displays[i];
    }
  }
  const CGRect d = CGDisplayBounds(best);
  if (outDeviceRect)
    *outDeviceRect = Rect{Clamp16(int(d.origin.y)), Clamp16(int(d.origin.x)), Clamp16(int(d.origin.y + d.size.height)),
                          Clamp16(int(d.origin.x + d.size.width))};
  if (outDevice) *outDevice = &devices[std::min<CGDirectDisplayID>(best, 15)];
  return noErr;
}
