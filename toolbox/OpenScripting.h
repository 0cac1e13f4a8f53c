// The scripting component: compiled scripts are Lua 5.4 bytecode (made by luac), a handler is
// a global function of the script called by name through an Apple event, and results come
// back as text in AppleScript's source form.
#pragma once

#include "toolbox/AppleEvents.h"
#include "toolbox/Components.h"
#include "toolbox/MacTypes.h"

using OSAID = UInt32;
using OSAError = OSErr;

enum : OSType {
  kOSAComponentType = FOUR_CHAR_CODE("osa "),
  kAppleScriptSubtype = FOUR_CHAR_CODE("ascr"),
  typeOSAGenericStorage = FOUR_CHAR_CODE("scpt"),
};

enum : OSAID { kOSANullScript = 0 };
enum : SInt32 { kOSAModeNull = 0 };

// Selectors of OSAScriptError.
enum : OSType {
  kOSAErrorNumber = FOUR_CHAR_CODE("errn"),
  kOSAErrorMessage = FOUR_CHAR_CODE("errs"),
};

enum : OSErr {
  errOSASystemError = -1750,
  errOSAInvalidID = -1751,
  errOSABadStorageType = -1752,
  errOSABadSelector = -1754,
};

// The component for a type and subtype ("osa ", "ascr"); null when there is none.
ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType);

// Loads compiled script data (descriptor type "scpt", Lua bytecode).  Source text, or data of
// another descriptor type, is refused with errOSABadStorageType.  Running the script's main
// chunk defines its handlers; an error there gives errOSAScriptError.
OSAError OSALoad(ComponentInstance component, const AEDesc* scriptData, SInt32 modeFlags,
                 OSAID* resultingScriptID);
// Runs the handler named by a subroutine event ("ascr"/"psbr" with 'snam' text) of the script
// contextID.  A handler that returns nothing gives kOSANullScript; a Lua error in it gives
// errOSAScriptError; a name the script does not define gives errAEEventNotHandled.
OSAError OSAExecuteEvent(ComponentInstance component, const AppleEvent* event, OSAID contextID,
                         SInt32 modeFlags, OSAID* resultingScriptValueID);
// A value as AppleScript source text: typeChar gives Mac OS Roman ("?" for characters it
// lacks), typeUTF8Text gives UTF-8.
OSAError OSADisplay(ComponentInstance component, OSAID scriptValueID, DescType desiredType,
                    SInt32 modeFlags, AEDesc* resultingText);
// The last script error: its message (kOSAErrorMessage, as text) or number (kOSAErrorNumber).
OSAError OSAScriptError(ComponentInstance component, OSType selector, DescType desiredType,
                        AEDesc* resultingErrorDescription);
OSAError OSADispose(ComponentInstance component, OSAID scriptID);

// Makes OpenDefaultComponent find no scripting component (for tests of the missing case).
void OSASetComponentAvailable(bool available);
