// Truncation helpers shared by the layout routines: every float that becomes a viewport or a
// scroll value goes through them, so no NaN or out-of-range value becomes an integer.
#pragma once

#include <cmath>

#include "toolbox/MacTypes.h"

namespace layout {

// Truncation toward zero, kept as a float; NaN counts as 0.
inline float Trunc(float v) {
  if (std::isnan(v)) return 0.0f;
  return std::trunc(v);
}

// Truncation toward zero to an integer; far-off values stop at +/- 2^30 and NaN gives 0.
inline SInt32 TruncInt(float v) {
  constexpr float kLimit = 1073741824.0f;
  if (std::isnan(v)) return 0;
  if (v > kLimit) return SInt32(kLimit);
  if (v < -kLimit) return -SInt32(kLimit);
  return SInt32(v);
}

// Clamped to 0 ... 1; NaN counts as 0.
inline float Clamp01(float v) { return !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace layout
