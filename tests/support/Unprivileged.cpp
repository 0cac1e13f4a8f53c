#include "tests/support/Unprivileged.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {
namespace {

// The highest capability number the kernel knows; a generous guess when it cannot be read.
int LastCapability() {
  int last = 63;
  if (std::FILE* f = std::fopen("/proc/sys/kernel/cap_last_cap", "r")) {
    if (std::fscanf(f, "%d", &last) != 1) last = 63;
    std::fclose(f);
  }
  return last;
}

}  // namespace

void DropCapabilitiesForExec() {
  if (::geteuid() != 0) return;
  // With an empty bounding set, root gets no capabilities from the next exec.
  for (int cap = 0; cap <= LastCapability(); ++cap) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

int RunUnprivileged(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::geteuid() == 0) {
      DropCapabilitiesForExec();
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[2] = {};
      if (::syscall(SYS_capset, &header, data) != 0) ::_exit(127);
    }
    const int result = body();
    std::fflush(nullptr);
    ::_exit(result);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

}  // namespace testsupport
