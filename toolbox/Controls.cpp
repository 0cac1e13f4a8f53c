// Controls are the widgets of a toolbox window that carry a `signature` property; each gets
// one control record, owned by its window, on first lookup.
#include "toolbox/Controls.h"

#include <QVariant>
#include <algorithm>

#include "toolbox/WindowsImpl.h"

namespace {

// The widget's signature, or 0 when it has none of exactly four Latin-1 characters.
OSType SignatureOf(const QWidget* widget) {
  const QVariant value = widget->property("signature");
  if (!value.isValid()) return 0;
  const QString text = value.toString();
  if (text.size() != 4) return 0;
  OSType code = 0;
  for (QChar c : text) {
    if (c.unicode() > 0xFF) return 0;
    code = (code << 8) | OSType(c.unicode());
  }
  return code;
}

SInt32 IdOf(const QWidget* widget) { return widget->property("controlId").toInt(); }

QWidget* ContentOf(ControlRef control) {
  if (!control || !control->widget || !toolbox::IsKnownWindow(control->window)) return nullptr;
  return control->window->content;
}

}  // namespace

namespace toolbox {

ControlRef ControlOfWidget(WindowRef window, QWidget* widget) {
  auto& slot = window->controls[widget];
  if (!slot) {
    slot = std::make_unique<OpaqueControlRef>();
    slot->widget = widget;
    slot->window = window;
    slot->id = ControlID{SignatureOf(widget), IdOf(widget)};
    slot->target = std::make_shared<OpaqueEventTargetRef>();
    slot->target->parent = window->target.get();
  }
  return slot.get();
}

}  // namespace toolbox

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  if (!id || !outControl || !toolbox::IsKnownWindow(window) || !window->content) return paramErr;
  if (id->signature == 0) return errUnknownControl;
  for (QWidget* widget : window->content->findChildren<QWidget*>()) {
    if (SignatureOf(widget) == id->signature && IdOf(widget) == id->id) {
      *outControl = toolbox::ControlOfWidget(window, widget);
      return noErr;
    }
  }
  return errUnknownControl;
}

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  if (!bounds) return nullptr;
  *bounds = Rect{0, 0, 0, 0};
  QWidget* content = ContentOf(control);
  if (!content) return bounds;
  const QPoint at = control->widget->mapTo(content, QPoint(0, 0));
  const QSize size = control->widget->size();
  *bounds = Rect{SInt16(at.y()), SInt16(at.x()), SInt16(at.y() + size.height()), SInt16(at.x() + size.width())};
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
  QWidget* content = ContentOf(control);
  if (!content || !bounds) return;
  QWidget* widget = control->widget;
  QWidget* parent = widget->parentWidget();
  const QPoint inContent(bounds->left, bounds->top);
  const QPoint at = parent && parent != content ? parent->mapFrom(content, inContent) : inContent;
  widget->setGeometry(QRect(at, QSize(std::max(0, bounds->right - bounds->left), std::max(0, bounds->bottom - bounds->top))));
}

WindowRef GetControlOwner(ControlRef control) { return control ? control->window : nullptr; }

OSStatus GetControlID(ControlRef control, ControlID* id) {
  if (!control || !id) return paramErr;
  *id = control->id;
  return noErr;
}
