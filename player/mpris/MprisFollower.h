// Follow mode: watches the MPRIS players on the session bus, follows one (the one named, else
// the one that played most recently, switching when it quits and another plays) and turns
// what it says into the plug-in's messages.  Every call to a peer is asynchronous, so a slow,
// silent or vanishing player never holds up a frame; what a peer signals is gathered and
// applied at most once a frame, a peer that floods is named and read at a slow pace instead,
// and a new track's files are read on a thread of their own.  Time is the toolbox's clock, and
// the follower's waits are timers of its event loop: a headless run follows on the virtual
// clock like the rest of the player.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

#include "player/mpris/ClockTimer.h"
#include "player/mpris/FollowPlayback.h"
#include "player/mpris/FollowedMedia.h"
#include "player/mpris/MprisMetadata.h"
#include "toolbox/MacTypes.h"

class QDBusPendingCallWatcher;
class QNetworkReply;

namespace player::mpris {

struct FollowOptions {
  QString name;                 // bus name suffix ("mpv"); empty: any player
  bool networkArtwork = false;  // http(s) artwork addresses may be fetched
  bool trace = false;           // one line on standard error when the followed player changes
  int callTimeout_ms = 3000;    // a peer that takes longer to answer a call is taken as not answering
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

  // What it signalled since the last change applied, merged (a later value of a property
  // replaces an earlier one), and whether it said some properties changed without values.
  QVariantMap pending;
  bool pendingInvalidated = false;
  std::optional<qint64> pendingSeek_us;
  // Single shot: applies what is pending.  It coalesces what has arrived, so it keeps to the
  // event loop's real time: on the virtual clock a signal would otherwise wait for the next
  // frame's step of time however long that frame takes.
  QTimer applyTimer;
  qint64 applied_ms = -1000000;
  // Signals counted in the current second, to tell a flood.
  qint64 window_ms = 0;
  int windowSignals = 0;
  bool flooding = false;  // its signals are not listened to for a while; it is read instead
  bool floodTold = false;
  bool giantTold = false;
  ClockTimer floodTimer;  // while flooding: the slow reading, then listening again
  qint64 floodSince_ms = 0;
  // Calls under way: one reading of each kind at a time.
  bool readingAll = false;
  bool readAllAgain = false;
  bool readingPosition = false;
  int readAllFailures = 0;  // first readings not answered in time, for the back-off
  ClockTimer retryTimer;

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
  // Nothing under way: every call answered or timed out, nothing a peer signalled waiting to be
  // applied, no track's media being built or fetched.
  bool idle() const;

  // A peer that takes longer than this to answer is taken as not answering (the default).
  static constexpr int kCallTimeout_ms = 3000;
  // How often the followed player's position is asked for while it plays (on the toolbox's
  // clock: the virtual clock's seconds in a headless run).
  static constexpr int kPollInterval_ms = 1000;
  // What a peer signals is applied at most this often: once a frame of a window.
  static constexpr int kApplyInterval_ms = 16;
  // More signals than this in one second is a flood: the peer is then not listened to but
  // read every kFloodReadInterval_ms, and listened to again after kFloodPause_ms.
  static constexpr int kFloodSignals = 200;
  static constexpr int kFloodReadInterval_ms = 1000;
  static constexpr int kFloodPause_ms = 3000;
  // A change whose text adds up to more characters than this is refused (a data: picture,
  // the largest value kept, is at most kMaxDataUrlChars).
  static constexpr qint64 kMaxChangeChars = qint64(kMaxDataUrlChars) + (1 << 20);
  // A first reading that is not answered is asked again after 1 s, 2 s, 4 s ... at most 30 s.
  static constexpr int kFirstRetry_ms = 1000;
  static constexpr int kLastRetry_ms = 30000;
  // How long a network artwork fetch may take before the track is shown without it.
  static constexpr int kNetworkArtworkTimeout_ms = 5000;

 private slots:
  void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

 private:
  bool Wanted(const QString& busName) const;
  void Add(const QString& busName);
  void Remove(const QString& busName);
  void Listen(RemotePlayer* player, bool on);
  // A signal's change joins what is pending; it is applied by the player's apply timer.
  void Queue(RemotePlayer* player, const QVariantMap& changed, bool invalidated, const qint64* seek_us);
  bool CountSignal(RemotePlayer* player);
  void ApplyPending(RemotePlayer* player);
  void FloodStep(RemotePlayer* player);
  void ReadAll(RemotePlayer* player);
  void ReadPosition(RemotePlayer* player);
  void Apply(RemotePlayer* player, const QVariantMap& properties, bool initial);
  void OnSeeked(RemotePlayer* player, qint64 position_us);
  void Choose();
  void ShowTrack(RemotePlayer* player, bool sameTrack);
  void StartBuild();
  bool TrackOnItsWay() const { return m_Building || m_NextBuild.has_value(); }
  void Built(quint64 generation, bool sameTrack, FollowedMedia media);
  void Fetch(FollowedMedia media, bool sameTrack);
  void Announce(FollowedMedia media, bool sameTrack);
  void Call(const QString& method, const QVariantList& arguments = {});
  // Sends a call to a peer without waiting; the watcher tells its answer.
  QDBusPendingCallWatcher* Send(const QDBusMessage& call);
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
  ClockTimer m_Poll;
  QNetworkAccessManager* m_Network = nullptr;
  QPointer<QNetworkReply> m_ArtworkFetch;
  quint64 m_FetchGeneration = 0;
  // A new track's media are built on this pool's one thread, one at a time; a track shown
  // while one is being built waits, and only the newest waiting one is built.
  QThreadPool m_Builder;
  bool m_Building = false;
  struct BuildJob {
    MprisTrack track;
    bool sameTrack = false;
    quint64 generation = 0;
  };
  std::optional<BuildJob> m_NextBuild;
};

}  // namespace player::mpris
