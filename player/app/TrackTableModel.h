// The track list's model: every track of the library as a row (title, artist, album, year,
// length), sorted by a column and filtered by the words of a search.  Its own sort and filter,
// not a proxy model's: a search string is kept folded once per row, a filter goes through the
// rows in the order shown, and typing one more letter looks only at the rows already shown.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "player/library/Track.h"

namespace player {

class TrackTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kTitle, kArtist, kAlbum, kYear, kLength, kColumnCount };

  explicit TrackTableModel(QObject* parent = nullptr);

  // Reads the library's tracks anew, keeping the sort and the filter.
  void SetLibrary(const Library& library);
  // Shows only the tracks whose title, artist, album or year hold every word of `text`,
  // letter case aside; an empty text shows every track.
  void SetFilter(const QString& text);
  const QString& filter() const { return m_Filter; }
  // The playing track's row (by its file) shows in bold.
  void SetCurrent(const std::string& path);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Column -1 is the library's own order (album, disc, track).
  void sort(int column, Qt::SortOrder order) override;

  // The file of a row shown (empty for none), and the row of a file (-1 when not shown).  Rows
  // name tracks by their files, which stay the same while the library grows.
  std::string PathAt(int row) const;
  int RowOf(const std::string& path) const;
  int trackCount() const { return int(m_Rows.size()); }
  // Which albums have at least one track shown.
  std::vector<bool> AlbumsShown(std::size_t albumCount) const;

 private:
  struct Row {
    int album;
    std::string path;
    QString title, artist, albumTitle;
    unsigned year, length_ms;
    QString folded;  // title, artist, album and year, case-folded, for the filter
  };
  bool Matches(const Row& row) const;
  void Order(std::vector<int>* rows) const;

  std::vector<Row> m_Rows;
  std::vector<int> m_Sorted;  // every row in the order of the sort
  std::vector<int> m_Shown;   // the rows that pass the filter, in that order
  int m_SortColumn = -1;
  Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
  QString m_Filter;
  QStringList m_Words;
  std::string m_Current;
};

}  // namespace player
