/*
 * Frees a component instance, after which the caller's pointer dangles.
 */
#include "toolbox/Components.h"

OSErr CloseComponent(ComponentInstance instance) {
  if (!instance) return paramErr;
  delete instance;
  return noErr;
}
