// A soak (a small program of its own): the real player, headless at 320 x 240 in follow mode,
// follows a fake MPRIS player that floods the bus with PropertiesChanged (a new track and a
// status each) for a while and then behaves (one new track a second).  The fake runs as a child
// process (this program with --peer) on a private session bus.  It reports the frames' pace (the
// longest gap between frame starts, gaps over 100 ms, frames a second while the flood lasts and
// after it), the player's peak resident memory (VmHWM) and the messages sent to the plug-in.
//
//   flood_soak [FLOOD_SECONDS [CALM_SECONDS [SIGNALS_PER_SECOND [same]]]]     (60, 10, 10000)
// With "same" the flood keeps the one track and changes only what the plug-in does not show
// (the volume), so that the frames' pace shows the follower's own cost without the plug-in's
// case exchanges.
// FLOOD_SOAK_KEEP=1 keeps the run's folder with the player's trace.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "player/app/PlayerApp.h"

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QVariantMap Track(int n) {
  QVariantMap m;
  m["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/soak/%1").arg(n)));
  m["xesam:title"] = QStringLiteral("Soak %1").arg(n);
  m["xesam:artist"] = QStringList{QStringLiteral("The Flooders")};
  m["mpris:length"] = qlonglong(120000000 + qlonglong(n) * 1000);
  return m;
}

// The fake player: answers GetAll and Get from what it last said.
class Peer : public QDBusVirtualObject {
 public:
  QVariantMap properties{
      {"PlaybackStatus", QStringLiteral("Playing")}, {"Rate", 1.0}, {"Position", qlonglong(0)}, {"Metadata", Track(0)}};
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == kProperties && message.member() == QLatin1String("GetAll")) {
      connection.send(message.createReply(QVariantList{QVariant::fromValue(properties)}));
      return true;
    }
    if (message.interface() == kProperties && message.member() == QLatin1String("Get") &&
        message.arguments().size() == 2) {
      const QVariant value = properties.value(message.arguments()[1].toString());
      connection.send(message.createReply(QVariantList{QVariant::fromValue(QDBusVariant(value))}));
      return true;
    }
    connection.send(message.createReply());
    return true;
  }
};

int RunPeer(int floodSeconds, int calmSeconds, int rate, bool sameTrack) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  Peer peer;
  if (!bus.registerVirtualObject(kPath, &peer) || !bus.registerService("org.mpris.MediaPlayer2.flooder")) {
    std::fprintf(stderr, "flood_soak peer: cannot take its bus name\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  auto change = [&](const QVariantMap& changed) {
    for (auto it = changed.begin(); it != changed.end(); ++it) peer.properties[it.key()] = it.value();
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    signal << kPlayer << changed << QStringList();
    bus.send(signal);
  };
  QElapsedTimer clock;
  clock.start();
  int n = 1;
  long sent = 0;
  // Flood: bursts of a millisecond's worth, paced to the rate; the event loop answers calls.
  while (clock.elapsed() < qint64(floodSeconds) * 1000) {
    const long due = long(double(clock.nsecsElapsed()) / 1e9 * rate);
    while (sent < due) {
      if (sameTrack)
        change({{"Volume", double(n++ % 100) / 100.0}});
      else
        change({{"Metadata", Track(n++)}, {"PlaybackStatus", n % 2 ? "Playing" : "Paused"}});
      ++sent;
    }
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::fprintf(stderr, "flood_soak peer: %ld signals in %.1f s\n", sent, double(clock.elapsed()) / 1000.0);
  // Then it behaves: a new track a second, playing.
  for (int s = 0; s < calmSeconds; ++s) {
    change({{"Metadata", Track(1000000 + s)}, {"PlaybackStatus", QStringLiteral("Playing")}});
    QElapsedTimer second;
    second.start();
    while (second.elapsed() < 1000) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return 0;
}

long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  long kib = 0;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) std::sscanf(line.c_str(), "VmHWM: %ld kB", &kib);
  return kib;
}

int Count(const std::string& text, const char* part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const bool peerRole = argc > 1 && std::strcmp(argv[1], "--peer") == 0;
  const int first = peerRole ? 2 : 1;
  const int floodSeconds = argc > first ? std::atoi(argv[first]) : 60;
  const int calmSeconds = argc > first + 1 ? std::atoi(argv[first + 1]) : 10;
  const int rate = argc > first + 2 ? std::atoi(argv[first + 2]) : 10000;
  const bool sameTrack = argc > first + 3 && std::strcmp(argv[first + 3], "same") == 0;
  if (peerRole) {
    QCoreApplication app(argc, argv);
    return RunPeer(floodSeconds, calmSeconds, rate, sameTrack);
  }

  // A session bus of this run's own, and a home of its own for the plug-in's settings.
  QProcess daemon;
  daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
  if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(10000)) {
    std::fprintf(stderr, "flood_soak: dbus-daemon did not start\n");
    return 1;
  }
  const QByteArray address = daemon.readLine().trimmed();
  setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
  char home[] = "/tmp/marlivo-flood-soak-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);

  QApplication app(argc, argv);
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(QString::fromLocal8Bit("/proc/self/exe"),
             {"--peer", QString::number(floodSeconds), QString::number(calmSeconds), QString::number(rate),
              sameTrack ? "same" : "tracks"});
  if (!peer.waitForReadyRead(10000)) {
    std::fprintf(stderr, "flood_soak: the fake player did not start\n");
    return 1;
  }

  // The player's trace (every message to the plug-in) goes to a file, counted at the end.
  const std::string tracePath = std::string(home) + "/trace.txt";
  std::fflush(stderr);
  const int savedErr = dup(2);
  std::FILE* trace = std::fopen(tracePath.c_str(), "w");
  dup2(fileno(trace), 2);

  player::Options options;
  options.headless = true;
  options.follow = true;
  options.followName = "flooder";
  options.trace = true;
  options.plugin = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
  options.width = 320;
  options.height = 240;
  QElapsedTimer clock;
  clock.start();
  player::PlayerApp player(options);
  if (!player.Start()) {
    dup2(savedErr, 2);
    std::fprintf(stderr, "flood_soak: %s\n", player.error().c_str());
    return 1;
  }
  player.visualizer().SetAreaSize(options.width, options.height);
  player.visualizer().Show();
  const qint64 started_ms = clock.elapsed();
  const qint64 end_ms = started_ms + qint64(floodSeconds + calmSeconds) * 1000;
  const qint64 floodEnd_ms = started_ms + qint64(floodSeconds) * 1000;
  std::vector<qint64> starts;  // each frame's start, microseconds
  starts.reserve(std::size_t(floodSeconds + calmSeconds + 5) * 130);
  long peakAtFloodEnd = 0;
  qint64 firstFrame_ms = -1;
  while (clock.elapsed() < end_ms && peer.state() == QProcess::Running) {
    starts.push_back(clock.nsecsElapsed() / 1000);
    player.HeadlessFrame();
    if (firstFrame_ms < 0) firstFrame_ms = clock.elapsed() - started_ms;
    if (!peakAtFloodEnd && clock.elapsed() >= floodEnd_ms) peakAtFloodEnd = PeakKib();
  }
  const long peakEnd = PeakKib();
  if (!peakAtFloodEnd) peakAtFloodEnd = peakEnd;
  peer.waitForFinished(5000);
  std::fflush(stderr);
  dup2(savedErr, 2);
  std::fclose(trace);

  qint64 longest = 0;
  int over100 = 0, floodFrames = 0, calmFrames = 0;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    const qint64 gap = starts[i] - starts[i - 1];
    longest = std::max(longest, gap);
    over100 += gap > 100000;
    (starts[i] / 1000 < floodEnd_ms ? floodFrames : calmFrames) += 1;
  }
  std::ifstream in(tracePath);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int vply = Count(text, "trace: vply"), ctrk = Count(text, "trace: ctrk"), vstp = Count(text, "trace: vstp"),
            setp = Count(text, "trace: setp");
  std::printf("flood: %d s at %d signals a second (%s), then %d s of one track a second\n", floodSeconds, rate,
              sameTrack ? "the same track" : "a new track each", calmSeconds);
  std::printf("frames: %zu; first after %lld ms; longest gap %.1f ms; gaps over 100 ms: %d\n", starts.size(),
              static_cast<long long>(firstFrame_ms), double(longest) / 1000.0, over100);
  std::printf("frames a second: %.1f during the flood, %.1f after\n", floodFrames / double(std::max(1, floodSeconds)),
              calmFrames / double(std::max(1, calmSeconds)));
  std::printf("peak resident memory: %.1f MiB at the end of the flood, %.1f MiB at the end\n",
              double(peakAtFloodEnd) / 1024.0, double(peakEnd) / 1024.0);
  std::printf("messages to the plug-in: %d vply, %d ctrk, %d vstp, %d setp (%d in all)\n", vply, ctrk, vstp, setp,
              vply + ctrk + vstp + setp);
  const std::size_t floods = text.find("floods the bus");
  std::printf("the flooder named: %s\n", floods == std::string::npos ? "no" : "yes");
  daemon.terminate();
  daemon.waitForFinished(3000);
  // FLOOD_SOAK_KEEP=1 keeps the run's folder (the player's trace) for a look.
  if (std::getenv("FLOOD_SOAK_KEEP")) {
    std::printf("the trace: %s\n", tracePath.c_str());
    return 0;
  }
  const std::string cleanup = std::string("rm -rf '") + home + "'";
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
