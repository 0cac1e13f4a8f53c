// The player's library views on a library of 50 000 tracks in 5 000 albums, each with a cover
// (one JPEG for all, read and scaled once per album as a real library's would be): a search
// typed letter by letter into the track list (each letter filtered and the list drawn), sorting
// the list by a column, and the album grid scrolled from its first album to its last with every
// cover read: the memory it takes, and the bytes its cover cache holds.  Under an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/library_views_bench [--tracks N]
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "player/app/LibraryPages.h"
#include "player/library/LibraryScanner.h"

namespace {

double ResidentMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::string(field).size()) / 1024.0;
  return -1;
}

player::Library MakeLibrary(int tracks) {
  const std::string cover = MARLIVO_SOURCE_DIR "/demo/Mira Holm/Paper Satellites/cover.jpg";
  std::vector<player::Track> all;
  all.reserve(std::size_t(tracks));
  for (int i = 0; i < tracks; ++i) {
    player::Track t;
    const int album = i / 10;
    t.title = "Track " + std::to_string(i) + (i % 7 == 0 ? " (Live at the Harbour)" : "");
    t.artist = "Artist " + std::to_string(album / 10);
    t.album = "Album " + std::to_string(album);
    t.year = 1960u + unsigned(album % 60);
    t.trackNumber = unsigned(i % 10 + 1);
    t.duration_ms = 120000u + unsigned(i % 97) * 1000u;
    t.path = "/music/Artist " + std::to_string(album / 10) + "/Album " + std::to_string(album) + "/" +
             std::to_string(i % 10 + 1) + ".mp3";
    t.artwork = player::ArtworkSource::FolderFile;
    t.artworkPath = cover;
    all.push_back(std::move(t));
  }
  player::Library library;
  library.root = "/music";
  player::GroupAlbums(std::move(all), &library);
  return library;
}

class Quiet : public player::PlaybackListener {
  void PlayMessage(const ITTrackInfo&) override {}
  void ChangeTrackMessage(const ITTrackInfo&) override {}
  void StopMessage() override {}
  void SetPositionMessage(UInt32) override {}
};

void Settle(int ms = 0) {
  QElapsedTimer t;
  t.start();
  do QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  while (t.elapsed() < ms);
}

}  // namespace

int main(int argc, char** argv) {
  int tracks = 50000;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--tracks") tracks = std::atoi(argv[i + 1]);
  QApplication app(argc, argv);
  Quiet quiet;
  player::Playback playback(MakeLibrary(tracks), quiet);
  QWidget window;
  window.resize(1200, 800);
  const double before_MiB = ResidentMiB("VmRSS:");
  player::LibraryPages pages(playback, &window);
  pages.trackList()->setGeometry(0, 0, 1200, 800);
  pages.albumGrid()->setGeometry(0, 0, 1200, 800);
  pages.albumGrid()->hide();
  window.show();
  QElapsedTimer clock;
  clock.start();
  pages.Update(false);
  Settle();
  std::printf("%d tracks in %zu albums\n", tracks, playback.library().albums.size());
  std::printf("track list built and drawn:          %8.1f ms\n", clock.nsecsElapsed() / 1e6);

  // A word typed letter by letter, each letter filtered and the list drawn at once.
  const std::string typed = "harbour 4";
  double longest = 0, sum = 0;
  for (std::size_t n = 1; n <= typed.size(); ++n) {
    clock.restart();
    pages.Search(QString::fromStdString(typed.substr(0, n)));
    pages.trackList()->repaint();
    QCoreApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    longest = std::max(longest, ms);
    sum += ms;
    std::printf("  typed \"%s\": %6d tracks shown   %6.1f ms\n", typed.substr(0, n).c_str(), pages.tracks().rowCount(),
                ms);
  }
  std::printf("filtering as typed: longest letter    %8.1f ms, mean %.1f ms\n", longest, sum / double(typed.size()));
  clock.restart();
  pages.Search(QString());
  pages.trackList()->repaint();
  std::printf("search cleared (every track again):   %8.1f ms\n", clock.nsecsElapsed() / 1e6);
  clock.restart();
  pages.tracks().sort(player::TrackTableModel::kArtist, Qt::DescendingOrder);
  pages.trackList()->repaint();
  std::printf("sorted by artist:                     %8.1f ms\n", clock.nsecsElapsed() / 1e6);
  const double list_MiB = ResidentMiB("VmRSS:");

  // The grid from its first album to its last, a screenful at a time, every cover read.
  pages.trackList()->hide();
  pages.albumGrid()->show();
  Settle(200);
  QScrollBar* bar = pages.albumGrid()->verticalScrollBar();
  clock.restart();
  double peak_MiB = 0;
  for (int value = 0;; value += bar->pageStep()) {
    bar->setValue(std::min(value, bar->maximum()));
    pages.albumGrid()->viewport()->repaint();
    // The covers of this screenful are read before the next one.
    for (int i = 0; i < 400 && pages.covers().waiting() > 0; ++i) Settle(5);
    Settle(20);
    peak_MiB = std::max(peak_MiB, ResidentMiB("VmRSS:"));
    if (value >= bar->maximum()) break;
  }
  std::printf("album grid scrolled through:          %8.1f s\n", clock.nsecsElapsed() / 1e9);
  std::printf("resident memory: %.0f MiB before the views, %.0f MiB with the list, %.0f MiB at the grid's peak\n",
              before_MiB, list_MiB, peak_MiB);
  std::printf("the grid's own: %.0f MiB (cover cache %.1f MiB of its %.0f MiB bound)\n", peak_MiB - list_MiB,
              pages.covers().bytesHeld() / 1048576.0, player::LibraryPages::kCoverCacheBytes / 1048576.0);
  return 0;
}
