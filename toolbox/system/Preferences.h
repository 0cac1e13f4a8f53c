// Application preferences: one domain per application, kept in memory and stored in a
// per-user file under the XDG configuration folder.  Keys are kept exactly as written;
// integers, reals, booleans and strings keep their type across restarts.  Writes reach the file
// only on CFPreferencesAppSynchronize, which replaces it whole through a temporary file, so a
// crash never leaves half a file.
#pragma once

#include <string>

#include "toolbox/CoreFoundation.h"
#include "toolbox/MacTypes.h"

using CFPropertyListRef = CFTypeRef;

// The running application's own domain: its Qt application name, else its executable's name.
extern const CFStringRef kCFPreferencesCurrentApplication;

// The value stored for the key, as a new object the caller releases; null when there is none.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Stores a number, boolean or string (other objects are refused with a line on standard
// error); a null value removes the key.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Writes the domain's changes to its file, or, with none, reads the file again.  False when the
// file could not be written: the old file stays as it was, the values stay in memory, and one
// line says why (once, until a save succeeds again).
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);
// The key's value as an integer; *valid (when given) says whether it was there and a number.
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* valid);

namespace toolbox {

// The file of a domain: $XDG_CONFIG_HOME (or ~/.config when it is unset or not absolute), the
// domain's name, "Preferences.plist".  Characters that could leave the folder are replaced.
// Empty when neither folder is an absolute path: the settings then live in memory only (one
// line on standard error says so) and a synchronisation writes nothing and returns false.
std::string PreferencesFile(CFStringRef applicationID);
// Forgets every domain's values in memory without writing them, as a restart of the program
// would; the next access reads the files again.
void ForgetPreferences();

}  // namespace toolbox
