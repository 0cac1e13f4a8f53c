// The album grid's model: one item per album (its cover, album and artist), those with a track
// that the search shows, the covers from a CoverCache as the grid asks for them.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <string>
#include <vector>

#include "player/app/CoverCache.h"
#include "player/library/Track.h"

namespace player {

class AlbumGridModel : public QAbstractListModel {
  Q_OBJECT
 public:
  AlbumGridModel(CoverCache& covers, QObject* parent = nullptr);

  // The library's albums, those marked in `shown` (all when it is empty); what the grid shows of
  // them is copied, so the library may change before the next call.
  void SetLibrary(const Library& library, const std::vector<bool>& shown);
  // The file of an item's first track (empty for none): what a double-click plays.
  std::string FirstTrackAt(int row) const;
  // The album playing, by its cover key, shows in bold.
  void SetCurrent(const QString& key);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The key its cover is cached under.
  static QString CoverKey(const Album& album);

 private:
  void CoverReady(const QString& key);

  struct Item {
    QString key, title, artist;
    std::size_t tracks = 0;
    std::string firstPath;
    Track cover;  // the track whose artwork is the cover: its path and where the artwork is
  };
  CoverCache& m_Covers;
  std::vector<Item> m_Items;
  QHash<QString, int> m_Rows;  // item of each cover key
  QPixmap m_Placeholder;
  QString m_Current;
};

}  // namespace player
