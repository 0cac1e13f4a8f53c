/*
 * Reads the variable as a number and either leaves it alone or removes it with a message.
 */
#include "player/app/ScaleFactor.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace player {

void CheckScaleFactor(std::string* message) {
  message->clear();
  const char* value = std::getenv("QT_SCALE_FACTOR");
  // Unset or empty: Qt uses the screen's own scale.
  if (!value || !*value) return;
  const std::string text = value;
  const char* start = text.c_str();
  char* end = nullptr;
  // strtod sets errno on overflow but never clears it, so an old error would count against a good
  // number.
  errno = 0;
  const double factor = std::strtod(start, &end);
  bool whole = end != start && errno == 0;
  // Only blanks may follow the number: "1.5 " passes, "1.5x" does not.
  for (const char* p = end; whole && p && *p; ++p)
    if (*p != ' ' && *p != '\t') whole = false;
  if (whole && std::isfinite(factor) && factor >= kLeastScaleFactor && factor <= kGreatestScaleFactor) return;
  char range[64];
  std::snprintf(range, sizeof range, "%g to %g", kLeastScaleFactor, kGreatestScaleFactor);
  *message = "QT_SCALE_FACTOR=\"" + text.substr(0, 40) + "\" is not a scale factor from " + range +
             "; the player runs at the screen's own scale";
  unsetenv("QT_SCALE_FACTOR");
}

}  // namespace player
