// Running one handler of a compiled script file of the bundle, with its result as text.
#pragma once

#include "toolbox/AppleEvents.h"
#include "toolbox/Files.h"
#include "toolbox/MacTypes.h"

// Runs the handler handlerName of the compiled script in scriptFile.  On return result holds
// the handler's result in source form as text, or the script's error message, or a null
// descriptor; it belongs to the caller.  A missing or unreadable file returns its status and
// leaves result untouched.
OSErr RunAppleScript(FSRef* scriptFile, AEDesc* result, char* handlerName);

// Executes an Apple event against compiled script data; result may be null.
OSErr ExecuteCompiledAppleScriptEvent(AEDesc* scriptData, AEDesc* event, AEDesc* result);
