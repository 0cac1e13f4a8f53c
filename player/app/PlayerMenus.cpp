// The player's menus.  Commands the plug-in may want to see first (preferences, quit, full
// screen) go through its handlers; HandleHostCommand carries out what it leaves.
#include "player/app/PlayerMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <utility>

#include "player/app/PlayerApp.h"
#include "player/app/WindowInput.h"
#include "player/library/LibraryScanner.h"
#include "toolbox/MacTypes.h"

namespace player {

// The actions keep a reference to app, so it must outlive the menus. The returned action is the
// Show Visualizer item, whose check mark drives the session.
QAction* AddPlayerMenus(QMenuBar* bar, PlayerApp& app, std::function<void()> minimize) {
  QMenu* playerMenu = bar->addMenu("&Player");
  playerMenu->addAction("Preferences\u2026", QKeySequence(Qt::CTRL | Qt::Key_Comma),
                        [] { ProcessHostCommand(FOUR_CHAR_CODE("pref")); });
  playerMenu->addSeparator();
  playerMenu->addAction("Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), [] { ProcessHostCommand(FOUR_CHAR_CODE("quit")); });

  QMenu* controls = bar->addMenu("&Controls");
  controls->addAction("Play/Pause", QKeySequence(Qt::Key_Space), [&app] { app.playback().PlayPause(); });
  controls->addAction("Stop", QKeySequence(Qt::CTRL | Qt::Key_Period), [&app] { app.playback().Stop(); });
  controls->addAction("Next", QKeySequence(Qt::CTRL | Qt::Key_Right), [&app] { app.playback().Next(); });
  controls->addAction("Previous", QKeySequence(Qt::CTRL | Qt::Key_Left), [&app] { app.playback().Previous(); });
  controls->addSeparator();
  // No limit is applied here: at volume 98 this passes 103 to SetVolume.
  controls->addAction("Volume Up", QKeySequence(Qt::CTRL | Qt::Key_Up),
                      [&app] { app.playback().SetVolume(app.playback().volume() + 5); });
  controls->addAction("Volume Down", QKeySequence(Qt::CTRL | Qt::Key_Down),
                      [&app] { app.playback().SetVolume(app.playback().volume() - 5); });
  controls->addAction("Mute", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
                      [&app] { app.playback().SetMuted(!app.playback().muted()); });
  controls->addSeparator();
  QAction* shuffle = controls->addAction("Shuffle");
  shuffle->setCheckable(true);
  // triggered fires on the user's choice but not on setChecked, so refreshing the mark below does
  // not call SetShuffle again.
  QObject::connect(shuffle, &QAction::triggered, [&app](bool on) { app.playback().SetShuffle(on); });
  QMenu* repeat = controls->addMenu("Repeat");
  const std::pair<const char*, Playback::Repeat> repeats[] = {
      {"Off", Playback::Repeat::Off}, {"All", Playback::Repeat::All}, {"Album", Playback::Repeat::Album}};
  for (const auto& [name, mode] : repeats) {
    // The mode is copied into a capture of its own, since the loop variable is gone by the time
    // the item is chosen.
    QAction* item = repeat->addAction(name, [&app, mode = mode] { app.playback().SetRepeat(mode); });
    // The items share no action group, so a click changes only its own mark; the refresh below
    // corrects all three before the menu shows again.
    item->setCheckable(true);
  }
  // The marks follow playback, however it was changed (the top bar's buttons, a restart).
  QObject::connect(controls, &QMenu::aboutToShow, [&app, shuffle, repeat] {
    shuffle->setChecked(app.playback().shuffle());
    const QList<QAction*> items = repeat->actions();
    // The index stands for the mode, so the submenu must hold just these items in the order of the
    // repeats array: with Repeat::All, only item 1 is ticked.
    for (int i = 0; i < items.size(); ++i)
      items[i]->setChecked(i == int(app.playback().repeat() == Playback::Repeat::Off   ? 0
                                    : app.playback().repeat() == Playback::Repeat::All ? 1
                                                                                       : 2));
  });
  // Tags edited by another program while the track plays: the plug-in gets the new data.
  controls->addAction("Reread Track Tags", [&app] {
    const Track* current = app.playback().current();
    Track updated;
    // With no current track the file is not read, and when reading fails playback keeps the data
    // it has, because the tags go into a separate Track first.
    if (current && ReadTrack(current->path, &updated)) app.playback().TrackDataChanged(updated);
  });

  QMenu* view = bar->addMenu("&View");
  const char* views[3] = {"Track List", "Album Grid", "Visualizer"};
  // Views count from 1 for the session: v = 0 gives Ctrl+1 and ChooseView(1).
  for (int v = 0; v < 3; ++v)
    view->addAction(views[v], QKeySequence(Qt::CTRL | (Qt::Key_1 + v)), [&app, v] { app.session().ChooseView(v + 1); });

  QMenu* visualizer = bar->addMenu("&Visualizer");
  QAction* show = visualizer->addAction("Show Visualizer");
  show->setCheckable(true);
  show->setChecked(true);
  show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  // toggled, unlike triggered, also fires when code changes the mark. It is connected after
  // setChecked(true) so that building the menu does not call ShowVisualizer, while a later
  // setChecked on the returned action that changes the mark does.
  QObject::connect(show, &QAction::toggled, [&app](bool checked) { app.session().ShowVisualizer(checked); });
  visualizer->addAction("Visualizer Options...", [&app] { app.host().Configure(); });
  visualizer->addAction("Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F),
                        [] { ProcessHostCommand(FOUR_CHAR_CODE("full")); });
  // The state is read at the moment of the click, so the item flips correctly even if the small
  // window was switched elsewhere.
  visualizer->addAction("Small Player", QKeySequence(Qt::CTRL | Qt::Key_M),
                        [&app] { app.session().SmallWindow(!app.session().smallWindow()); });

  QMenu* window = bar->addMenu("&Window");
  // minimize is captured by copy because the parameter ends with this function. It may be empty,
  // and calling an empty std::function throws, hence the test.
  window->addAction("Minimize", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), [minimize] {
    if (minimize) minimize();
  });
  return show;
}

}  // namespace player
