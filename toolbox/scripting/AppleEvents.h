// Apple event descriptors: typed data in handles, and Apple events built from a class, an ID,
// an address and keyword parameters (also from an AEBuild-style format string).
#pragma once

#include "toolbox/MacTypes.h"

using DescType = FourCharCode;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
using AEReturnID = SInt16;
using AETransactionID = SInt32;
using AEDataStorage = Handle;

// A descriptor owns its data handle; AEDisposeDesc releases it and leaves a null descriptor.
struct AEDesc {
  DescType descriptorType;
  AEDataStorage dataHandle;
};
using AEAddressDesc = AEDesc;
using AppleEvent = AEDesc;

enum : DescType {
  typeNull = FOUR_CHAR_CODE("null"),
  typeWildCard = FOUR_CHAR_CODE("****"),
  typeChar = FOUR_CHAR_CODE("TEXT"),  // 8-bit Mac OS Roman text, no terminating NUL
  typeUTF8Text = FOUR_CHAR_CODE("utf8"),
  typeSInt32 = FOUR_CHAR_CODE("long"),
  typeBoolean = FOUR_CHAR_CODE("bool"),
  typeType = FOUR_CHAR_CODE("type"),
  typeProcessSerialNumber = FOUR_CHAR_CODE("psn "),
  typeAppleEvent = FOUR_CHAR_CODE("aevt"),
  typeOSAErrorRange = FOUR_CHAR_CODE("erng"),
};

// Attributes every Apple event carries.
enum : AEKeyword {
  keyEventClassAttr = FOUR_CHAR_CODE("evcl"),
  keyEventIDAttr = FOUR_CHAR_CODE("evid"),
  keyAddressAttr = FOUR_CHAR_CODE("addr"),
  keyReturnIDAttr = FOUR_CHAR_CODE("rtid"),
  keyTransactionIDAttr = FOUR_CHAR_CODE("tran"),
  keyDirectObject = FOUR_CHAR_CODE("----"),
};

// Calling a script's handler by name.
enum : FourCharCode {
  kASAppleScriptSuite = FOUR_CHAR_CODE("ascr"),
  kASSubroutineEvent = FOUR_CHAR_CODE("psbr"),
  keyASSubroutineName = FOUR_CHAR_CODE("snam"),
};

enum : AEReturnID { kAutoGenerateReturnID = -1 };
enum : AETransactionID { kAnyTransactionID = 0 };

struct ProcessSerialNumber {
  UInt32 highLongOfPSN;
  UInt32 lowLongOfPSN;
};
enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

enum : OSErr {
  errAECoercionFail = -1700,
  errAEDescNotFound = -1701,
  errAECorruptData = -1702,
  errAEWrongDataType = -1703,
  errAENotAEDesc = -1704,
  errAEBuildSyntaxError = -1740,
};

// Where and why AEBuildAppleEvent stopped.
enum : UInt32 {
  aeBuildSyntaxNoErr = 0,
  aeBuildSyntaxBadToken = 1,
  aeBuildSyntaxBadEOF = 2,
  aeBuildSyntaxNoEOF = 3,
  aeBuildSyntaxBadDesc = 11,
  aeBuildSyntaxMissingQuote = 14,
  aeBuildSyntaxBadData = 16,
};
struct AEBuildError {
  UInt32 fError;
  UInt32 fErrorPos;  // offset in the format string
};

void AEInitializeDesc(AEDesc* desc);
// A descriptor of `type` holding a copy of `dataSize` bytes; typeNull makes a null descriptor.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AEDuplicateDesc(const AEDesc* original, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* desc);
// The data size in bytes; 0 for a null descriptor.
Size AEGetDescDataSize(const AEDesc* desc);
// Copies at most maximumSize bytes of the data.
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, AEReturnID returnID,
                         AETransactionID transactionID, AppleEvent* result);
OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
// The parameter's bytes (at most maximumSize) and its full size; desiredType must be the stored
// type or typeWildCard, there is no coercion.
OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* dataPtr, Size maximumSize, Size* actualSize);

// Builds an Apple event and its parameters from a format string, a comma-separated list of
// keyword:value pairs.  Keywords and types are four characters in single quotes ('snam') or
// bare (long, TEXT).  Values: TYPE(@) takes the next argument -- a NUL-terminated string for
// TEXT and utf8, a Size and a pointer for other types; TYPE("text") is literal text; @ alone
// takes an AEDesc pointer; a bare decimal number is a 'long'.
OSStatus AEBuildAppleEvent(AEEventClass eventClass, AEEventID eventID, DescType addressType, const void* addressData,
                           Size addressLength, AEReturnID returnID, AETransactionID transactionID, AppleEvent* result,
                           AEBuildError* error, const char* paramsFmt, ...);
