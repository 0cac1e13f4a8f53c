// Descriptors keep their bytes in a handle.  An Apple event's handle holds its attributes and
// parameters as a flat list of entries: kind, keyword, type, size, then the bytes padded to 4.
#include "toolbox/AppleEvents.h"

#include "toolbox/Memory.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Attributes and parameters share one list, and an entry is identified by kind and keyword
// together, so the same keyword can stand once as an attribute and once as a parameter.
enum : UInt32 { kEntryAttribute = 1, kEntryParameter = 2 };

// Copied to and from the handle with memcpy, so an entry needs no particular alignment there. The
// size field holds the unpadded byte count; whoever steps over an entry must round it up with
// Padded.
struct EntryHeader {
  UInt32 kind;
  AEKeyword keyword;
  DescType type;
  UInt32 size;
};

// Shared by all events made in the process; AECreateAppleEvent hands it out and advances it.
AEReturnID g_nextReturnID = 1;

// Rounds up to a multiple of 4: 0 stays 0, 4 stays 4, and 5 becomes (5 + 3) & ~3 = 8.
Size Padded(Size n) { return (n + 3) & ~Size(3); }

// Finds an entry in an event's list; false when it is not there or the list is damaged.
bool FindEntry(const AppleEvent* event, UInt32 kind, AEKeyword keyword, EntryHeader* header, const char** data) {
  // Anything but an Apple event holding a handle counts as having no entries.
  if (!event || event->descriptorType != typeAppleEvent || !event->dataHandle) return false;
  const char* base = *event->dataHandle;
  Size total = GetHandleSize(event->dataHandle);
  Size at = 0;
  // Entries have no index, so each is reached by stepping over those before it. With the 16-byte
  // header, an entry of 5 data bytes moves the position on by 16 + 8 = 24.
  while (at + Size(sizeof(EntryHeader)) <= total) {
    EntryHeader h;
    std::memcpy(&h, base + at, sizeof h);
    Size next = at + Size(sizeof h) + Padded(Size(h.size));
    // An entry that claims to reach past the handle ends the search, since the start of the next
    // one can no longer be worked out.
    if (Size(h.size) > total || next > total) return false;
    if (h.kind == kind && h.keyword == keyword) {
      *header = h;
      *data = base + at + sizeof h;
      // The data pointer leads into the handle's own block, so it holds only until the handle is
      // resized or disposed of.
      return true;
    }
    at = next;
  }
  return false;
}

// Removes an entry (so that a parameter put twice keeps the later value).
void RemoveEntry(AppleEvent* event, UInt32 kind, AEKeyword keyword) {
  EntryHeader h;
  const char* data = nullptr;
  // A missing entry is no error, which lets AppendEntry call this before every put.
  if (!FindEntry(event, kind, keyword, &h, &data)) return;
  char* base = *event->dataHandle;
  Size total = GetHandleSize(event->dataHandle);
  // FindEntry gives the address of the data; the entry itself begins one header earlier.
  Size start = Size(data - base) - Size(sizeof h);
  Size length = Size(sizeof h) + Padded(Size(h.size));
  // Closes the gap by sliding the later entries down, then drops the freed tail. Source and
  // destination can overlap, hence memmove. Removing a 24-byte entry at 32 from a list of 100
  // moves 100 - 32 - 24 = 44 bytes and leaves 76.
  std::memmove(base + start, base + start + length, std::size_t(total - start - length));
  SetHandleSize(event->dataHandle, total - length);
}

// Adds the entry at the end of the list, taking the place of one with the same kind and keyword. A
// replaced entry therefore also moves to the end. Empty data is allowed and gives a header alone.
OSErr AppendEntry(AppleEvent* event, UInt32 kind, AEKeyword keyword, DescType type, const void* data, Size size) {
  if (!event || event->descriptorType != typeAppleEvent || !event->dataHandle) return errAENotAEDesc;
  if (size < 0 || (size > 0 && !data)) return paramErr;
  RemoveEntry(event, kind, keyword);
  // Measured after the removal, which may have shortened the list; the new entry starts at this
  // offset.
  Size total = GetHandleSize(event->dataHandle);
  Size length = Size(sizeof(EntryHeader)) + Padded(size);
  if (SetHandleSize(event->dataHandle, total + length) != noErr) return memFullErr;
  EntryHeader h{kind, keyword, type, UInt32(size)};
  // The handle is dereferenced again after the resize, because growing it can move its block.
  char* at = *event->dataHandle + total;
  std::memcpy(at, &h, sizeof h);
  if (size > 0) std::memcpy(at + sizeof h, data, std::size_t(size));
  return noErr;
}

// Common reader behind the parameter and attribute getters. Output values are written only once
// the entry is found and its type accepted.
OSErr GetEntry(const AppleEvent* event, UInt32 kind, AEKeyword keyword, DescType desiredType, DescType* actualType,
               void* dataPtr, Size maximumSize, Size* actualSize) {
  if (!event || event->descriptorType != typeAppleEvent) return errAENotAEDesc;
  EntryHeader h;
  const char* data = nullptr;
  if (!FindEntry(event, kind, keyword, &h, &data)) return errAEDescNotFound;
  // No conversion is attempted: the caller names the stored type exactly or passes typeWildCard.
  if (desiredType != typeWildCard && desiredType != h.type) return errAECoercionFail;
  if (actualType) *actualType = h.type;
  // Reports the whole stored size even when fewer bytes are copied, so a caller can pass a null
  // buffer to learn the size first, or compare it with its maximum to notice a cut.
  if (actualSize) *actualSize = Size(h.size);
  if (dataPtr && maximumSize > 0) std::memcpy(dataPtr, data, std::size_t(std::min<Size>(maximumSize, Size(h.size))));
  return noErr;
}

// ---- AEBuild format parsing ----

struct BuildParser {
  // A recursive-descent reader for text such as "key1:5, key2:TEXT(@)". Each method moves the
  // position past what it accepts and returns false after recording an error, so the position left
  // behind tells the caller where parsing stopped.
  const char* fmt;
  std::size_t at = 0;
  // A pointer, so that each va_arg advances the one list of AEBuildAppleEvent. Arguments are taken
  // in the order their '@' marks appear.
  va_list* args;
  AppleEvent* event;
  UInt32 error = aeBuildSyntaxNoErr;

  void SkipSpace() {
    while (fmt[at] && std::isspace(static_cast<unsigned char>(fmt[at]))) ++at;
  }
  bool Fail(UInt32 code) {
    error = code;
    return false;
  }
  // 'abcd' or a bare identifier of one to four characters, padded with spaces.
  bool FourCC(FourCharCode* code) {
    SkipSpace();
    char chars[4] = {' ', ' ', ' ', ' '};
    // The quoted form must have exactly four characters, and spaces between the quotes count. The
    // bare form is padded instead: ab gives 'ab  '.
    if (fmt[at] == '\'') {
      ++at;
      int n = 0;
      while (fmt[at] && fmt[at] != '\'') {
        // Checked before the store, which keeps the index within the four-element array.
        if (n == 4) return Fail(aeBuildSyntaxBadToken);
        chars[n++] = fmt[at++];
      }
      if (fmt[at] != '\'') return Fail(aeBuildSyntaxMissingQuote);
      ++at;
      if (n != 4) return Fail(aeBuildSyntaxBadToken);
    } else {
      int n = 0;
      while (fmt[at] && (std::isalnum(static_cast<unsigned char>(fmt[at])) || fmt[at] == '_')) {
        if (n == 4) return Fail(aeBuildSyntaxBadToken);
        chars[n++] = fmt[at++];
      }
      if (n == 0) return Fail(fmt[at] ? aeBuildSyntaxBadToken : aeBuildSyntaxBadEOF);
    }
    *code = (FourCharCode(UInt8(chars[0])) << 24) | (FourCharCode(UInt8(chars[1])) << 16) |
            (FourCharCode(UInt8(chars[2])) << 8) | FourCharCode(UInt8(chars[3]));
    return true;
  }
  bool Expect(char c) {
    SkipSpace();
    // Running out of text and meeting a wrong character are reported as different errors.
    if (fmt[at] != c) return Fail(fmt[at] ? aeBuildSyntaxBadToken : aeBuildSyntaxBadEOF);
    ++at;
    return true;
  }
  // Reads one value and stores it under the keyword. The first character decides the form: '@'
  // takes a whole descriptor from the arguments, a digit or minus sign begins a 32-bit integer,
  // and the rest must be a type with its data in parentheses.
  bool Value(AEKeyword keyword) {
    SkipSpace();
    if (fmt[at] == '@') {
      ++at;
      const AEDesc* desc = va_arg(*args, const AEDesc*);
      if (!desc) return Fail(aeBuildSyntaxBadDesc);
      Size size = AEGetDescDataSize(desc);
      const void* bytes = desc->dataHandle ? *desc->dataHandle : nullptr;
      return AppendEntry(event, kEntryParameter, keyword, desc->descriptorType, bytes, size) == noErr ||
             Fail(aeBuildSyntaxBadDesc);
    }
    if (std::isdigit(static_cast<unsigned char>(fmt[at])) || fmt[at] == '-') {
      std::size_t start = at;
      if (fmt[at] == '-') ++at;
      SInt64 value = 0;
      bool any = false;
      while (std::isdigit(static_cast<unsigned char>(fmt[at]))) {
        value = value * 10 + (fmt[at++] - '0');
        any = true;
        // Lets the magnitude reach 2147483648, one past the largest SInt32, because -2147483648
        // needs it. The same digits without a minus sign are refused after the sign is applied.
        // Checking at each digit also keeps the 64-bit sum from overflowing on a long run of
        // digits.
        if (value > 0x7FFFFFFFLL + 1) return Fail(aeBuildSyntaxBadData);
      }
      if (!any) return Fail(aeBuildSyntaxBadData);
      if (fmt[start] == '-') value = -value;
      if (value > 0x7FFFFFFFLL) return Fail(aeBuildSyntaxBadData);
      SInt32 v = SInt32(value);
      return AppendEntry(event, kEntryParameter, keyword, typeSInt32, &v, sizeof v) == noErr ||
             Fail(aeBuildSyntaxBadData);
    }
    DescType type;
    if (!FourCC(&type)) return false;
    if (!Expect('(')) return false;
    SkipSpace();
    std::string bytes;
    if (fmt[at] == '@') {
      ++at;
      // Text types take one argument, a zero-terminated string, with null giving empty data. Other
      // types take two: a Size, then a pointer. The size must really be passed as a Size, as
      // va_arg reads it with that type.
      if (type == typeChar || type == typeUTF8Text) {
        const char* text = va_arg(*args, const char*);
        if (text) bytes = text;
      } else {
        Size size = va_arg(*args, Size);
        const void* data = va_arg(*args, const void*);
        if (size < 0 || (size > 0 && !data)) return Fail(aeBuildSyntaxBadData);
        if (size > 0) bytes.assign(static_cast<const char*>(data), std::size_t(size));
      }
    } else if (fmt[at] == '"') {
      // There is no escape character: the next double quote ends the literal, so text containing
      // one has to be passed through '@'.
      ++at;
      while (fmt[at] && fmt[at] != '"') bytes.push_back(fmt[at++]);
      if (fmt[at] != '"') return Fail(aeBuildSyntaxMissingQuote);
      ++at;
    } else {
      return Fail(aeBuildSyntaxBadData);
    }
    if (!Expect(')')) return false;
    return AppendEntry(event, kEntryParameter, keyword, type, bytes.data(), Size(bytes.size())) == noErr ||
           Fail(aeBuildSyntaxBadData);
  }
  bool Parse() {
    SkipSpace();
    // An empty or blank format is valid and adds no parameters.
    if (!fmt[at]) return true;
    for (;;) {
      AEKeyword keyword;
      if (!FourCC(&keyword)) return false;
      if (!Expect(':')) return false;
      if (!Value(keyword)) return false;
      SkipSpace();
      if (!fmt[at]) return true;
      if (fmt[at] != ',') return Fail(aeBuildSyntaxNoEOF);
      // After a comma another pair is required, so a trailing comma fails in FourCC at the end of
      // the text.
      ++at;
    }
  }
};

}  // namespace

void AEInitializeDesc(AEDesc* desc) {
  // Overwrites the fields without disposing of a handle already there; use AEDisposeDesc for a
  // descriptor that owns one.
  if (!desc) return;
  desc->descriptorType = typeNull;
  desc->dataHandle = nullptr;
}

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
  if (!result) return paramErr;
  // Reset before the other checks, so a failure leaves a null descriptor that can still be
  // disposed of.
  AEInitializeDesc(result);
  if (dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
  // A null descriptor has no handle, and data passed with it is ignored.
  if (typeCode == typeNull) return noErr;
  Handle h = NewHandleWithData(dataPtr, dataSize);
  if (!h) return memFullErr;
  result->descriptorType = typeCode;
  result->dataHandle = h;
  return noErr;
}

OSErr AEDuplicateDesc(const AEDesc* original, AEDesc* result) {
  if (!original || !result) return paramErr;
  // An Apple event can be duplicated in the same way, as its entries are flat bytes without
  // pointers.
  const void* bytes = original->dataHandle ? *original->dataHandle : nullptr;
  return AECreateDesc(original->descriptorType, bytes, AEGetDescDataSize(original), result);
}

OSErr AEDisposeDesc(AEDesc* desc) {
  if (!desc) return paramErr;
  if (desc->dataHandle) DisposeHandle(desc->dataHandle);
  // Clearing the handle makes a second disposal of the same descriptor do nothing.
  AEInitializeDesc(desc);
  return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc) {
  if (!desc || !desc->dataHandle) return 0;
  return GetHandleSize(desc->dataHandle);
}

OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize) {
  if (!desc) return paramErr;
  // Comes before the buffer check, so a null buffer is accepted when there is nothing to copy.
  if (!desc->dataHandle || maximumSize <= 0) return noErr;
  if (!dataPtr) return paramErr;
  Size n = std::min(maximumSize, GetHandleSize(desc->dataHandle));
  std::memcpy(dataPtr, *desc->dataHandle, std::size_t(n));
  return noErr;
}

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, AEReturnID returnID,
                         AETransactionID transactionID, AppleEvent* result) {
  if (!result) return paramErr;
  AEInitializeDesc(result);
  Handle h = NewHandle(0);
  if (!h) return memFullErr;
  // The type and the empty handle must be in place before the first AppendEntry, which refuses
  // anything else.
  result->descriptorType = typeAppleEvent;
  result->dataHandle = h;
  if (returnID == kAutoGenerateReturnID) {
    returnID = g_nextReturnID++;
    // The counter restarts at 1 once advancing it gives zero or less, so generated IDs stay
    // positive.
    if (g_nextReturnID <= 0) g_nextReturnID = 1;
  }
  OSErr err = AppendEntry(result, kEntryAttribute, keyEventClassAttr, typeType, &eventClass, 4);
  if (!err) err = AppendEntry(result, kEntryAttribute, keyEventIDAttr, typeType, &eventID, 4);
  // Without a target the event simply has no address attribute.
  if (!err && target) {
    const void* bytes = target->dataHandle ? *target->dataHandle : nullptr;
    err =
        AppendEntry(result, kEntryAttribute, keyAddressAttr, target->descriptorType, bytes, AEGetDescDataSize(target));
  }
  if (!err)
    err = AppendEntry(result, kEntryAttribute, keyReturnIDAttr, FOUR_CHAR_CODE("shor"), &returnID, sizeof returnID);
  if (!err)
    err = AppendEntry(result, kEntryAttribute, keyTransactionIDAttr, typeSInt32, &transactionID, sizeof transactionID);
  // One failed append discards the whole event, so the caller gets either all the attributes or a
  // null descriptor.
  if (err) AEDisposeDesc(result);
  return err;
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType typeCode, const void* dataPtr, Size dataSize) {
  return AppendEntry(event, kEntryParameter, keyword, typeCode, dataPtr, dataSize);
}

OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc) {
  if (!desc) return paramErr;
  const void* bytes = desc->dataHandle ? *desc->dataHandle : nullptr;
  return AppendEntry(event, kEntryParameter, keyword, desc->descriptorType, bytes, AEGetDescDataSize(desc));
}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* dataPtr, Size maximumSize, Size* actualSize) {
  return GetEntry(event, kEntryParameter, keyword, desiredType, actualType, dataPtr, maximumSize, actualSize);
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* dataPtr, Size maximumSize, Size* actualSize) {
  return GetEntry(event, kEntryAttribute, keyword, desiredType, actualType, dataPtr, maximumSize, actualSize);
}

OSStatus AEBuildAppleEvent(AEEventClass eventClass, AEEventID eventID, DescType addressType, const void* addressData,
                           Size addressLength, AEReturnID returnID, AETransactionID transactionID, AppleEvent* result,
                           AEBuildError* error, const char* paramsFmt, ...) {
  if (error) *error = AEBuildError{aeBuildSyntaxNoErr, 0};
  if (!result) return paramErr;
  // Done early so that a failure to make the address still leaves the result a null descriptor.
  AEInitializeDesc(result);
  AEDesc address;
  OSErr err = AECreateDesc(addressType, addressData, addressLength, &address);
  if (err) return err;
  err = AECreateAppleEvent(eventClass, eventID, &address, returnID, transactionID, result);
  // The event holds its own copy of the address bytes by now, so the temporary goes whether or not
  // creation succeeded.
  AEDisposeDesc(&address);
  if (err) return err;
  if (!paramsFmt) return noErr;
  va_list args;
  va_start(args, paramsFmt);
  BuildParser parser{paramsFmt, 0, &args, result};
  bool ok = parser.Parse();
  va_end(args);
  if (!ok) {
    // The position is a byte offset into the format. Parameters added before the error go with the
    // event, so no half-built event is returned.
    if (error) *error = AEBuildError{parser.error, UInt32(parser.at)};
    AEDisposeDesc(result);
    return errAEBuildSyntaxError;
  }
  return noErr;
}
