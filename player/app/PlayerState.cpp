/*
 * Carries the player's state between runs as an INI file. Load starts from the defaults of
 * PlayerState and replaces them field by field, so a value it refuses costs only that field and
 * the rest is still read. Save goes the other way, through a temporary file that is renamed over
 * the real one. The words that RepeatName and ViewName write are the ones Load compares with, so a
 * new mode or view has to be added on both sides.
 */
#include "player/app/PlayerState.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace player {
namespace {

const char* RepeatName(Playback::Repeat repeat) {
  switch (repeat) {
    case Playback::Repeat::Off: return "off";
    case Playback::Repeat::Album: return "album";
    default: return "all";
  }
}

// 1 and 2 have words of their own; any other number, 3 included, is written as "visualizer", which
// Load answers by leaving the default view in place.
const char* ViewName(int view) { return view == 1 ? "list" : view == 2 ? "album" : "visualizer"; }

void Bad(const QString& path, const char* key, const QString& value, const char* fallback) {
  std::fprintf(stderr, "marlivo-player: %s: %s \"%s\" is not a value it can have; %s instead\n",
               QFile::encodeName(path).constData(), key, value.left(80).toUtf8().constData(), fallback);
}

}  // namespace

QString PlayerState::Path() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/marlivo-player/player.conf");
}

PlayerState PlayerState::Load(const QString& path) {
  PlayerState state;
  if (!QFileInfo::exists(path)) return state;
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    std::fprintf(stderr, "marlivo-player: %s cannot be read; the player starts as on its first run\n",
                 QFile::encodeName(path).constData());
    return state;
  }
  const QString track = settings.value("track/path").toString();
  // A position means nothing without its track, so it is read only when there is a path; otherwise
  // it stays 0.
  if (!track.isEmpty()) {
    state.trackPath = track.toStdString();
    bool ok = true;
    // Read as 64 bits, so that a value out of range is seen before it is narrowed to unsigned:
    // 4294967295 is kept, while 4294967296 and -1 are refused.
    const qlonglong position = settings.value("track/position_ms", 0).toLongLong(&ok);
    if (ok && position >= 0 && position <= 0xFFFFFFFFll)
      state.position_ms = unsigned(position);
    else
      Bad(path, "track/position_ms", settings.value("track/position_ms").toString(), "the start of the track");
  }
  // A missing key keeps the default without a message; only a value that is there and is no number
  // from 0 to 100 is reported.
  if (settings.contains("volume")) {
    bool ok = true;
    const int volume = settings.value("volume").toInt(&ok);
    if (ok && volume >= 0 && volume <= 100)
      state.volume = volume;
    else
      Bad(path, "volume", settings.value("volume").toString(), "100");
  }
  state.muted = settings.value("muted", false).toBool();
  state.shuffle = settings.value("shuffle", false).toBool();
  const QString repeat = settings.value("repeat", "all").toString();
  if (repeat == QLatin1String("off"))
    state.repeat = Playback::Repeat::Off;
  else if (repeat == QLatin1String("album"))
    state.repeat = Playback::Repeat::Album;
  else if (repeat != QLatin1String("all"))
    Bad(path, "repeat", repeat, "all");
  // The fallback word is one the chain below accepts, so a missing key passes in silence.
  const QString view = settings.value("view", "visualizer").toString();
  if (view == QLatin1String("list"))
    state.view = 1;
  else if (view == QLatin1String("album"))
    state.view = 2;
  else if (view != QLatin1String("visualizer"))
    Bad(path, "view", view, "the visualizer");
  state.geometry = settings.value("window/geometry").toByteArray();
  return state;
}

bool PlayerState::Save(const QString& path) const {
  QDir().mkpath(QFileInfo(path).path());
  // Written beside the file and put in its place whole: a run stopped meanwhile leaves the old
  // settings, never half of the new.
  const QString temporary = path + QStringLiteral(".new");
  // QSettings would read a leftover file and keep its keys, such as an old window geometry, which
  // is written below only when there is one.
  QFile::remove(temporary);
  {
    // The inner block ends this object before the rename, so that its destructor has no more to do
    // with the temporary file by then.
    QSettings settings(temporary, QSettings::IniFormat);
    if (trackPath.empty()) {
      settings.remove("track");
    } else {
      settings.setValue("track/path", QString::fromStdString(trackPath));
      settings.setValue("track/position_ms", qlonglong(position_ms));
    }
    settings.setValue("volume", volume);
    settings.setValue("muted", muted);
    settings.setValue("shuffle", shuffle);
    settings.setValue("repeat", RepeatName(repeat));
    settings.setValue("view", ViewName(view));
    if (!geometry.isEmpty()) settings.setValue("window/geometry", geometry);
    // Writes now; without it a failed write would show only in the destructor, after the status
    // has been checked.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
      std::fprintf(stderr, "marlivo-player: cannot write %s; where the player was is not kept\n",
                   QFile::encodeName(path).constData());
      QFile::remove(temporary);
      return false;
    }
  }
  // Both names are in the same folder, so the rename replaces the old file in one step.
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
    std::fprintf(stderr, "marlivo-player: cannot write %s; where the player was is not kept\n",
                 QFile::encodeName(path).constData());
    QFile::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace player
