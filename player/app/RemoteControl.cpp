#include "player/app/RemoteControl.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdio>

#include "toolbox/Folders.h"

namespace player {
namespace {

constexpr int kLongestRequest = 64;
// A connection that says nothing is dropped after this long, so that it cannot hold the player.
constexpr int kRequestTimeoutMs = 2000;

// The user of the process at the other end of a local socket; -1 when it cannot be told.
long PeerUser(qintptr descriptor) {
  if (descriptor < 0) return -1;
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
  return long(credentials.uid);
}

}  // namespace

std::string RemoteControlSocketPath(std::string* why) {
  const std::string folder = toolbox::UserRuntimeFolder(why);
  if (folder.empty()) return {};
  return folder + "/marlivo-player.socket";
}

RemoteControl::RemoteControl(std::function<void()> quit, QObject* parent) : QObject(parent), m_Quit(std::move(quit)) {
  connect(&m_Server, &QLocalServer::newConnection, this, &RemoteControl::Accept);
}

RemoteControl::~RemoteControl() { m_Server.close(); }

bool RemoteControl::Listen() {
  m_Error.clear();
  std::string why;
  m_Path = RemoteControlSocketPath(&why);
  if (m_Path.empty()) {
    m_Error = "no private runtime folder for the remote-control socket (" + why + ")";
    return false;
  }
  const QString name = QString::fromStdString(m_Path);
  struct stat st {};
  if (::lstat(m_Path.c_str(), &st) == 0) {
    // A live player keeps its socket; one whose player has gone is left over from a crash.
    // (Listening with access options puts a new socket over the old one, so this is asked first.)
    if (!AskPlayer("status", 1000).empty()) {
      m_Error = "another marlivo-player answers on " + m_Path;
      return false;
    }
    QLocalServer::removeServer(name);
  }
  m_Server.setSocketOptions(QLocalServer::UserAccessOption);
  if (m_Server.listen(name)) return true;
  m_Error = "cannot listen on " + m_Path + ": " + m_Server.errorString().toStdString();
  return false;
}

void RemoteControl::Accept() {
  while (QLocalSocket* socket = m_Server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const long peer = PeerUser(socket->socketDescriptor());
    if (peer != long(::geteuid())) {
      std::fprintf(stderr, "marlivo-player: a process of another user (%ld) was refused on %s\n", peer, m_Path.c_str());
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
  }
}

void RemoteControl::Read(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kLongestRequest) socket->abort();
    return;
  }
  // A line longer than the longest request is unknown as a whole: cut short, its start could
  // read as a request it never was.
  const QByteArray line = socket->readLine(kLongestRequest + 2);
  const bool whole = line.endsWith('\n') && line.size() <= kLongestRequest + 1;
  const QByteArray request = whole ? line.trimmed() : QByteArray();
  bool quit = false;
  QByteArray answer;
  if (request == "status") {
    answer = "running " + QByteArray::number(qint64(::getpid())) + "\n";
  } else if (request == "quit") {
    answer = "quitting\n";
    quit = true;
  } else {
    answer = "unknown request\n";
  }
  socket->write(answer);
  socket->flush();
  socket->disconnectFromServer();
  // Quitting from inside the socket's own signal would destroy it under Qt's feet.
  if (quit && m_Quit) QTimer::singleShot(0, this, [this] { m_Quit(); });
}

std::string AskPlayer(const std::string& request, int timeoutMs, std::string* why, NoAnswer* noAnswer) {
  auto none = [&](NoAnswer kind, const std::string& reason) {
    if (why) *why = reason;
    if (noAnswer) *noAnswer = kind;
    return std::string();
  };
  std::string folderWhy;
  const std::string path = RemoteControlSocketPath(&folderWhy);
  if (path.empty()) return none(NoAnswer::CannotTell, "no private runtime folder to look in (" + folderWhy + ")");
  QElapsedTimer clock;
  clock.start();
  auto left = [&] { return std::max(1, timeoutMs - int(clock.elapsed())); };
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path));
  if (!socket.waitForConnected(left())) {
    // No socket, or one left by a player that has gone: nobody listens.  Anything else (a
    // socket that cannot be reached) leaves the question open.
    const bool nobody =
        socket.error() == QLocalSocket::ServerNotFoundError || socket.error() == QLocalSocket::ConnectionRefusedError;
    return none(nobody ? NoAnswer::NoPlayer : NoAnswer::CannotTell,
                nobody ? "no marlivo-player answers on " + path
                       : path + " cannot be reached (" + socket.errorString().toStdString() + ")");
  }
  // The runtime folder is the user's alone, but a socket of someone else's is never believed.
  if (PeerUser(socket.socketDescriptor()) != long(::geteuid()))
    return none(NoAnswer::CannotTell, path + " belongs to another user");
  socket.write(QByteArray::fromStdString(request) + "\n");
  socket.waitForBytesWritten(left());
  while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState) {
    if (!socket.waitForReadyRead(left()) || clock.elapsed() >= timeoutMs) break;
  }
  if (!socket.canReadLine()) return none(NoAnswer::CannotTell, "marlivo-player on " + path + " gave no answer");
  return socket.readLine(256).trimmed().toStdString();
}

}  // namespace player
