// The scan's thread lists the folder first (so the player can say how far it is), then reads
// the files in path order; the tracks it keeps leave their lyrics in the file, which a large
// library would otherwise hold in memory for tracks that may never play.
#include "player/library/LibraryScan.h"

#include "player/library/LibraryScanner.h"

#include <filesystem>

namespace player {

namespace {

std::mutex g_HookMutex;
std::function<void(std::size_t, const std::string&)> g_BeforeFile;

// How often the scan hands over what it read when a folder is large.
constexpr std::size_t kBatchFiles = 256;
constexpr auto kBatchTime = std::chrono::milliseconds(100);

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

void LibraryScan::Publish(std::vector<Read>* batch, std::size_t filesDone) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (Read& r : *batch) m_Ready.push_back(std::move(r));
  batch->clear();
  m_Published = filesDone;
  m_Changed.notify_all();
}

void LibraryScan::Work() {
  std::string root;
  const std::vector<std::string> files = ListMusicFiles(
      m_Given, &root,
      [this](std::size_t found) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Progress.found = found;
      },
      &m_Stop);
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Progress.found = files.size();
    m_Progress.listing = false;
  }
  ReadLimits limits;
  limits.cancel = &m_Stop;
  FolderArtworkCache folders;
  std::vector<Read> batch;
  std::size_t batchStart = 0;
  auto batchTime = std::chrono::steady_clock::now();
  std::size_t i = 0;
  for (; i < files.size() && !m_Stop; ++i) {
    std::function<void(std::size_t, const std::string&)> hook;
    {
      std::lock_guard<std::mutex> lock(g_HookMutex);
      hook = g_BeforeFile;
    }
    if (hook) hook(i, files[i]);
    Read r{i, Track{}};
    const bool kept = ReadTrack(files[i], &r.track, &folders, limits);
    if (kept && !r.track.lyrics.empty()) {
      r.track.lyrics = std::string();
      r.track.lyricsInFile = true;
    }
    if (kept) batch.push_back(std::move(r));
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      ++m_Progress.read;
      if (kept) ++m_Progress.tracks;
    }
    // A folder's tracks go over together: the next file is in another folder, or this one is
    // large and has kept the player waiting long enough.
    const bool folderEnds = i + 1 == files.size() || std::filesystem::path(files[i + 1]).parent_path() !=
                                                         std::filesystem::path(files[i]).parent_path();
    if (folderEnds || i + 1 - batchStart >= kBatchFiles || std::chrono::steady_clock::now() - batchTime > kBatchTime) {
      Publish(&batch, i + 1);
      batchStart = i + 1;
      batchTime = std::chrono::steady_clock::now();
    }
  }
  Publish(&batch, i);
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Progress.finished = true;
  m_Elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Start).count();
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
  m_Changed.wait(lock, [&] { return m_Progress.finished || (!m_Progress.listing && m_Published >= files); });
  return TakeLocked(files);
}

std::vector<Track> LibraryScan::TakeAll() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Changed.wait(lock, [&] { return m_Progress.finished; });
  return TakeLocked(m_Published);
}

}  // namespace player
