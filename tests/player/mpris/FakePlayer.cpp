/*
 * Acts as a media player on a private D-Bus, so that tests can decide what an MprisFollower sees
 * and when. After Appear, calls arrive in handleMessage, which records them and then drops them,
 * holds them for AnswerHeld or passes them to Answer, which replies from the properties map.
 * Change and SendSeeked send signals the other way. Settle uses Barrier to wait until the follower
 * has dealt with everything sent, and Recorder keeps the track messages that a test compares
 * afterwards.
 */
#include "tests/player/mpris/FakePlayer.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <algorithm>

namespace mpristest {

FakePlayer::FakePlayer(PrivateBus& bus, const QString& name) : m_Name(name), m_Bus(bus.Connect("fake-" + name)) {
  properties["PlaybackStatus"] = QStringLiteral("Stopped");
  properties["Rate"] = 1.0;
  // The D-Bus type sent follows from the type in the variant, so a plain int here would go out as
  // 32 bits instead of the 64 that MPRIS uses for positions.
  properties["Position"] = qlonglong(0);
  properties["Metadata"] = QVariantMap();
}

FakePlayer::~FakePlayer() { Vanish(); }

QString FakePlayer::busName() const { return QStringLiteral("org.mpris.MediaPlayer2.") + m_Name; }

// The object is registered before the name, so whoever sees the name appear can call the object at
// once. If the object cannot be registered, the name is not claimed.
bool FakePlayer::Appear() { return m_Bus.registerVirtualObject(kPath, this) && m_Bus.registerService(busName()); }

void FakePlayer::Vanish() {
  m_Bus.unregisterService(busName());
  m_Bus.unregisterObject(kPath);
}

void FakePlayer::Change(const QVariantMap& changed) {
  // Stored before the signal goes out, so that a GetAll made in response to it already gets the
  // new values.
  for (auto it = changed.begin(); it != changed.end(); ++it) properties[it.key()] = it.value();
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
  signal << kPlayer << changed << QStringList();
  m_Bus.send(signal);
}

void FakePlayer::SendSeeked(const QVariant& position) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kPlayer, QStringLiteral("Seeked"));
  signal << position;
  m_Bus.send(signal);
}

// D-Bus keeps messages from one connection to another in order, so once the peer has answered the
// ping, it has received what was sent to it before. The call gives up after 10 seconds, ahead of
// the 15-second wait, and then counts as a failure.
bool FakePlayer::Barrier(const QString& peer) {
  const QDBusMessage ping = QDBusMessage::createMethodCall(
      peer, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
  QDBusPendingCallWatcher watcher(m_Bus.asyncCall(ping, 10000));
  bool answered = false;
  QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
  return WaitFor([&] { return answered; }, 15000) && !watcher.isError();
}

void FakePlayer::AnswerHeld() {
  std::vector<QDBusMessage> held;
  // Swapped out first: answering can run onPlayerCall, and a call held meanwhile would otherwise
  // grow the vector being walked.
  held.swap(m_Held);
  for (const QDBusMessage& message : held) Answer(message);
}

bool FakePlayer::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  // True without a reply tells Qt that the call was handled, so the caller is left waiting. A
  // silent player does not record the call either.
  if (silent) return true;
  calls << message.member();
  if (message.interface() == kProperties && message.member() == QLatin1String("GetAll")) {
    ++getAllCalls;
    if (answerGetAll && !answerGetAll(getAllCalls)) return true;
  }
  if (message.interface() == kProperties && message.member() == QLatin1String("Get") &&
      message.arguments().size() == 2 && message.arguments()[1].toString() == QLatin1String("Position"))
    ++positionReads;
  if (holdAnswers) {
    m_Held.push_back(message);
    return true;
  }
  return Answer(message);
}

bool FakePlayer::Answer(const QDBusMessage& message) {
  if (message.interface() == kProperties && message.member() == QLatin1String("GetAll")) {
    QVariantMap all;
    for (auto it = properties.begin(); it != properties.end(); ++it) all[it.key()] = it.value();
    m_Bus.send(message.createReply(QVariantList{QVariant::fromValue(all)}));
    return true;
  }
  if (message.interface() == kProperties && message.member() == QLatin1String("Get") &&
      message.arguments().size() == 2) {
    const QString name = message.arguments()[1].toString();
    m_Bus.send(message.createReply(QVariantList{QVariant::fromValue(QDBusVariant(properties.value(name)))}));
    return true;
  }
  if (message.interface() == kPlayer) {
    // The reply goes out before onPlayerCall runs, so signals sent from there reach the caller
    // after its answer.
    m_Bus.send(message.createReply());
    if (onPlayerCall) onPlayerCall(message);
    return true;
  }
  return false;
}

bool Settle(const player::mpris::MprisFollower& follower, const QString& followerName,
            std::initializer_list<FakePlayer*> players) {
  auto asked = [&] {
    qsizetype n = 0;
    for (FakePlayer* p : players) n += p->calls.size();
    return n;
  };
  // A round ends with the follower idle; a call it made during the round shows as a call a
  // player was asked, and its answer may have caused more, so the round is run again.
  for (qsizetype before = -1; before != asked();) {
    // Starting from -1 guarantees one round. If a round raises the count from 4 to 5, another
    // follows, and the loop ends when the count stays at 5.
    before = asked();
    for (FakePlayer* p : players)
      if (!p->Barrier(followerName)) return false;
    if (!WaitFor([&] { return follower.idle(); }, 15000)) return false;
  }
  return true;
}

QVariantMap Track(const QString& id, const QString& title, const QVariant& length) {
  QVariantMap m;
  m["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(id));
  m["xesam:title"] = title;
  m["xesam:artist"] = QStringLiteral("Fake Artist");  // a string, not a list
  if (length.isValid()) m["mpris:length"] = length;
  return m;
}

bool Recorder::Has(const std::string& m) const {
  return std::find(messages.begin(), messages.end(), m) != messages.end();
}

std::vector<std::string> Recorder::Take() {
  std::vector<std::string> out;
  // Leaves messages empty for the next stage of a test; lengths is not touched.
  out.swap(messages);
  return out;
}

void Recorder::Add(const char* code, const ITTrackInfo& t) {
  messages.push_back(std::string(code) + " " + std::string(reinterpret_cast<const char*>(t.name + 1), t.name[0]));
  lengths.push_back(t.totalTimeInMS);
}

}  // namespace mpristest
