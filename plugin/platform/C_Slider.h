// A slider whose value can be shown live in a companion text control (same signature, ID 1)
// while the user drags it, or followed by any other live-tracking procedure.
#pragma once

#include "plugin/platform/C_Control.h"

class C_Slider : public C_Control {
 public:
  C_Slider();
  ~C_Slider() override;

  void Init(WindowRef window, unsigned long signature, long id) override;
  void Show(bool on) override;
  using C_Control::SetValue;
  void SetValue(int value) override;

  // `reference`, when not null, becomes the control's reference; `proc` is called while the
  // user drags the slider.
  virtual void InstallLiveProc(ControlActionProcPtr proc, void* reference);
  virtual void Live();
  virtual void ReadOut();

 protected:
  C_Control m_ReadOut;
};
