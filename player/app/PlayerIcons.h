// The icons of the player's buttons: the desktop's icon theme where it has them, else drawn
// here, so that every button shows what it does on any desktop.
#pragma once

#include <QIcon>

namespace player {

enum class PlayerIcon {
  Play,
  Pause,
  Stop,
  Previous,
  Next,
  Volume,
  Muted,
  Shuffle,
  Repeat,
  RepeatAlbum,
  TrackList,
  AlbumGrid,
  Visualizer,
};

// The theme's icon of that name, or the built-in one.
QIcon IconFor(PlayerIcon icon);
// The built-in one alone (what a desktop without an icon theme shows).
QIcon BuiltInIcon(PlayerIcon icon);

// With no icon theme of the desktop's (a bare X server), the freedesktop.org icons of a theme
// that is installed are used (Adwaita, the default of Debian's desktops), else the built-in ones.
void ChooseIconTheme();

}  // namespace player
