// Where the user left the player: the last track and its position, the volume, mute, shuffle
// and repeat, the view, and the window's size and place.  Kept in the player's own settings
// file ($XDG_CONFIG_HOME/marlivo-player/player.conf), apart from the plug-in's preferences, and
// used by windowed runs only: headless runs start the same way every time.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "player/playback/Playback.h"

namespace player {

struct PlayerState {
  std::string trackPath;  // empty: none
  unsigned position_ms = 0;
  int volume = 100;
  bool muted = false;
  bool shuffle = false;
  Playback::Repeat repeat = Playback::Repeat::All;
  int view = 3;         // 1 track list, 2 album grid, 3 visualizer
  QByteArray geometry;  // QWidget::saveGeometry; empty: the default size

  // The settings file.
  static QString Path();
  // Reads it; a missing file gives the defaults, a damaged one or a bad value the default for
  // what cannot be read, each with one line on standard error.
  static PlayerState Load(const QString& path = Path());
  // Writes it (whole, or not at all); false with one line on standard error when it cannot.
  bool Save(const QString& path = Path()) const;
};

}  // namespace player
