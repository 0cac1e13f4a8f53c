// The player as an MPRIS player on the session bus (org.mpris.MediaPlayer2.marlivo), so media
// keys and tools such as playerctl can control it.  Peers can change playback only: there is
// no OpenUri, no Quit, and every property but the playback state is read-only.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <memory>
#include <string>

#include "player/playback/PlayerSession.h"

namespace player::mpris {

class MprisServer;

class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
 public:
  explicit MprisRootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
  bool CanQuit() const { return false; }
  bool CanRaise() const { return false; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("Marlivo Player"); }
  // The installed desktop entry's name (dist/), so that media controls show its name and icon.
  QString DesktopEntry() const { return QStringLiteral(MARLIVO_APP_ID); }
  QStringList SupportedUriSchemes() const { return {}; }
  QStringList SupportedMimeTypes() const { return {}; }

 public slots:
  // Neither raising the window nor quitting is a peer's to ask.
  void Raise() {}
  void Quit() {}
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(bool CanGoNext READ CanControl)
  Q_PROPERTY(bool CanGoPrevious READ CanControl)
  Q_PROPERTY(bool CanPlay READ CanControl)
  Q_PROPERTY(bool CanPause READ CanControl)
  Q_PROPERTY(bool CanSeek READ CanControl)
  Q_PROPERTY(bool CanControl READ CanControl)
 public:
  MprisPlayerAdaptor(QObject* parent, MprisServer& server) : QDBusAbstractAdaptor(parent), m_Server(server) {}
  QString PlaybackStatus() const;
  double Rate() const { return 1.0; }
  QVariantMap Metadata() const;
  // The player's volume (read-only to peers, as the rest but the playback state).
  double Volume() const;
  qlonglong Position() const;
  bool CanControl() const;

 public slots:
  void Next();
  void Previous();
  void Pause();
  void PlayPause();
  void Stop();
  void Play();
  void Seek(qlonglong Offset);
  void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);

 signals:
  void Seeked(qlonglong Position);

 private:
  MprisServer& m_Server;
};

class MprisServer : public QObject {
  Q_OBJECT
 public:
  explicit MprisServer(PlayerSession& session, QDBusConnection bus = QDBusConnection::sessionBus());
  ~MprisServer() override;

  // Takes the bus name ("org.mpris.MediaPlayer2.marlivo", or one with ".instancePID" when a
  // player has it already); false with a line in `error` when there is no bus.
  bool Start(std::string* error);
  const QString& busName() const { return m_BusName; }

  Playback& playback() { return m_Session.playback(); }
  // The current track's MPRIS id and metadata; the id is "/org/marlivo/track/NoTrack"-like
  // when nothing is chosen.
  QString TrackId() const;
  QVariantMap Metadata();
  // Looks at playback and tells the bus what changed since the last look.
  void Publish();

  // How often playback is looked at.
  static constexpr int kPublishInterval_ms = 100;

 private:
  QString ArtUrl();
  void Changed(const QVariantMap& properties);

  PlayerSession& m_Session;
  QDBusConnection m_Bus;
  QObject m_Object;  // the exported object; the adaptors are its children
  MprisPlayerAdaptor* m_Player = nullptr;
  QString m_BusName;
  QTimer m_Timer;
  // What the bus was told last.
  QString m_Status;
  QString m_TrackKey;
  qint64 m_Position_ms = 0;
  QElapsedTimer m_Since;
  // Embedded artwork is handed out as a file in a folder of this user's alone.
  std::unique_ptr<QTemporaryDir> m_ArtFolder;
  QString m_ArtFor, m_ArtUrl;
};

}  // namespace player::mpris
