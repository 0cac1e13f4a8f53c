// Follow mode: watches the MPRIS players on the session bus, follows one (the one named, else
// the one that played most recently, switching when it quits and another plays) and turns
// what it says into the plug-in's messages.  Every call to a peer is asynchronous, so a slow,
// silent or vanishing player never holds up a frame.  Time is the toolbox's clock, and the
// position is asked for on a timer of its event loop: a headless run follows on the virtual
// clock like the rest of the player.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

#include "player/mpris/FollowPlayback.h"
#include "player/mpris/FollowedMedia.h"
#include "player/mpris/MprisMetadata.h"
#include "toolbox/EventLoop.h"
#include "toolbox/MacTypes.h"

class QDBusPendingCallWatcher;
class QNetworkReply;

namespace player::mpris {

struct FollowOptions {
  QString name;                 // bus name suffix ("mpv"); empty: any player
  bool networkArtwork = false;  // http(s) artwork addresses may be fetched
  bool trace = false;           // one line on standard error when the followed player changes
};

// One player on the bus, as far as it has told us.
class RemotePlayer : public QObject {
  Q_OBJECT
 public:
  RemotePlayer(const QString& busName, QObject* parent) : QObject(parent), busName(busName) {}

  const QString busName;
  bool ready = false;  // its properties have been read once
  Status status = Status::Stopped;
  MprisTrack track;
  RemoteClock clock;
  qint64 lastPlaying_ms = -1;  // when it was last seen playing; -1 never
  quint64 seen = 0;            // order of discovery, for a stable choice

 signals:
  void propertiesChanged(RemotePlayer* player, const QVariantMap& changed, const QStringList& invalidated);
  void seeked(RemotePlayer* player, qint64 position_us);

 public slots:
  void OnPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
  void OnSeeked(qlonglong position_us);
};

class MprisFollower : public QObject {
  Q_OBJECT
 public:
  MprisFollower(PlaybackListener& listener, FollowOptions options, QDBusConnection bus);
  ~MprisFollower() override;

  // Starts watching the bus; false with a line in `error` when there is no bus to watch.
  bool Start(std::string* error);

  // Transport, sent to the followed player (nothing when none is followed).
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  void Seek(UInt32 position_ms);

  const Track* current() const { return m_Playback.current(); }
  const Album* currentAlbum() const { return m_Playback.currentAlbum(); }
  // The current track's artwork as a new handle the caller owns, or null.
  Handle CoverArt(OSType* format) const;
  // The bus name followed now, or empty.
  QString followed() const { return m_Followed ? m_Followed->busName : QString(); }
  const FollowPlayback& playback() const { return m_Playback; }
  // Calls to peers that have not been answered (or timed out) yet.
  int callsOut() const { return m_CallsOut; }

  // How often the followed player's position is asked for while it plays (on the toolbox's
  // clock: the virtual clock's seconds in a headless run).
  static constexpr int kPollInterval_ms = 1000;
  // How long a network artwork fetch may take before the track is shown without it.
  static constexpr int kNetworkArtworkTimeout_ms = 5000;

 private slots:
  void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

 private:
  bool Wanted(const QString& busName) const;
  void Add(const QString& busName);
  void Remove(const QString& busName);
  void ReadAll(RemotePlayer* player);
  void ReadPosition(RemotePlayer* player);
  void Apply(RemotePlayer* player, const QVariantMap& properties, bool initial);
  void OnSeeked(RemotePlayer* player, qint64 position_us);
  void Choose();
  void ShowTrack(RemotePlayer* player, bool sameTrack);
  void Announce(FollowedMedia media, bool sameTrack);
  void Call(const QString& method, const QVariantList& arguments = {});
  // Sends a call to a peer without waiting; the watcher tells its answer.
  QDBusPendingCallWatcher* Send(const QDBusMessage& call);
  static void OnPoll(EventLoopTimerRef timer, void* follower);
  static qint64 Now();
  UInt32 PositionMs(RemotePlayer* player) const;

  FollowOptions m_Options;
  QDBusConnection m_Bus;
  FollowPlayback m_Playback;
  MediaBuilder m_Media;
  std::map<QString, RemotePlayer*> m_Players;  // by bus name; children of this object
  QPointer<RemotePlayer> m_Followed;
  MprisTrack m_Shown;  // the followed player's track as last shown
  quint64 m_Seen = 0;
  int m_CallsOut = 0;
  EventLoopTimerRef m_Poll = nullptr;
  QNetworkAccessManager* m_Network = nullptr;
  QPointer<QNetworkReply> m_ArtworkFetch;
  quint64 m_FetchGeneration = 0;
};

}  // namespace player::mpris
