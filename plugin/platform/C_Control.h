// One control of a nib window, found by its signature and ID: its value, text, enabled and
// visible states, position and size.  A control that was not found reads 0 and ignores the
// rest, so a window file without it costs nothing but that setting.
#pragma once

#include <cstddef>

#include "toolbox/Controls.h"
#include "toolbox/MacWindows.h"

class C_Control {
 public:
  C_Control();
  virtual ~C_Control();
  C_Control(const C_Control&) = delete;
  C_Control& operator=(const C_Control&) = delete;

  virtual void Init(WindowRef window, unsigned long signature, long id);
  virtual bool Exists(WindowRef window, unsigned long signature, long id);
  // Whether Init ran (also when it found nothing).
  virtual bool Exists();
  virtual ControlRef CtrlRef();
  virtual void Enable(bool on);
  virtual bool Enable();
  virtual void Show(bool on);
  virtual int Value();
  // The value is a 16-bit control value: 70000 is stored as 4464.
  virtual void SetValue(int value);
  // The control's text, from UTF-8.
  virtual void SetValue(const char* text);
  // The control's text as UTF-8 into a buffer of 256 bytes; empty without text.
  virtual void GetString(char* out);
  virtual void Toggle();
  virtual void Move(int h, int v);
  virtual void Size(int width, int height);

  // GetString into a buffer of `capacity` bytes.
  void GetString(char* out, std::size_t capacity);

 protected:
  ControlRef m_Control;
  ControlID m_ID;
  SInt32 m_Bound;
};
