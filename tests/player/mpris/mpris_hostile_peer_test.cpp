// The follower against peers that try to freeze or deafen it: one that floods PropertiesChanged
// from a thread of its own, one that sends a single giant message, and one that answers its
// first GetAll too late.  Each is followed afterwards as a well-behaved player would be.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>

#include "player/mpris/MprisFollower.h"
#include "tests/player/mpris/FakePlayer.h"
#include "tests/player/mpris/PrivateBus.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace player::mpris;
using mpristest::FakePlayer;
using mpristest::kPath;
using mpristest::kPlayer;
using mpristest::kProperties;
using mpristest::Recorder;
using mpristest::Track;
using mpristest::WaitFor;

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class HostilePeer : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  }
  std::unique_ptr<MprisFollower> Follow(int callTimeout_ms = MprisFollower::kCallTimeout_ms) {
    FollowOptions options;
    options.callTimeout_ms = callTimeout_ms;
    auto follower = std::make_unique<MprisFollower>(recorder, options, bus.Connect("follower"));
    std::string error;
    EXPECT_TRUE(follower->Start(&error)) << error;
    return follower;
  }

  mpristest::PrivateBus bus;
  Recorder recorder;
};

// A flood of changes is taken at most once a frame, the flooder is named once, and what it
// says last is what is shown; its position is never asked for twice at once.
TEST_F(HostilePeer, AFloodIsCoalescedAndTheLastStateShown) {
  FakePlayer fake(bus, "flooder");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.properties["Metadata"] = Track("/flood/start", "Before", qlonglong(50000000));
  ASSERT_TRUE(fake.Appear());
  // The flood comes from a thread of the fake's own: the follower takes signals from the bus
  // name's owner only.
  auto follower = Follow();
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply Before"); }));
  const std::size_t before = recorder.messages.size();
  const int reads = fake.positionReads;

  testing::internal::CaptureStderr();
  constexpr int kSignals = 20000;
  std::atomic<bool> done{false};
  QThread* sender = QThread::create([&] {
    for (int i = 0; i < kSignals; ++i) {
      QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
      QVariantMap changed;
      changed["Metadata"] =
          Track(QStringLiteral("/flood/%1").arg(i), QStringLiteral("Flood %1").arg(i), qlonglong(60000000 + i * 1000));
      changed["PlaybackStatus"] = i % 2 ? QStringLiteral("Paused") : QStringLiteral("Playing");
      signal << kPlayer << changed << QStringList();
      fake.connection().send(signal);
    }
    done = true;
  });
  sender->start();
  // The event loop stays free for other work while the flood lasts.
  int turns = 0;
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ++turns;
  }
  sender->wait();
  delete sender;
  // The flood ends on a track that plays; the peer then behaves and says so again.
  fake.properties["Metadata"] = Track("/flood/last", "After", qlonglong(70000000));
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.Change({{"Metadata", fake.properties["Metadata"]}, {"PlaybackStatus", QStringLiteral("Playing")}});
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply After"); }, 30000)) << recorder.messages.size();
  WaitFor([] { return false; }, 300);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "org.mpris.MediaPlayer2.flooder floods"), 1) << err.substr(0, 2000);
  const std::vector<std::string> during(recorder.messages.begin() + long(before), recorder.messages.end());
  // 20 000 changes become a few dozen messages to the plug-in at most.
  EXPECT_LT(during.size(), 200u) << during.size() << " messages for " << kSignals << " changes";
  EXPECT_LT(fake.positionReads - reads, 100) << "position reads";
  EXPECT_GT(turns, 0);
  EXPECT_EQ(follower->current()->title, "After");
}

// One giant PropertiesChanged (63 MiB of title) is refused with one line, and the connection
// stays alive: the next track is followed.
TEST_F(HostilePeer, AGiantChangeIsRefusedAndTheNextTrackFollowed) {
  FakePlayer fake(bus, "giant");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.properties["Metadata"] = Track("/giant/1", "Small", qlonglong(50000000));
  ASSERT_TRUE(fake.Appear());
  auto follower = Follow();
  ASSERT_TRUE(WaitFor([&] { return recorder.Has("vply Small"); }));
  testing::internal::CaptureStderr();
  fake.Change({{"Metadata", Track("/giant/2", QString(63 << 20, QLatin1Char('g')), qlonglong(51000000))}});
  WaitFor([] { return false; }, 1000);
  fake.properties["Metadata"] = Track("/giant/3", "Next", qlonglong(52000000));
  fake.Change({{"Metadata", fake.properties["Metadata"]}});
  const bool followed = WaitFor([&] { return recorder.Has("vply Next"); }, 20000);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(followed) << ::testing::PrintToString(recorder.messages) << err.substr(0, 2000);
  EXPECT_EQ(Count(err, "refused"), 1) << err.substr(0, 2000);
  // Its position is still asked and answered over the same connection.
  const int reads = fake.positionReads;
  fake.properties["Position"] = qlonglong(20000000);
  EXPECT_TRUE(WaitFor([&] { return fake.positionReads > reads && recorder.Has("setp 20000"); }, 10000));
}

struct SlowStart {
  const char* name;
  bool answerLater;  // later GetAll calls are answered (else none ever is)
  bool signalsAll;   // the peer then signals its whole state in one PropertiesChanged
};

class SlowPeer : public HostilePeer, public ::testing::WithParamInterface<SlowStart> {};

// A peer whose first GetAll is not answered in time is asked again later; one that never
// answers it but signals its whole state is followed from that.
TEST_P(SlowPeer, IsFollowedOnceItTells) {
  const SlowStart& c = GetParam();
  FakePlayer fake(bus, "slow");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.properties["Metadata"] = Track("/slow/1", "Slow Start", qlonglong(50000000));
  fake.answerGetAll = [&c](int call) { return c.answerLater && call > 1; };
  ASSERT_TRUE(fake.Appear());
  auto follower = Follow(300);
  ASSERT_TRUE(WaitFor([&] { return fake.getAllCalls >= 1; }));
  WaitFor([] { return false; }, 600);  // past the time limit of the first call
  if (c.signalsAll)
    fake.Change({{"PlaybackStatus", QStringLiteral("Playing")},
                 {"Metadata", fake.properties["Metadata"]},
                 {"Position", qlonglong(3000000)},
                 {"Rate", 1.0}});
  EXPECT_TRUE(WaitFor([&] { return recorder.Has("vply Slow Start"); }, 15000))
      << ::testing::PrintToString(recorder.messages) << " after " << fake.getAllCalls << " GetAll calls";
  EXPECT_EQ(follower->followed(), QStringLiteral("org.mpris.MediaPlayer2.slow"));
}

INSTANTIATE_TEST_SUITE_P(Peers, SlowPeer,
                         ::testing::Values(SlowStart{"AnswersTheSecondCall", true, false},
                                           SlowStart{"SignalsItsWholeState", false, true}),
                         [](const ::testing::TestParamInfo<SlowStart>& info) { return std::string(info.param.name); });

// The player's own MPRIS object keeps answering after a call with a 64 MiB argument, to a
// method it has and to an interface it has not.  (The players of these tests are waited for
// with the event loop running, not through FinishProcess: the fake peers answer from it.)
TEST_F(HostilePeer, TheServerAnswersAfterAGiantCall) {
  const std::string home = testsupport::FreshPlayerHome();
  QProcess player;
  player.setProcessEnvironment(bus.Environment(home));
  player.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"), {"--size", "320x240"});
  ASSERT_TRUE(player.waitForStarted(5000));
  QDBusConnection peer = bus.Connect("peer");
  const QString name = QStringLiteral("org.mpris.MediaPlayer2.marlivo");
  auto status = [&] {
    QDBusMessage get = QDBusMessage::createMethodCall(name, kPath, kProperties, "Get");
    get << kPlayer << QStringLiteral("PlaybackStatus");
    const QDBusMessage reply = peer.call(get, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().first().value<QDBusVariant>().variant().toString()
               : QString();
  };
  ASSERT_TRUE(WaitFor([&] { return !status().isEmpty(); }, 30000)) << player.readAllStandardError().toStdString();
  const QString giant(64 << 20, QLatin1Char('x'));
  for (const char* interface : {"org.example.Unknown", "org.mpris.MediaPlayer2.Player"}) {
    QDBusMessage call = QDBusMessage::createMethodCall(name, kPath, interface, "Seek");
    call << giant;
    const QDBusMessage answer = peer.call(call, QDBus::Block, 20000);
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << interface;
    EXPECT_FALSE(status().isEmpty()) << "no answer after a giant call to " << interface;
  }
  player.terminate();
  ASSERT_TRUE(player.waitForFinished(30000));
  const std::string err = player.readAllStandardError().toStdString();
  EXPECT_EQ(err.find("Socket notifiers cannot be enabled"), std::string::npos) << err;
}

// The real player, headless in follow mode, through a flood: it names the flooder once, sends
// the plug-in a few messages instead of one a change, and shows the track the peer ends on.
TEST_F(HostilePeer, ThePlayerFollowsThroughAFlood) {
  FakePlayer fake(bus, "flooder");
  fake.properties["PlaybackStatus"] = QStringLiteral("Playing");
  fake.properties["Metadata"] = Track("/flood/start", "Before", qlonglong(50000000));
  ASSERT_TRUE(fake.Appear());
  const std::string home = testsupport::FreshPlayerHome();
  QProcess player;
  player.setProcessEnvironment(bus.Environment(home));
  player.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"),
               {"--follow", "flooder", "--headless", "--size", "160x120", "--frames", "1000000", "--trace"});
  ASSERT_TRUE(player.waitForStarted(5000));
  ASSERT_TRUE(WaitFor([&] { return fake.getAllCalls > 0; }, 60000)) << "the player never asked";
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  QThread* sender = QThread::create([&] {
    for (int i = 0; !stop && i < 200000; ++i) {
      QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
      QVariantMap changed;
      changed["Metadata"] =
          Track(QStringLiteral("/flood/%1").arg(i), QStringLiteral("Flood %1").arg(i), qlonglong(60000000 + i * 1000));
      signal << kPlayer << changed << QStringList();
      fake.connection().send(signal);
      ++sent;
    }
  });
  sender->start();
  WaitFor([&] { return sent >= 20000; }, 30000);
  stop = true;
  sender->wait();
  delete sender;
  // It then behaves: the track it ends on is shown.
  fake.properties["Metadata"] = Track("/flood/last", "After", qlonglong(70000000));
  fake.Change({{"Metadata", fake.properties["Metadata"]}});
  // Headless frames run as fast as they draw, so a fixed number of them could end before the
  // calm peer is read again (once a second, then listened to after 3 calm seconds): the player
  // runs until it shows that track, then is told to quit.
  std::string err;
  const bool followed = WaitFor(
      [&] {
        err += player.readAllStandardError().toStdString();
        return err.find("trace: vply \"After\"") != std::string::npos || player.state() == QProcess::NotRunning;
      },
      120000);
  player.terminate();
  const bool finished = player.waitForFinished(30000);
  if (!finished) player.kill();
  player.waitForFinished(5000);
  err += player.readAllStandardError().toStdString();
  ASSERT_TRUE(followed) << "the calm peer was not followed within two minutes";
  ASSERT_TRUE(finished) << "the player did not quit when told";
  EXPECT_EQ(player.exitCode(), 0) << err.substr(0, 2000);
  EXPECT_EQ(Count(err, "org.mpris.MediaPlayer2.flooder floods"), 1) << err.substr(0, 2000);
  EXPECT_LT(Count(err, "trace: vply"), 30) << sent << " changes";
  EXPECT_NE(err.find("trace: vply \"After\""), std::string::npos)
      << err.substr(err.size() > 3000 ? err.size() - 3000 : 0);
}

}  // namespace
