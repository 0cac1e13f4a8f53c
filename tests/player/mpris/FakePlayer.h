// Fake MPRIS players for the follower's tests: a player on a connection of its own whose every
// property is whatever the test puts there, and a recorder of the plug-in messages sent.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "player/playback/Playback.h"
#include "tests/player/mpris/PrivateBus.h"

namespace mpristest {

inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A player on its own connection whose every property is whatever the test puts there.
class FakePlayer : public QDBusVirtualObject {
 public:
  FakePlayer(PrivateBus& bus, const QString& name) : m_Name(name), m_Bus(bus.Connect("fake-" + name)) {
    properties["PlaybackStatus"] = QStringLiteral("Stopped");
    properties["Rate"] = 1.0;
    properties["Position"] = qlonglong(0);
    properties["Metadata"] = QVariantMap();
  }
  ~FakePlayer() override { Vanish(); }

  bool Appear() {
    return m_Bus.registerVirtualObject(kPath, this) &&
           m_Bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + m_Name);
  }
  void Vanish() {
    m_Bus.unregisterService(QStringLiteral("org.mpris.MediaPlayer2.") + m_Name);
    m_Bus.unregisterObject(kPath);
  }
  // Sets properties and signals the change, as a well-behaved player does.
  void Change(const QVariantMap& changed) {
    for (auto it = changed.begin(); it != changed.end(); ++it) properties[it.key()] = it.value();
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    signal << kPlayer << changed << QStringList();
    m_Bus.send(signal);
  }
  void SendSeeked(const QVariant& position) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kPlayer, QStringLiteral("Seeked"));
    signal << position;
    m_Bus.send(signal);
  }

  QVariantMap properties;
  QStringList calls;
  bool silent = false;  // never answers
  int getAllCalls = 0;  // GetAll calls seen, answered or not
  int positionReads = 0;
  // Called with each GetAll before it is answered: false leaves it unanswered.
  std::function<bool(int call)> answerGetAll;

  QDBusConnection& connection() { return m_Bus; }
  const QString& name() const { return m_Name; }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (silent) return true;
    if (message.interface() == kProperties && message.member() == QLatin1String("GetAll")) {
      ++getAllCalls;
      if (answerGetAll && !answerGetAll(getAllCalls)) return true;
      QVariantMap all;
      for (auto it = properties.begin(); it != properties.end(); ++it) all[it.key()] = it.value();
      connection.send(message.createReply(QVariantList{QVariant::fromValue(all)}));
      return true;
    }
    if (message.interface() == kProperties && message.member() == QLatin1String("Get") &&
        message.arguments().size() == 2) {
      const QString name = message.arguments()[1].toString();
      if (name == QLatin1String("Position")) ++positionReads;
      connection.send(message.createReply(QVariantList{QVariant::fromValue(QDBusVariant(properties.value(name)))}));
      return true;
    }
    if (message.interface() == kPlayer) {
      calls << message.member();
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

 private:
  QString m_Name;
  QDBusConnection m_Bus;
};

class Recorder : public player::PlaybackListener {
 public:
  std::vector<std::string> messages;
  void PlayMessage(const ITTrackInfo& t) override { Add("vply", t); }
  void ChangeTrackMessage(const ITTrackInfo& t) override { Add("ctrk", t); }
  void StopMessage() override { messages.push_back("vstp"); }
  void SetPositionMessage(UInt32 ms) override { messages.push_back("setp " + std::to_string(ms)); }
  bool Has(const std::string& m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }
  std::vector<unsigned> lengths;

 private:
  void Add(const char* code, const ITTrackInfo& t) {
    messages.push_back(std::string(code) + " " + std::string(reinterpret_cast<const char*>(t.name + 1), t.name[0]));
    lengths.push_back(t.totalTimeInMS);
  }
};

inline QVariantMap Track(const QString& id, const QString& title, const QVariant& length) {
  QVariantMap m;
  m["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(id));
  m["xesam:title"] = title;
  m["xesam:artist"] = QStringLiteral("Fake Artist");  // a string, not a list
  if (length.isValid()) m["mpris:length"] = length;
  return m;
}

}  // namespace mpristest
