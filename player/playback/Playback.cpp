#include "player/playback/Playback.h"

#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "player/library/TrackInfo.h"
#include "toolbox/Memory.h"

#include <algorithm>
#include <filesystem>

namespace player {

Playback::Playback(const Library& library, PlaybackListener& listener) : m_Library(library), m_Listener(listener) {
  BuildQueue();
}

void Playback::BuildQueue() {
  m_Queue.clear();
  m_Queue.reserve(m_Library.TrackCount());
  for (std::size_t a = 0; a < m_Library.albums.size(); ++a)
    for (std::size_t t = 0; t < m_Library.albums[a].tracks.size(); ++t) m_Queue.push_back({a, t});
}

void Playback::AddTracks(std::vector<Track> tracks) {
  if (tracks.empty()) return;
  const Track* was = current();
  // The current track is found again by its album and its path (the same file is never read
  // twice by one scan), without comparing every path of a large library each frame.
  const std::string currentPath = was ? was->path : std::string();
  Album currentKey;
  if (was) {
    currentKey.title = currentAlbum()->title;
    currentKey.artist = currentAlbum()->artist;
    currentKey.compilation = currentAlbum()->compilation;
  }
  const std::size_t albumSize = was ? currentAlbum()->tracks.size() : 0;
  AddToLibrary(std::move(tracks), &m_Library);
  BuildQueue();
  if (currentPath.empty()) return;
  std::size_t offset = 0;
  for (const Album& album : m_Library.albums) {
    if (album.compilation == currentKey.compilation && album.title == currentKey.title &&
        album.artist == currentKey.artist) {
      for (std::size_t t = 0; t < album.tracks.size(); ++t)
        if (album.tracks[t].path == currentPath) m_Index = std::ptrdiff_t(offset + t);
      break;
    }
    offset += album.tracks.size();
  }
  if (currentAlbum()->tracks.size() != albumSize) {
    ITTrackInfo info;
    FillTrackInfo(*current(), &info);
    m_Listener.ChangeTrackMessage(info);
  }
}

const Track* Playback::current() const {
  if (m_Index < 0 || std::size_t(m_Index) >= m_Queue.size()) return nullptr;
  const Entry& e = m_Queue[std::size_t(m_Index)];
  return &m_Library.albums[e.album].tracks[e.track];
}

const Album* Playback::currentAlbum() const {
  if (m_Index < 0 || std::size_t(m_Index) >= m_Queue.size()) return nullptr;
  return &m_Library.albums[m_Queue[std::size_t(m_Index)].album];
}

int Playback::albumIndex() const {
  if (m_Index < 0 || std::size_t(m_Index) >= m_Queue.size()) return -1;
  return int(m_Queue[std::size_t(m_Index)].album);
}

void Playback::AnnouncePlay() {
  ITTrackInfo info;
  FillTrackInfo(*current(), &info);
  m_Listener.PlayMessage(info);
}

void Playback::Choose(std::size_t index) {
  m_Index = std::ptrdiff_t(index % m_Queue.size());
  m_Position_us = 0;
}

void Playback::PlayQueueIndex(std::size_t index) {
  if (m_Queue.empty()) return;
  const std::ptrdiff_t previous = m_Index;
  Choose(index);
  m_Playing = true;
  AnnouncePlay();
  // The current track started again (chosen again, or the only track repeating) is to the
  // plug-in the same track resumed, so it is told that playing starts from the beginning.
  if (m_Index == previous) m_Listener.SetPositionMessage(0);
}

bool Playback::PlayAlbumTrack(int album, int track) {
  if (album < 1 || std::size_t(album) > m_Library.albums.size()) return false;
  const Album& a = m_Library.albums[std::size_t(album - 1)];
  if (track < 1 || std::size_t(track) > a.tracks.size()) return false;
  for (std::size_t i = 0; i < m_Queue.size(); ++i)
    if (m_Queue[i].album == std::size_t(album - 1) && m_Queue[i].track == std::size_t(track - 1)) {
      PlayQueueIndex(i);
      return true;
    }
  return false;
}

bool Playback::PlayPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  if (p.is_relative()) p = fs::path(m_Library.root) / p;
  fs::path wanted = fs::weakly_canonical(p, ec);
  for (std::size_t i = 0; i < m_Queue.size(); ++i) {
    const Track& t = m_Library.albums[m_Queue[i].album].tracks[m_Queue[i].track];
    if (fs::path(t.path) == wanted || t.path == path) {
      PlayQueueIndex(i);
      return true;
    }
  }
  return false;
}

void Playback::Play() {
  if (m_Playing || m_Queue.empty()) return;
  if (!current()) {
    PlayQueueIndex(0);
    return;
  }
  m_Playing = true;
  AnnouncePlay();
  m_Listener.SetPositionMessage(position_ms());
}

void Playback::Pause() {
  if (!m_Playing) return;
  m_Playing = false;
  m_Listener.StopMessage();
}

void Playback::PlayPause() {
  if (m_Playing)
    Pause();
  else
    Play();
}

void Playback::Stop() {
  Pause();
  m_Position_us = 0;
}

void Playback::Next() {
  if (m_Queue.empty()) return;
  std::size_t next = m_Index < 0 ? 0 : std::size_t(m_Index) + 1;
  if (m_Playing) {
    PlayQueueIndex(next);
    return;
  }
  Choose(next);
  ITTrackInfo info;
  FillTrackInfo(*current(), &info);
  m_Listener.ChangeTrackMessage(info);
}

void Playback::Previous() {
  if (m_Queue.empty()) return;
  if (current() && position_ms() > 3000) {
    Seek(0);
    return;
  }
  std::size_t count = m_Queue.size();
  std::size_t previous = m_Index <= 0 ? count - 1 : std::size_t(m_Index) - 1;
  if (m_Playing) {
    PlayQueueIndex(previous);
    return;
  }
  Choose(previous);
  ITTrackInfo info;
  FillTrackInfo(*current(), &info);
  m_Listener.ChangeTrackMessage(info);
}

void Playback::Seek(UInt32 position_ms) {
  const Track* t = current();
  if (!t) return;
  if (position_ms > t->duration_ms) position_ms = t->duration_ms;
  m_Position_us = UInt64(position_ms) * 1000;
  if (m_Playing) m_Listener.SetPositionMessage(position_ms);
}

void Playback::Advance(UInt64 microseconds) {
  if (!m_Playing || !current()) return;
  m_Position_us += microseconds;
  UInt64 length_us = UInt64(current()->duration_ms) * 1000;
  if (m_Position_us < length_us) return;
  // At most one track change per step, so a library of zero-length (damaged) tracks cannot
  // flood the plug-in with messages; the time left over carries into the next track.
  UInt64 carry = m_Position_us - length_us;
  PlayQueueIndex(std::size_t(m_Index) + 1);
  UInt64 next_us = UInt64(current()->duration_ms) * 1000;
  m_Position_us = next_us == 0 ? 0 : std::min(carry, next_us - 1);
}

void Playback::TrackDataChanged(const Track& updated) {
  if (m_Index < 0) return;
  const Entry& e = m_Queue[std::size_t(m_Index)];
  m_Library.albums[e.album].tracks[e.track] = updated;
  ITTrackInfo info;
  FillTrackInfo(updated, &info);
  m_Listener.ChangeTrackMessage(info);
}

Handle Playback::CoverArt(OSType* format) const {
  if (format) *format = 0;
  const Track* t = current();
  if (!t) return nullptr;
  Artwork art = LoadArtwork(*t);
  if (art.Empty()) return nullptr;
  Handle h = NewHandleWithData(art.bytes.data(), Size(art.bytes.size()));
  if (h && format) *format = art.format;
  return h;
}

}  // namespace player
