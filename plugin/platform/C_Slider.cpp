#include "plugin/platform/C_Slider.h"

#include <cstdio>

namespace {

// The Control Manager calls this while the slider is dragged; the slider is its reference.
void liveProcCallback(ControlRef control, ControlPartCode) {
  C_Slider* slider = static_cast<C_Slider*>(GetControlReference(control));
  if (slider) slider->Live();
}

}  // namespace

C_Slider::C_Slider() {}

C_Slider::~C_Slider() {}

void C_Slider::Init(WindowRef window, unsigned long signature, long id) {
  C_Control::Init(window, signature, id);
  if (Exists(window, signature, 1)) m_ReadOut.Init(window, signature, 1);
  if (m_Control) SetControlReference(m_Control, this);
  InstallLiveProc(liveProcCallback, nullptr);
}

void C_Slider::Show(bool on) {
  C_Control::Show(on);
  if (m_ReadOut.Exists()) m_ReadOut.Show(on);
}

void C_Slider::SetValue(int value) {
  C_Control::SetValue(value);
  if (m_ReadOut.Exists()) ReadOut();
}

void C_Slider::InstallLiveProc(ControlActionProcPtr proc, void* reference) {
  if (!m_Control) return;
  if (reference) SetControlReference(m_Control, reference);
  SetControlAction(m_Control, proc);
}

void C_Slider::Live() {
  if (m_ReadOut.Exists()) ReadOut();
}

void C_Slider::ReadOut() {
  char text[16];
  std::snprintf(text, sizeof text, "%d", Value());
  m_ReadOut.SetValue(text);
}
