/*
 * Feeds a Qt list view one row per album. SetLibrary copies what the rows need into m_Items and
 * fills m_Rows, the lookup from cover key to row that SetCurrent and CoverReady use to repaint
 * single rows instead of the whole grid. Painting drives the covers: data asks the cache for a
 * pixmap, answers a miss with the placeholder, and the cache's ready signal later makes the view
 * ask again.
 */
#include "player/app/AlbumGridModel.h"

#include <QFont>
#include <QPainter>

namespace player {
namespace {

// The first track with artwork stands for the album's cover.
const Track* CoverTrack(const Album& album) {
  for (const Track& t : album.tracks)
    if (t.artwork != ArtworkSource::None) return &t;
  // Null only for an album without tracks. SetLibrary skips those before it calls this, which is
  // why it uses the result unchecked.
  return album.tracks.empty() ? nullptr : &album.tracks.front();
}

}  // namespace

AlbumGridModel::AlbumGridModel(CoverCache& covers, QObject* parent) : QAbstractListModel(parent), m_Covers(covers) {
  // An album without a cover (or whose cover is on its way) shows a plain sleeve with a disc.
  const int size = covers.size();
  m_Placeholder = QPixmap(size, size);
  m_Placeholder.fill(QColor(58, 60, 66));
  QPainter painter(&m_Placeholder);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(120, 124, 132), size / 40.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(size / 2.0, size / 2.0), size * 0.32, size * 0.32);
  painter.drawEllipse(QPointF(size / 2.0, size / 2.0), size * 0.06, size * 0.06);
  painter.end();
  connect(&m_Covers, &CoverCache::ready, this, &AlbumGridModel::CoverReady);
}

QString AlbumGridModel::CoverKey(const Album& album) {
  // The \x1f keeps artist "AB" with title "C" apart from artist "A" with title "BC"; the leading
  // \x01 keeps a compilation apart from an ordinary album of the same names.
  return QString::fromStdString((album.compilation ? "\x01" : "") + album.artist + "\x1f" + album.title);
}

void AlbumGridModel::SetLibrary(const Library& library, const std::vector<bool>& shown) {
  beginResetModel();
  m_Items.clear();
  m_Rows.clear();
  for (std::size_t a = 0; a < library.albums.size(); ++a) {
    // A non-empty `shown` that is shorter than the library hides the albums past its end: {true,
    // false} with three albums leaves only the first.
    if (!shown.empty() && (a >= shown.size() || !shown[a])) continue;
    const Album& album = library.albums[a];
    if (album.tracks.empty()) continue;
    Item item;
    item.key = CoverKey(album);
    item.title = QString::fromStdString(album.title);
    item.artist = QString::fromStdString(album.compilation ? std::string("Various Artists") : album.artist);
    item.tracks = album.tracks.size();
    item.firstPath = album.tracks.front().path;
    const Track* cover = CoverTrack(album);
    item.cover.path = cover->path;
    item.cover.artwork = cover->artwork;
    item.cover.artworkPath = cover->artworkPath;
    // Before the push_back the size is the very row this item is about to take.
    m_Rows.insert(item.key, int(m_Items.size()));
    m_Items.push_back(std::move(item));
  }
  endResetModel();
}

std::string AlbumGridModel::FirstTrackAt(int row) const {
  return row >= 0 && row < int(m_Items.size()) ? m_Items[std::size_t(row)].firstPath : std::string();
}

void AlbumGridModel::SetCurrent(const QString& key) {
  if (key == m_Current) return;
  // Looked up before m_Current changes, so that the row losing the bold is repainted too. -1 means
  // the album is filtered out or none was playing: an empty key finds no row, as CoverKey puts a
  // \x1f in each.
  const int before = m_Rows.value(m_Current, -1);
  m_Current = key;
  const int now = m_Rows.value(key, -1);
  if (before >= 0) emit dataChanged(index(before), index(before), {Qt::FontRole});
  if (now >= 0) emit dataChanged(index(now), index(now), {Qt::FontRole});
}

int AlbumGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_Items.size()); }

QVariant AlbumGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(m_Items.size())) return {};
  const Item& item = m_Items[std::size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole: return item.title + QLatin1Char('\n') + item.artist;
    case Qt::ToolTipRole:
      return QStringLiteral("%1\n%2\n%3 tracks").arg(item.title, item.artist).arg(qulonglong(item.tracks));
    case Qt::DecorationRole: {
      // The grid asks only for the items it draws: covers are read for those alone.
      const QPixmap* cover = m_Covers.Find(item.key, item.cover);
      return cover ? *cover : m_Placeholder;
    }
    case Qt::FontRole:
      if (item.key == m_Current) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    default: return {};
  }
}

void AlbumGridModel::CoverReady(const QString& key) {
  // The cover may arrive after a search has taken its album out of the rows; then there is nothing
  // to repaint.
  const int row = m_Rows.value(key, -1);
  if (row >= 0) emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

}  // namespace player
