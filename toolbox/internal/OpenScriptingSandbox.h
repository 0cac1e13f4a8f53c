// The sandbox the scripting component runs scripts in (internal to the toolbox): Lua states
// whose memory is bounded, a processor-time deadline for every run, and the only libraries
// scripts get.  Nothing a script does may take the host down, so every Lua call that can fail
// runs protected, inside Run.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

#include "toolbox/MacTypes.h"

struct lua_State;

namespace toolbox::sandbox {

using CFunction = int (*)(lua_State*);

struct Limits {
  UInt32 cpuMilliseconds = 1000;                    // processor time of one run
  std::size_t memoryBytes = std::size_t(64) << 20;  // everything the state holds
  std::size_t longestText = std::size_t(4) << 20;   // one string
};

// Bounds of turning values into text (results, and arguments of host calls).
constexpr std::size_t kLongestDisplay = std::size_t(1) << 20;  // bytes of source text
constexpr std::size_t kMostParts = 1000000;                    // table entries looked at
constexpr std::size_t kMostArgumentParts = 100000;             // the same in a host call's arguments
constexpr int kDeepestValue = 64;                              // tables inside tables
constexpr std::size_t kLongestMessage = 2000;                  // bytes of an error message

// The limits new states get: the defaults unless OSASetScriptLimits changed them.
Limits CurrentLimits();
void SetLimits(UInt32 cpuMilliseconds, std::size_t memoryBytes);

// Why the allocator last said no.
enum class Refusal { None, Memory, Text };

// What the sandbox keeps for each state (in the state's extra space).
struct StateInfo {
  Limits limits;
  std::size_t used = 0;  // bytes allocated
  Refusal refusal = Refusal::None;
  volatile std::sig_atomic_t expired = 0;  // set when the run's deadline has passed
  long long deadline_ns = 0;               // the thread's processor time when the run ends
  unsigned hookTicks = 0;
};

// A state with the sandbox's libraries (toolbox/scripting/OpenScriptingSandbox.cpp lists them) and the
// host table "player", whose __index is hostIndex (none when null); null when Lua cannot start.
lua_State* NewState(CFunction hostIndex);
void CloseState(lua_State* L);
StateInfo* Info(lua_State* L);

// Calls f(arg) protected, with a fresh deadline, leaving nresults values on the stack.  The
// Lua status is returned; on failure *message says why in words (the deadline and the memory
// and text limits are named as such) and the stack is as before.
int Run(lua_State* L, CFunction f, void* arg, int nresults, std::string* message);

// True once the current run's deadline has passed.  C functions that can run long call it
// every few thousand steps and stop with StopExpired.
bool Expired(lua_State* L);
[[noreturn]] void StopExpired(lua_State* L);

// The words of a deadline error, for the limits of L.
std::string TooLongMessage(lua_State* L);

// Cuts a UTF-8 message to kLongestMessage bytes at a character boundary.
std::string CutMessage(std::string message);

// The library functions that replace Lua's own: string.find, match, gmatch and gsub with a
// matcher that keeps to the deadline (OpenScriptingPatterns.cpp), and string.rep, which may
// not build more than a text's limit.  The string table is on top of the stack.
void ReplaceStringFunctions(lua_State* L);
// The "display" table: the size a text takes in a result, and cutting a text to a size
// (OpenScriptingDisplay.cpp).
void OpenDisplayLibrary(lua_State* L);

// How many bytes the text takes in a result shown as typeUTF8Text: UTF-8 as ToUtf8 gives it,
// enclosed in double quotes, with a backslash before each double quote and backslash.
std::size_t ShownSize(const char* utf8, std::size_t length);
// The text as a result shown as UTF-8 has it: in normalisation form C, bytes that are not UTF-8
// as U+FFFD (one for each ill-formed part), in time that grows only with its length.
std::string ToUtf8(const std::string& utf8);
// The longest leading part of the text, in whole characters (grapheme clusters), whose
// ShownSize is at most size;
// that part's ShownSize goes to *shown when given.
std::size_t ShownCut(const char* utf8, std::size_t length, std::size_t size, std::size_t* shown = nullptr);

}  // namespace toolbox::sandbox
