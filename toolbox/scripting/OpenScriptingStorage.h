// Compiled script files (descriptor type "scpt"): our own container around a script's Lua
// source text, so that a damaged or foreign file is refused with a status instead of being run.
// Lua's parser copes with any text it is given; Lua's bytecode loader trusts its input, so
// bytecode is never loaded.
//
// Layout, numbers little-endian:
//   0   8 bytes  magic 89 53 43 50 54 0D 0A 1A ("\x89SCPT\r\n\x1a": a high byte, and the
//                line-end and end-of-file bytes that a text-mode copy would change)
//   8   4 bytes  format version, 1
//   12  4 bytes  length N of the source text
//   16  4 bytes  CRC-32 (the one of zlib and PNG) of bytes 8 to 15 followed by the source text
//   20  N bytes  the source text, UTF-8
// Nothing may follow the source text.
#pragma once

#include <cstddef>
#include <string>

#include "toolbox/MacTypes.h"
#include "toolbox/OpenScripting.h"

namespace toolbox {

constexpr std::size_t kScriptHeaderBytes = 20;
constexpr UInt32 kScriptFormatVersion = 1;
// The longest source text a compiled script may hold.
constexpr std::size_t kLongestScriptSource = std::size_t(1) << 20;
// The largest compiled script file: the header and the longest source.
constexpr std::size_t kLargestScriptFile = kScriptHeaderBytes + kLongestScriptSource;

// The CRC-32 of `size` bytes, continuing from `crc` (0 to start).
UInt32 ScriptChecksum(const void* data, std::size_t size, UInt32 crc = 0);

// The container bytes for a source text (not checked; see CompileScript).
std::string StoreScriptSource(const std::string& source);

// Reads a container.  noErr gives its source text; otherwise the status says why and `why`
// (when given) says it in words:
//   errOSABadStorageType      not a compiled script of ours (source text, Lua bytecode, other data)
//   errOSADataFormatObsolete  an older format version
//   errOSADataFormatTooNew    a newer format version
//   errOSADataBlockTooLarge   a source text longer than kLongestScriptSource
//   errAECorruptData          cut short, followed by other bytes, or its checksum does not match
OSErr ReadScriptSource(const void* data, std::size_t size, std::string* source, std::string* why = nullptr);

// Checks that the source text parses as a script (its handlers are not run) and makes its
// container.  On failure the status is errOSAScriptError, or errOSADataBlockTooLarge for a text
// over kLongestScriptSource, and `message` says why, naming lines as "NAME:LINE:".
OSErr CompileScript(const std::string& source, const std::string& name, std::string* container, std::string* message);

}  // namespace toolbox
