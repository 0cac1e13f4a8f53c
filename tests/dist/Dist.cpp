/*
 * Finds and examines the installed and the unpacked package trees for the dist tests. The
 * locations are built from the folder that the MARLIVO_DIST_TEST_OUT macro names at compile time;
 * a test picks one of the two prefixes and passes it to the functions that complete a file's path.
 * Programs run in a cleaned copy of this process's environment, and the remaining helpers turn
 * files and text into values a test can compare. No state is kept between calls.
 */
#include "tests/dist/Dist.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace disttest {

std::string Prefix() { return MARLIVO_DIST_TEST_OUT "/prefix with space"; }

std::string PackageFile() {
  const QStringList debs = QDir(MARLIVO_DIST_TEST_OUT "/package").entryList({"*.deb"}, QDir::Files);
  // No package, or more than one, gives an empty string, so a leftover package is never picked by
  // chance.
  return debs.size() == 1 ? std::string(MARLIVO_DIST_TEST_OUT "/package/") + debs[0].toStdString() : std::string();
}

std::string DebPrefix() { return MARLIVO_DIST_TEST_OUT "/deb root/usr"; }

std::string DesktopFile(const std::string& prefix) { return prefix + "/share/applications/" MARLIVO_APP_ID ".desktop"; }

std::string MetainfoFile(const std::string& prefix) {
  return prefix + "/share/metainfo/" MARLIVO_APP_ID ".metainfo.xml";
}

// A file that cannot be opened reads as empty text, so callers check for emptiness.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

testsupport::ProcessResult Run(const std::string& program, const QStringList& arguments,
                               const std::map<QString, QString>& extra, int timeoutMs) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LD_LIBRARY_PATH", "LD_PRELOAD", "DBUS_SESSION_BUS_ADDRESS"}) environment.remove(name);
  // Applied after the removals, so `extra` can also bring back one of the three variables.
  for (const auto& [name, value] : extra) {
    if (value.isEmpty())
      environment.remove(name);
    else
      environment.insert(name, value);
  }
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(program), arguments);
  return testsupport::FinishProcess(process, program, timeoutMs);
}

std::vector<std::string> ElfFiles(const std::string& root) {
  std::vector<std::string> files;
  // Links are left out, so a library reached through several link names is listed once.
  QDirIterator it(QString::fromStdString(root), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f"
                                                                     "ELF",
                                                                     4))
      files.push_back(QDir(QString::fromStdString(root)).relativeFilePath(file.fileName()).toStdString());
  }
  // Directory iteration has no fixed order; sorting makes the lists comparable.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> OptionsNamedIn(const std::string& text) {
  std::vector<std::string> options;
  // The match ends on a letter and needs two after the dashes: "--capture-every," gives
  // "--capture-every", while "-h" gives nothing.
  const std::regex option("--[a-z][a-z-]*[a-z]");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
    if (std::find(options.begin(), options.end(), it->str()) == options.end()) options.push_back(it->str());
  return options;
}

}  // namespace disttest
