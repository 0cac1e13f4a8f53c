// Compiled script files: writing and checking the container, and compiling source text into one.
#include "toolbox/OpenScriptingStorage.h"

#include "toolbox/internal/OpenScriptingSandbox.h"

#include <algorithm>
#include <array>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace toolbox {

namespace {

// Packs script source text into a checksummed container, unpacks such containers, and compiles a
// text by parsing it in a throwaway sandbox state. CompileScript checks the length, runs the
// parser under the sandbox's limits through ParseProtected and ReadPiece, and wraps the text only
// if it parsed; the parser's output is dropped. ReadScriptSource goes the other way, testing one
// field after another so that no field is read before the size is known to cover it. Both
// directions share one checksum over version, length and text.
constexpr char kMagic[8] = {'\x89', 'S', 'C', 'P', 'T', '\r', '\n', '\x1a'};
constexpr char kLuaBytecode[4] = {'\x1b', 'L', 'u', 'a'};

const std::array<UInt32, 256>& CrcTable() {
  static const std::array<UInt32, 256> table = [] {
    std::array<UInt32, 256> t{};
    for (UInt32 n = 0; n < 256; ++n) {
      UInt32 c = n;
      // Bits leave at the low end, so the polynomial is in its reflected form. For n = 128, seven
      // shifts bring c to 1 and the eighth step yields 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

UInt32 ReadLE32(const unsigned char* p) {
  // Built byte by byte, so neither the host's byte order nor the alignment of p matters: 01 02 00
  // 00 gives 513.
  return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24);
}

void AppendLE32(std::string& out, UInt32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

struct ParseJob {
  const std::string* source;
  const std::string* chunkName;
  std::size_t at = 0;
};

const char* ReadPiece(lua_State* L, void* data, std::size_t* size) {
  auto* job = static_cast<ParseJob*>(data);
  // Parsing runs no VM instructions for the count hook to count, so the deadline is polled here.
  // Lua takes a null piece as the end of the text.
  if (job->at >= job->source->size() || sandbox::Expired(L)) {
    *size = 0;
    return nullptr;
  }
  const char* piece = job->source->data() + job->at;
  *size = std::min<std::size_t>(4096, job->source->size() - job->at);
  job->at += *size;
  return piece;
}

int ParseProtected(lua_State* L) {
  auto* job = static_cast<ParseJob*>(lua_touserdata(L, 1));
  // Mode "t" makes Lua refuse bytecode. The parser's error is raised again so that Run can turn it
  // into the message.
  if (lua_load(L, ReadPiece, job, job->chunkName->c_str(), "t") != LUA_OK) return lua_error(L);
  // A text cut off by ReadPiece may still parse, so expiry must be checked after a successful load
  // as well.
  if (sandbox::Expired(L)) sandbox::StopExpired(L);
  return 0;
}

}  // namespace

UInt32 ScriptChecksum(const void* data, std::size_t size, UInt32 crc) {
  const auto& table = CrcTable();
  const auto* p = static_cast<const unsigned char*>(data);
  // Inverting on entry undoes the inversion on return, which lets a second call continue from the
  // first one's result.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string StoreScriptSource(const std::string& source) {
  std::string out(kMagic, sizeof kMagic);
  AppendLE32(out, kScriptFormatVersion);
  AppendLE32(out, UInt32(source.size()));
  // At this point out holds 16 bytes; skipping the magic leaves the version and the length.
  const UInt32 crc = ScriptChecksum(source.data(), source.size(), ScriptChecksum(out.data() + 8, 8));
  AppendLE32(out, crc);
  out += source;
  return out;
}

OSErr ReadScriptSource(const void* data, std::size_t size, std::string* source, std::string* why) {
  auto refuse = [why](OSErr status, const char* text) {
    if (why) *why = text;
    return status;
  };
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!data || size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    if (data && size >= sizeof kLuaBytecode && std::memcmp(bytes, kLuaBytecode, sizeof kLuaBytecode) == 0)
      return refuse(errOSABadStorageType,
                    "it is Lua bytecode, which is not loaded (compile the source with marlivo-scptc)");
    return refuse(errOSABadStorageType, "it is not a compiled script");
  }
  if (size < kScriptHeaderBytes) return refuse(errAECorruptData, "it is cut short");
  const UInt32 version = ReadLE32(bytes + 8);
  if (version < kScriptFormatVersion) return refuse(errOSADataFormatObsolete, "it is in an older format");
  if (version > kScriptFormatVersion)
    return refuse(errOSADataFormatTooNew, "it is in a newer format than this one reads");
  const std::size_t length = ReadLE32(bytes + 12);
  if (length > kLongestScriptSource) return refuse(errOSADataBlockTooLarge, "its source text is longer than 1 MiB");
  // The length is at most 1 MiB here, so the sum cannot overflow. A length of 5 needs exactly 25
  // bytes: 24 is cut short, 26 has a surplus.
  if (size < kScriptHeaderBytes + length) return refuse(errAECorruptData, "it is cut short");
  if (size > kScriptHeaderBytes + length) return refuse(errAECorruptData, "other bytes follow its end");
  const UInt32 crc = ScriptChecksum(bytes + kScriptHeaderBytes, length, ScriptChecksum(bytes + 8, 8));
  if (crc != ReadLE32(bytes + 16)) return refuse(errAECorruptData, "it is damaged (its checksum does not match)");
  if (source) source->assign(reinterpret_cast<const char*>(bytes + kScriptHeaderBytes), length);
  return noErr;
}

OSErr CompileScript(const std::string& source, const std::string& name, std::string* container, std::string* message) {
  if (source.size() > kLongestScriptSource) {
    if (message) *message = name + ": the source text is longer than 1 MiB";
    return errOSADataBlockTooLarge;
  }
  lua_State* L = sandbox::NewState(nullptr);
  if (!L) {
    if (message) *message = name + ": the script compiler could not start";
    return errOSAScriptError;
  }
  // The leading "=" tells Lua to show the name as it stands in its messages.
  const std::string chunkName = "=" + name;
  ParseJob job{&source, &chunkName};
  std::string why;
  const int status = sandbox::Run(L, ParseProtected, &job, 0, &why);
  sandbox::CloseState(L);
  if (status != LUA_OK) {
    if (message) *message = why;
    return errOSAScriptError;
  }
  if (container) *container = StoreScriptSource(source);
  return noErr;
}

}  // namespace toolbox
