// The player's remote control in this process: status and quit answered on the socket in the
// runtime folder, unknown requests and silent connections dealt with, one player per socket,
// and a socket left by a player that has gone taken over.
#include "player/app/RemoteControl.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include "tests/support/TestSupport.h"

namespace {

class RemoteControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(m_Dir.isValid());
    ASSERT_EQ(::chmod(m_Dir.path().toLocal8Bit().constData(), 0700), 0);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_HadOld = old != nullptr;
    if (old) m_Old = old;
    setenv("XDG_RUNTIME_DIR", m_Dir.path().toLocal8Bit().constData(), 1);
  }
  void TearDown() override {
    if (m_HadOld)
      setenv("XDG_RUNTIME_DIR", m_Old.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  // Asks from another thread, as another process would, while this one's event loop answers.
  static std::string Ask(const std::string& request) {
    std::string answer;
    QThread* client = QThread::create([&] { answer = player::AskPlayer(request, 5000); });
    client->start();
    QElapsedTimer clock;
    clock.start();
    while (!client->isFinished() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client->wait();
    delete client;
    QCoreApplication::processEvents();
    return answer;
  }

  std::string SocketPath() const { return m_Dir.path().toStdString() + "/marlivo-player.socket"; }

  QTemporaryDir m_Dir{QDir::tempPath() + "/rc-XXXXXX"};
  std::string m_Old;
  bool m_HadOld = false;
};

TEST_F(RemoteControlTest, AnswersStatusQuitAndUnknownRequests) {
  int quits = 0;
  player::RemoteControl remote([&] { ++quits; });
  ASSERT_TRUE(remote.Listen()) << remote.error();
  EXPECT_EQ(remote.path(), SocketPath());
  struct stat st {};
  ASSERT_EQ(::stat(SocketPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is the user's alone";

  EXPECT_EQ(Ask("status"), "running " + std::to_string(::getpid()));
  EXPECT_EQ(Ask("launch the missiles"), "unknown request");
  // A request longer than any there is is unknown as a whole, never cut to a known one.
  for (const std::string& padded :
       {std::string(58, ' ') + "status" + std::string(40, 'x'), std::string(60, ' ') + "quit" + std::string(100, 'y'),
        "quit" + std::string(61, ' ') + "z", std::string(59, ' ') + "quit    "})
    EXPECT_EQ(Ask(padded), "unknown request") << padded.size() << " characters";
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(Ask("quit"), "quitting");
  QCoreApplication::processEvents();
  EXPECT_EQ(quits, 1);
}

TEST_F(RemoteControlTest, NobodyAnswersWithoutAPlayer) {
  std::string why;
  EXPECT_EQ(player::AskPlayer("status", 1000, &why), "");
  EXPECT_NE(why.find(SocketPath()), std::string::npos) << why;
}

// A connection that never sends a line is dropped and does not keep others waiting.
TEST_F(RemoteControlTest, SilentConnectionDoesNotHoldThePlayer) {
  player::RemoteControl remote([] {});
  ASSERT_TRUE(remote.Listen()) << remote.error();
  QLocalSocket silent;
  silent.connectToServer(QString::fromStdString(SocketPath()));
  ASSERT_TRUE(silent.waitForConnected(2000));
  silent.write(std::string(200, 'x').c_str());
  EXPECT_EQ(Ask("status"), "running " + std::to_string(::getpid()));
  QElapsedTimer clock;
  clock.start();
  while (silent.state() == QLocalSocket::ConnectedState && clock.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    silent.waitForDisconnected(10);
  }
  EXPECT_NE(silent.state(), QLocalSocket::ConnectedState);
}

TEST_F(RemoteControlTest, SecondPlayerLeavesTheSocketToTheFirst) {
  player::RemoteControl first([] {});
  ASSERT_TRUE(first.Listen()) << first.error();
  player::RemoteControl second([] {});
  bool listened = true;
  // The second one asks the first, which must be able to answer meanwhile.
  QThread* t = QThread::create([&] { listened = second.Listen(); });
  t->start();
  while (!t->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  t->wait();
  delete t;
  EXPECT_FALSE(listened);
  EXPECT_NE(second.error().find("another marlivo-player answers"), std::string::npos) << second.error();
  EXPECT_EQ(Ask("status"), "running " + std::to_string(::getpid()));
}

TEST_F(RemoteControlTest, SocketOfAPlayerThatHasGoneIsTakenOver) {
  // What a crashed player leaves: a socket file nobody listens on.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  player::RemoteControl remote([] {});
  ASSERT_TRUE(remote.Listen()) << remote.error();
  EXPECT_EQ(Ask("status"), "running " + std::to_string(::getpid()));
}

}  // namespace
