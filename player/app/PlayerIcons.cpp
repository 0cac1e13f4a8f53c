/*
 * Supplies the QIcon for a player button, from the current icon theme when it has the name and
 * otherwise painted with QPainter into a 32 by 32 pixmap. IconFor turns the enum value into a
 * theme name and asks Qt at each call; BuiltInIcon skips the theme and goes straight to the
 * drawing. An icon that fell back to the drawing stays one, so ChooseIconTheme, which may switch
 * Qt's theme for the whole application, belongs before the first IconFor.
 */
#include "player/app/PlayerIcons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace player {
namespace {

const char* ThemeName(PlayerIcon icon) {
  switch (icon) {
    case PlayerIcon::Play: return "media-playback-start";
    case PlayerIcon::Pause: return "media-playback-pause";
    case PlayerIcon::Stop: return "media-playback-stop";
    case PlayerIcon::Previous: return "media-skip-backward";
    case PlayerIcon::Next: return "media-skip-forward";
    case PlayerIcon::Volume: return "audio-volume-high";
    case PlayerIcon::Muted: return "audio-volume-muted";
    case PlayerIcon::Shuffle: return "media-playlist-shuffle";
    case PlayerIcon::Repeat: return "media-playlist-repeat";
    case PlayerIcon::RepeatAlbum: return "media-playlist-repeat-song";
    case PlayerIcon::TrackList: return "view-list-details";
    case PlayerIcon::AlbumGrid: return "view-grid";
    case PlayerIcon::Visualizer: return "view-media-visualization";
  }
  // Reached only by a value that has no case above; a new enumerator needs a case here and another
  // in Draw.
  return "";
}

// A triangle pointing right (or left) with its left edge at x, in a 32-pixel box.
QPainterPath Triangle(double x, double width, bool right) {
  // The base runs from y 7 to 25 and the tip sits at y 16, the middle of the box, whatever the
  // width.
  QPainterPath path;
  if (right) {
    path.moveTo(x, 7);
    path.lineTo(x + width, 16);
    path.lineTo(x, 25);
  } else {
    path.moveTo(x + width, 7);
    path.lineTo(x, 16);
    path.lineTo(x + width, 25);
  }
  path.closeSubpath();
  return path;
}

// Every case starts with no pen and a filled brush. Outlined shapes swap in the line pen and clear
// the brush, and must swap back before drawing solid arrowheads. The painter is left in whatever
// state the last case set.
void Draw(QPainter& p, PlayerIcon icon) {
  const QColor ink(60, 60, 60);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  QPen line(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (icon) {
    case PlayerIcon::Play: p.drawPath(Triangle(9, 16, true)); break;
    case PlayerIcon::Pause:
      p.drawRect(QRectF(9, 7, 5, 18));
      p.drawRect(QRectF(18, 7, 5, 18));
      break;
    case PlayerIcon::Stop: p.drawRect(QRectF(8, 8, 16, 16)); break;
    case PlayerIcon::Previous:
      p.drawRect(QRectF(6, 7, 3, 18));
      // The triangles span x 9 to 18 and 17 to 26, so they overlap by one pixel, and the first tip
      // touches the bar's right edge.
      p.drawPath(Triangle(9, 9, false));
      p.drawPath(Triangle(17, 9, false));
      break;
    case PlayerIcon::Next:
      p.drawPath(Triangle(6, 9, true));
      p.drawPath(Triangle(15, 9, true));
      p.drawRect(QRectF(23, 7, 3, 18));
      break;
    case PlayerIcon::Volume:
    case PlayerIcon::Muted: {
      QPainterPath speaker;
      speaker.moveTo(5, 12);
      speaker.lineTo(10, 12);
      speaker.lineTo(16, 6);
      speaker.lineTo(16, 26);
      speaker.lineTo(10, 20);
      speaker.lineTo(5, 20);
      speaker.closeSubpath();
      p.drawPath(speaker);
      p.setBrush(Qt::NoBrush);
      p.setPen(line);
      if (icon == PlayerIcon::Volume) {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock:
        // -800 with a span of 1600 runs from 50 degrees below to 50 above, opening away from the
        // speaker.
        p.drawArc(QRectF(12, 10, 8, 12), -50 * 16, 100 * 16);
        p.drawArc(QRectF(12, 6, 14, 20), -50 * 16, 100 * 16);
      } else {
        p.drawLine(QPointF(20, 12), QPointF(27, 20));
        p.drawLine(QPointF(27, 12), QPointF(20, 20));
      }
      break;
    }
    case PlayerIcon::Shuffle:
      p.setBrush(Qt::NoBrush);
      p.setPen(line);
      p.drawLine(QPointF(5, 10), QPointF(11, 10));
      p.drawLine(QPointF(11, 10), QPointF(21, 22));
      p.drawLine(QPointF(21, 22), QPointF(25, 22));
      p.drawLine(QPointF(5, 22), QPointF(11, 22));
      p.drawLine(QPointF(11, 22), QPointF(21, 10));
      p.drawLine(QPointF(21, 10), QPointF(25, 10));
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      // The triangle's tip is at y 16, so shifts of -6 and 6 put the two heads at y 10 and 22,
      // where the crossing lines end.
      p.drawPath(Triangle(24, 5, true).translated(0, -6));
      p.drawPath(Triangle(24, 5, true).translated(0, 6));
      break;
    case PlayerIcon::Repeat:
    case PlayerIcon::RepeatAlbum:
      p.setBrush(Qt::NoBrush);
      p.setPen(line);
      p.drawRoundedRect(QRectF(6, 9, 20, 14), 5, 5);
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      // Moved up by 7, the arrowhead is centred on y 9, the top edge of the rounded loop.
      p.drawPath(Triangle(13, 6, true).translated(0, -7));
      if (icon == PlayerIcon::RepeatAlbum) p.drawEllipse(QPointF(16, 16), 3, 3);
      break;
    case PlayerIcon::TrackList:
      for (int row = 0; row < 4; ++row) p.drawRect(QRectF(6, 7 + row * 5, 20, 3));
      break;
    case PlayerIcon::AlbumGrid:
      // Cells start at 7 and 17 and are 8 wide, which leaves a gap of 2 and ends the grid at 25.
      for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) p.drawRect(QRectF(7 + column * 10, 7 + row * 10, 8, 8));
      break;
    case PlayerIcon::Visualizer:
      // A case seen at an angle: what the visualizer shows.
      p.setBrush(Qt::NoBrush);
      p.setPen(line);
      p.drawPolygon(QPolygonF({QPointF(7, 9), QPointF(22, 6), QPointF(25, 24), QPointF(9, 26)}));
      p.drawEllipse(QPointF(16, 16), 4, 4);
      break;
  }
}

}  // namespace

QIcon BuiltInIcon(PlayerIcon icon) {
  QPixmap pixmap(32, 32);
  // A new QPixmap holds undefined pixels, so it is cleared before anything is painted.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  Draw(painter, icon);
  // Painting has to be finished before the pixmap is handed to the icon.
  painter.end();
  return QIcon(pixmap);
}

QIcon IconFor(PlayerIcon icon) {
  const QString name = QString::fromLatin1(ThemeName(icon));
  if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return BuiltInIcon(icon);
}

void ChooseIconTheme() {
  const QString theme = QIcon::themeName();
  // hicolor is the fallback theme that others inherit from, so having it as the current name
  // counts as having no theme.
  if (!theme.isEmpty() && theme != QLatin1String("hicolor")) return;
  // The first search path that holds the theme wins. If none does, the theme name stays as it was
  // and IconFor draws whatever that theme lacks.
  for (const QString& path : QIcon::themeSearchPaths())
    if (QFileInfo::exists(path + QStringLiteral("/Adwaita/index.theme"))) {
      QIcon::setThemeName(QStringLiteral("Adwaita"));
      return;
    }
}

}  // namespace player
