// The two library views behind the first two view buttons: the track list (sortable, filtered
// by the search as it is typed; a double-click plays the track) and the album grid (covers
// with album and artist; a double-click plays the album from its first track).  Both follow
// the library as the scan grows it and show the playing track or album in bold.
#pragma once

#include <QElapsedTimer>
#include <QListView>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <string>

#include "player/app/AlbumGridModel.h"
#include "player/app/CoverCache.h"
#include "player/app/TrackTableModel.h"
#include "player/playback/Playback.h"

namespace player {

class LibraryPages : public QObject {
  Q_OBJECT
 public:
  // Cover thumbnails: 128 pixels, at most 48 MiB of them.
  static constexpr int kCoverSize = 128;
  static constexpr qint64 kCoverCacheBytes = 48ll << 20;

  LibraryPages(Playback& playback, QWidget* parent);

  QTableView* trackList() { return m_List; }
  QListView* albumGrid() { return m_Grid; }
  TrackTableModel& tracks() { return m_Tracks; }
  AlbumGridModel& albums() { return m_Albums; }
  CoverCache& covers() { return m_Covers; }

  // Each frame: the library read again when it changed (while the scan runs at most once a
  // second, a large library's rows are not rebuilt every frame), the playing track marked.
  void Update(bool scanning);
  // The search: both views show only what matches.
  void Search(const QString& text);

 private:
  void Rebuild();

  Playback& m_Playback;
  TrackTableModel m_Tracks;
  CoverCache m_Covers;
  AlbumGridModel m_Albums;
  QTableView* m_List = nullptr;
  QListView* m_Grid = nullptr;
  std::uint64_t m_Version = ~std::uint64_t(0);
  QElapsedTimer m_SinceRebuild;
};

}  // namespace player
