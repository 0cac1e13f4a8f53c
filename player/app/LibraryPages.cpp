/*
 * Builds the track table and the album grid and keeps both on the same state of the library.
 * Update, called each frame, compares the playback's library version with the one last shown and
 * calls Rebuild when they differ; Search filters the tracks and derives the visible albums from
 * them. The track model therefore always goes first, and the album model takes its answer as one
 * flag per album.
 */
#include "player/app/LibraryPages.h"

#include <QHeaderView>

namespace player {

// The album model keeps a reference to the cover cache, so m_Covers has to stay declared before
// m_Albums: it is then built first and destroyed last.
LibraryPages::LibraryPages(Playback& playback, QWidget* parent)
    : QObject(parent), m_Playback(playback), m_Covers(kCoverSize, kCoverCacheBytes), m_Albums(m_Covers) {
  m_List = new QTableView(parent);
  m_List->setObjectName("trackList");
  m_List->setModel(&m_Tracks);
  m_List->setSortingEnabled(true);
  // The library's own order until a column is chosen.
  m_List->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  m_List->horizontalHeader()->setSortIndicatorShown(true);
  m_List->horizontalHeader()->setSectionsClickable(true);
  m_List->horizontalHeader()->setStretchLastSection(false);
  m_List->horizontalHeader()->setSectionResizeMode(TrackTableModel::kTitle, QHeaderView::Stretch);
  m_List->horizontalHeader()->setSectionResizeMode(TrackTableModel::kArtist, QHeaderView::Interactive);
  m_List->horizontalHeader()->setSectionResizeMode(TrackTableModel::kAlbum, QHeaderView::Interactive);
  m_List->setColumnWidth(TrackTableModel::kArtist, 170);
  m_List->setColumnWidth(TrackTableModel::kAlbum, 190);
  m_List->setColumnWidth(TrackTableModel::kYear, 56);
  m_List->setColumnWidth(TrackTableModel::kLength, 64);
  // Rows of one height: the view never measures 50 000 of them.
  m_List->verticalHeader()->hide();
  m_List->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_List->verticalHeader()->setDefaultSectionSize(m_List->fontMetrics().height() + 6);
  m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_List->setSelectionMode(QAbstractItemView::SingleSelection);
  m_List->setAlternatingRowColors(true);
  m_List->setShowGrid(false);
  m_List->setWordWrap(false);
  m_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_List->setToolTip(tr("Double-click a track to play it; click a column's title to sort by it"));
  connect(m_List, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    const std::string path = m_Tracks.PathAt(index.row());
    if (!path.empty()) m_Playback.PlayPath(path);
  });

  m_Grid = new QListView(parent);
  m_Grid->setObjectName("albumGrid");
  m_Grid->setModel(&m_Albums);
  m_Grid->setViewMode(QListView::IconMode);
  m_Grid->setMovement(QListView::Static);
  m_Grid->setResizeMode(QListView::Adjust);
  m_Grid->setWrapping(true);
  m_Grid->setUniformItemSizes(true);
  // Thousands of albums are laid out a batch at a time, so the grid shows at once.
  m_Grid->setLayoutMode(QListView::Batched);
  m_Grid->setBatchSize(256);
  m_Grid->setIconSize(QSize(kCoverSize, kCoverSize));
  // Room for the cover and the two text lines, album and artist: with a 16-pixel font a cell is
  // 128 + 28 = 156 wide and 128 + 32 + 20 = 180 high.
  m_Grid->setGridSize(QSize(kCoverSize + 28, kCoverSize + 2 * m_Grid->fontMetrics().height() + 20));
  m_Grid->setSpacing(6);
  m_Grid->setWordWrap(true);
  m_Grid->setTextElideMode(Qt::ElideRight);
  m_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_Grid->setToolTip(tr("Double-click an album to play it"));
  connect(m_Grid, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    const std::string path = m_Albums.FirstTrackAt(index.row());
    if (!path.empty()) m_Playback.PlayPath(path);
  });
  // Started here so that elapsed() has a meaning before the first Rebuild; a scan already running
  // then fills the views after a second.
  m_SinceRebuild.start();
}

void LibraryPages::Rebuild() {
  const Library& library = m_Playback.library();
  m_Tracks.SetLibrary(library);
  // An empty vector means every album, so without a search the flags need not be worked out.
  m_Albums.SetLibrary(library,
                      m_Tracks.filter().isEmpty() ? std::vector<bool>() : m_Tracks.AlbumsShown(library.albums.size()));
  m_Version = m_Playback.libraryVersion();
  m_SinceRebuild.restart();
}

void LibraryPages::Update(bool scanning) {
  // The end of a scan lifts the one-second limit, so changes held back by it appear on the next
  // call.
  if (m_Version != m_Playback.libraryVersion() && (!scanning || m_SinceRebuild.elapsed() >= 1000)) Rebuild();
  const Track* track = m_Playback.current();
  // Marked after a possible Rebuild, on the new rows, and on every call, because the track can
  // change while the library does not.
  m_Tracks.SetCurrent(track ? track->path : std::string());
  const Album* album = m_Playback.currentAlbum();
  m_Albums.SetCurrent(album ? AlbumGridModel::CoverKey(*album) : QString());
}

void LibraryPages::Search(const QString& text) {
  // Resetting the models would cost the views their selection, so a repeated text does nothing.
  if (text == m_Tracks.filter()) return;
  // Rows and albums from one and the same library.
  if (m_Version != m_Playback.libraryVersion()) {
    // The flags are sized by the current library while the track model still holds the older one,
    // so both are loaded anew, even during a scan and within the second that Update would wait.
    m_Tracks.SetFilter(text);
    Rebuild();
    return;
  }
  m_Tracks.SetFilter(text);
  const Library& library = m_Playback.library();
  m_Albums.SetLibrary(library, text.isEmpty() ? std::vector<bool>() : m_Tracks.AlbumsShown(library.albums.size()));
}

}  // namespace player
