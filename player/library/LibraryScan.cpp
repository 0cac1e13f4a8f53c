// The scan's thread lists the music folder while a few readers read what it has found, a
// folder at a time; the tracks go over in the listing's order.  The
// tracks it keeps leave their lyrics in the file, which a large library would otherwise hold
// in memory for tracks that may never play.
#include "player/library/LibraryScan.h"

#include "player/library/LibraryScanner.h"

#include <algorithm>
#include <deque>
#include <filesystem>

namespace player {

namespace {

std::mutex g_HookMutex;
std::function<void(std::size_t, const std::string&)> g_BeforeFile;

// The most files of one folder read as one run.
constexpr std::size_t kUnitFiles = 64;

}  // namespace

void LibraryScan::SetBeforeFileHook(std::function<void(std::size_t, const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(g_HookMutex);
  g_BeforeFile = std::move(hook);
}

LibraryScan::LibraryScan(const std::string& root) : m_Given(root), m_Start(std::chrono::steady_clock::now()) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(root), ec);
  m_Root = ec ? root : canonical.string();
  m_Thread = std::thread([this] { Work(); });
}

LibraryScan::~LibraryScan() {
  m_Stop = true;
  m_Changed.notify_all();
  if (m_Thread.joinable()) m_Thread.join();
}

LibraryScan::Progress LibraryScan::progress() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Progress;
}

long long LibraryScan::elapsed_ms() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Elapsed_ms >= 0) return m_Elapsed_ms;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Start).count();
}

void LibraryScan::Work() {
  // Work goes in runs of one folder's files (at most kUnitFiles of them): a run lists its
  // folder's images once, and the tracks of a run go over together.  Results wait in their
  // run's place until every run before them is done, so that the tracks go over in the files'
  // order whichever thread read them.
  struct Unit {
    std::size_t first;  // the place of its first file in the scan's order
    std::vector<std::string> files;
    std::vector<Read> reads;
    bool done = false;
  };
  std::deque<Unit> units;  // stays put as the listing adds to it
  std::size_t nextUnit = 0, nextToPublish = 0;
  std::condition_variable unitsAdded;
  auto work = [&] {
    ReadLimits limits;
    limits.cancel = &m_Stop;
    for (;;) {
      Unit* unit = nullptr;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        unitsAdded.wait(lock, [&] { return m_Stop || nextUnit < units.size() || !m_Progress.listing; });
        if (m_Stop || nextUnit >= units.size()) return;
        unit = &units[nextUnit++];
      }
      FolderArtworkCache folders;
      std::vector<Read> reads;
      for (std::size_t k = 0; k < unit->files.size() && !m_Stop; ++k) {
        const std::size_t index = unit->first + k;
        std::function<void(std::size_t, const std::string&)> hook;
        {
          std::lock_guard<std::mutex> lock(g_HookMutex);
          hook = g_BeforeFile;
        }
        if (hook) hook(index, unit->files[k]);
        Read r{index, Track{}};
        const bool kept = ReadTrack(unit->files[k], &r.track, &folders, limits);
        if (kept && !r.track.lyrics.empty()) {
          // Swapped away: assigning an empty string would keep the lyrics' buffer.
          std::string().swap(r.track.lyrics);
          r.track.lyricsInFile = true;
        }
        if (kept) reads.push_back(std::move(r));
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Progress.read;
        if (kept) ++m_Progress.tracks;
      }
      std::lock_guard<std::mutex> lock(m_Mutex);
      unit->reads = std::move(reads);
      unit->done = true;
      bool published = false;
      while (nextToPublish < units.size() && units[nextToPublish].done) {
        Unit& next = units[nextToPublish++];
        for (Read& r : next.reads) m_Ready.push_back(std::move(r));
        next.reads = std::vector<Read>();
        m_Published = next.first + next.files.size();
        next.files = std::vector<std::string>();
        published = true;
      }
      if (published) m_Changed.notify_all();
    }
  };
  // A few readers: reading is mostly waiting for TagLib and the disk, and the frames need the
  // rest of the machine.  They start on the first folders while the listing goes on.
  const unsigned readers = std::max(1u, std::min(4u, std::thread::hardware_concurrency() / 4));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < readers; ++t) threads.emplace_back(work);
  std::string root;
  std::size_t found = 0;
  ListMusicFiles(
      m_Given, &root,
      [&](const std::vector<std::string>& files) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (std::size_t i = 0; i < files.size(); i += kUnitFiles) {
          Unit unit;
          unit.first = found + i;
          unit.files.assign(files.begin() + std::ptrdiff_t(i),
                            files.begin() + std::ptrdiff_t(std::min(files.size(), i + kUnitFiles)));
          units.push_back(std::move(unit));
        }
        found += files.size();
        m_Progress.found = found;
        unitsAdded.notify_all();
      },
      &m_Stop);
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Progress.listing = false;
    unitsAdded.notify_all();
  }
  for (std::thread& t : threads) t.join();
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Progress.finished = true;
  m_Elapsed_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Start).count();
  m_Changed.notify_all();
}

std::vector<Track> LibraryScan::TakeLocked(std::size_t files) {
  std::vector<Track> out;
  std::size_t n = 0;
  while (n < m_Ready.size() && m_Ready[n].file < files) ++n;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) out.push_back(std::move(m_Ready[k].track));
  m_Ready.erase(m_Ready.begin(), m_Ready.begin() + std::ptrdiff_t(n));
  return out;
}

std::vector<Track> LibraryScan::TakeReady() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return TakeLocked(m_Published);
}

std::vector<Track> LibraryScan::TakeFirst(std::size_t files) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  // Also until it is known whether there are more files than that, so that the caller can
  // tell the end from the progress the same way every time.
  m_Changed.wait(lock, [&] {
    return m_Progress.finished || (m_Published >= files && (!m_Progress.listing || m_Progress.found > files));
  });
  return TakeLocked(files);
}

std::vector<Track> LibraryScan::TakeAll() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Changed.wait(lock, [&] { return m_Progress.finished; });
  return TakeLocked(m_Published);
}

}  // namespace player
