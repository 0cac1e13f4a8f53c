// Starting programs: this one as a windowed application, others as processes given argument
// lists (never through a shell), and the copy of a bundle folder into place.
#pragma once

#include <string>
#include <vector>

namespace toolbox {

// Makes the application object that windows, menus, sheets and the event loop need, for a
// program that sees only the toolbox; `argc` and `argv` must outlive it (main's do).  False,
// with one line on standard error, when there is no display to show windows on.
bool StartApplication(int* argc, char** argv, const char* applicationName);

// Runs `program` with each of `arguments` as one argument, waits for it at most
// `timeoutSeconds`, and gives what it wrote to standard output (its standard error goes to
// ours, its standard input is empty).  True when it ran and ended by itself, whatever its exit
// status; false, with the reason in `why`, when it could not be started, crashed or was
// stopped at the timeout.  Output beyond 1 MiB is dropped.
bool RunProcess(const std::string& program, const std::vector<std::string>& arguments, double timeoutSeconds,
                std::string* output, int* exitStatus, std::string* why = nullptr);

// Starts `program` in the background, in a session of its own, and does not wait for it; it
// goes on after this program ends.  False, with the reason in `why`, when it could not start.
bool LaunchProcess(const std::string& program, const std::vector<std::string>& arguments, std::string* why = nullptr);

// Puts a copy of the bundle folder `source` at `destination`, making the folders above it, so
// that at every moment the destination holds either the old bundle whole or the new one whole:
// the copy is made in a new folder beside the destination and replaces it in one rename.
// Folders, files (with their permissions and times) and symbolic links are copied as they are;
// whatever was at the destination (a bundle, a file, a symbolic link, which is not followed) is
// removed after the rename.  Nothing outside the destination and the new folder is written.
// False, with the reason in `why`, when the copy fails; the destination is then as it was.
bool CopyBundle(const std::string& source, const std::string& destination, std::string* why);

}  // namespace toolbox
