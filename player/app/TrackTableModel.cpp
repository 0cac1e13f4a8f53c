/*
 * Holds the track list as one flat array of rows in library order, with two index vectors over it:
 * one sorted, one sorted and filtered. Views see only the second, so a view row must go through it
 * to reach its track. A new library or sort rebuilds both vectors, while a new filter rebuilds
 * only the filtered one. The playing track is remembered by path, not by row, so it survives every
 * rebuild.
 */
#include "player/app/TrackTableModel.h"

#include <QFont>

#include <algorithm>

#include "player/library/TrackInfo.h"

namespace player {

TrackTableModel::TrackTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The rows are rebuilt from scratch, and the current sort column, filter words and playing path
// are then applied to them. Anything that held a row number must look it up again by path.
void TrackTableModel::SetLibrary(const Library& library) {
  beginResetModel();
  m_Rows.clear();
  m_Rows.reserve(library.TrackCount());
  for (std::size_t a = 0; a < library.albums.size(); ++a) {
    const Album& album = library.albums[a];
    for (std::size_t t = 0; t < album.tracks.size(); ++t) {
      const Track& track = album.tracks[t];
      Row row;
      // The position in library.albums, which AlbumsShown later uses as its index.
      row.album = int(a);
      row.path = track.path;
      row.title = QString::fromStdString(track.title);
      row.artist = QString::fromStdString(track.artist);
      row.albumTitle = QString::fromStdString(track.album);
      row.year = track.year;
      row.length_ms = track.duration_ms;
      // The line breaks keep a search word from matching across two fields: title "Go" and artist
      // "Nebula" fold to "go", a break, "nebula", so "gone" finds nothing. A year of 0 is left
      // out, so searching for "0" does not find undated tracks through it.
      row.folded = (row.title + QLatin1Char('\n') + row.artist + QLatin1Char('\n') + row.albumTitle +
                    QLatin1Char('\n') + (row.year ? QString::number(row.year) : QString()))
                       .toCaseFolded();
      m_Rows.push_back(std::move(row));
    }
  }
  m_Sorted.resize(m_Rows.size());
  for (std::size_t i = 0; i < m_Sorted.size(); ++i) m_Sorted[i] = int(i);
  Order(&m_Sorted);
  m_Shown.clear();
  for (int r : m_Sorted)
    if (Matches(m_Rows[std::size_t(r)])) m_Shown.push_back(r);
  endResetModel();
}

// Words match anywhere in the folded text and in any order. With no words the loop never runs and
// every row passes.
bool TrackTableModel::Matches(const Row& row) const {
  for (const QString& word : m_Words)
    if (!row.folded.contains(word)) return false;
  return true;
}

void TrackTableModel::SetFilter(const QString& text) {
  if (text == m_Filter) return;
  const QStringList words = text.toCaseFolded().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // A search that only adds to the last one (the next letter typed) keeps a subset of the rows
  // shown now, in the same order.
  bool narrower = true;
  // Each old word must lie inside some new word. From "be" to "bea l" this holds, so only the
  // shown rows are tested; from "bea" to "be" it does not, and all sorted rows are tested again.
  // With no old words it holds trivially, as every row is then shown.
  for (const QString& old : m_Words) {
    bool kept = false;
    for (const QString& word : words) kept = kept || word.contains(old);
    narrower = narrower && kept;
  }
  m_Filter = text;
  m_Words = words;
  beginResetModel();
  // A copy, because m_Shown is cleared next and may itself be the source.
  const std::vector<int> from = narrower ? m_Shown : m_Sorted;
  m_Shown.clear();
  for (int r : from)
    if (Matches(m_Rows[std::size_t(r)])) m_Shown.push_back(r);
  endResetModel();
}

void TrackTableModel::SetCurrent(const std::string& path) {
  if (path == m_Current) return;
  // Looked up before m_Current changes, so that the row losing its bold is repainted too. Either
  // row is -1 when its track is filtered out or the path is empty.
  const int before = RowOf(m_Current);
  m_Current = path;
  const int now = RowOf(path);
  if (before >= 0) emit dataChanged(index(before, 0), index(before, kColumnCount - 1), {Qt::FontRole});
  if (now >= 0) emit dataChanged(index(now, 0), index(now, kColumnCount - 1), {Qt::FontRole});
}

int TrackTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_Shown.size()); }

int TrackTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TrackTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(m_Shown.size())) return {};
  const Row& row = m_Rows[std::size_t(m_Shown[std::size_t(index.row())])];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kTitle: return row.title;
      case kArtist: return row.artist;
      case kAlbum: return row.albumTitle;
      // An unknown year (0) shows as an empty cell.
      case kYear: return row.year ? QVariant(row.year) : QVariant();
      case kLength: return QString::fromStdString(TimeText(row.length_ms));
      default: return {};
    }
  }
  if (role == Qt::TextAlignmentRole && (index.column() == kYear || index.column() == kLength))
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::FontRole && !m_Current.empty() && row.path == m_Current) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

QVariant TrackTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kTitle: return tr("Title");
    case kArtist: return tr("Artist");
    case kAlbum: return tr("Album");
    case kYear: return tr("Year");
    case kLength: return tr("Length");
    default: return {};
  }
}

// Expects the indices in ascending order, as both callers fill them: the stable sort relies on it
// to leave equal years or lengths in library order.
void TrackTableModel::Order(std::vector<int>* rows) const {
  if (m_SortColumn < 0 || m_SortColumn >= kColumnCount) {
    // Row indices were given out in library order, so sorting the numbers restores it.
    std::sort(rows->begin(), rows->end());
  } else if (m_SortColumn == kYear || m_SortColumn == kLength) {
    std::stable_sort(rows->begin(), rows->end(), [this](int a, int b) {
      const Row &x = m_Rows[std::size_t(a)], &y = m_Rows[std::size_t(b)];
      return m_SortColumn == kYear ? x.year < y.year : x.length_ms < y.length_ms;
    });
  } else {
    // Keys folded once for the sort, not at every comparison; ties keep the library's order.
    std::vector<std::pair<QString, int>> keys;
    keys.reserve(rows->size());
    for (int r : *rows) {
      const Row& row = m_Rows[std::size_t(r)];
      const QString& text = m_SortColumn == kTitle ? row.title : m_SortColumn == kArtist ? row.artist : row.albumTitle;
      keys.emplace_back(text.toCaseFolded(), r);
    }
    // Pairs compare the text first and then the row index, which settles ties without a stable
    // sort.
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i) (*rows)[i] = keys[i].second;
  }
  // Reversing also turns ties around: rows 4 and 7 of the same year come out as 7, 4. Column -1
  // ignores the direction.
  if (m_SortColumn >= 0 && m_SortOrder == Qt::DescendingOrder) std::reverse(rows->begin(), rows->end());
}

void TrackTableModel::sort(int column, Qt::SortOrder order) {
  if (column == m_SortColumn && order == m_SortOrder) return;
  beginResetModel();
  m_SortColumn = column;
  m_SortOrder = order;
  m_Sorted.resize(m_Rows.size());
  // Starts again from library order, not from the previous sort, so that ties do not depend on
  // which columns were sorted before.
  for (std::size_t i = 0; i < m_Sorted.size(); ++i) m_Sorted[i] = int(i);
  Order(&m_Sorted);
  m_Shown.clear();
  for (int r : m_Sorted)
    if (Matches(m_Rows[std::size_t(r)])) m_Shown.push_back(r);
  endResetModel();
}

std::string TrackTableModel::PathAt(int row) const {
  if (row < 0 || row >= int(m_Shown.size())) return {};
  return m_Rows[std::size_t(m_Shown[std::size_t(row)])].path;
}

// A linear search through the shown rows; the first match wins if a path occurs twice.
int TrackTableModel::RowOf(const std::string& path) const {
  if (path.empty()) return -1;
  for (std::size_t i = 0; i < m_Shown.size(); ++i)
    if (m_Rows[std::size_t(m_Shown[i])].path == path) return int(i);
  return -1;
}

std::vector<bool> TrackTableModel::AlbumsShown(std::size_t albumCount) const {
  std::vector<bool> shown(albumCount, false);
  for (int r : m_Shown) {
    const std::size_t album = std::size_t(m_Rows[std::size_t(r)].album);
    // The caller's count may be smaller than the library these rows were read from; albums beyond
    // it are skipped.
    if (album < albumCount) shown[album] = true;
  }
  return shown;
}

}  // namespace player
