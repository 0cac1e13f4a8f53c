// What the player offers the plug-in in the system's place: the URL service that opens the
// plug-in's links and help page, and the quit keystroke that ends the player from any of its
// windows.
#pragma once

#include <QObject>
#include <string>

namespace player {

// URLs the plug-in opens go to the desktop's URL service (the user's browser, mail program or
// file viewer), unless `logFile` is given: then each is written to it, one a line, and nothing
// is opened.  A headless run never opens anything; without a log file it writes each URL on
// standard output instead.
void InstallURLService(const std::string& logFile, bool headless);
void RemoveURLService();

// Ctrl+Q (the Mac's Command-Q, as the toolbox's synthetic keys and the player's own Quit item
// have it) quits the player from any of its windows and the plug-in's, the way its Quit item
// does: the "quit" command goes through the plug-in's handlers first.  The plug-in's own windows
// do not know the player's shortcut, so the key is caught on its way to any window.
class QuitKeyFilter : public QObject {
 public:
  explicit QuitKeyFilter(QObject* parent = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace player
