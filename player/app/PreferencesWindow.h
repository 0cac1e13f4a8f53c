// The player's preferences window: what the player plays and which plug-in it hosts.  The
// "pref" command opens it (after the plug-in has seen the command) and closes it again.
#pragma once

#include <QDialog>
#include <functional>

namespace player {

class PlayerApp;

class PreferencesWindow : public QDialog {
  Q_OBJECT
 public:
  // `closed` runs whenever the window closes (its button, its close box, or Close()).
  PreferencesWindow(PlayerApp& app, std::function<void()> closed);
};

}  // namespace player
