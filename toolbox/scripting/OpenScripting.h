// The scripting component: a compiled script is Lua 5.4 source text in our own checked
// container (toolbox/OpenScriptingStorage.h, made by marlivo-scptc), a handler is a global
// function of the script called by name through an Apple event, and results come back as text
// in AppleScript's source form.  Scripts run in a sandbox that the host survives whatever they
// do: each load and each handler run is stopped with a script error after 1 s of processor
// time (calls into the host included) or when the script needs more than 64 MiB of memory or
// a text longer than 4 MiB; results are read as plain values only, and one whose text would
// pass 1 MiB is refused.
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
  errOSADataFormatObsolete = -1758,
  errOSADataFormatTooNew = -1759,
  errOSADataBlockTooLarge = -2708,
};

// The component for a type and subtype ("osa ", "ascr"); null when there is none.
ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType);

// Loads compiled script data (descriptor type "scpt").  Data that is not one of our compiled
// scripts (source text, Lua bytecode, another descriptor type) is refused with
// errOSABadStorageType, a damaged one with errAECorruptData, another format version with
// errOSADataFormatObsolete or errOSADataFormatTooNew.  Running the script's main chunk
// defines its handlers; an error there, or in parsing the source, gives errOSAScriptError.
// Every refusal and script error also gives one line on standard error.
OSAError OSALoad(ComponentInstance component, const AEDesc* scriptData, SInt32 modeFlags, OSAID* resultingScriptID);
// Runs the handler named by a subroutine event ("ascr"/"psbr" with 'snam' text) of the script
// contextID.  A handler that returns nothing gives kOSANullScript; a Lua error in it gives
// errOSAScriptError; a name the script does not define gives errAEEventNotHandled.
OSAError OSAExecuteEvent(ComponentInstance component, const AppleEvent* event, OSAID contextID, SInt32 modeFlags,
                         OSAID* resultingScriptValueID);
// A value as AppleScript source text: typeChar gives Mac OS Roman ("?" for characters it
// lacks), typeUTF8Text gives UTF-8 in normalisation form C, with U+FFFD for each ill-formed
// part of the script's bytes.  Tables are shown to a depth of 64 ("{}" below it); a value
// whose text would pass 1 MiB, or that has over a million parts, gives errOSADataBlockTooLarge
// and a null descriptor.
OSAError OSADisplay(ComponentInstance component, OSAID scriptValueID, DescType desiredType, SInt32 modeFlags,
                    AEDesc* resultingText);
// The last script error: its message (kOSAErrorMessage, as text) or number (kOSAErrorNumber).
OSAError OSAScriptError(ComponentInstance component, OSType selector, DescType desiredType,
                        AEDesc* resultingErrorDescription);
OSAError OSADispose(ComponentInstance component, OSAID scriptID);

// Makes OpenDefaultComponent find no scripting component (for tests of the missing case).
void OSASetComponentAvailable(bool available);

// The sandbox's limits for components opened from now on; 0 restores a default.  Fuzzing
// lowers them so that a runaway input costs milliseconds, not a second.
void OSASetScriptLimits(UInt32 cpuMilliseconds, std::size_t memoryBytes);
