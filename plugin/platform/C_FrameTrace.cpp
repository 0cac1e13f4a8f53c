// The frame-time trace: steps timed on the wall clock, one line per frame on standard error.
#include "plugin/platform/C_FrameTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Entry {
  const char* name;
  double ms;
};

// A frame has a dozen named steps at most; more names than slots share the last one.
constexpr int kSlots = 16;
Entry g_Entries[kSlots];
int g_Used = 0;
C_FrameTrace::Step* g_Innermost = nullptr;

}  // namespace

bool C_FrameTrace::On() {
  static const bool on = [] {
    const char* value = std::getenv("MARLIVO_FRAME_TRACE");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  return on;
}

double C_FrameTrace::Now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void C_FrameTrace::Add(const char* name, double ms) {
  for (int i = 0; i < g_Used; ++i) {
    if (g_Entries[i].name == name || std::strcmp(g_Entries[i].name, name) == 0) {
      g_Entries[i].ms += ms;
      return;
    }
  }
  if (g_Used < kSlots) {
    g_Entries[g_Used++] = Entry{name, ms};
  } else {
    g_Entries[kSlots - 1].ms += ms;
  }
}

void C_FrameTrace::EndFrame() {
  if (!On() || g_Used == 0) return;
  char line[kSlots * 40 + 16];
  int used = std::snprintf(line, sizeof line, "frame-steps:");
  for (int i = 0; i < g_Used && used > 0 && used < int(sizeof line); ++i)
    used += std::snprintf(line + used, sizeof line - std::size_t(used), " %s %.2f", g_Entries[i].name, g_Entries[i].ms);
  std::fprintf(stderr, "%s\n", line);
  g_Used = 0;
}

C_FrameTrace::Step::Step(const char* name) : m_Name(name), m_Start_ms(0), m_Inner_ms(0), m_Outer(nullptr) {
  if (!On()) return;
  m_Outer = g_Innermost;
  g_Innermost = this;
  m_Start_ms = Now_ms();
}

C_FrameTrace::Step::~Step() {
  if (!On()) return;
  const double elapsed = Now_ms() - m_Start_ms;
  Add(m_Name, elapsed - m_Inner_ms);
  if (m_Outer) m_Outer->m_Inner_ms += elapsed;
  g_Innermost = m_Outer;
}
