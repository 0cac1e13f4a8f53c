// Running test code without the super-user's privileges: as root, a read-only folder does not
// stop a write, so tests of unwritable places drop every capability first.
#pragma once

#include <functional>

namespace testsupport {

// Runs `body` in a child process that has no capabilities (for root; other users are
// unprivileged already) and returns its result, or -1 when the child could not run it.
int RunUnprivileged(const std::function<int()>& body);

// For QProcess::setChildProcessModifier: the program started next runs without capabilities.
void DropCapabilitiesForExec();

}  // namespace testsupport
