// The player's 76-pixel top bar: the transport (previous, play/pause, next, stop), volume with
// mute, the playing track with a seek bar between its elapsed and remaining time, shuffle and
// repeat, the three view buttons where the plug-in's window layout expects them, and the
// search field.  Every button has an icon and a tooltip.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include "toolbox/MacTypes.h"

namespace player {

class PlayerApp;

class TopBar : public QWidget {
  Q_OBJECT
 public:
  TopBar(PlayerApp& app, QWidget* parent);

  // The view buttons' centres for a bar this wide (view 1 ... 3), 26 pixels apart, at y 20.
  static int ViewButtonX(int width, int view);

  // Follows playback and the scan (each frame; only what changed is redrawn).
  void Update(const QString& scanText);
  // The buttons of view 1 ... 3 as selected.
  void SelectView(int view);
  // The small player form: the bar alone, kSmallFormHeight pixels high.
  void SetSmallForm(bool on);
  static constexpr int kSmallFormHeight = 60;
  QLineEdit* search() { return m_Search; }
  QPushButton* viewButton(int view) { return m_ViewButtons[view - 1]; }
  QSlider* seekBar() { return m_Seek; }
  QSlider* volume() { return m_Volume; }

 signals:
  // The user typed in the search field.
  void searchEdited(const QString& text);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void Place();
  void CycleRepeat();

  PlayerApp& m_App;
  QToolButton* m_Previous = nullptr;
  QToolButton* m_Play = nullptr;
  QToolButton* m_Next = nullptr;
  QToolButton* m_Stop = nullptr;
  QToolButton* m_Mute = nullptr;
  QSlider* m_Volume = nullptr;
  QLabel* m_Title = nullptr;
  QLabel* m_Detail = nullptr;
  QLabel* m_Scan = nullptr;
  QLabel* m_Elapsed = nullptr;
  QSlider* m_Seek = nullptr;
  QLabel* m_Remaining = nullptr;
  QToolButton* m_Shuffle = nullptr;
  QToolButton* m_Repeat = nullptr;
  QPushButton* m_ViewButtons[3] = {nullptr, nullptr, nullptr};
  QLineEdit* m_Search = nullptr;
  // What the widgets show, so that a frame redraws only what changed.
  bool m_ShowsPlaying = false;
  bool m_ShowsMuted = false;
  int m_ShowsRepeat = -1;
  QString m_ShowsTrack;
  int m_ShowsSecond = -1;
  int m_ShowsLength = -1;
};

}  // namespace player
