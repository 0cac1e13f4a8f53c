// A small MPRIS player of the test's own on a private bus: its every property is whatever the
// test puts there, it answers (or holds back its answers) as told and records what it is asked,
// and a recorder of the plug-in messages a follower sends.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "player/mpris/MprisFollower.h"
#include "player/playback/Playback.h"
#include "tests/player/mpris/PrivateBus.h"

namespace mpristest {

inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

class FakePlayer : public QDBusVirtualObject {
 public:
  FakePlayer(PrivateBus& bus, const QString& name);
  ~FakePlayer() override;

  QString busName() const;
  bool Appear();
  void Vanish();
  // Sets properties and signals the change, as a well-behaved player does.
  void Change(const QVariantMap& changed);
  void SendSeeked(const QVariant& position);
  // Returns once everything this player sent to `peer` (a connection's unique name) has reached
  // it: a ping travels behind it, and the peer's library answers the ping only after it has
  // read what came before.  False when the peer does not answer.
  bool Barrier(const QString& peer);
  // Answers the calls held back while `holdAnswers` was set, as it would have.
  void AnswerHeld();

  QVariantMap properties;
  QStringList calls;         // every method called on it, Properties' Get and GetAll included
  bool holdAnswers = false;  // calls are kept unanswered until AnswerHeld
  bool silent = false;       // never answers
  int getAllCalls = 0;       // GetAll calls seen, answered or not
  int positionReads = 0;
  // Called with each GetAll before it is answered: false leaves it unanswered.
  std::function<bool(int call)> answerGetAll;
  // Called for each call of the player interface (Play, Next, ...) after it is answered.
  std::function<void(const QDBusMessage&)> onPlayerCall;

  QDBusConnection& connection() { return m_Bus; }
  const QString& name() const { return m_Name; }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  bool Answer(const QDBusMessage& message);

  QString m_Name;
  QDBusConnection m_Bus;
  std::vector<QDBusMessage> m_Held;
};

// Returns once the follower (whose connection has the unique name `followerName`) has heard
// everything the players said and had every call it made answered, and the answers caused
// nothing further; false when a player's ping or a call is not answered.
bool Settle(const player::mpris::MprisFollower& follower, const QString& followerName,
            std::initializer_list<FakePlayer*> players);

// Metadata of one track: an id, a title, an artist as a plain string, a length when valid.
QVariantMap Track(const QString& id, const QString& title, const QVariant& length);

// The plug-in messages as text ("vply TITLE", "ctrk TITLE", "vstp", "setp MS"), and the track
// lengths the plug-in was given.
class Recorder : public player::PlaybackListener {
 public:
  std::vector<std::string> messages;
  std::vector<unsigned> lengths;
  void PlayMessage(const ITTrackInfo& t) override { Add("vply", t); }
  void ChangeTrackMessage(const ITTrackInfo& t) override { Add("ctrk", t); }
  void StopMessage() override { messages.push_back("vstp"); }
  void SetPositionMessage(UInt32 ms) override { messages.push_back("setp " + std::to_string(ms)); }
  bool Has(const std::string& m) const;
  // The messages so far, which are then forgotten.
  std::vector<std::string> Take();

 private:
  void Add(const char* code, const ITTrackInfo& t);
};

}  // namespace mpristest
