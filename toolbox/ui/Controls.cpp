// Controls are the widgets of a toolbox window that carry a `signature` (or a `command`)
// property; each gets one control record, owned by its window, on first lookup.  Values, ranges
// and text map onto the widget kinds Qt has.
#include "toolbox/Controls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVariant>
#include <algorithm>
#include <cstring>

#include "toolbox/internal/WindowsImpl.h"

namespace {

// A four-character property, or 0 when it is not exactly four Latin-1 characters.
OSType CodeProperty(const QObject* object, const char* name) {
  // An unset property gives 0 too, so callers can read 0 as "no signature" or "no command".
  const QVariant value = object->property(name);
  if (!value.isValid()) return 0;
  const QString text = value.toString();
  if (text.size() != 4) return 0;
  OSType code = 0;
  for (QChar c : text) {
    // A larger character would not fit its byte and would spill into those shifted in before it.
    if (c.unicode() > 0xFF) return 0;
    // The first character ends up in the highest byte: "wind" gives 0x77696E64.
    code = (code << 8) | OSType(c.unicode());
  }
  return code;
}

// A widget without the property, or with one that is no number, has ID 0.
SInt32 IdOf(const QWidget* widget) { return widget->property("controlId").toInt(); }

// The widget families that differ in where value and range live. Other takes what has no number of
// its own, such as push buttons, labels and line edits; there the control record holds them.
enum class Kind { Slider, SpinBox, Progress, CheckBox, Toggle, Popup, Tabs, Other };

// The order matters: a check box is also a checkable QAbstractButton, and only the earlier test
// gives it its third state. Radio buttons and checkable push buttons become Toggle, plain push
// buttons fall through to Other.
Kind KindOf(QWidget* w) {
  if (qobject_cast<QAbstractSlider*>(w)) return Kind::Slider;
  if (qobject_cast<QSpinBox*>(w)) return Kind::SpinBox;
  if (qobject_cast<QProgressBar*>(w)) return Kind::Progress;
  if (qobject_cast<QCheckBox*>(w)) return Kind::CheckBox;
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) return Kind::Toggle;
  if (qobject_cast<QComboBox*>(w)) return Kind::Popup;
  if (qobject_cast<QTabWidget*>(w)) return Kind::Tabs;
  return Kind::Other;
}

// The gate for nearly all accessors below: a null control, a missing widget or a window that is no
// longer known gives null, which they turn into 0, null, paramErr or no action.
QWidget* WidgetOf(ControlRef c) {
  if (!c || !c->widget || !toolbox::IsKnownWindow(c->window)) return nullptr;
  return c->widget;
}

// The widget whose top left corner is the origin of control bounds.
QWidget* ContentOf(ControlRef control) { return WidgetOf(control) ? control->window->content.data() : nullptr; }

// QComboBox::insertSeparator marks its rows with this text under this role, so the test finds the
// rows made by MakeSeparators.
bool IsSeparator(QComboBox* combo, int index) {
  return combo->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

// Pop-ups and tabs count from 1, so an empty pop-up has the range 1 to 0.
SInt32 Minimum(ControlRef c) {
  QWidget* w = WidgetOf(c);
  if (!w) return 0;
  switch (KindOf(w)) {
    case Kind::Slider: return static_cast<QAbstractSlider*>(w)->minimum();
    case Kind::SpinBox: return static_cast<QSpinBox*>(w)->minimum();
    case Kind::Progress: return static_cast<QProgressBar*>(w)->minimum();
    case Kind::CheckBox:
    case Kind::Toggle: return 0;
    case Kind::Popup:
    case Kind::Tabs: return 1;
    case Kind::Other: return c->minimum;
  }
  return 0;
}

// A check box reaches 2 because 2 is the mixed state. Separators count as pop-up items, so item
// numbers match row positions.
SInt32 Maximum(ControlRef c) {
  QWidget* w = WidgetOf(c);
  if (!w) return 0;
  switch (KindOf(w)) {
    case Kind::Slider: return static_cast<QAbstractSlider*>(w)->maximum();
    case Kind::SpinBox: return static_cast<QSpinBox*>(w)->maximum();
    case Kind::Progress: return static_cast<QProgressBar*>(w)->maximum();
    case Kind::CheckBox: return 2;
    case Kind::Toggle: return 1;
    case Kind::Popup: return static_cast<QComboBox*>(w)->count();
    case Kind::Tabs: return static_cast<QTabWidget*>(w)->count();
    case Kind::Other: return c->maximum;
  }
  return 0;
}

SInt32 Value(ControlRef c) {
  QWidget* w = WidgetOf(c);
  if (!w) return 0;
  switch (KindOf(w)) {
    case Kind::Slider: return static_cast<QAbstractSlider*>(w)->value();
    case Kind::SpinBox: return static_cast<QSpinBox*>(w)->value();
    case Kind::Progress: return static_cast<QProgressBar*>(w)->value();
    case Kind::CheckBox:
      // Qt numbers the states differently (mixed 1, checked 2), so a plain cast would swap the
      // two.
      switch (static_cast<QCheckBox*>(w)->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
      }
    case Kind::Toggle: return static_cast<QAbstractButton*>(w)->isChecked() ? 1 : 0;
    // A kept value wins over the row shown. Without one, no selection is index -1 and reads as 0.
    case Kind::Popup: return c->holdsValue ? c->value : static_cast<QComboBox*>(w)->currentIndex() + 1;
    case Kind::Tabs: return static_cast<QTabWidget*>(w)->currentIndex() + 1;
    case Kind::Other: return c->value;
  }
  return 0;
}

// Sliders and spin boxes clamp the value to their own range and tabs ignore a number without a
// page. Check boxes, toggles and Other are clamped here.
void SetValue(ControlRef c, SInt32 value) {
  QWidget* w = WidgetOf(c);
  if (!w) return;
  switch (KindOf(w)) {
    case Kind::Slider: static_cast<QAbstractSlider*>(w)->setValue(value); break;
    case Kind::SpinBox: static_cast<QSpinBox*>(w)->setValue(value); break;
    case Kind::Progress: static_cast<QProgressBar*>(w)->setValue(value); break;
    case Kind::CheckBox: {
      const SInt32 v = std::clamp(value, SInt32(0), SInt32(2));
      static_cast<QCheckBox*>(w)->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
      break;
    }
    case Kind::Toggle:
      static_cast<QAbstractButton*>(w)->setChecked(std::clamp(value, SInt32(0), SInt32(1)) != 0);
      break;
    case Kind::Popup: {
      // A value that names no item leaves the pop-up showing nothing; the value is kept, so
      // that it reads back as it was given.
      auto* combo = static_cast<QComboBox*>(w);
      // With the items "A", separator, "B", value 3 selects row 2, while value 2 names the
      // separator: the row becomes -1 and Value still answers 2.
      const bool item = value >= 1 && value <= combo->count() && !IsSeparator(combo, value - 1);
      combo->setCurrentIndex(item ? value - 1 : -1);
      c->holdsValue = !item;
      c->value = value;
      break;
    }
    case Kind::Tabs: {
      auto* tabs = static_cast<QTabWidget*>(w);
      if (value >= 1 && value <= tabs->count()) tabs->setCurrentIndex(value - 1);
      break;
    }
    // std::clamp needs minimum <= maximum; SetControlMinimum and SetControlMaximum keep that true
    // for the record.
    case Kind::Other: c->value = std::clamp(value, c->minimum, c->maximum); break;
  }
}

}  // namespace

// Buttons, group boxes and actions take '&' as the mark of a keyboard shortcut; control and
// menu texts are plain, so an ampersand is doubled on the way in and single marks dropped on
// the way out.
QString toolbox::WithoutMnemonics(const QString& text) {
  // "Save && &Quit" becomes "Save & Quit"; a single mark at the very end is dropped as well.
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        // Steps over the second half of the pair, which would otherwise be examined again as a
        // mark of its own.
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// "R&D" becomes "R&&D", which WithoutMnemonics turns back into "R&D".
QString toolbox::WithMnemonicsEscaped(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

namespace {

// False means the widget has no text this code knows, as with a slider or a pop-up; *text is then
// left alone and GetControlData answers errDataNotSupported.
bool TextOf(QWidget* w, QString* text) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    *text = e->text();
  else if (auto* l = qobject_cast<QLabel*>(w))
    *text = l->text();
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    *text = toolbox::WithoutMnemonics(b->text());
  else if (auto* g = qobject_cast<QGroupBox*>(w))
    *text = toolbox::WithoutMnemonics(g->title());
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    *text = p->toPlainText();
  else if (auto* t = qobject_cast<QTextEdit*>(w))
    *text = t->toPlainText();
  else
    return false;
  return true;
}

// Accepts the same widgets as TextOf, so text that can be set can be read back. A new widget type
// belongs in both.
bool SetTextOf(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    // Text such as "<Untitled>" is text, not markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    // Without the escaping, an ampersand in the text would vanish and make the next letter a
    // shortcut.
    b->setText(toolbox::WithMnemonicsEscaped(text));
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(toolbox::WithMnemonicsEscaped(text));
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(text);
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    t->setPlainText(text);
  } else {
    return false;
  }
  return true;
}

// Command 0 means the control sends none. The window is checked here because a signal can arrive
// when it is no longer known. The command goes to the window's target, not to the control's own,
// and carries no menu.
void SendControlCommand(ControlRef c) {
  if (!c->command || !toolbox::IsKnownWindow(c->window)) return;
  HICommand command{kHICommandFromControl, c->command, {nullptr, 0}};
  toolbox::SendCommand(command, c->window->target.get());
}

void CallAction(ControlRef c, ControlPartCode part) {
  if (c->action) c->action(c, part);
}

// Window files mark pop-up separators with items whose text is "-".
void MakeSeparators(QComboBox* combo) {
  // The IsSeparator test leaves finished separators alone, so a second run changes nothing.
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i) == QLatin1String("-") && !IsSeparator(combo, i)) {
      // Removing and inserting at the same index keeps the count, so the loop stays in step and
      // later items keep their numbers.
      combo->removeItem(i);
      combo->insertSeparator(i);
    }
}

}  // namespace

namespace toolbox {

ControlRef ControlOfWidget(WindowRef window, QWidget* widget) {
  // Indexing creates an empty slot for a new widget; later calls find it filled and return the
  // same pointer. Window and widget must not be null.
  auto& slot = window->controls[widget];
  if (!slot) {
    slot = std::make_unique<OpaqueControlRef>();
    slot->widget = widget;
    slot->window = window;
    // ID and command are read from the properties once. Later changes to the properties do not
    // reach the record.
    slot->id = ControlID{CodeProperty(widget, "signature"), IdOf(widget)};
    slot->command = CodeProperty(widget, "command");
    slot->target = std::make_shared<OpaqueEventTargetRef>();
    // The parent link is how events the control leaves unhandled can go on to its window.
    slot->target->parent = window->target.get();
    // Connected once per record, after the fields are filled; a second connection would send every
    // command twice.
    ConnectControl(slot.get());
  }
  return slot.get();
}

// The widget is the context object of each connection, so the connections end with it. The lambdas
// hold the bare record pointer, so the record has to last as long as the widget can send signals.
void ConnectControl(ControlRef c) {
  QWidget* w = c->widget;
  if (!w) return;
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    // Qt emits pressed before it toggles the button, so this still sees the state from before the
    // click.
    QObject::connect(button, &QAbstractButton::pressed, button, [c, button] {
      auto* box = qobject_cast<QCheckBox*>(button);
      // For a check box this is Qt's numbering (checked is 2), not the control value, so that it
      // can be cast straight back.
      c->stateAtPress = box ? int(box->checkState()) : int(button->isChecked());
    });
    QObject::connect(button, &QAbstractButton::clicked, button, [c, button] {
      const QVariant autoToggle = button->property("autoToggle");
      // Only an autoToggle property that is present and false undoes Qt's toggle. An unchecked box
      // is then checked by Qt, set back to unchecked here, and reads 0 when the command is sent,
      // leaving the new value to the program.
      if (button->isCheckable() && autoToggle.isValid() && !autoToggle.toBool()) {
        // Keeps the step back from emitting toggle signals of its own.
        const QSignalBlocker block(button);
        if (auto* box = qobject_cast<QCheckBox*>(button))
          box->setCheckState(Qt::CheckState(c->stateAtPress));
        else
          button->setChecked(c->stateAtPress != 0);
      }
      SendControlCommand(c);
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so SetValue sends no
    // command.
    QObject::connect(combo, &QComboBox::activated, combo, [c](int) {
      // The user's choice replaces a kept value; otherwise Value would go on answering the old
      // number.
      c->holdsValue = false;
      SendControlCommand(c);
    });
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
    // This signal comes before the value changes, so the flag is already up when the valueChanged
    // lambda runs. Plain moves are left out because drags are recognised by the slider being down.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [c](int action) {
      if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction) c->userAction = true;
    });
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [c, slider](int) {
      // During a drag the action runs for each new value, but the command waits for
      // sliderReleased.
      if (slider->isSliderDown()) {
        CallAction(c, kControlIndicatorPart);
      } else if (c->userAction) {
        // A step or a page from the keyboard or a click beside the knob: tracked and done.
        c->userAction = false;
        // The flag is lowered before this call, so a value set by the action itself does not count
        // as another user step.
        CallAction(c, kControlPageUpPart);
        SendControlCommand(c);
      }
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [c] { SendControlCommand(c); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // Sent when the user presses Return or leaves the field, not for each key.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [c] { SendControlCommand(c); });
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    QObject::connect(spin, &QSpinBox::editingFinished, spin, [c] { SendControlCommand(c); });
  }
}

// Creating the record also connects the signals, so a widget with a command but no record would
// stay silent. Widgets with only a signature wait for GetControlByID.
void PrepareControls(WindowRef window) {
  if (!window->content) return;
  for (QComboBox* combo : window->content->findChildren<QComboBox*>()) MakeSeparators(combo);
  // Widgets that send commands need their record from the start, looked up or not.
  for (QWidget* widget : window->content->findChildren<QWidget*>())
    if (CodeProperty(widget, "command")) ControlOfWidget(window, widget);
}

}  // namespace toolbox

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
  // Cleared before the checks, so every failure leaves the caller with null.
  if (outControl) *outControl = nullptr;
  if (!id || !outControl || !toolbox::IsKnownWindow(window) || !window->content) return paramErr;
  // Widgets without a signature also read as 0, so a search for 0 would match one of them.
  if (id->signature == 0) return errUnknownControl;
  // Searches children at every depth on each call. If two share signature and ID, the first found
  // wins.
  for (QWidget* widget : window->content->findChildren<QWidget*>()) {
    if (CodeProperty(widget, "signature") == id->signature && IdOf(widget) == id->id) {
      *outControl = toolbox::ControlOfWidget(window, widget);
      return noErr;
    }
  }
  return errUnknownControl;
}

// Does not go through WidgetOf, so the owner can be read even when the widget is gone.
WindowRef GetControlOwner(ControlRef control) { return control ? control->window : nullptr; }

OSStatus GetControlID(ControlRef control, ControlID* id) {
  if (!control || !id) return paramErr;
  *id = control->id;
  return noErr;
}

// Clamped, not cut: 70000 reads as 32767, where a bare cast would give 4464. GetControl32BitValue
// returns the full number.
SInt16 GetControlValue(ControlRef control) { return SInt16(std::clamp(Value(control), SInt32(-32768), SInt32(32767))); }
void SetControlValue(ControlRef control, SInt16 value) { SetValue(control, value); }
SInt32 GetControl32BitValue(ControlRef control) { return Value(control); }
void SetControl32BitValue(ControlRef control, SInt32 value) { SetValue(control, value); }
SInt16 GetControlMinimum(ControlRef control) {
  return SInt16(std::clamp(Minimum(control), SInt32(-32768), SInt32(32767)));
}
SInt16 GetControlMaximum(ControlRef control) {
  return SInt16(std::clamp(Maximum(control), SInt32(-32768), SInt32(32767)));
}

void SetControlMinimum(ControlRef control, SInt16 minimum) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  switch (KindOf(w)) {
    case Kind::Slider: static_cast<QAbstractSlider*>(w)->setMinimum(minimum); break;
    case Kind::SpinBox: static_cast<QSpinBox*>(w)->setMinimum(minimum); break;
    case Kind::Progress: static_cast<QProgressBar*>(w)->setMinimum(minimum); break;
    case Kind::Other:
      control->minimum = minimum;
      // The new minimum pushes the maximum up before the value is clamped. With range 0 to 10 and
      // value 5, a minimum of 20 makes all three 20.
      control->maximum = std::max(control->maximum, control->minimum);
      control->value = std::clamp(control->value, control->minimum, control->maximum);
      break;
    default: break;  // the range of check boxes, pop-ups and tabs is their items
  }
}

void SetControlMaximum(ControlRef control, SInt16 maximum) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  switch (KindOf(w)) {
    case Kind::Slider: static_cast<QAbstractSlider*>(w)->setMaximum(maximum); break;
    case Kind::SpinBox: static_cast<QSpinBox*>(w)->setMaximum(maximum); break;
    case Kind::Progress: static_cast<QProgressBar*>(w)->setMaximum(maximum); break;
    case Kind::Other:
      control->maximum = maximum;
      // The mirror case: with range 10 to 20 and value 15, a maximum of 5 makes all three 5.
      control->minimum = std::min(control->minimum, control->maximum);
      control->value = std::clamp(control->value, control->minimum, control->maximum);
      break;
    default: break;
  }
}

OSErr SetControlData(ControlRef control, ControlPartCode, ResType tag, Size size, const void* data) {
  QWidget* w = WidgetOf(control);
  if (!w || !data) return paramErr;
  if (tag != kControlEditTextCFStringTag || size < Size(sizeof(CFStringRef))) return errDataNotSupported;
  // `data` points to the string reference, not to characters. The string is only read and stays
  // the caller's; a null reference sets empty text.
  CFStringRef string = *static_cast<const CFStringRef*>(data);
  std::string utf8;
  if (string) {
    // The length counts UTF-16 units, none of which needs more than four bytes in UTF-8. Three
    // units get 13 bytes, including the terminator.
    utf8.assign(std::size_t(CFStringGetLength(string)) * 4 + 1, '\0');
    CFStringGetCString(string, utf8.data(), CFIndex(utf8.size()), kCFStringEncodingUTF8);
    // Drops the unused tail, whose zeros would otherwise become part of the text.
    utf8.resize(std::strlen(utf8.c_str()));
  }
  return SetTextOf(w, QString::fromStdString(utf8)) ? OSErr(noErr) : OSErr(errDataNotSupported);
}

OSErr GetControlData(ControlRef control, ControlPartCode, ResType tag, Size bufferSize, void* buffer,
                     Size* actualSize) {
  QWidget* w = WidgetOf(control);
  if (!w) return paramErr;
  QString text;
  if (tag != kControlEditTextCFStringTag || !TextOf(w, &text)) return errDataNotSupported;
  // Set before the buffer is looked at, so a caller can pass a null buffer to ask for the size
  // alone.
  if (actualSize) *actualSize = sizeof(CFStringRef);
  if (!buffer) return noErr;
  // On success the buffer receives a newly created string, which the caller must release.
  if (bufferSize < Size(sizeof(CFStringRef))) return paramErr;
  *static_cast<CFStringRef*>(buffer) =
      CFStringCreateWithCString(nullptr, text.toUtf8().constData(), kCFStringEncodingUTF8);
  return noErr;
}

void ShowControl(ControlRef control) {
  if (QWidget* w = WidgetOf(control)) w->setVisible(true);
}

void HideControl(ControlRef control) {
  if (QWidget* w = WidgetOf(control)) w->setVisible(false);
}

Boolean IsControlVisible(ControlRef control) {
  QWidget* w = WidgetOf(control);
  // Asks about visibility within the window, so a control in a hidden window can still count as
  // visible, while one on a tab page that is not in front does not.
  return w && w->isVisibleTo(w->window());
}

OSErr EnableControl(ControlRef control) {
  QWidget* w = WidgetOf(control);
  if (!w) return paramErr;
  // A control inside a disabled parent stays disabled in Qt, so IsControlEnabled can still answer
  // false after this.
  w->setEnabled(true);
  return noErr;
}

OSErr DisableControl(ControlRef control) {
  QWidget* w = WidgetOf(control);
  if (!w) return paramErr;
  w->setEnabled(false);
  return noErr;
}

Boolean IsControlEnabled(ControlRef control) {
  QWidget* w = WidgetOf(control);
  return w && w->isEnabled();
}

void Draw1Control(ControlRef control) {
  QWidget* w = WidgetOf(control);
  // Paints at once instead of waiting for the event loop, and only when the widget is really on
  // screen.
  if (w && w->isVisible()) w->repaint();
}

// Bounds are in content coordinates, ordered top, left, bottom, right: a widget at x 10, y 20, 80
// wide and 22 high gives {20, 10, 42, 90}. A control that is gone gives all zeros.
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
  // Qt places a widget relative to its parent. In a group box at (100, 50) of the content, left
  // 110 and top 70 become (10, 20).
  const QPoint at = parent && parent != content ? parent->mapFrom(content, inContent) : inContent;
  widget->setGeometry(
      QRect(at, QSize(std::max(0, bounds->right - bounds->left), std::max(0, bounds->bottom - bounds->top))));
}

// Keeps the size: {20, 10, 42, 90} moved to h 30, v 40 becomes {40, 30, 62, 110}. For a control
// that is gone the zero rectangle is harmless, since SetControlBounds then does nothing.
void MoveControl(ControlRef control, SInt16 h, SInt16 v) {
  Rect r;
  GetControlBounds(control, &r);
  const Rect moved{v, h, SInt16(v + r.bottom - r.top), SInt16(h + r.right - r.left)};
  SetControlBounds(control, &moved);
}

// The top left corner stays; a negative width or height ends as 0 in SetControlBounds.
void SizeControl(ControlRef control, SInt16 width, SInt16 height) {
  Rect r;
  GetControlBounds(control, &r);
  const Rect sized{r.top, r.left, SInt16(r.top + height), SInt16(r.left + width)};
  SetControlBounds(control, &sized);
}

void SetControlReference(ControlRef control, SRefCon reference) {
  // Only the pointer is stored; what it refers to remains the caller's to manage.
  if (WidgetOf(control)) control->reference = reference;
}

SRefCon GetControlReference(ControlRef control) { return WidgetOf(control) ? control->reference : nullptr; }

void SetControlAction(ControlRef control, ControlActionUPP action) {
  // A null action switches the calls off, as CallAction tests for it.
  if (WidgetOf(control)) control->action = action;
}

ControlActionUPP GetControlAction(ControlRef control) { return WidgetOf(control) ? control->action : nullptr; }

// A control without a command gives 0 and noErr.
OSStatus GetControlCommandID(ControlRef control, UInt32* command) {
  if (!WidgetOf(control) || !command) return paramErr;
  *command = control->command;
  return noErr;
}

OSStatus SetControlCommandID(ControlRef control, UInt32 command) {
  if (!WidgetOf(control)) return paramErr;
  // SendControlCommand reads this field at each signal, so a change works for existing connections
  // and 0 silences the control. A control that had no command was connected too, when its record
  // was made.
  control->command = command;
  return noErr;
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
  QWidget* w = WidgetOf(control);
  return w && KindOf(w) == Kind::Popup ? toolbox::PopupMenuOf(w) : nullptr;
}

OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style) {
  QWidget* w = WidgetOf(control);
  if (!w || !style) return paramErr;
  // Starts from the widget's present font, so parts whose flag is not set stay as they are; the
  // palette below is treated likewise.
  QFont font = w->font();
  if (style->flags & kControlUseFontMask) {
    // A font set in pixels reports -1 as its point size, hence the fallback to 10. Sizes scale
    // from the base: with 10, the small font is 10 * 11 / 13, about 8.5 points.
    const qreal base = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10.0;
    // The system font in the sizes the Mac has for controls: 13, 11, 12 and 9 points.
    switch (style->font) {
      case kControlFontBigSystemFont: font.setPointSizeF(base); break;
      case kControlFontSmallSystemFont: font.setPointSizeF(base * 11.0 / 13.0); break;
      case kControlFontSmallBoldSystemFont:
        font.setPointSizeF(base * 11.0 / 13.0);
        font.setBold(true);
        break;
      case kControlFontViewSystemFont: font.setPointSizeF(base * 12.0 / 13.0); break;
      case kControlFontMiniSystemFont: font.setPointSizeF(base * 9.0 / 13.0); break;
      default: break;
    }
  }
  // Comes after the system font choice, so an explicit size wins over it.
  if ((style->flags & kControlUseSizeMask) && style->size > 0) font.setPointSize(style->size);
  if (style->flags & kControlUseFaceMask) {
    // The bits replace the whole face, so a style of 0 also takes away the bold of the small bold
    // system font.
    font.setBold(style->style & 1);
    font.setItalic(style->style & 2);
    font.setUnderline(style->style & 4);
  }
  w->setFont(font);
  QPalette palette = w->palette();
  // Mac colour channels have 16 bits and Qt's here 8, so the high byte is kept: 0x8000 becomes
  // 128.
  auto colour = [](const RGBColor& c) { return QColor(c.red >> 8, c.green >> 8, c.blue >> 8); };
  if (style->flags & kControlUseForeColorMask)
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(role, colour(style->foreColor));
  if (style->flags & kControlUseBackColorMask) {
    palette.setColor(QPalette::Window, colour(style->backColor));
    // A child widget does not normally paint its Window colour; without this the parent would show
    // through.
    w->setAutoFillBackground(true);
  }
  w->setPalette(palette);
  return noErr;
}
