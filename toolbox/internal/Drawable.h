// The GL side of a window port: the picture the last swap presented, and who to tell.
// Internal to the toolbox and the host; plug-in code never sees it.
#pragma once

#include <QImage>
#include <functional>

#include "toolbox/MacTypes.h"

namespace toolbox {

class Drawable {
 public:
  // The presented picture has the port's size; swaps write the buffer rectangle's part of it.
  QImage front;
  UInt64 swapCount = 0;
  std::function<void()> presented;
};

}  // namespace toolbox
