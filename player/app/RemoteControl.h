// The player's answers to other programs of the same user ("are you running?", "quit") on a
// local socket in the user's runtime folder, and the asking side that the script runner uses.
//
// One request line per connection, one answer line back, then the player closes it:
//   "status"  ->  "running PID"
//   "quit"    ->  "quitting"   (the player then quits as its Quit menu item would)
//   other     ->  "unknown request"
// Only processes of the user who runs the player are answered.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <functional>
#include <string>

class QLocalSocket;

namespace player {

// <runtime folder>/marlivo-player.socket (toolbox/Folders.h); empty, with the reason in `why`,
// when the user has no runtime folder that is safe to use.
std::string RemoteControlSocketPath(std::string* why = nullptr);

class RemoteControl : public QObject {
  Q_OBJECT

 public:
  explicit RemoteControl(std::function<void()> quit, QObject* parent = nullptr);
  ~RemoteControl() override;

  // Starts answering.  False with error() when another player answers already (it keeps the
  // socket) or the socket cannot be made; a socket left by a player that has gone is replaced.
  bool Listen();
  const std::string& error() const { return m_Error; }
  const std::string& path() const { return m_Path; }

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  std::function<void()> m_Quit;
  QLocalServer m_Server;
  std::string m_Path;
  std::string m_Error;
};

// Why a request got no answer: no player listens (no socket, or one nobody listens on), or
// whether one runs cannot be told (no private runtime folder to look in, a socket of another
// user's, a player that took the request and gave no answer).
enum class NoAnswer { NoPlayer, CannotTell };

// Sends one request to the running player and gives its answer line (without the line end);
// empty, with the reason in `why` and its kind in `noAnswer`, when no player of this user
// answers within `timeoutMs`.
std::string AskPlayer(const std::string& request, int timeoutMs, std::string* why = nullptr,
                      NoAnswer* noAnswer = nullptr);

}  // namespace player
