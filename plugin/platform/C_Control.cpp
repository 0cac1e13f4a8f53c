#include "plugin/platform/C_Control.h"

#include <string>

#include "plugin/platform/Utilities.h"
#include "toolbox/Strings.h"
#include "toolbox/TextEncoding.h"

C_Control::C_Control() : m_Control(nullptr), m_ID{FOUR_CHAR_CODE("    "), 0}, m_Bound(0) {}

C_Control::~C_Control() {}

void C_Control::Init(WindowRef window, unsigned long signature, long id) {
  m_ID.signature = OSType(signature);
  m_ID.id = SInt32(id);
  m_Control = nullptr;
  GetControlByID(window, &m_ID, &m_Control);
  m_Bound = 1;
}

bool C_Control::Exists(WindowRef window, unsigned long signature, long id) {
  const ControlID wanted{OSType(signature), SInt32(id)};
  ControlRef found = nullptr;
  return GetControlByID(window, &wanted, &found) == noErr;
}

bool C_Control::Exists() { return m_Bound != 0; }

ControlRef C_Control::CtrlRef() { return m_Control; }

// The toolbox calls do nothing with a null control, which is what a control that was not
// found has; reads give 0.
void C_Control::Enable(bool on) {
  if (!m_Control) return;
  if (on)
    EnableControl(m_Control);
  else
    DisableControl(m_Control);
}

bool C_Control::Enable() { return m_Control && IsControlEnabled(m_Control); }

void C_Control::Show(bool on) {
  if (!m_Control) return;
  if (on)
    ShowControl(m_Control);
  else
    HideControl(m_Control);
}

int C_Control::Value() { return m_Control ? GetControlValue(m_Control) : 0; }

void C_Control::SetValue(int value) {
  if (m_Control) SetControlValue(m_Control, SInt16(value));
}

void C_Control::SetValue(const char* text) {
  if (!m_Control) return;
  CFStringRef string = CFStringForCString(text ? text : "");
  SetControlData(m_Control, kControlEntireControl, kControlEditTextCFStringTag, sizeof string, &string);
  if (string) CFRelease(string);
}

void C_Control::GetString(char* out) { GetString(out, 256); }

void C_Control::GetString(char* out, std::size_t capacity) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  if (!m_Control) return;
  CFStringRef string = nullptr;
  if (GetControlData(m_Control, kControlEntireControl, kControlEditTextCFStringTag, sizeof string, &string, nullptr) !=
          noErr ||
      !string)
    return;
  // The buffer bounds the copy, cut where a character ends.
  std::string utf8(std::size_t(CFStringGetLength(string)) * 4 + 1, '\0');
  CFStringGetCString(string, utf8.data(), CFIndex(utf8.size()), kCFStringEncodingUTF8);
  CFRelease(string);
  CopyCStringBounded(utf8.c_str(), out, capacity);
}

void C_Control::Toggle() { SetValue(Value() == 0 ? 1 : 0); }

void C_Control::Move(int h, int v) {
  if (m_Control) MoveControl(m_Control, SInt16(h), SInt16(v));
}

void C_Control::Size(int width, int height) {
  if (m_Control) SizeControl(m_Control, SInt16(width), SInt16(height));
}
