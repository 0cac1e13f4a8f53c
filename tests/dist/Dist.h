// What the dist tests' set-up leaves (tests/dist/install.cmake): the build tree installed into a
// prefix of its own, the Debian package and the package unpacked; and running the programs
// installed there as a desktop runs them, with nothing of the build tree's environment.
#pragma once

#include <QStringList>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace disttest {

std::string Prefix();       // cmake --install's prefix (its path holds a space)
std::string PackageFile();  // the .deb cpack made
std::string DebPrefix();    // the package unpacked: its /usr

// The installed desktop files, named by the application's id.
std::string DesktopFile(const std::string& prefix);
std::string MetainfoFile(const std::string& prefix);

std::string ReadText(const std::string& path);

// Runs `program` and waits (at most timeoutMs).  The environment is this process's (the home an
// InstallerHome set included) without LD_LIBRARY_PATH, LD_PRELOAD and the session bus, plus
// `extra`; an empty value there removes the variable.
testsupport::ProcessResult Run(const std::string& program, const QStringList& arguments,
                               const std::map<QString, QString>& extra = {}, int timeoutMs = 120000);

// The regular files below `root` whose first bytes are an ELF header, relative to it.
std::vector<std::string> ElfFiles(const std::string& root);

// The options a usage text names ("--plugin", "--follow", ...), in their order, each once.
std::vector<std::string> OptionsNamedIn(const std::string& text);

}  // namespace disttest
