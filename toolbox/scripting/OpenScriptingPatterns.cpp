// Lua's pattern matching, written again so that it keeps to the sandbox's deadline: the same
// pattern language and results as Lua 5.4's string.find, string.match, string.gmatch and
// string.gsub, but a backtracking pattern ("(.-)(.-)(.-)b" over a long text) or a long plain
// search is stopped with a script error once the run's processor time is up, where Lua's own
// matcher would run on inside one C call.  Also string.rep, which must not build a text over
// the limit (nor spin through an empty one a billion times).
//
// Lua errors unwind by longjmp, so everything below keeps to plain data: no object here has a
// destructor.
#include "toolbox/internal/OpenScriptingSandbox.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace toolbox::sandbox {

namespace {

constexpr int kMaxCaptures = 32;     // as LUA_MAXCAPTURES
constexpr int kMaxMatchDepth = 200;  // as Lua's MAXCCALLS
constexpr std::ptrdiff_t kCapUnfinished = -1;
constexpr std::ptrdiff_t kCapPosition = -2;
constexpr char kEsc = '%';
constexpr char kSpecials[] = "^$*+?.([%-";
// Steps between looks at the clock: a step is a few nanoseconds.
constexpr unsigned kStepsBetweenChecks = 4096;

struct MatchState {
  const char* src_init;
  const char* src_end;
  const char* p_end;
  lua_State* L;
  int matchdepth;
  int level;
  unsigned steps;
  struct {
    const char* init;
    std::ptrdiff_t len;
  } capture[kMaxCaptures];
};

void Steps(MatchState* ms, unsigned n = 1) {
  const unsigned before = ms->steps;
  ms->steps += n;
  if (ms->steps / kStepsBetweenChecks != before / kStepsBetweenChecks && Expired(ms->L)) StopExpired(ms->L);
}

inline int Uchar(char c) { return static_cast<unsigned char>(c); }

const char* Match(MatchState* ms, const char* s, const char* p);

int CheckCapture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
    return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
  return l;
}

int CaptureToClose(MatchState* ms) {
  int level = ms->level;
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == kCapUnfinished) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

const char* ClassEnd(MatchState* ms, const char* p) {
  switch (*p++) {
    case kEsc:
      if (p == ms->p_end) luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      do {  // look for a ']'
        if (p == ms->p_end) luaL_error(ms->L, "malformed pattern (missing ']')");
        if (*(p++) == kEsc && p < ms->p_end) p++;  // skip escapes such as '%]'
      } while (*p != ']');
      return p + 1;
    default: return p;
  }
}

int MatchClass(int c, int cl) {
  int res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;  // deprecated, but still Lua's
    default: return cl == c;
  }
  if (std::isupper(cl)) res = !res;
  return res;
}

int MatchBracketClass(int c, const char* p, const char* ec) {
  int sig = 1;
  if (*(p + 1) == '^') {
    sig = 0;
    p++;  // skip the '^'
  }
  while (++p < ec) {
    if (*p == kEsc) {
      p++;
      if (MatchClass(c, Uchar(*p))) return sig;
    } else if (*(p + 1) == '-' && (p + 2 < ec)) {
      p += 2;
      if (Uchar(*(p - 2)) <= c && c <= Uchar(*p)) return sig;
    } else if (Uchar(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

int MatchesCharacter(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return 1;
    case kEsc: return MatchClass(c, Uchar(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return Uchar(*p) == c;
  }
}

int SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
  if (s >= ms->src_end) return 0;
  return MatchesCharacter(Uchar(*s), p, ep);
}

const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
  if (p >= ms->p_end - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
  if (*s != *p) return nullptr;
  const char b = *p;
  const char e = *(p + 1);
  int cont = 1;
  while (++s < ms->src_end) {
    Steps(ms);
    if (*s == e) {
      if (--cont == 0) return s + 1;
    } else if (*s == b) {
      cont++;
    }
  }
  return nullptr;  // the text ends out of balance
}

const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t i = 0;
  while (SingleMatch(ms, s + i, p, ep)) {
    Steps(ms);
    i++;
  }
  // Tries the longest repetition first.
  while (i >= 0) {
    const char* res = Match(ms, s + i, ep + 1);
    if (res) return res;
    i--;
  }
  return nullptr;
}

const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* res = Match(ms, s, ep + 1);
    if (res) return res;
    if (SingleMatch(ms, s, p, ep))
      s++;  // one more repetition
    else
      return nullptr;
  }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, std::ptrdiff_t what) {
  const int level = ms->level;
  if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char* res = Match(ms, s, p);
  if (!res) ms->level--;  // undo the capture
  return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
  const int l = CaptureToClose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = Match(ms, s, p);
  if (!res) ms->capture[l].len = kCapUnfinished;
  return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
  l = CheckCapture(ms, l);
  const std::size_t len = std::size_t(ms->capture[l].len);
  Steps(ms, unsigned(len / 64));
  if (std::size_t(ms->src_end - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

const char* Match(MatchState* ms, const char* s, const char* p) {
  if (ms->matchdepth-- == 0) luaL_error(ms->L, "pattern too complex");
init:  // goto instead of tail calls, as in Lua
  Steps(ms);
  if (p != ms->p_end) {
    switch (*p) {
      case '(':
        if (*(p + 1) == ')')
          s = StartCapture(ms, s, p + 2, kCapPosition);
        else
          s = StartCapture(ms, s, p + 1, kCapUnfinished);
        break;
      case ')': s = EndCapture(ms, s, p + 1); break;
      case '$':
        if (p + 1 != ms->p_end) goto dflt;  // not the pattern's last character
        s = (s == ms->src_end) ? s : nullptr;
        break;
      case kEsc:
        switch (*(p + 1)) {
          case 'b':
            s = MatchBalance(ms, s, p + 2);
            if (s) {
              p += 4;
              goto init;
            }
            break;
          case 'f': {
            p += 2;
            if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
            const char* ep = ClassEnd(ms, p);
            const char previous = (s == ms->src_init) ? '\0' : *(s - 1);
            if (!MatchBracketClass(Uchar(previous), p, ep - 1) && MatchBracketClass(Uchar(*s), p, ep - 1)) {
              p = ep;
              goto init;
            }
            s = nullptr;
            break;
          }
          case '0':
          case '1':
          case '2':
          case '3':
          case '4':
          case '5':
          case '6':
          case '7':
          case '8':
          case '9':
            s = MatchCapture(ms, s, Uchar(*(p + 1)));
            if (s) {
              p += 2;
              goto init;
            }
            break;
          default: goto dflt;
        }
        break;
      default:
      dflt : {
        const char* ep = ClassEnd(ms, p);
        if (!SingleMatch(ms, s, p, ep)) {
          if (*ep == '*' || *ep == '?' || *ep == '-') {  // accepts no repetition
            p = ep + 1;
            goto init;
          }
          s = nullptr;
        } else {
          switch (*ep) {
            case '?': {
              const char* res = Match(ms, s + 1, ep + 1);
              if (res) {
                s = res;
              } else {
                p = ep + 1;
                goto init;
              }
              break;
            }
            case '+':
              s++;  // one repetition is done already
              s = MaxExpand(ms, s, p, ep);
              break;
            case '*': s = MaxExpand(ms, s, p, ep); break;
            case '-': s = MinExpand(ms, s, p, ep); break;
            default:
              s++;
              p = ep;
              goto init;
          }
        }
        break;
      }
    }
  }
  ms->matchdepth++;
  return s;
}

// The capture's length, or kCapPosition after pushing the position.
std::ptrdiff_t GetOneCapture(MatchState* ms, int i, const char* s, const char* e, const char** cap) {
  if (i >= ms->level) {
    if (i != 0) luaL_error(ms->L, "invalid capture index %%%d", i + 1);
    *cap = s;
    return e - s;
  }
  const std::ptrdiff_t capl = ms->capture[i].len;
  *cap = ms->capture[i].init;
  if (capl == kCapUnfinished)
    luaL_error(ms->L, "unfinished capture");
  else if (capl == kCapPosition)
    lua_pushinteger(ms->L, (ms->capture[i].init - ms->src_init) + 1);
  return capl;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  const char* cap = nullptr;
  const std::ptrdiff_t l = GetOneCapture(ms, i, s, e, &cap);
  if (l != kCapPosition) lua_pushlstring(ms->L, cap, std::size_t(l));
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
  const int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, nlevels, "too many captures");
  for (int i = 0; i < nlevels; i++) PushOneCapture(ms, i, s, e);
  return nlevels;
}

bool NoSpecials(const char* p, std::size_t l) {
  std::size_t upto = 0;
  do {
    if (std::strpbrk(p + upto, kSpecials)) return false;
    upto += std::strlen(p + upto) + 1;  // there may be more after a '\0'
  } while (upto <= l);
  return true;
}

// A plain search, looking at the clock now and then: "aaa...ab" in "aaaa...a" compares much.
const char* MemFind(lua_State* L, const char* s1, std::size_t l1, const char* s2, std::size_t l2) {
  if (l2 == 0) return s1;
  if (l2 > l1) return nullptr;
  l2--;
  l1 = l1 - l2;
  std::size_t work = 0;
  const char* init;
  while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
    init++;
    if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
    l1 -= std::size_t(init - s1);
    s1 = init;
    work += l2 + 16;
    if (work > (std::size_t(1) << 22)) {
      work = 0;
      if (Expired(L)) StopExpired(L);
    }
  }
  return nullptr;
}

// The characters a match can start with, when the pattern's first item must match one: a
// search then skips the places where it cannot start without trying the pattern there (it
// would fail at once).  False when any place may start a match (an item that may match
// nothing, a balance, a frontier, a back reference, an anchor at the end).
bool FirstCharacters(MatchState* ms, const char* p, bool starts[256]) {
  // Working the table out costs about as much as trying the pattern at a few dozen places.
  if (ms->src_end - ms->src_init < 64) return false;
  while (p < ms->p_end && *p == '(') p += (p + 1 < ms->p_end && *(p + 1) == ')') ? 2 : 1;
  if (p >= ms->p_end || *p == ')' || (*p == '$' && p + 1 == ms->p_end)) return false;
  if (*p == kEsc && p + 1 < ms->p_end && (*(p + 1) == 'b' || *(p + 1) == 'f' || std::isdigit(Uchar(*(p + 1)))))
    return false;
  const char* ep = ClassEnd(ms, p);
  if (ep < ms->p_end && (*ep == '*' || *ep == '?' || *ep == '-')) return false;
  for (int c = 0; c < 256; ++c) starts[c] = MatchesCharacter(c, p, ep) != 0;
  return true;
}

void PrepState(MatchState* ms, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
  ms->L = L;
  ms->matchdepth = kMaxMatchDepth;
  ms->src_init = s;
  ms->src_end = s + ls;
  ms->p_end = p + lp;
  ms->steps = 0;
}

void RePrepState(MatchState* ms) { ms->level = 0; }

std::size_t PosRelatI(lua_Integer pos, std::size_t len) {
  if (pos > 0) return std::size_t(pos);
  if (pos == 0) return 1;
  if (pos < -static_cast<lua_Integer>(len)) return 1;
  return len + std::size_t(pos) + 1;
}

int FindAux(lua_State* L, bool find) {
  std::size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const std::size_t init = PosRelatI(luaL_optinteger(L, 3, 1), ls) - 1;
  if (init > ls) {  // starts after the text's end
    lua_pushnil(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
    const char* s2 = MemFind(L, s + init, ls - init, p, lp);
    if (s2) {
      lua_pushinteger(L, (s2 - s) + 1);
      lua_pushinteger(L, lua_Integer(s2 - s) + lua_Integer(lp));
      return 2;
    }
  } else {
    MatchState ms;
    const char* s1 = s + init;
    const bool anchor = (*p == '^');
    if (anchor) {
      p++;
      lp--;
    }
    PrepState(&ms, L, s, ls, p, lp);
    bool starts[256];
    const bool filter = FirstCharacters(&ms, p, starts);
    do {
      if (filter && (s1 >= ms.src_end || !starts[Uchar(*s1)])) {
        Steps(&ms);
        continue;
      }
      RePrepState(&ms);
      const char* res = Match(&ms, s1, p);
      if (res) {
        if (find) {
          lua_pushinteger(L, (s1 - s) + 1);
          lua_pushinteger(L, res - s);
          return PushCaptures(&ms, nullptr, nullptr) + 2;
        }
        return PushCaptures(&ms, s1, res);
      }
    } while (s1++ < ms.src_end && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

int Find(lua_State* L) { return FindAux(L, true); }
int MatchFunction(lua_State* L) { return FindAux(L, false); }

struct GMatchState {
  const char* src;
  const char* p;
  const char* lastmatch;
  MatchState ms;
  int filter;  // -1 until the first call works it out
  bool starts[256];
};

int GMatchAux(lua_State* L) {
  auto* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
  gm->ms.L = L;
  gm->ms.steps = 0;
  if (gm->filter < 0) gm->filter = FirstCharacters(&gm->ms, gm->p, gm->starts) ? 1 : 0;
  for (const char* src = gm->src; src <= gm->ms.src_end; src++) {
    if (gm->filter && (src >= gm->ms.src_end || !gm->starts[Uchar(*src)])) {
      Steps(&gm->ms);
      continue;
    }
    RePrepState(&gm->ms);
    const char* e = Match(&gm->ms, src, gm->p);
    if (e && e != gm->lastmatch) {
      gm->src = gm->lastmatch = e;
      return PushCaptures(&gm->ms, src, e);
    }
  }
  return 0;
}

int GMatch(lua_State* L) {
  std::size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  std::size_t init = PosRelatI(luaL_optinteger(L, 3, 1), ls) - 1;
  lua_settop(L, 2);  // the closure keeps both texts alive
  auto* gm = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
  if (init > ls) init = ls + 1;
  PrepState(&gm->ms, L, s, ls, p, lp);
  gm->src = s + init;
  gm->p = p;
  gm->lastmatch = nullptr;
  gm->filter = -1;
  lua_pushcclosure(L, GMatchAux, 3);
  return 1;
}

void AddS(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  std::size_t l = 0;
  lua_State* L = ms->L;
  const char* news = lua_tolstring(L, 3, &l);
  const char* p;
  while ((p = static_cast<const char*>(std::memchr(news, kEsc, l))) != nullptr) {
    luaL_addlstring(b, news, std::size_t(p - news));
    p++;  // skip the escape
    if (*p == kEsc) {
      luaL_addchar(b, *p);
    } else if (*p == '0') {
      luaL_addlstring(b, s, std::size_t(e - s));
    } else if (std::isdigit(Uchar(*p))) {
      const char* cap = nullptr;
      const std::ptrdiff_t resl = GetOneCapture(ms, *p - '1', s, e, &cap);
      if (resl == kCapPosition)
        luaL_addvalue(b);  // the position pushed by GetOneCapture
      else
        luaL_addlstring(b, cap, std::size_t(resl));
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
    }
    l -= std::size_t(p + 1 - news);
    news = p + 1;
  }
  luaL_addlstring(b, news, l);
}

int AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
  lua_State* L = ms->L;
  switch (tr) {
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = PushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      PushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:  // a number or a string
      AddS(ms, b, s, e);
      return 1;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false keeps the original text
    lua_pop(L, 1);
    luaL_addlstring(b, s, std::size_t(e - s));
    return 0;
  }
  if (!lua_isstring(L, -1)) return luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(b);
  return 1;
}

int GSub(lua_State* L) {
  std::size_t srcl = 0, lp = 0;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastmatch = nullptr;
  const int tr = lua_type(L, 3);
  const lua_Integer max_s = luaL_optinteger(L, 4, lua_Integer(srcl) + 1);
  const bool anchor = (*p == '^');
  lua_Integer n = 0;
  int changed = 0;
  MatchState ms;
  luaL_Buffer b;
  luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                   "string/function/table");
  luaL_buffinit(L, &b);
  if (anchor) {
    p++;
    lp--;
  }
  PrepState(&ms, L, src, srcl, p, lp);
  bool starts[256];
  const bool filter = max_s > 0 && FirstCharacters(&ms, p, starts);
  while (n < max_s) {
    RePrepState(&ms);
    const char* e = nullptr;
    if (!filter || (src < ms.src_end && starts[Uchar(*src)]))
      e = Match(&ms, src, p);
    else
      Steps(&ms);
    if (e && e != lastmatch) {
      n++;
      changed = AddValue(&ms, &b, src, e, tr) | changed;
      src = lastmatch = e;
    } else if (src < ms.src_end) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    luaL_addlstring(&b, src, std::size_t(ms.src_end - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

int Rep(lua_State* L) {
  std::size_t l = 0, lsep = 0;
  const char* s = luaL_checklstring(L, 1, &l);
  const lua_Integer n = luaL_checkinteger(L, 2);
  const char* sep = luaL_optlstring(L, 3, "", &lsep);
  // Lua's own would copy an empty text n times, for as long as n says.
  if (n <= 0 || l + lsep == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  const std::size_t longest = Info(L)->limits.longestText;
  // n * l + (n - 1) * lsep bytes, worked out without overflow.
  if (l > longest || std::size_t(n - 1) > (longest - l) / (l + lsep)) {
    char message[128];
    std::snprintf(message, sizeof message, "string.rep would make a text longer than the %zu bytes a script may hold",
                  longest);
    return luaL_error(L, "%s", message);
  }
  const std::size_t total = l + std::size_t(n - 1) * (l + lsep);
  luaL_Buffer b;
  char* out = luaL_buffinitsize(L, &b, total);
  // The text and its separator once, then what is built so far copied after itself until the
  // result is full: the result repeats with the period of one text and separator, and ends
  // with a text.
  std::memcpy(out, s, std::min(l, total));
  std::size_t filled = std::min(l, total);
  if (filled < total) {
    std::memcpy(out + filled, sep, std::min(lsep, total - filled));
    filled += std::min(lsep, total - filled);
  }
  while (filled < total) {
    const std::size_t copy = std::min(filled, total - filled);
    std::memcpy(out + filled, out, copy);
    filled += copy;
  }
  luaL_pushresultsize(&b, total);
  return 1;
}

}  // namespace

void ReplaceStringFunctions(lua_State* L) {
  static const luaL_Reg functions[] = {{"find", Find}, {"match", MatchFunction}, {"gmatch", GMatch}, {"gsub", GSub},
                                       {"rep", Rep},   {nullptr, nullptr}};
  luaL_setfuncs(L, functions, 0);
}

}  // namespace toolbox::sandbox
