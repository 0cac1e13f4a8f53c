// The component manager: every kind of component (graphics importers, the scripting
// component) keeps its instance state in a record derived from ComponentInstanceRecord, and
// CloseComponent releases any of them through the virtual destructor.
#pragma once

#include "toolbox/MacTypes.h"

struct ComponentInstanceRecord {
  virtual ~ComponentInstanceRecord() = default;
};
using ComponentInstance = ComponentInstanceRecord*;
using ComponentResult = SInt32;

// Releases the instance; paramErr for a null instance.
OSErr CloseComponent(ComponentInstance instance);
