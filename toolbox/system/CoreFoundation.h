// A small Core Foundation: reference-counted strings, numbers, dictionaries, URLs and bundles.
// Strings keep Unicode text; conversions to and from 8-bit text go through Mac OS Roman.
#pragma once

#include "toolbox/MacTypes.h"

struct __CFObject;
using CFTypeRef = const __CFObject*;
using CFStringRef = const __CFObject*;
using CFMutableStringRef = __CFObject*;
using CFNumberRef = const __CFObject*;
using CFBooleanRef = const __CFObject*;
using CFDictionaryRef = const __CFObject*;
using CFMutableDictionaryRef = __CFObject*;
using CFArrayRef = const __CFObject*;
using CFURLRef = const __CFObject*;
using CFBundleRef = __CFObject*;
using __CFBundle = __CFObject;
using CFAllocatorRef = const void*;
using CFIndex = long;
using CFTypeID = unsigned long;
using CFStringEncoding = UInt32;
using CFNumberType = long;

constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingUTF8 = 0x08000100,
};

enum : CFNumberType {
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat64Type = 6,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
  kCFNumberDoubleType = 13,
};

enum : CFTypeID {
  kCFStringTypeID = 1,
  kCFNumberTypeID = 2,
  kCFBooleanTypeID = 3,
  kCFDictionaryTypeID = 4,
  kCFArrayTypeID = 5,
  kCFURLTypeID = 6,
  kCFBundleTypeID = 7,
};

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

// Reference counting.  Objects made by ...Create... or ...Copy... belong to the caller.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
CFTypeID CFStringGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();
CFTypeID CFDictionaryGetTypeID();

// Strings.
CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStringPtr text, CFStringEncoding encoding);
// Writes at most bufferSize - 1 bytes and a NUL; false when the text does not fit (the buffer
// then holds nothing) or a character has no form in the encoding.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
// A string literal as a CFStringRef that is never released.
CFStringRef __CFStringMakeConstantString(const char* utf8);
#define CFSTR(text) __CFStringMakeConstantString("" text "")

// Numbers and booleans.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);
Boolean CFBooleanGetValue(CFBooleanRef boolean);

// Dictionaries keyed by strings.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity, const void*, const void*);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);

// URLs of files.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, long pathStyle, Boolean isDirectory);
enum : long { kCFURLPOSIXPathStyle = 0 };
// The URL's path as NUL-terminated UTF-8 bytes; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);

// Bundles: a folder Name.bundle with Contents/Info.plist (identifier, executable),
// Contents/Linux/<executable> and Contents/Resources/.
CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL);
// A bundle that was created or registered earlier, found by identifier; not retained.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
// The running program's bundle: the application bundle around it (Name.app/Contents/Linux/),
// found by its identifier too, else the folder that holds the program.
CFBundleRef CFBundleGetMainBundle();
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// Another program the bundle carries, Contents/Linux/<name>; null when it has none.
CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// The resource file name[.type] in subDirName (or directly) under Resources/; null if absent.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
