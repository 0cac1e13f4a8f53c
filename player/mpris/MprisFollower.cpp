/*
 * Finds the MPRIS players on the session bus, follows the one that started playing last and passes
 * its track, state and position to m_Playback. Signals are merged by Queue and handed on by
 * ApplyPending, while answers to calls go to Apply directly; Apply updates the player's record,
 * then tells the playback what changed. A track passes through ShowTrack, StartBuild, Built, Fetch
 * and Announce, with m_FetchGeneration marking results that come too late. Only the build itself
 * runs off the event loop. State and position are held back while a track is on its way, because
 * its announcement carries both.
 */
#include "player/mpris/MprisFollower.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

#include "player/mpris/BusConnection.h"
#include "toolbox/Memory.h"
#include "toolbox/Timing.h"

namespace player::mpris {
namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Seek uses this to choose between an absolute and a relative move. "/" and "/a/b_1" pass; an
// empty string, "/a/" and "/a-b" do not.
bool IsObjectPath(const QString& path) {
  static const QRegularExpression valid(QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
  return path.size() <= 255 && valid.match(path).hasMatch();
}

// The characters of text (and bytes of data) a value holds, counted until `limit` is passed.
qint64 TextSize(const QVariant& value, qint64 limit, int depth = 0) {
  // Bounds the recursion, as a peer may nest containers in containers.
  if (depth > 8) return 0;
  // A value may come wrapped in a D-Bus variant; what counts is the size of its content.
  const QVariant v =
      value.metaType() == QMetaType::fromType<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
  switch (v.metaType().id()) {
    case QMetaType::QString: return v.toString().size();
    case QMetaType::QByteArray: return v.toByteArray().size();
    // Each item adds 1 besides its text, so a long list of empty strings is not free: "a" and "bc"
    // count (1 + 1) + (2 + 1) = 5.
    case QMetaType::QStringList: {
      qint64 n = 0;
      for (const QString& item : v.toStringList())
        if ((n += item.size() + 1) > limit) break;
      return n;
    }
    case QMetaType::QVariantList: {
      qint64 n = 0;
      for (const QVariant& item : v.toList())
        if ((n += TextSize(item, limit - n, depth + 1) + 1) > limit) break;
      return n;
    }
    case QMetaType::QVariantMap: {
      qint64 n = 0;
      const QVariantMap map = v.toMap();
      for (auto it = map.begin(); it != map.end() && n <= limit; ++it)
        n += it.key().size() + TextSize(it.value(), limit - n, depth + 1);
      return n;
    }
    // A flat figure for numbers and the like. A QDBusArgument not yet read out lands here as well,
    // whatever it holds, which is why Queue converts the metadata before measuring it.
    default: return 8;
  }
}

}  // namespace

void RemotePlayer::OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList& invalidated) {
  // The signal belongs to the properties interface, which the object's other interfaces share, so
  // changes of those arrive here too.
  if (interface != kPlayerInterface) return;
  emit propertiesChanged(this, changed, invalidated);
}

void RemotePlayer::OnSeeked(qlonglong position_us) { emit seeked(this, position_us); }

MprisFollower::MprisFollower(PlaybackListener& listener, FollowOptions options, QDBusConnection bus)
    : m_Options(std::move(options)),
      m_Bus(std::move(bus)),
      m_Playback(listener, [this] { return Now(); }),
      m_Media(m_Options.networkArtwork) {
  // One thread means one build at a time, which the unlocked folder cache in m_Media relies on.
  m_Builder.setMaxThreadCount(1);
  // Players that never signal a seek, and rates other than 1, are caught by asking.
  m_Poll.setFunction([this] {
    // The position of a paused or stopped player does not move, so only a playing one is asked.
    if (m_Followed && m_Followed->status == Status::Playing) ReadPosition(m_Followed);
  });
}

MprisFollower::~MprisFollower() {
  // A build under way finishes first: it uses this object's media builder.
  m_Builder.clear();
  // A result that a finished build has posted but that was not yet delivered is dropped with this
  // object's other pending events.
  m_Builder.waitForDone();
  if (m_ArtworkFetch) m_ArtworkFetch->abort();
  if (!m_Bus.isConnected()) return;
  m_Bus.disconnect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                   SLOT(OnNameOwnerChanged(QString, QString, QString)));
  for (auto& [name, player] : m_Players) Listen(player, false);
}

// The arguments for disconnecting must equal those for connecting, or the subscription stays;
// change both branches together.
void MprisFollower::Listen(RemotePlayer* player, bool on) {
  const QString& name = player->busName;
  if (on) {
    m_Bus.connect(name, kPath, kProperties, QStringLiteral("PropertiesChanged"), player,
                  SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    m_Bus.connect(name, kPath, kPlayerInterface, QStringLiteral("Seeked"), player, SLOT(OnSeeked(qlonglong)));
  } else {
    m_Bus.disconnect(name, kPath, kProperties, QStringLiteral("PropertiesChanged"), player,
                     SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    m_Bus.disconnect(name, kPath, kPlayerInterface, QStringLiteral("Seeked"), player, SLOT(OnSeeked(qlonglong)));
  }
}

bool MprisFollower::Start(std::string* error) {
  // Without a bus nothing is set up. Past this check the result is true even though the list of
  // names is still on its way, so a failure to list is only printed.
  if (!m_Bus.isConnected()) {
    *error = "no session bus to follow a player on (" + m_Bus.lastError().message().toStdString() + ")";
    return false;
  }
  KeepReading(m_Bus);
  // Subscribed before the names are asked for, so a player that starts in between is not missed.
  // One that shows up in both ways is added once, by the check in Add.
  m_Bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                SLOT(OnNameOwnerChanged(QString, QString, QString)));
  const QDBusMessage list =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
  auto* watcher = Send(list);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    QDBusPendingReply<QStringList> reply = *w;
    if (reply.isError()) {
      std::fprintf(stderr, "marlivo-player: the session bus does not list its players: %s\n",
                   reply.error().message().toLocal8Bit().constData());
      return;
    }
    int found = 0;
    for (const QString& name : reply.value())
      if (Wanted(name)) {
        Add(name);
        ++found;
      }
    if (found == 0)
      std::printf("marlivo-player: no MPRIS player%s on the session bus yet; waiting for one\n",
                  m_Options.name.isEmpty() ? "" : (" named " + m_Options.name).toLocal8Bit().constData());
    std::fflush(stdout);
  });
  m_Poll.start(kPollInterval_ms, true);
  return true;
}

// The caller must delete the watcher when it finishes. The counter's handler is connected first
// and so runs before the caller's, which finds m_CallsOut already lowered; a timeout or an error
// finishes the call and lowers it too.
QDBusPendingCallWatcher* MprisFollower::Send(const QDBusMessage& call) {
  auto* watcher = new QDBusPendingCallWatcher(m_Bus.asyncCall(call, m_Options.callTimeout_ms), this);
  ++m_CallsOut;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this] { --m_CallsOut; });
  return watcher;
}

qint64 MprisFollower::Now() { return qint64(toolbox::MicrosecondCounter() / 1000); }

// True when no call, build, artwork fetch or queued change is under way. The retry, flood and poll
// timers do not count by themselves, so a follower waiting for a player to appear can be idle.
bool MprisFollower::idle() const {
  if (m_CallsOut > 0 || TrackOnItsWay() || m_ArtworkFetch) return false;
  for (const auto& [name, player] : m_Players)
    if (player->applyTimer.isActive()) return false;
  return true;
}

bool MprisFollower::Wanted(const QString& busName) const {
  if (!busName.startsWith(kPrefix) || busName.size() > 255) return false;
  const QString suffix = busName.mid(kPrefix.size());
  if (suffix.isEmpty()) return false;
  if (m_Options.name.isEmpty()) return true;
  // With the name "foo" this takes the suffixes "foo" and "foo.instance7" but not "foobar"; the
  // dot keeps names that merely begin alike apart.
  return suffix == m_Options.name || suffix.startsWith(m_Options.name + QLatin1Char('.'));
}

void MprisFollower::OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
  if (!Wanted(name)) return;
  // When a name passes from one owner to another both are set: the old record is removed before a
  // new one is made, so nothing learnt from the old owner is taken for the new.
  if (!oldOwner.isEmpty()) Remove(name);
  if (!newOwner.isEmpty()) Add(name);
}

void MprisFollower::Add(const QString& busName) {
  if (m_Players.count(busName)) return;
  auto* player = new RemotePlayer(busName, this);
  // Numbers the players in the order found, the last tie-break in Choose.
  player->seen = ++m_Seen;
  m_Players[busName] = player;
  player->applyTimer.setSingleShot(true);
  // The timers are members of the player, so capturing the bare pointer holds only as long as
  // Remove stops them before the player is deleted.
  connect(&player->applyTimer, &QTimer::timeout, this, [this, player] { ApplyPending(player); });
  player->retryTimer.setFunction([this, player] { ReadAll(player); });
  player->floodTimer.setFunction([this, player] { FloodStep(player); });
  connect(player, &RemotePlayer::propertiesChanged, this,
          [this](RemotePlayer* p, const QVariantMap& changed, const QStringList& invalidated) {
            Queue(p, changed, !invalidated.isEmpty(), nullptr);
          });
  connect(player, &RemotePlayer::seeked, this,
          [this](RemotePlayer* p, qint64 position_us) { Queue(p, {}, false, &position_us); });
  // Listening starts before the first reading, so a change made in between still arrives as a
  // signal.
  Listen(player, true);
  ReadAll(player);
}

// Counts a signal in the current second; true when the peer floods (and is then no longer
// listened to, but read slowly, until it has been quiet for a while).
bool MprisFollower::CountSignal(RemotePlayer* p) {
  if (p->flooding) return true;
  const qint64 now = Now();
  // The window is fixed, not sliding: it opens with the first signal that comes a second or more
  // after the last window opened, and the count starts again there.
  if (now - p->window_ms >= 1000) {
    p->window_ms = now;
    p->windowSignals = 0;
  }
  // Exactly kFloodSignals signals in a window still pass; the next one starts the flood state.
  if (++p->windowSignals <= kFloodSignals) return false;
  p->flooding = true;
  p->floodSince_ms = now;
  // The message is printed once per player, however often it floods again.
  if (!p->floodTold) {
    p->floodTold = true;
    std::fprintf(stderr,
                 "marlivo-player: %s floods the bus with changes (more than %d a second); it is read every %d ms "
                 "instead until it calms down\n",
                 p->busName.toLocal8Bit().constData(), kFloodSignals, kFloodReadInterval_ms);
  }
  // Unsubscribing takes the load off the event loop; from here the timed readings in FloodStep
  // replace the signals.
  Listen(p, false);
  p->floodTimer.start(kFloodReadInterval_ms, true);
  return true;
}

void MprisFollower::FloodStep(RemotePlayer* p) {
  // Until the pause is over each tick is just a full reading. The pause runs from the start of the
  // flood, since signals are no longer heard that could show whether it goes on.
  if (Now() - p->floodSince_ms < kFloodPause_ms) {
    ReadAll(p);
    return;
  }
  // Listening again; a peer still flooding is caught by the count again.
  p->floodTimer.stop();
  p->flooding = false;
  p->window_ms = Now();
  // The count starts fresh, so signals from before the pause cannot trip the limit again.
  p->windowSignals = 0;
  // Subscribed before the reading, as in Add, so no change falls between the last reading and the
  // first signal.
  Listen(p, true);
  ReadAll(p);
}

void MprisFollower::Queue(RemotePlayer* p, const QVariantMap& changed, bool invalidated, const qint64* seek_us) {
  // Signals still on their way when listening stopped add to what is pending like any other.
  CountSignal(p);
  QVariantMap values = changed;
  // The metadata is read out of the message here, so that its size is known.
  if (values.contains(QStringLiteral("Metadata")))
    values.insert(QStringLiteral("Metadata"), MetadataMap(values.value(QStringLiteral("Metadata"))));
  // The change is refused as a whole, and what was pending before it stays as it was.
  if (TextSize(values, kMaxChangeChars) > kMaxChangeChars) {
    if (!p->giantTold) {
      p->giantTold = true;
      std::fprintf(stderr, "marlivo-player: %s sent a change of more than %lld characters; refused\n",
                   p->busName.toLocal8Bit().constData(), static_cast<long long>(kMaxChangeChars));
    }
    return;
  }
  // A later value replaces an earlier one of the same property, so a burst of signals ends in one
  // Apply with the newest values.
  for (auto it = values.begin(); it != values.end(); ++it) p->pending.insert(it.key(), it.value());
  p->pendingInvalidated = p->pendingInvalidated || invalidated;
  if (seek_us) p->pendingSeek_us = *seek_us;
  // A running timer is not started anew; otherwise a steady stream of signals would put the change
  // off for ever.
  if (p->applyTimer.isActive()) return;
  // Keeps kApplyInterval_ms between two applications: if the last was 30 ms ago, this waits the
  // interval less 30. After a longer quiet time the wait is 0 and the change is applied on the
  // next turn of the event loop.
  p->applyTimer.start(int(std::clamp<qint64>(p->applied_ms + kApplyInterval_ms - Now(), 0, kApplyInterval_ms)));
}

void MprisFollower::ApplyPending(RemotePlayer* p) {
  QVariantMap changed;
  // The pending state is taken out before anything is applied, so what is queued from then on
  // belongs to the next round.
  changed.swap(p->pending);
  const bool invalidated = p->pendingInvalidated;
  const std::optional<qint64> seek = p->pendingSeek_us;
  p->pendingInvalidated = false;
  p->pendingSeek_us.reset();
  p->applied_ms = Now();
  if (!p->ready) {
    // Before its first reading has been answered, a change that tells the whole state (its
    // status and its track) is taken as that reading; anything less waits for more.
    if (changed.contains(QStringLiteral("PlaybackStatus")) && changed.contains(QStringLiteral("Metadata"))) {
      p->retryTimer.stop();
      Apply(p, changed, true);
    } else {
      // Put back to be merged with later signals, so that status and track may also arrive in
      // separate changes.
      for (auto it = changed.begin(); it != changed.end(); ++it) p->pending.insert(it.key(), it.value());
    }
    return;
  }
  // Changes go before the seek: a new track sets the clock to 0, which would wipe out a position
  // sought in the same batch.
  if (!changed.isEmpty()) Apply(p, changed, false);
  if (seek) OnSeeked(p, *seek);
  // Properties said to have changed without their values are read again.
  if (invalidated) ReadAll(p);
}

void MprisFollower::Remove(const QString& busName) {
  auto it = m_Players.find(busName);
  if (it == m_Players.end()) return;
  RemotePlayer* player = it->second;
  // Taken out of the map first, so that Choose below cannot pick it again.
  m_Players.erase(it);
  Listen(player, false);
  // deleteLater keeps the object until control is back in the event loop, so its timers must be
  // stopped by hand.
  player->applyTimer.stop();
  player->retryTimer.stop();
  player->floodTimer.stop();
  const bool followed = player == m_Followed;
  player->deleteLater();
  if (followed) {
    // Cleared before Choose, which would otherwise compare the candidates with a player on its way
    // out.
    m_Followed = nullptr;
    m_Playback.Lost();
    if (m_Options.trace) std::fprintf(stderr, "trace: follow: %s went away\n", busName.toLocal8Bit().constData());
  }
  Choose();
}

void MprisFollower::ReadAll(RemotePlayer* player) {
  // One reading at a time, and however many requests come meanwhile, one more after it. That
  // second reading is needed because the answer under way may be older than the change that asked
  // for it.
  if (player->readingAll) {
    player->readAllAgain = true;
    return;
  }
  player->readingAll = true;
  QDBusMessage call = QDBusMessage::createMethodCall(player->busName, kPath, kProperties, QStringLiteral("GetAll"));
  call << kPlayerInterface;
  auto* watcher = Send(call);
  // The player may be deleted before its answer comes; the guarded pointer is then null.
  QPointer<RemotePlayer> target(player);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, target](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (!target) return;  // it went away meanwhile
    target->readingAll = false;
    const QDBusMessage reply = w->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      if (m_Options.trace)
        std::fprintf(stderr, "trace: follow: %s does not tell its state: %s\n",
                     target->busName.toLocal8Bit().constData(), reply.errorMessage().toLocal8Bit().constData());
      // A player that has not told its state yet is asked again later, less and less often.
      if (!target->ready && !target->retryTimer.isActive()) {
        // The wait doubles with each failure, from kFirstRetry_ms to 32 times that at the sixth
        // failure and after, and is cut at kLastRetry_ms.
        const int shift = std::min(target->readAllFailures, 5);
        target->retryTimer.start(std::min(kLastRetry_ms, kFirstRetry_ms << shift));
        ++target->readAllFailures;
      }
    } else {
      target->readAllFailures = 0;
      target->retryTimer.stop();
      // Taken before Apply, which sets `ready`. A signalled change may have made the player ready
      // already, and then this answer is an ordinary update.
      const bool initial = !target->ready;
      // What it signalled before it answered is older than the answer.
      if (initial) target->pending.clear();
      Apply(target, MetadataMap(reply.arguments().first()), initial);
    }
    if (target->readAllAgain) {
      target->readAllAgain = false;
      ReadAll(target);
    }
  });
}

void MprisFollower::ReadPosition(RemotePlayer* player) {
  // One question at a time: a peer that answers slowly is not asked again meanwhile.
  if (player->readingPosition) return;
  player->readingPosition = true;
  QDBusMessage call = QDBusMessage::createMethodCall(player->busName, kPath, kProperties, QStringLiteral("Get"));
  call << kPlayerInterface << QStringLiteral("Position");
  auto* watcher = Send(call);
  QPointer<RemotePlayer> target(player);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, target](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (!target) return;
    target->readingPosition = false;
    const QDBusMessage reply = w->reply();
    // A failed answer is passed over without a retry: the flag is already cleared, so the next
    // poll or change can ask again.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    QVariantMap one;
    one.insert(QStringLiteral("Position"), reply.arguments().first());
    // Handed on as a change of one property, so it gets the same clock update, length correction
    // and drift check as a position in a full reading.
    Apply(target, one, false);
  });
}

// Takes a full reading or any part of one; properties not in the map keep their last value. The
// order inside matters: metadata comes before the position, because a new track resets the clock
// and the position given with it must win.
void MprisFollower::Apply(RemotePlayer* player, const QVariantMap& properties, bool initial) {
  const qint64 now = Now();
  bool statusChanged = false, trackChanged = false, positionRead = false;
  if (properties.contains(QStringLiteral("Rate")))
    player->clock.SetRate(ParseRate(properties.value(QStringLiteral("Rate"))), now);
  if (properties.contains(QStringLiteral("PlaybackStatus"))) {
    const Status status = ParseStatus(properties.value(QStringLiteral("PlaybackStatus")));
    if (status != player->status || initial) {
      statusChanged = status != player->status;
      // Stamped only when playing begins, or at a first reading that finds it playing. A player
      // that repeats "Playing" does not thereby overtake the one followed.
      if (status == Status::Playing && (player->status != Status::Playing || initial)) player->lastPlaying_ms = now;
      player->status = status;
      player->clock.SetPlaying(status == Status::Playing, now);
    }
  }
  if (properties.contains(QStringLiteral("Metadata"))) {
    MprisTrack track = ParseMetadata(MetadataMap(properties.value(QStringLiteral("Metadata"))));
    // Many players clear their metadata when they stop: the last track stays shown.
    if (!track.Empty() && track != player->track) {
      const bool another = !track.SameTrack(player->track);
      // A length already corrected by what the position showed stays corrected.
      if (!another && track.length_us > 0 && track.length_us * 1000 == player->track.length_us)
        track.length_us = player->track.length_us;
      player->track = track;
      trackChanged = true;
      // A new track starts from its beginning unless the player says otherwise below.
      if (another) player->clock.Set(0, now);
    }
  }
  if (properties.contains(QStringLiteral("Position"))) {
    qint64 position_us = 0;
    // A position that cannot be read as a number of microseconds leaves the clock alone and counts
    // as not given.
    if (Microseconds(properties.value(QStringLiteral("Position")), &position_us)) {
      player->clock.Set(position_us, now);
      positionRead = true;
      // A position can show that the stated length is in another unit; the corrected length then
      // goes out as new data of the same track.
      const qint64 length = LengthSeenWithPosition(player->track.length_us, position_us);
      if (length != player->track.length_us) {
        player->track.length_us = length;
        trackChanged = true;
      }
    }
  }
  // Set before Choose, which passes over players that are not ready.
  player->ready = true;

  // Remembered because Choose may switch to this very player and then shows its track itself; the
  // block below must not do so a second time.
  RemotePlayer* before = m_Followed;
  if (initial || statusChanged || trackChanged) Choose();
  // For a player that is not followed only its record is updated, so that a later switch to it
  // starts from its present state.
  if (player == m_Followed && player == before) {
    if (trackChanged) ShowTrack(player, player->track.SameTrack(m_Shown));
    // While a track's media are on their way, its announcement brings the plug-in up to date
    // (status and position as they are then); told now, they would go with the track before.
    if (!TrackOnItsWay()) {
      // The state goes before the position, so the position is checked against a clock that
      // already runs or stands as the player does.
      if (statusChanged) m_Playback.SetPlaying(player->status == Status::Playing, PositionMs(player));
      if (positionRead) m_Playback.PositionRead(PositionMs(player));
    }
  }
  // Where it is after a change of state is read again: few players signal it.
  if ((statusChanged || trackChanged) && !positionRead) ReadPosition(player);
}

void MprisFollower::OnSeeked(RemotePlayer* player, qint64 position_us) {
  // The clock is set for any player. If a track is on its way, nothing more is needed, as Announce
  // reads the position from this clock.
  player->clock.Set(position_us, Now());
  if (player == m_Followed && !TrackOnItsWay()) m_Playback.Seeked(PositionMs(player));
}

// Picks the player to follow. It does nothing when the choice stays the same, so it may be called
// after any change.
void MprisFollower::Choose() {
  RemotePlayer* best = nullptr;
  // The one that started playing last; on a tie the one followed now, then the first found.
  auto better = [this](RemotePlayer* a, RemotePlayer* b) {
    if (a->lastPlaying_ms != b->lastPlaying_ms) return a->lastPlaying_ms > b->lastPlaying_ms;
    if ((a == m_Followed) != (b == m_Followed)) return a == m_Followed;
    return a->seen < b->seen;
  };
  for (auto& [name, player] : m_Players)
    if (player->ready && (!best || better(player, best))) best = player;
  if (best == m_Followed) return;
  // The old player's playing is ended before the new one is taken up.
  if (m_Followed) m_Playback.Lost();
  m_Followed = best;
  // Media still on their way belong to the player followed before.
  ++m_FetchGeneration;
  // abort() emits finished at once, so the generation must be raised first: the handler then sees
  // that it is outdated and announces nothing.
  if (m_ArtworkFetch) m_ArtworkFetch->abort();
  // A build already running cannot be stopped; Built finds its generation outdated. One that has
  // not started is simply dropped.
  m_NextBuild.reset();
  if (!best) {
    if (m_Options.trace) std::fprintf(stderr, "trace: follow: no player\n");
    return;
  }
  std::printf("marlivo-player: following %s\n", best->busName.toLocal8Bit().constData());
  std::fflush(stdout);
  if (m_Options.trace) std::fprintf(stderr, "trace: follow %s\n", best->busName.toLocal8Bit().constData());
  // A player may be playing without having named a track. Its state is passed on alone then, and
  // the track follows when its metadata come.
  if (!best->track.Empty())
    ShowTrack(best, best->track.SameTrack(m_Shown) && m_Playback.current());
  else
    m_Playback.SetPlaying(best->status == Status::Playing, PositionMs(best));
}

UInt32 MprisFollower::PositionMs(RemotePlayer* player) const {
  qint64 p = player->clock.Position_us(Now()) / 1000;
  // The clock runs on by itself and may pass the end before the player reports the next track:
  // 185300 ms into a track of 185000 ms gives 185000.
  if (player->track.length_us > 0) p = std::min(p, player->track.length_us / 1000);
  return UInt32(std::clamp<qint64>(p, 0, 0xFFFFFFFFll));
}

void MprisFollower::ShowTrack(RemotePlayer* player, bool sameTrack) {
  if (player->track.Empty()) return;
  // Set when the track is asked for, not when it is announced, so that metadata arriving during
  // the build are compared with the newest track.
  m_Shown = player->track;
  // A newer track replaces an artwork fetch still running, or a build, for an older one.
  ++m_FetchGeneration;
  if (m_ArtworkFetch) m_ArtworkFetch->abort();
  // There is one waiting place, and a newer job overwrites it: skipping quickly over ten tracks
  // builds the one under way and the last, not all of those between.
  m_NextBuild = BuildJob{player->track, sameTrack, m_FetchGeneration};
  StartBuild();
}

// The track's files (tags, pictures, lyrics, its folder's other tracks) are read off the
// event loop, so that frames go on meanwhile; the answer comes back as an event.
void MprisFollower::StartBuild() {
  // Called both for a new job and at the end of each build; with a build running or nothing
  // waiting there is nothing to do.
  if (m_Building || !m_NextBuild) return;
  BuildJob job = std::move(*m_NextBuild);
  m_NextBuild.reset();
  m_Building = true;
  m_Builder.start([this, job = std::move(job)] {
    // The one step on the worker thread. It touches only its own job and m_Media, which the event
    // loop must leave alone while builds can run.
    auto media = std::make_shared<FollowedMedia>(m_Media.Build(job.track));
    QMetaObject::invokeMethod(
        this,
        [this, generation = job.generation, sameTrack = job.sameTrack, media] {
          Built(generation, sameTrack, std::move(*media));
        },
        Qt::QueuedConnection);
  });
}

void MprisFollower::Built(quint64 generation, bool sameTrack, FollowedMedia media) {
  // Cleared before anything else, or the StartBuild at the end would refuse the waiting job.
  m_Building = false;
  if (generation == m_FetchGeneration) {
    Fetch(std::move(media), sameTrack);
  } else if (!m_NextBuild && m_Followed) {
    // Outdated, and nothing newer on its way: what was held back meanwhile is told now.
    m_Playback.SetPlaying(m_Followed->status == Status::Playing, PositionMs(m_Followed));
  }
  // Takes up the track that came while this build ran, if there is one.
  StartBuild();
}

void MprisFollower::Fetch(FollowedMedia media, bool sameTrack) {
  if (media.networkArtUrl.isEmpty()) {
    Announce(std::move(media), sameTrack);
    return;
  }
  // The track is shown once its artwork arrived or could not be had, within the time limit.
  if (!m_Network) m_Network = new QNetworkAccessManager(this);
  QNetworkRequest request{QUrl(media.networkArtUrl)};
  request.setTransferTimeout(kNetworkArtworkTimeout_ms);
  // Redirects may go from http to https but not back.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(3);
  // Cookies are neither sent with the request nor kept from the answer.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("marlivo-player"));
  QNetworkReply* reply = m_Network->get(request);
  m_ArtworkFetch = reply;
  // Remembers which track the fetch belongs to; ShowTrack and Choose raise the member when they
  // replace it.
  const quint64 generation = m_FetchGeneration;
  auto shared = std::make_shared<FollowedMedia>(std::move(media));
  // The total is -1 when the server does not state a length, so the bytes received are checked as
  // well.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
    if (received > kMaxArtworkBytes || total > kMaxArtworkBytes) reply->abort();
  });
  // The transfer timeout covers only a stretch without data, so a slow trickle could go on past
  // it; this timer bounds the whole fetch. With the reply as its context it ends when the reply is
  // deleted.
  QTimer::singleShot(kNetworkArtworkTimeout_ms + 500, reply, [reply] { reply->abort(); });
  connect(reply, &QNetworkReply::finished, this, [this, reply, generation, shared, sameTrack] {
    reply->deleteLater();
    // Whatever raised the generation has taken over the display, so an outdated fetch ends without
    // announcing.
    if (generation != m_FetchGeneration) return;
    if (reply->error() == QNetworkReply::NoError) {
      // Reads one byte more than the cap, so that a picture of exactly the cap is told from one
      // that is too big.
      const QByteArray data = reply->read(kMaxArtworkBytes + 1);
      std::string bytes(data.constData(), std::size_t(data.size()));
      const OSType format = bytes.size() <= std::size_t(kMaxArtworkBytes) ? PictureFormat(bytes) : 0;
      if (format != 0) {
        // Replaces the picture Build may have found in or beside the file. On the failing paths
        // that picture stays and is announced instead.
        shared->artwork.bytes = std::move(bytes);
        shared->artwork.format = format;
      } else {
        std::fprintf(stderr, "marlivo-player: %s: not a picture; artwork from the file instead\n",
                     shared->networkArtUrl.left(200).toLocal8Bit().constData());
      }
    } else {
      std::fprintf(stderr, "marlivo-player: %s: %s; artwork from the file instead\n",
                   shared->networkArtUrl.left(200).toLocal8Bit().constData(),
                   reply->errorString().left(200).toLocal8Bit().constData());
    }
    Announce(std::move(*shared), sameTrack);
  });
}

void MprisFollower::Announce(FollowedMedia media, bool sameTrack) {
  // The player may have gone away during the build or the fetch.
  if (!m_Followed) return;
  // Position and state are read now, not when the track was asked for, so the time spent on
  // building and fetching is included. New data of the same track need a track already shown;
  // without one it is announced as new.
  m_Playback.SetTrack(std::move(media), sameTrack && m_Playback.current(), PositionMs(m_Followed),
                      m_Followed->status == Status::Playing);
}

Handle MprisFollower::CoverArt(OSType* format) const {
  // Set to 0 first and filled in only along with a handle, so a caller that gets null never sees a
  // stale format. The format pointer itself may be null.
  if (format) *format = 0;
  const Artwork* art = m_Playback.artwork();
  if (!art || art->Empty()) return nullptr;
  Handle h = NewHandleWithData(art->bytes.data(), Size(art->bytes.size()));
  if (h && format) *format = art->format;
  return h;
}

void MprisFollower::Call(const QString& method, const QVariantList& arguments) {
  if (!m_Followed) return;
  QDBusMessage call = QDBusMessage::createMethodCall(m_Followed->busName, kPath, kPlayerInterface, method);
  call.setArguments(arguments);
  // Answers are not waited for: what the player does shows in its signals.
  auto* watcher = Send(call);
  // Send leaves deleting to its caller; the watcher removes itself here, whether the call
  // succeeded or not.
  connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

void MprisFollower::Play() { Call(QStringLiteral("Play")); }
void MprisFollower::Pause() { Call(QStringLiteral("Pause")); }
void MprisFollower::PlayPause() { Call(QStringLiteral("PlayPause")); }
void MprisFollower::Stop() { Call(QStringLiteral("Stop")); }
void MprisFollower::Next() { Call(QStringLiteral("Next")); }
void MprisFollower::Previous() { Call(QStringLiteral("Previous")); }

void MprisFollower::Seek(UInt32 position_ms) {
  if (!m_Followed) return;
  const qint64 target_us = qint64(position_ms) * 1000;
  // SetPosition takes an absolute position but needs the track's id as a valid object path.
  // Without one only the relative Seek is left.
  if (IsObjectPath(m_Followed->track.trackId)) {
    Call(QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(m_Followed->track.trackId)), QVariant::fromValue(qlonglong(target_us))});
    return;
  }
  // The offset is counted from where the clock puts the player: a target of 60000 ms with the
  // clock at 45000000 us sends 15000000, and a target behind the clock sends a negative offset.
  // Its accuracy is that of the clock.
  Call(QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(target_us - m_Followed->clock.Position_us(Now())))});
}

}  // namespace player::mpris
