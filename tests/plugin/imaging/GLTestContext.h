// The imaging and text tests' names for the shared GL fixture of tests/support: a GL context
// current on a window port of a given size, with helpers to read back what was drawn.
#pragma once

#include "tests/support/GLCanvas.h"

namespace imagingtest {

using GLTestContext = testsupport::GLCanvas;
using testsupport::LitBox;
using testsupport::PixelBox;

}  // namespace imagingtest
