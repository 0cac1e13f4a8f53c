#include "player/playback/Playback.h"

#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "player/library/TrackInfo.h"
#include "toolbox/Memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
  BuildOrder();
}

void Playback::BuildOrder() {
  m_Order.clear();
  m_PlaceInOrder.clear();
  if (!m_Shuffle) return;
  m_Order.resize(m_Queue.size());
  for (std::size_t i = 0; i < m_Order.size(); ++i) m_Order[i] = i;
  std::shuffle(m_Order.begin(), m_Order.end(), m_Random);
  // The current track leads the new order, so that the whole library follows it.
  if (m_Index >= 0 && std::size_t(m_Index) < m_Order.size()) {
    auto at = std::find(m_Order.begin(), m_Order.end(), std::size_t(m_Index));
    std::iter_swap(m_Order.begin(), at);
  }
  m_PlaceInOrder.resize(m_Order.size());
  for (std::size_t i = 0; i < m_Order.size(); ++i) m_PlaceInOrder[m_Order[i]] = i;
}

void Playback::SetAudio(AudioOutput* audio) {
  DropAudio();
  m_Audio = audio;
  if (m_Audio) m_Audio->SetVolume(m_Volume, m_Muted);
}

void Playback::SetRepeat(Repeat repeat) {
  m_Repeat = repeat;
  QueueFollowing();
}

void Playback::SetShuffle(bool on) {
  if (on == m_Shuffle) return;
  m_Shuffle = on;
  BuildOrder();
  QueueFollowing();
}

void Playback::SetVolume(int percent) {
  m_Volume = std::max(0, std::min(percent, 100));
  if (m_Audio) m_Audio->SetVolume(m_Volume, m_Muted);
}

void Playback::SetMuted(bool muted) {
  m_Muted = muted;
  if (m_Audio) m_Audio->SetVolume(m_Volume, m_Muted);
}

std::ptrdiff_t Playback::QueueIndexOf(std::size_t album, std::size_t track) const {
  for (std::size_t i = 0; i < m_Queue.size(); ++i)
    if (m_Queue[i].album == album && m_Queue[i].track == track) return std::ptrdiff_t(i);
  return -1;
}

std::ptrdiff_t Playback::After(std::ptrdiff_t from, bool byItself) const {
  const std::size_t count = m_Queue.size();
  if (count == 0) return -1;
  if (from < 0 || std::size_t(from) >= count) return m_Shuffle ? std::ptrdiff_t(m_Order[0]) : 0;
  const std::size_t place = m_Shuffle ? m_PlaceInOrder[std::size_t(from)] : std::size_t(from);
  auto at = [&](std::size_t p) { return m_Shuffle ? m_Order[p % count] : p % count; };
  if (m_Repeat == Repeat::Album) {
    // The next track of the same album in the playing order, round the album.
    const std::size_t album = m_Queue[std::size_t(from)].album;
    for (std::size_t step = 1; step <= count; ++step)
      if (m_Queue[at(place + step)].album == album) return std::ptrdiff_t(at(place + step));
    return from;
  }
  if (place + 1 >= count && m_Repeat == Repeat::Off && byItself) return -1;
  return std::ptrdiff_t(at(place + 1));
}

std::ptrdiff_t Playback::Before(std::ptrdiff_t from) const {
  const std::size_t count = m_Queue.size();
  if (count == 0) return -1;
  if (from < 0 || std::size_t(from) >= count) return std::ptrdiff_t(m_Shuffle ? m_Order[count - 1] : count - 1);
  const std::size_t place = m_Shuffle ? m_PlaceInOrder[std::size_t(from)] : std::size_t(from);
  auto at = [&](std::size_t p) { return m_Shuffle ? m_Order[p % count] : p % count; };
  if (m_Repeat == Repeat::Album) {
    const std::size_t album = m_Queue[std::size_t(from)].album;
    for (std::size_t step = 1; step <= count; ++step)
      if (m_Queue[at(place + count - step)].album == album) return std::ptrdiff_t(at(place + count - step));
    return from;
  }
  return std::ptrdiff_t(at(place + count - 1));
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
  ++m_LibraryVersion;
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
  if (m_Shuffle) BuildOrder();
  // The track queued behind the current one may have moved, or another may now follow.
  if (m_Audio && m_Serial) {
    const std::ptrdiff_t next = After(m_Index, true);
    if (next >= 0 && m_NextSerial && TrackAt(std::size_t(next)).path == m_NextPath)
      m_NextIndex = next;
    else
      QueueFollowing();
  }
  if (currentAlbum()->tracks.size() != albumSize) {
    ITTrackInfo info;
    FillTrackInfo(*current(), &info);
    m_Listener.ChangeTrackMessage(info);
  }
}

const Track& Playback::TrackAt(std::size_t index) const {
  const Entry& e = m_Queue[index];
  return m_Library.albums[e.album].tracks[e.track];
}

const Track* Playback::current() const {
  if (m_Index < 0 || std::size_t(m_Index) >= m_Queue.size()) return nullptr;
  return &TrackAt(std::size_t(m_Index));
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
  if (m_Audio) {
    OpenAudio(0, m_Index == previous ? Announce::Again : Announce::New);
    return;
  }
  AnnouncePlay();
  // The current track started again (chosen again, or the only track repeating) is to the
  // plug-in the same track resumed, so it is told that playing starts from the beginning.
  if (m_Index == previous) m_Listener.SetPositionMessage(0);
}

bool Playback::PlayAlbumTrack(int album, int track) {
  if (album < 1 || std::size_t(album) > m_Library.albums.size()) return false;
  const Album& a = m_Library.albums[std::size_t(album - 1)];
  if (track < 1 || std::size_t(track) > a.tracks.size()) return false;
  const std::ptrdiff_t i = QueueIndexOf(std::size_t(album - 1), std::size_t(track - 1));
  if (i < 0) return false;
  PlayQueueIndex(std::size_t(i));
  return true;
}

std::ptrdiff_t Playback::FindPath(const std::string& path) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  if (p.is_relative()) p = fs::path(m_Library.root) / p;
  const std::string wanted = fs::weakly_canonical(p, ec).string();
  for (std::size_t i = 0; i < m_Queue.size(); ++i) {
    const Track& t = TrackAt(i);
    if (t.path == wanted || t.path == path) return std::ptrdiff_t(i);
  }
  return -1;
}

bool Playback::PlayPath(const std::string& path) {
  const std::ptrdiff_t i = FindPath(path);
  if (i < 0) return false;
  PlayQueueIndex(std::size_t(i));
  return true;
}

bool Playback::Select(const std::string& path, UInt32 position_ms) {
  const std::ptrdiff_t i = FindPath(path);
  if (i < 0) return false;
  if (m_Playing) Pause();
  DropAudio();
  Choose(std::size_t(i));
  m_Position_us = UInt64(std::min(position_ms, current()->duration_ms)) * 1000;
  return true;
}

void Playback::Play() {
  if (m_Playing || m_Queue.empty()) return;
  if (!current()) {
    PlayQueueIndex(std::size_t(After(-1, false)));
    return;
  }
  m_Playing = true;
  if (m_Audio && !m_Serial) {
    // Chosen while paused: the file is opened now, and the plug-in told once it is heard.
    OpenAudio(position_ms(), Announce::Resume);
    return;
  }
  if (m_Audio) {
    m_Audio->Pause(false);
    m_PluginPosition_us = m_Position_us;
  }
  AnnouncePlay();
  m_Listener.SetPositionMessage(position_ms());
}

void Playback::Pause() {
  if (!m_Playing) return;
  m_Playing = false;
  if (m_Audio) {
    m_Audio->Pause(true);
    // Paused before its sound started: the plug-in hears of the track as it would have.
    if (m_Announce != Announce::None) {
      AnnouncePlay();
      if (m_Announce != Announce::New) m_Listener.SetPositionMessage(position_ms());
      m_Announce = Announce::None;
    }
  }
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
  if (m_Audio && m_Serial) m_Audio->Seek(0);
}

void Playback::Next() {
  if (m_Queue.empty()) return;
  const std::size_t next = std::size_t(After(m_Index, false));
  if (m_Playing) {
    PlayQueueIndex(next);
    return;
  }
  DropAudio();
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
  const std::size_t previous = std::size_t(Before(m_Index));
  if (m_Playing) {
    PlayQueueIndex(previous);
    return;
  }
  DropAudio();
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
  if (m_Audio && m_Serial) {
    // Not heard yet (still opening, where a seek would be lost): opened again at the position,
    // and the plug-in told the track and this position when it is heard.
    if (m_Announce != Announce::None) {
      OpenAudio(position_ms, Announce::Resume);
      return;
    }
    m_Audio->Seek(position_ms);
    // The audio clock says the old position until the seek is done.
    m_Settled = false;
  }
  m_PluginPosition_us = m_Position_us;
  if (m_Playing) m_Listener.SetPositionMessage(position_ms);
}

void Playback::EndOfLibrary() {
  m_Playing = false;
  m_Position_us = 0;
  DropAudio();
  m_Listener.StopMessage();
}

void Playback::Advance(UInt64 microseconds) {
  if (m_Audio) {
    AdvanceAudio(microseconds);
    return;
  }
  if (!m_Playing || !current()) return;
  m_Position_us += microseconds;
  UInt64 length_us = UInt64(current()->duration_ms) * 1000;
  if (m_Position_us < length_us) return;
  // At most one track change per step, so a library of zero-length (damaged) tracks cannot
  // flood the plug-in with messages; the time left over carries into the next track.
  UInt64 carry = m_Position_us - length_us;
  const std::ptrdiff_t next = After(m_Index, true);
  if (next < 0) {
    EndOfLibrary();
    return;
  }
  PlayQueueIndex(std::size_t(next));
  UInt64 next_us = UInt64(current()->duration_ms) * 1000;
  m_Position_us = next_us == 0 ? 0 : std::min(carry, next_us - 1);
}

void Playback::DropAudio() {
  if (m_Audio && (m_Serial || m_NextSerial)) m_Audio->Stop();
  m_Serial = m_NextSerial = 0;
  m_NextIndex = -1;
  m_NextPath.clear();
  m_Settled = false;
  m_Announce = Announce::None;
}

void Playback::OpenAudio(UInt32 start_ms, Announce announce) {
  m_Position_us = UInt64(start_ms) * 1000;
  m_PluginPosition_us = m_Position_us;
  m_NextSerial = 0;
  m_NextIndex = -1;
  m_NextPath.clear();
  m_Settled = false;
  m_Announce = announce;
  m_Serial = m_Audio->Open(current()->path, start_ms, false);
  QueueFollowing();
}

void Playback::QueueFollowing() {
  if (!m_Audio || !m_Serial) return;
  const std::ptrdiff_t next = After(m_Index, true);
  if (next < 0) {
    if (m_NextSerial) m_Audio->ClearQueue();
    m_NextSerial = 0;
    m_NextIndex = -1;
    m_NextPath.clear();
    return;
  }
  m_NextIndex = next;
  m_NextPath = TrackAt(std::size_t(next)).path;
  m_NextSerial = m_Audio->Queue(m_NextPath);
}

void Playback::Failed(std::ptrdiff_t index, const std::string& why) {
  const std::string path = index >= 0 && std::size_t(index) < m_Queue.size() ? TrackAt(std::size_t(index)).path : "";
  std::fprintf(stderr, "marlivo-player: cannot play %s: %s; skipping it\n", path.c_str(), why.c_str());
  std::fflush(stderr);
  ++m_Failures;
  const int limit = int(std::min<std::size_t>(m_Queue.size(), std::size_t(kMaxFailures)));
  const std::ptrdiff_t next = After(index, true);
  if (m_Failures >= limit || next < 0) {
    if (m_Failures >= limit)
      std::fprintf(stderr,
                   "marlivo-player: none of the last %d tracks could be played (is the music folder still "
                   "there?); playback stopped\n",
                   m_Failures);
    m_Failures = 0;
    // The plug-in still shows the last track it heard of as playing.
    m_Playing = false;
    m_Position_us = 0;
    DropAudio();
    m_Listener.StopMessage();
    return;
  }
  PlayQueueIndex(std::size_t(next));
}

void Playback::Heard(const AudioOutput::Event& event) {
  using Kind = AudioOutput::Event::Kind;
  switch (event.kind) {
    case Kind::NoDevice:
      if (!m_NoDeviceSaid)
        std::fprintf(stderr, "marlivo-player: %s; playing on without sound\n", event.message.c_str());
      m_NoDeviceSaid = true;
      break;
    case Kind::Started:
      if (event.serial != m_Serial) break;
      m_Settled = true;
      m_Failures = 0;
      if (m_Announce != Announce::None && m_Playing) {
        AnnouncePlay();
        if (m_Announce == Announce::Again) m_Listener.SetPositionMessage(0);
        if (m_Announce == Announce::Resume) m_Listener.SetPositionMessage(position_ms());
        m_PluginPosition_us = m_Position_us;
      }
      m_Announce = Announce::None;
      break;
    case Kind::Advanced: {
      if (event.serial != m_NextSerial || m_NextIndex < 0) break;
      const std::ptrdiff_t previous = m_Index;
      m_Index = m_NextIndex;
      m_Serial = m_NextSerial;
      m_NextSerial = 0;
      m_Position_us = 0;
      m_PluginPosition_us = 0;
      m_Settled = true;
      m_Failures = 0;
      m_Announce = Announce::None;
      if (m_Playing) {
        AnnouncePlay();
        if (m_Index == previous) m_Listener.SetPositionMessage(0);
      }
      QueueFollowing();
      break;
    }
    case Kind::Failed:
      if (event.serial == m_Serial) {
        m_Serial = 0;
        Failed(m_Index, event.message);
      } else if (event.serial == m_NextSerial) {
        // The queued track failed as it took over: the one before has ended.
        const std::ptrdiff_t failed = m_NextIndex;
        m_NextSerial = 0;
        m_Serial = 0;
        m_Index = failed;
        Failed(failed, event.message);
      }
      break;
    case Kind::Ended: {
      if (event.serial != m_Serial) break;
      m_Serial = 0;
      const std::ptrdiff_t next = After(m_Index, true);
      if (next < 0)
        EndOfLibrary();
      else
        PlayQueueIndex(std::size_t(next));
      break;
    }
  }
}

void Playback::AdvanceAudio(UInt64 microseconds) {
  for (const AudioOutput::Event& event : m_Audio->Poll()) Heard(event);
  if (!m_Playing || !current() || !m_Serial) return;
  if (m_Announce == Announce::None) m_PluginPosition_us += microseconds;
  std::int64_t heard_ms = 0;
  if (!m_Settled || !m_Audio->Position(&heard_ms)) return;
  // The plug-in never hears of a position past the track's length, even when the file plays
  // longer than its tags said.
  const UInt32 length_ms = current()->duration_ms;
  const UInt32 position_ms = UInt32(std::max<std::int64_t>(0, std::min<std::int64_t>(heard_ms, length_ms)));
  m_Position_us = UInt64(position_ms) * 1000;
  if (m_Announce != Announce::None || position_ms >= length_ms) return;
  const std::int64_t drift_us = std::int64_t(m_Position_us) - std::int64_t(m_PluginPosition_us);
  if (std::llabs(drift_us) > std::int64_t(kDrift_ms) * 1000) {
    m_PluginPosition_us = m_Position_us;
    m_Listener.SetPositionMessage(position_ms);
  }
}

void Playback::TrackDataChanged(const Track& updated) {
  if (m_Index < 0) return;
  const Entry& e = m_Queue[std::size_t(m_Index)];
  m_Library.albums[e.album].tracks[e.track] = updated;
  ++m_LibraryVersion;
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
