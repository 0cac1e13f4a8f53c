// The player's menus.  Commands the plug-in may want to see first (preferences, quit, full
// screen) go through its handlers; HandleHostCommand carries out what it leaves.
#include "player/app/PlayerMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "player/app/PlayerApp.h"
#include "player/app/WindowInput.h"
#include "player/library/LibraryScanner.h"
#include "toolbox/MacTypes.h"

namespace player {

QAction* AddPlayerMenus(QMenuBar* bar, PlayerApp& app, std::function<void()> minimize) {
  QMenu* playerMenu = bar->addMenu("&Player");
  playerMenu->addAction("Preferences\u2026", QKeySequence(Qt::CTRL | Qt::Key_Comma),
                        [] { ProcessHostCommand(FOUR_CHAR_CODE("pref")); });
  playerMenu->addSeparator();
  playerMenu->addAction("Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), [] { ProcessHostCommand(FOUR_CHAR_CODE("quit")); });

  QMenu* controls = bar->addMenu("&Controls");
  controls->addAction("Play/Pause", QKeySequence(Qt::Key_Space), [&app] { app.playback().PlayPause(); });
  controls->addAction("Next", QKeySequence(Qt::CTRL | Qt::Key_Right), [&app] { app.playback().Next(); });
  controls->addAction("Previous", QKeySequence(Qt::CTRL | Qt::Key_Left), [&app] { app.playback().Previous(); });
  // Tags edited by another program while the track plays: the plug-in gets the new data.
  controls->addAction("Reread Track Tags", [&app] {
    const Track* current = app.playback().current();
    Track updated;
    if (current && ReadTrack(current->path, &updated)) app.playback().TrackDataChanged(updated);
  });

  QMenu* view = bar->addMenu("&View");
  const char* views[3] = {"List", "Album", "Cover"};
  for (int v = 0; v < 3; ++v) view->addAction(views[v], [&app, v] { app.session().SelectView(v + 1); });

  QMenu* visualizer = bar->addMenu("&Visualizer");
  QAction* show = visualizer->addAction("Show Visualizer");
  show->setCheckable(true);
  show->setChecked(true);
  show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  QObject::connect(show, &QAction::toggled, [&app](bool checked) { app.session().ShowVisualizer(checked); });
  visualizer->addAction("Visualizer Options...", [&app] { app.host().Configure(); });
  visualizer->addAction("Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F),
                        [] { ProcessHostCommand(FOUR_CHAR_CODE("full")); });
  visualizer->addAction("Small Player", QKeySequence(Qt::CTRL | Qt::Key_M),
                        [&app] { app.session().SmallWindow(!app.session().smallWindow()); });

  QMenu* window = bar->addMenu("&Window");
  window->addAction("Minimize", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), [minimize] {
    if (minimize) minimize();
  });
  return show;
}

}  // namespace player
