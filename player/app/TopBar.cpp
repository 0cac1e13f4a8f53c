/*
 * Builds the bar of controls above the views and keeps it in step with playback. Control runs one
 * way: a click or drag calls Playback or the session, and Update later reads the state back and
 * changes the widgets that differ from it. Where setting a widget would send its value to Playback
 * again, Update blocks its signals. Place computes the layout by hand from the width and height,
 * with the view buttons as the anchor for what lies around them.
 */
#include "player/app/TopBar.h"

#include <QFont>
#include <QProxyStyle>
#include <QSignalBlocker>

#include "player/app/PlayerApp.h"
#include "player/app/PlayerIcons.h"
#include "player/host/Visualizer.h"
#include "player/library/TrackInfo.h"

namespace player {
namespace {

// A click on the seek bar or the volume goes straight to that place, as in every player.
class JumpingSliderStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    // The hint names the mouse buttons that put the handle where the click is, instead of moving
    // it by a page step. Other hints keep the base style's answer.
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

QString Time(UInt32 ms) { return QString::fromStdString(TimeText(ms)); }

QToolButton* Button(QWidget* parent, PlayerIcon icon, const QString& tip, int size) {
  auto* b = new QToolButton(parent);
  b->setIcon(IconFor(icon));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFixedSize(size, size);
  // Leaves a border of 5 pixels around the icon: a button of 32 has an icon of 22.
  b->setIconSize(QSize(size - 10, size - 10));
  // A button that took the focus on a click would also take Space, which is meant for play and
  // pause.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

// Gives the centre of a view button, not its left edge; views count from 1 and stand 26 pixels
// apart. The distance from the right edge grows with the width: at 700 it is 219 for view 1, so
// the centres are 481, 507 and 533; at 2560 it is 356, which puts view 1 at 2204.
int TopBar::ViewButtonX(int width, int view) {
  return width - 26 + 26 * view - int(219 + 137 * (width - 700) / 1860.0);
}

TopBar::TopBar(PlayerApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
  setFixedHeight(kTopBarHeight);
  setAutoFillBackground(true);
  Playback& playback = m_App.playback();

  m_Previous = Button(this, PlayerIcon::Previous, tr("Previous track (Left; back to the start after 3 s)"), 32);
  m_Play = Button(this, PlayerIcon::Play, tr("Play (Space)"), 40);
  m_Next = Button(this, PlayerIcon::Next, tr("Next track (Right)"), 32);
  m_Stop = Button(this, PlayerIcon::Stop, tr("Stop (Ctrl+.)"), 28);
  connect(m_Previous, &QToolButton::clicked, this, [this] { m_App.playback().Previous(); });
  connect(m_Play, &QToolButton::clicked, this, [this] { m_App.playback().PlayPause(); });
  connect(m_Next, &QToolButton::clicked, this, [this] { m_App.playback().Next(); });
  connect(m_Stop, &QToolButton::clicked, this, [this] { m_App.playback().Stop(); });

  auto* jumping = new JumpingSliderStyle();
  // QWidget::setStyle does not take ownership, so the bar owns the one style that both sliders
  // share.
  jumping->setParent(this);
  m_Mute = Button(this, PlayerIcon::Volume, tr("Mute"), 26);
  m_Mute->setCheckable(true);
  connect(m_Mute, &QToolButton::toggled, this, [this](bool on) { m_App.playback().SetMuted(on); });
  m_Volume = new QSlider(Qt::Horizontal, this);
  m_Volume->setObjectName("volume");
  m_Volume->setStyle(jumping);
  m_Volume->setRange(0, 100);
  m_Volume->setValue(playback.volume());
  m_Volume->setToolTip(tr("Volume (Ctrl+Up, Ctrl+Down)"));
  m_Volume->setFocusPolicy(Qt::NoFocus);
  // Connected after the first setValue, so that showing the starting volume does not set it again.
  connect(m_Volume, &QSlider::valueChanged, this, [this](int v) { m_App.playback().SetVolume(v); });

  m_Title = new QLabel(this);
  m_Title->setObjectName("trackTitle");
  QFont bold = m_Title->font();
  bold.setBold(true);
  m_Title->setFont(bold);
  m_Title->setAlignment(Qt::AlignCenter);
  m_Detail = new QLabel(this);
  m_Detail->setObjectName("trackDetail");
  m_Detail->setAlignment(Qt::AlignCenter);
  // The scan's progress takes the line under the title, small, while it runs.
  m_Scan = new QLabel(this);
  m_Scan->setObjectName("scanProgress");
  m_Scan->setAlignment(Qt::AlignCenter);
  QFont small = m_Scan->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  m_Scan->setFont(small);
  m_Scan->hide();
  m_Elapsed = new QLabel(this);
  m_Elapsed->setObjectName("elapsed");
  m_Elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_Elapsed->setToolTip(tr("Time played"));
  m_Remaining = new QLabel(this);
  m_Remaining->setObjectName("remaining");
  m_Remaining->setToolTip(tr("Time left"));
  m_Seek = new QSlider(Qt::Horizontal, this);
  m_Seek->setObjectName("seekBar");
  m_Seek->setStyle(jumping);
  m_Seek->setToolTip(tr("Drag or click to move in the track (Shift+Left, Shift+Right: 10 s)"));
  m_Seek->setFocusPolicy(Qt::NoFocus);
  // With no track the range is empty and the handle has nowhere to go; Update sets the real length
  // in milliseconds.
  m_Seek->setRange(0, 0);
  // The position changes where the handle is let go (or a click puts it), not at every pixel.
  connect(m_Seek, &QSlider::sliderReleased, this, [this] { m_App.playback().Seek(UInt32(m_Seek->value())); });
  // Covers the steps that are not drags, such as page steps. Qt emits this signal before value()
  // changes, so the new place is in sliderPosition(). Drags are left to sliderReleased, or one
  // drag would seek many times.
  connect(m_Seek, &QSlider::actionTriggered, this, [this](int action) {
    if (action != QAbstractSlider::SliderMove && !m_Seek->isSliderDown())
      m_App.playback().Seek(UInt32(m_Seek->sliderPosition()));
  });

  m_Shuffle = Button(this, PlayerIcon::Shuffle, tr("Shuffle"), 26);
  m_Shuffle->setCheckable(true);
  connect(m_Shuffle, &QToolButton::toggled, this, [this](bool on) { m_App.playback().SetShuffle(on); });
  m_Repeat = Button(this, PlayerIcon::Repeat, QString(), 26);
  m_Repeat->setCheckable(true);
  connect(m_Repeat, &QToolButton::clicked, this, [this] { CycleRepeat(); });

  const PlayerIcon viewIcons[3] = {PlayerIcon::TrackList, PlayerIcon::AlbumGrid, PlayerIcon::Visualizer};
  const QString viewTips[3] = {tr("Track list"), tr("Album grid"), tr("Visualizer (Ctrl+T)")};
  for (int v = 0; v < 3; ++v) {
    m_ViewButtons[v] = new QPushButton(this);
    m_ViewButtons[v]->setObjectName(QStringLiteral("view%1").arg(v + 1));
    m_ViewButtons[v]->setIcon(IconFor(viewIcons[v]));
    m_ViewButtons[v]->setIconSize(QSize(16, 16));
    m_ViewButtons[v]->setToolTip(viewTips[v]);
    m_ViewButtons[v]->setFixedSize(24, 20);
    m_ViewButtons[v]->setFocusPolicy(Qt::NoFocus);
    m_ViewButtons[v]->setCheckable(true);
    // The array counts from 0 and the session's views from 1, hence the v + 1 here and in the
    // click below.
    m_ViewButtons[v]->setChecked(v + 1 == m_App.session().view());
    connect(m_ViewButtons[v], &QPushButton::clicked, this, [this, v] { m_App.session().ChooseView(v + 1); });
  }

  m_Search = new QLineEdit(this);
  m_Search->setObjectName("search");
  m_Search->setPlaceholderText(tr("Search"));
  m_Search->setClearButtonEnabled(true);
  m_Search->setToolTip(tr("Shows the tracks and albums whose title, artist, album or year hold every word"));
  // textEdited comes from the user's editing and not from setText, so filling the field in code
  // starts no search.
  connect(m_Search, &QLineEdit::textEdited, this, &TopBar::searchEdited);
  // Comes last because it touches the widgets made above; it also gives the repeat button its tip.
  Update(QString());
}

// Goes from off to the whole library, then to the album, then back to off; the tips set in Update
// promise the same order.
void TopBar::CycleRepeat() {
  Playback& playback = m_App.playback();
  switch (playback.repeat()) {
    case Playback::Repeat::Off: playback.SetRepeat(Playback::Repeat::All); break;
    case Playback::Repeat::All: playback.SetRepeat(Playback::Repeat::Album); break;
    case Playback::Repeat::Album: playback.SetRepeat(Playback::Repeat::Off); break;
  }
  // Passes on the scan text already shown, since an empty one would hide the progress of a running
  // scan.
  Update(m_Scan->text());
}

// The buttons are not in an exclusive group, so a click flips only its own. Setting all three
// leaves exactly one checked for a view from 1 to 3.
void TopBar::SelectView(int view) {
  for (int v = 0; v < 3; ++v) m_ViewButtons[v]->setChecked(v + 1 == view);
}

void TopBar::SetSmallForm(bool on) {
  setFixedHeight(on ? kSmallFormHeight : kTopBarHeight);
  // Row two hangs from the bar's bottom, so a new height moves it; a hidden bar would get its
  // resize event only when shown.
  Place();
}

void TopBar::resizeEvent(QResizeEvent*) { Place(); }

void TopBar::Place() {
  const int w = width(), h = height();
  // Row two is at the bar's bottom, in the small form too.
  const int row2 = h - 30;
  m_Previous->move(8, 8);
  m_Play->move(42, 4);
  m_Next->move(84, 8);
  m_Stop->move(118, 10);
  m_Mute->move(8, row2 + 2);
  m_Volume->setGeometry(36, row2 + 4, 110, 22);
  for (int v = 0; v < 3; ++v)
    m_ViewButtons[v]->move(ViewButtonX(w, v + 1) - m_ViewButtons[v]->width() / 2, 20 - m_ViewButtons[v]->height() / 2);
  // The search field fills what is right of the view buttons.
  const int searchLeft = ViewButtonX(w, 3) + 12 + 10;
  // At a width of 700 the field starts at 555 and is 137 wide; at 2560 it is 274 wide.
  const int searchWidth = w - 8 - searchLeft;
  m_Search->setVisible(searchWidth >= 60);
  m_Search->setGeometry(searchLeft, 8, std::max(0, searchWidth), 24);
  // Shuffle and repeat sit under the view buttons.
  m_Shuffle->move(ViewButtonX(w, 1) - 13, row2 + 2);
  m_Repeat->move(ViewButtonX(w, 2) - 13 + 2, row2 + 2);
  // The track display fills the middle.
  const int left = 160, right = ViewButtonX(w, 1) - 13 - 12;
  // At a width of 700 the right end is 481 - 25 = 456, which leaves 296 for the titles. The limit
  // of 0 keeps a narrow bar from giving negative widths.
  const int middle = std::max(0, right - left);
  m_Title->setGeometry(left, 4, middle, 20);
  m_Detail->setGeometry(left, 23, middle, 18);
  m_Scan->setGeometry(left, 23, middle, 18);
  m_Elapsed->setGeometry(left, row2 + 4, 56, 22);
  // Both time labels are 56 wide with a gap of 6, which makes the 124 taken off here: a middle of
  // 296 gives a seek bar of 172, from 222 to 394, and the remaining time starts at 400.
  m_Seek->setGeometry(left + 62, row2 + 4, std::max(0, middle - 124), 22);
  m_Remaining->setGeometry(left + std::max(62, middle - 56), row2 + 4, 56, 22);
}

void TopBar::Update(const QString& scanText) {
  Playback& playback = m_App.playback();
  const Track* track = playback.current();
  // Holds the tags as well as the path, so that edited tags refresh the labels even when the track
  // stays the same.
  const QString key =
      track ? QString::fromStdString(track->path + '\n' + track->title + '\n' + track->artist + '\n' + track->album)
            : QString();
  if (key != m_ShowsTrack) {
    m_ShowsTrack = key;
    m_Title->setText(track ? QString::fromStdString(track->title) : QString());
    m_Detail->setText(track ? QString::fromStdString(track->artist + " \u2014 " + track->album) : QString());
  }
  if (scanText != m_Scan->text()) m_Scan->setText(scanText);
  // The scan and detail labels share one rectangle, so exactly one of them may be visible.
  m_Scan->setVisible(!scanText.isEmpty());
  m_Detail->setVisible(scanText.isEmpty());

  const bool playing = playback.playing();
  if (playing != m_ShowsPlaying) {
    m_ShowsPlaying = playing;
    m_Play->setIcon(IconFor(playing ? PlayerIcon::Pause : PlayerIcon::Play));
    m_Play->setToolTip(playing ? tr("Pause (Space)") : tr("Play (Space)"));
  }
  const int length = track ? int(track->duration_ms) : 0;
  // Held to the track's length, so that the remaining time below cannot fall under zero.
  const int position = track ? int(std::min<UInt32>(playback.position_ms(), track->duration_ms)) : 0;
  // The range has to be set before the value, because a slider cuts its value to the range. A page
  // is a tenth of the track but at least a second: 24000 for 240000 ms, 1000 for 5000 ms.
  if (length != m_ShowsLength) {
    m_ShowsLength = length;
    m_Seek->setRange(0, length);
    m_Seek->setPageStep(std::max(1000, length / 10));
    m_Seek->setSingleStep(5000);
  }
  // While the user holds the handle it is left alone; playback would otherwise pull it back during
  // the drag.
  if (!m_Seek->isSliderDown() && m_Seek->value() != position) {
    const QSignalBlocker block(m_Seek);
    m_Seek->setValue(position);
  }
  const int second = position / 1000;
  // The labels change once a second, not at every call. The second test catches a track that comes
  // or goes while the second stays the same, as from no track to the start of one.
  if (second != m_ShowsSecond || m_Elapsed->text().isEmpty() != !track) {
    m_ShowsSecond = second;
    m_Elapsed->setText(track ? Time(UInt32(position)) : QString());
    m_Remaining->setText(track ? QStringLiteral("-") + Time(UInt32(length - position)) : QString());
  }
  if (!m_Volume->isSliderDown() && m_Volume->value() != playback.volume()) {
    // Without the block, valueChanged would hand the volume straight back to SetVolume.
    const QSignalBlocker block(m_Volume);
    m_Volume->setValue(playback.volume());
  }
  // After a click the button already agrees with playback and only the icon is behind, which the
  // first test finds; the second finds a button whose check differs from the playback state.
  if (playback.muted() != m_ShowsMuted || m_Mute->isChecked() != playback.muted()) {
    m_ShowsMuted = playback.muted();
    const QSignalBlocker block(m_Mute);
    m_Mute->setChecked(m_ShowsMuted);
    m_Mute->setIcon(IconFor(m_ShowsMuted ? PlayerIcon::Muted : PlayerIcon::Volume));
    m_Mute->setToolTip(m_ShowsMuted ? tr("Sound on") : tr("Mute"));
  }
  if (m_Shuffle->isChecked() != playback.shuffle()) {
    const QSignalBlocker block(m_Shuffle);
    m_Shuffle->setChecked(playback.shuffle());
  }
  const int repeat = int(playback.repeat());
  if (repeat != m_ShowsRepeat) {
    m_ShowsRepeat = repeat;
    const QSignalBlocker block(m_Repeat);
    // A click flips the check by itself, so going from the whole library to the album would leave
    // the button unchecked; this checks it again for both repeating modes.
    m_Repeat->setChecked(playback.repeat() != Playback::Repeat::Off);
    m_Repeat->setIcon(
        IconFor(playback.repeat() == Playback::Repeat::Album ? PlayerIcon::RepeatAlbum : PlayerIcon::Repeat));
    m_Repeat->setToolTip(playback.repeat() == Playback::Repeat::Off ? tr("Repeat: off (click for the whole library)")
                         : playback.repeat() == Playback::Repeat::All
                             ? tr("Repeat: the whole library (click for the album)")
                             : tr("Repeat: this album (click for off)"));
  }
}

}  // namespace player
