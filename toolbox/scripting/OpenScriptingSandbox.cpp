// The script sandbox: a bounded allocator, a processor-time deadline per run and the libraries
// a script may use.
//
// The deadline is kept twice.  A count hook looks at the thread's processor time every few
// thousand VM instructions, which is cheap but cannot see a single costly instruction (a
// comparison of two long texts).  A POSIX timer on the thread's processor-time clock sends a
// signal when the deadline passes; its handler sets the hook to fire on the very next
// instruction, call or return, as Lua's own interpreter does for an interrupt.  C functions of
// our own that can run long (the pattern matcher) poll Expired themselves.
#include "toolbox/internal/OpenScriptingSandbox.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <mutex>

#include <signal.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace toolbox::sandbox {

namespace {

// LUA_EXTRASPACE is sizeof(void*) in this build, which the check reads as comparing a thing with itself.
static_assert(LUA_EXTRASPACE >= sizeof(void*),  // NOLINT(misc-redundant-expression)
              "the state's extra space holds the sandbox's pointer");

constexpr int kHookInterval = 1000;  // VM instructions between looks at the deadline
constexpr unsigned kClockEvery = 8;  // hook calls between readings of the clock

std::mutex g_limitsMutex;
Limits g_limits;

long long ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The bounded allocator.  Growth beyond the memory limit, and a string object longer than the
// text limit, are refused; Lua then raises its memory error.  Shrinking never fails, as Lua
// requires.
void* Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* info = static_cast<StateInfo*>(ud);
  const std::size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    info->used -= old;
    return nullptr;
  }
  if (nsize > old) {
    // For a new object Lua passes its type in osize; a string's block is its text plus a
    // small header.
    if (!ptr && osize == LUA_TSTRING && nsize > info->limits.longestText + 64) {
      info->refusal = Refusal::Text;
      return nullptr;
    }
    if (nsize - old > info->limits.memoryBytes - info->used || info->used > info->limits.memoryBytes) {
      info->refusal = Refusal::Memory;
      return nullptr;
    }
  }
  void* block = std::realloc(ptr, nsize);
  if (!block) {
    if (nsize <= old) return ptr;
    info->refusal = Refusal::Memory;
    return nullptr;
  }
  info->used = info->used - old + nsize;
  return block;
}

// ---- The deadline ----

void Hook(lua_State* L, lua_Debug*) {
  StateInfo* info = Info(L);
  if (!info->expired && ++info->hookTicks % kClockEvery == 0 && ThreadCpuNs() >= info->deadline_ns) info->expired = 1;
  if (info->expired) StopExpired(L);
}

// One run in progress on this thread; runs nest when a host call runs another script.  Each
// has a number of its own, which its timer's signal carries.
struct ActiveRun {
  lua_State* L;
  ActiveRun* outer;
  int id;
};
thread_local ActiveRun* t_innermost = nullptr;
std::atomic<int> g_nextRunID{1};

void OnDeadline(int, siginfo_t* signal, void*) {
  const int savedErrno = errno;
  const int target = signal->si_value.sival_int;
  // Only a run still in progress on this thread: a late signal of a finished run finds nothing.
  for (ActiveRun* run = t_innermost; run; run = run->outer)
    if (run->id == target) {
      Info(run->L)->expired = 1;
      lua_sethook(run->L, Hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
      break;
    }
  errno = savedErrno;
}

// A real-time signal nobody else handles, with our handler installed; 0 when there is none
// (the count hook alone then keeps the deadline).
int DeadlineSignal() {
  static int chosen = [] {
    for (int s = SIGRTMIN + 4; s <= SIGRTMAX; ++s) {
      struct sigaction old {};
      if (sigaction(s, nullptr, &old) != 0) continue;
      if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
      struct sigaction ours {};
      ours.sa_sigaction = OnDeadline;
      ours.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&ours.sa_mask);
      if (sigaction(s, &ours, nullptr) == 0) return s;
    }
    return 0;
  }();
  return chosen;
}

// Arms the processor-time timer of this thread for one run and disarms it at the end.
class DeadlineTimer {
 public:
  DeadlineTimer(const ActiveRun& run, UInt32 milliseconds) {
    const int signo = DeadlineSignal();
    if (signo == 0) return;
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signo;
    event.sigev_value.sival_int = run.id;
    event._sigev_un._tid = gettid();
    if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &m_Timer) != 0) return;
    m_Armed = true;
    struct itimerspec when {};
    when.it_value.tv_sec = milliseconds / 1000;
    when.it_value.tv_nsec = long(milliseconds % 1000) * 1000000L;
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    timer_settime(m_Timer, 0, &when, nullptr);
  }
  ~DeadlineTimer() {
    if (m_Armed) timer_delete(m_Timer);
  }
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;

 private:
  timer_t m_Timer{};
  bool m_Armed = false;
};

// ---- Libraries ----

// The library functions scripts keep: all of them run in time and memory bounded by the
// limits.  Left out: loading code (load, loadfile, dofile, require), catching errors (pcall,
// xpcall, which would let a script carry on past its deadline), metatables (getmetatable,
// setmetatable: finalisers, and metamethods that run while a result is read), output (print,
// warn), the collector (collectgarbage), string.dump and the binary packers, and the table
// functions that walk a range a script chooses without allocating (insert, remove, move, sort).
void RemoveFields(lua_State* L, int table, std::initializer_list<const char*> names) {
  table = lua_absindex(L, table);
  for (const char* name : names) {
    lua_pushnil(L);
    lua_setfield(L, table, name);
  }
}

int OpenLibraries(lua_State* L) {
  const auto hostIndex = reinterpret_cast<CFunction>(lua_touserdata(L, 1));
  static const luaL_Reg libs[] = {{LUA_GNAME, luaopen_base},        {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8},  {nullptr, nullptr}};
  for (const luaL_Reg* lib = libs; lib->func; ++lib) {
    luaL_requiref(L, lib->name, lib->func, 1);
    lua_pop(L, 1);
  }
  lua_pushglobaltable(L);
  RemoveFields(L, -1,
               {"dofile", "loadfile", "load", "require", "collectgarbage", "pcall", "xpcall", "getmetatable",
                "setmetatable", "print", "warn"});
  lua_getfield(L, -1, LUA_STRLIBNAME);
  RemoveFields(L, -1, {"dump", "pack", "packsize", "unpack"});
  ReplaceStringFunctions(L);
  lua_pop(L, 1);
  lua_getfield(L, -1, LUA_TABLIBNAME);
  RemoveFields(L, -1, {"insert", "remove", "move", "sort"});
  lua_pop(L, 1);
  OpenDisplayLibrary(L);
  lua_setfield(L, -2, "display");
  lua_newtable(L);
  lua_newtable(L);
  if (hostIndex) {
    lua_pushcfunction(L, hostIndex);
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
  lua_setfield(L, -2, "player");
  lua_pop(L, 1);
  return 0;
}

std::string Describe(UInt32 milliseconds) {
  char text[32];
  if (milliseconds % 1000 == 0)
    std::snprintf(text, sizeof text, "%u s", unsigned(milliseconds / 1000));
  else
    std::snprintf(text, sizeof text, "%u ms", unsigned(milliseconds));
  return text;
}

std::string DescribeBytes(std::size_t bytes) {
  char text[32];
  if (bytes % (std::size_t(1) << 20) == 0)
    std::snprintf(text, sizeof text, "%zu MiB", bytes >> 20);
  else
    std::snprintf(text, sizeof text, "%zu bytes", bytes);
  return text;
}

}  // namespace

Limits CurrentLimits() {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  return g_limits;
}

void SetLimits(UInt32 cpuMilliseconds, std::size_t memoryBytes) {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  const Limits defaults;
  g_limits.cpuMilliseconds = cpuMilliseconds ? cpuMilliseconds : defaults.cpuMilliseconds;
  g_limits.memoryBytes = memoryBytes ? memoryBytes : defaults.memoryBytes;
  // A text may take at most a sixteenth of the memory, so that comparing or copying one stays
  // far inside the deadline.
  g_limits.longestText = std::min(defaults.longestText, g_limits.memoryBytes / 16);
}

StateInfo* Info(lua_State* L) { return *static_cast<StateInfo**>(lua_getextraspace(L)); }

lua_State* NewState(CFunction hostIndex) {
  auto* info = new StateInfo;
  info->limits = CurrentLimits();
  lua_State* L = lua_newstate(Allocate, info);
  if (!L) {
    delete info;
    return nullptr;
  }
  *static_cast<StateInfo**>(lua_getextraspace(L)) = info;
  // Opening the libraries is our own work, not a script's: it is not held to a lowered limit.
  info->limits.cpuMilliseconds = std::max<UInt32>(info->limits.cpuMilliseconds, Limits().cpuMilliseconds);
  std::string message;
  const int status = Run(L, OpenLibraries, reinterpret_cast<void*>(hostIndex), 0, &message);
  info->limits = CurrentLimits();
  if (status != LUA_OK) {
    std::fprintf(stderr, "Scripting: the scripting component could not start: %s\n", message.c_str());
    CloseState(L);
    return nullptr;
  }
  return L;
}

void CloseState(lua_State* L) {
  if (!L) return;
  StateInfo* info = Info(L);
  lua_close(L);
  delete info;
}

bool Expired(lua_State* L) {
  StateInfo* info = Info(L);
  if (!info->expired && ThreadCpuNs() >= info->deadline_ns) info->expired = 1;
  return info->expired != 0;
}

void StopExpired(lua_State* L) {
  // Lua errors unwind by longjmp, which would leave a std::string alive here behind: the words
  // go into a plain buffer first.
  char message[128];
  std::snprintf(message, sizeof message, "%s", TooLongMessage(L).c_str());
  luaL_error(L, "%s", message);
  std::abort();  // luaL_error does not return
}

std::string TooLongMessage(lua_State* L) {
  return "the script ran for more than " + Describe(Info(L)->limits.cpuMilliseconds) +
         " of processor time and was stopped";
}

std::string CutMessage(std::string message) {
  if (message.size() <= kLongestMessage) return message;
  std::size_t end = kLongestMessage - 3;
  while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
  message.resize(end);
  return message + "...";
}

int Run(lua_State* L, CFunction f, void* arg, int nresults, std::string* message) {
  StateInfo* info = Info(L);
  if (!lua_checkstack(L, 2)) {
    *message = "the script needed more than " + DescribeBytes(info->limits.memoryBytes) + " of memory and was stopped";
    return LUA_ERRMEM;
  }
  ActiveRun run{L, t_innermost, g_nextRunID.fetch_add(1, std::memory_order_relaxed)};
  info->expired = 0;
  info->refusal = Refusal::None;
  info->hookTicks = 0;
  info->deadline_ns = ThreadCpuNs() + static_cast<long long>(info->limits.cpuMilliseconds) * 1000000LL;
  t_innermost = &run;
  int status;
  {
    DeadlineTimer timer(run, info->limits.cpuMilliseconds);
    lua_sethook(L, Hook, LUA_MASKCOUNT, kHookInterval);
    lua_pushcfunction(L, f);
    lua_pushlightuserdata(L, arg);
    status = lua_pcall(L, 1, nresults, 0);
    // Off the list first, so that a signal from here on leaves the hook alone.
    t_innermost = run.outer;
    lua_sethook(L, nullptr, 0, 0);
  }
  if (status == LUA_OK) return status;

  if (info->expired) {
    *message = TooLongMessage(L);
  } else if (status == LUA_ERRMEM) {
    *message =
        info->refusal == Refusal::Text
            ? "the script made a text longer than " + DescribeBytes(info->limits.longestText) + " and was stopped"
            : "the script needed more than " + DescribeBytes(info->limits.memoryBytes) + " of memory and was stopped";
  } else if (lua_type(L, -1) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* text = lua_tolstring(L, -1, &n);
    *message = CutMessage(std::string(text, n));
  } else {
    *message = std::string("the script stopped with an error that is a ") + luaL_typename(L, -1) + ", not a message";
  }
  lua_pop(L, 1);
  return status;
}

}  // namespace toolbox::sandbox
