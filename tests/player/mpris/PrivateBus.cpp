/*
 * Starts a dbus-daemon as a child process, reads its address from its standard output, and hands
 * that address to connections in this process and to the environment of child programs. The
 * destructor undoes this in reverse, connections first and daemon last. The free functions wait on
 * a condition or run a program to its end.
 */
#include "tests/player/mpris/PrivateBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace mpristest {

PrivateBus::PrivateBus() {
  m_Daemon.setProgram("dbus-daemon");
  // --nofork keeps the daemon the direct child that QProcess can watch and terminate;
  // --print-address=1 writes the address to descriptor 1, read below.
  m_Daemon.setArguments({"--session", "--nofork", "--nopidfile", "--print-address=1"});
  m_Daemon.setProcessChannelMode(QProcess::SeparateChannels);
  m_Daemon.start();
  if (!m_Daemon.waitForStarted(5000)) return;
  QElapsedTimer clock;
  clock.start();
  QByteArray line;
  // The address may arrive in pieces, so reading goes on until its newline, the daemon's exit or
  // ten seconds. A daemon that exits silently leaves the address empty, and ok() false.
  while (!line.contains('\n') && clock.elapsed() < 10000 && m_Daemon.state() == QProcess::Running) {
    m_Daemon.waitForReadyRead(200);
    line += m_Daemon.readAllStandardOutput();
  }
  m_Address = QString::fromUtf8(line).trimmed();
}

PrivateBus::~PrivateBus() {
  // Qt keeps connections by name for the whole process, so a name left registered would give a
  // later bus the old connection.
  for (const QString& name : m_Connections) QDBusConnection::disconnectFromBus(name);
  if (m_Daemon.state() != QProcess::NotRunning) {
    m_Daemon.terminate();
    if (!m_Daemon.waitForFinished(3000)) {
      m_Daemon.kill();
      m_Daemon.waitForFinished(3000);
    }
  }
}

QDBusConnection PrivateBus::Connect(const QString& name) {
  m_Connections << name;
  return QDBusConnection::connectToBus(m_Address, name);
}

QProcessEnvironment PrivateBus::Environment(const std::string& home) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString folder = QString::fromStdString(home);
  QDir().mkpath(folder + "/.config");
  QDir().mkpath(folder + "/.local/share");
  environment.insert("HOME", folder);
  environment.insert("XDG_CONFIG_HOME", folder + "/.config");
  environment.insert("XDG_DATA_HOME", folder + "/.local/share");
  environment.insert("DBUS_SESSION_BUS_ADDRESS", m_Address);
  return environment;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // Checked after done(), so a condition that already holds succeeds even with a zero timeout.
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

std::string Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                int timeoutMs, int* exitCode) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForStarted(5000)) return {};
  // This blocks without running the event loop, so objects on this thread answer no D-Bus calls
  // meanwhile. After a timeout the output so far is still returned.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(3000);
  }
  if (exitCode) *exitCode = process.exitCode();
  return process.readAllStandardOutput().toStdString();
}

}  // namespace mpristest
