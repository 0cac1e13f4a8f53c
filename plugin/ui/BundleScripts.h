// Running a handler of one of the bundle's compiled scripts when only its effect matters.  Kept
// apart from the user interface's files because the Apple event and Carbon event headers both
// name some of the same constants.
#pragma once

#include "toolbox/CoreFoundation.h"

// Finds `file` among the bundle's resources and runs its handler `handler`; the answer is not
// read, and a missing file or a failed handler leaves no trace.
void RunBundleScriptHandler(CFBundleRef bundle, const char* file, const char* handler);
