// A session bus of the test's own (a private dbus-daemon), never the tester's, and waiting
// for what arrives over it while the event loop runs.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <string>

namespace mpristest {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool ok() const { return !m_Address.isEmpty(); }
  const QString& address() const { return m_Address; }
  // A new connection of this process to the bus, under a name of its own.
  QDBusConnection Connect(const QString& name);
  // An environment for programs on this bus: the bus, and a fresh home and settings folder.
  QProcessEnvironment Environment(const std::string& home) const;

 private:
  QProcess m_Daemon;
  QString m_Address;
  QStringList m_Connections;
};

// Runs the event loop until `done` holds or timeoutMs pass; whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

// Runs a program to its end (at most timeoutMs) with this environment; its standard output.
std::string Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                int timeoutMs = 10000, int* exitCode = nullptr);

}  // namespace mpristest
