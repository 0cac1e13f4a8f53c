/*
 * Puts playback on the session bus and keeps bus clients up to date with it. A call from a client
 * lands in a slot of the player adaptor, acts on the shared Playback and then runs Publish; a
 * timer runs Publish as well, so changes made elsewhere in the player are noticed too. Publish
 * compares playback with what it stored at its last look and sends the differences. Nothing is
 * sent until Start has taken a bus name, because an empty m_BusName turns Publish and the
 * destructor's cleanup into no-ops.
 */
#include "player/mpris/MprisServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <functional>

#include "player/library/Artwork.h"
#include "player/mpris/BusConnection.h"

namespace player::mpris {
namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.marlivo");

// MPRIS types artists, genres and composers as string lists, so the tag's text becomes a list of
// one, unsplit; empty text gives an empty list, not a list holding an empty string.
QStringList Names(const std::string& text) {
  if (text.empty()) return {};
  return {QString::fromStdString(text)};
}

// Picks the file suffix from the picture's type code; a code not listed here falls back to "jpg".
const char* Extension(OSType format) {
  switch (format) {
    case FOUR_CHAR_CODE("PNGf"): return "png";
    case FOUR_CHAR_CODE("GIFf"): return "gif";
    case FOUR_CHAR_CODE("BMPf"): return "bmp";
    case FOUR_CHAR_CODE("TIFF"): return "tiff";
    default: return "jpg";
  }
}

}  // namespace

QString MprisPlayerAdaptor::PlaybackStatus() const {
  // Playing is tested first, so a current track decides only between Paused and Stopped.
  const Playback& p = m_Server.playback();
  if (p.playing()) return QStringLiteral("Playing");
  return p.current() ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

QVariantMap MprisPlayerAdaptor::Metadata() const { return m_Server.Metadata(); }

// Playback counts volume in percent and MPRIS as a fraction: 75 becomes 0.75.
double MprisPlayerAdaptor::Volume() const { return m_Server.playback().volume() / 100.0; }

// MPRIS counts in microseconds. Widening comes before the multiplication because a 32-bit count of
// microseconds would overflow after about 71 minutes.
qlonglong MprisPlayerAdaptor::Position() const { return qlonglong(m_Server.playback().position_ms()) * 1000; }

// Also backs the CanGoNext, CanGoPrevious, CanPlay, CanPause and CanSeek properties, so they all
// follow whether the queue holds anything.
bool MprisPlayerAdaptor::CanControl() const { return m_Server.playback().queueSize() > 0; }

// Bus calls arrive from the event loop, between frames, as a button's click does.
void MprisPlayerAdaptor::Next() {
  // Publishing right after the action, here and in the slots below, lets clients see the result
  // without waiting for the next timer tick.
  m_Server.playback().Next();
  m_Server.Publish();
}
void MprisPlayerAdaptor::Previous() {
  m_Server.playback().Previous();
  m_Server.Publish();
}
void MprisPlayerAdaptor::Pause() {
  m_Server.playback().Pause();
  m_Server.Publish();
}
void MprisPlayerAdaptor::PlayPause() {
  m_Server.playback().PlayPause();
  m_Server.Publish();
}
void MprisPlayerAdaptor::Stop() {
  m_Server.playback().Stop();
  m_Server.Publish();
}
void MprisPlayerAdaptor::Play() {
  m_Server.playback().Play();
  m_Server.Publish();
}

// The offset is relative and may be negative. At 5000 ms, an offset of -8000000 gives a target of
// -3000 ms, which becomes 0; at 195000 ms of a 200000 ms track, +10000000 gives 205000 ms and so
// skips to the next track.
void MprisPlayerAdaptor::Seek(qlonglong offset_us) {
  Playback& p = m_Server.playback();
  const Track* t = p.current();
  if (!t) return;
  const qint64 target_ms = qint64(p.position_ms()) + offset_us / 1000;
  // Past the end is the next track; before the start is the start.
  if (target_ms >= qint64(t->duration_ms)) {
    p.Next();
  } else {
    p.Seek(UInt32(std::max<qint64>(0, target_ms)));
  }
  m_Server.Publish();
}

// Comparing the id drops a late request that was meant for a track no longer playing. Unlike Seek,
// an out-of-range position is ignored, not clamped.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position_us) {
  Playback& p = m_Server.playback();
  const Track* t = p.current();
  // Only for the track playing now, and only within it.
  if (!t || trackId.path() != m_Server.TrackId() || position_us < 0 || position_us / 1000 > qint64(t->duration_ms))
    return;
  p.Seek(UInt32(position_us / 1000));
  m_Server.Publish();
}

MprisServer::MprisServer(PlayerSession& session, QDBusConnection bus) : m_Session(session), m_Bus(std::move(bus)) {
  // Both adaptors are owned by m_Object as its QObject children, so neither is deleted by hand.
  new MprisRootAdaptor(&m_Object);
  m_Player = new MprisPlayerAdaptor(&m_Object, *this);
  m_Timer.setInterval(kPublishInterval_ms);
  connect(&m_Timer, &QTimer::timeout, this, [this] { Publish(); });
}

MprisServer::~MprisServer() {
  if (m_BusName.isEmpty()) return;
  m_Bus.unregisterObject(kPath);
  m_Bus.unregisterService(m_BusName);
}

// The object is registered before the name is requested, so a client that sees the name appear
// finds the object already there.
bool MprisServer::Start(std::string* error) {
  if (!m_Bus.isConnected()) {
    *error = "no session bus (" + m_Bus.lastError().message().toStdString() + ")";
    return false;
  }
  KeepReading(m_Bus);
  if (!m_Bus.registerObject(kPath, &m_Object, QDBusConnection::ExportAdaptors)) {
    *error = "cannot register " + kPath.toStdString() + " on the session bus";
    return false;
  }
  // A second player takes a name of its own, as MPRIS suggests.
  QString name = kName;
  if (!m_Bus.registerService(name)) {
    name = kName + QStringLiteral(".instance") + QString::number(::getpid());
    if (!m_Bus.registerService(name)) {
      // Undoes the export, so a failed Start leaves nothing on the bus; m_BusName is still empty
      // and the destructor then skips its cleanup.
      m_Bus.unregisterObject(kPath);
      *error = "cannot take the bus name " + kName.toStdString();
      return false;
    }
  }
  // Must be set before Publish, which returns at once while the name is empty.
  m_BusName = name;
  Publish();
  m_Timer.start();
  return true;
}

// Builds the id from places, not from tags: the track is found in its album by address, so album
// index 2 and track index 4 give "/org/marlivo/track/2_4".
QString MprisServer::TrackId() const {
  const Playback& p = m_Session.playback();
  const Track* t = p.current();
  const Album* album = p.currentAlbum();
  if (!t || !album) return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
  std::size_t index = 0;
  while (index < album->tracks.size() && &album->tracks[index] != t) ++index;
  return QStringLiteral("/org/marlivo/track/%1_%2").arg(p.albumIndex()).arg(qulonglong(index));
}

QString MprisServer::ArtUrl() {
  const Track* t = m_Session.playback().current();
  if (!t) return {};
  if (t->artwork == ArtworkSource::FolderFile)
    return QUrl::fromLocalFile(QString::fromStdString(t->artworkPath)).toString();
  if (t->artwork != ArtworkSource::Embedded) return {};
  // One file for the track shown; the picture is read once per track.
  const QString key = QString::fromStdString(t->path);
  if (key == m_ArtFor) return m_ArtUrl;
  // Remembered before loading, so a track whose picture is missing or can't be written keeps an
  // empty URL and isn't read again on each request.
  m_ArtFor = key;
  m_ArtUrl.clear();
  const Artwork art = LoadArtwork(*t);
  if (art.Empty()) return {};
  // Created at the first embedded picture; QTemporaryDir deletes the folder with its contents when
  // the server is destroyed.
  if (!m_ArtFolder) m_ArtFolder = std::make_unique<QTemporaryDir>(QDir::temp().filePath("marlivo-player-art-XXXXXX"));
  if (!m_ArtFolder->isValid()) return {};
  // Hashing the path gives a name usable in a file system and makes the URL change along with the
  // track.
  const QString name = QStringLiteral("cover-%1.%2")
                           .arg(qulonglong(std::hash<std::string>{}(t->path)), 0, 16)
                           .arg(QLatin1String(Extension(art.format)));
  // Earlier covers go first, so the folder doesn't grow with each track played.
  for (const QString& old : QDir(m_ArtFolder->path()).entryList(QDir::Files)) QFile::remove(m_ArtFolder->filePath(old));
  QFile file(m_ArtFolder->filePath(name));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(art.bytes.data(), qint64(art.bytes.size())) != qint64(art.bytes.size()))
    return {};
  m_ArtUrl = QUrl::fromLocalFile(file.fileName()).toString();
  return m_ArtUrl;
}

QVariantMap MprisServer::Metadata() {
  QVariantMap m;
  const Track* t = m_Session.playback().current();
  // The id goes in even with no track, when it is the NoTrack path and the map's sole entry.
  m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackId())));
  if (!t) return m;
  m.insert(QStringLiteral("mpris:length"), qlonglong(t->duration_ms) * 1000);
  m.insert(QStringLiteral("xesam:title"), QString::fromStdString(t->title));
  m.insert(QStringLiteral("xesam:artist"), Names(t->artist));
  m.insert(QStringLiteral("xesam:album"), QString::fromStdString(t->album));
  // Falls back to the track's artist when the album has none of its own.
  m.insert(QStringLiteral("xesam:albumArtist"), Names(t->albumArtist.empty() ? t->artist : t->albumArtist));
  if (!t->genre.empty()) m.insert(QStringLiteral("xesam:genre"), Names(t->genre));
  if (!t->composer.empty()) m.insert(QStringLiteral("xesam:composer"), Names(t->composer));
  if (!t->lyrics.empty()) m.insert(QStringLiteral("xesam:asText"), QString::fromStdString(t->lyrics));
  if (t->trackNumber) m.insert(QStringLiteral("xesam:trackNumber"), int(t->trackNumber));
  if (t->discNumber) m.insert(QStringLiteral("xesam:discNumber"), int(t->discNumber));
  if (t->year)
    m.insert(QStringLiteral("xesam:contentCreated"),
             QStringLiteral("%1-01-01T00:00:00").arg(t->year, 4, 10, QLatin1Char('0')));
  if (!t->path.empty())
    m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(QString::fromStdString(t->path)).toString());
  const QString art = ArtUrl();
  if (!art.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), art);
  return m;
}

// QtDBus doesn't announce property changes of adaptors by itself, so the standard signal is built
// by hand. Its last argument lists properties invalidated without a value; it stays empty as the
// new values are sent along.
void MprisServer::Changed(const QVariantMap& properties) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << properties << QStringList();
  m_Bus.send(signal);
}

void MprisServer::Publish() {
  if (m_BusName.isEmpty()) return;
  const Playback& p = m_Session.playback();
  const Track* t = p.current();
  const QString status = m_Player->PlaybackStatus();
  // Title and duration are part of the key, so metadata is sent again when they change for the
  // same file.
  const QString key = t ? TrackId() + QLatin1Char('|') + QString::fromStdString(t->path + "|" + t->title) +
                              QLatin1Char('|') + QString::number(t->duration_ms)
                        : QString();
  const qint64 position = p.position_ms();
  // Where the position should be by now if nobody sought: the stored one, plus the time since then
  // if it was playing. With 10000 ms stored and 100 ms passed, 10100 is expected; a reading of
  // 10130 is ordinary drift, while 45000 is over the 1000 ms tolerance and emits Seeked(45000000).
  const qint64 expected =
      m_Position_ms + (m_Status == QLatin1String("Playing") && m_Since.isValid() ? m_Since.elapsed() : 0);
  QVariantMap changed;
  if (status != m_Status) changed.insert(QStringLiteral("PlaybackStatus"), status);
  if (key != m_TrackKey) {
    changed.insert(QStringLiteral("Metadata"), Metadata());
    const bool can = p.queueSize() > 0;
    for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"})
      changed.insert(QLatin1String(name), can);
  }
  // A jump of the same track's position that time does not explain is a seek.
  const bool seeked = key == m_TrackKey && !key.isEmpty() && std::llabs(position - expected) > 1000;
  // Stored only after the comparisons above, which need the old values.
  m_Status = status;
  m_TrackKey = key;
  m_Position_ms = position;
  m_Since.start();
  if (!changed.isEmpty()) Changed(changed);
  if (seeked) emit m_Player->Seeked(qlonglong(position) * 1000);
}

}  // namespace player::mpris
