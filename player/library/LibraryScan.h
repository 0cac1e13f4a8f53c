// The player's library scan, beside its window: a thread of its own lists the music folder
// and reads the files with a few helpers, and the player takes the tracks read so far at the start of
// each frame, so that albums appear while the scan goes on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/library/Track.h"

namespace player {

class LibraryScan {
 public:
  struct Progress {
    bool listing = true;     // still looking for files (reading the ones found meanwhile)
    bool finished = false;   // every file read (or the scan stopped)
    std::size_t found = 0;   // music files found so far (all of them once the listing is over)
    std::size_t read = 0;    // files read so far, tracks and skipped files alike
    std::size_t tracks = 0;  // the tracks among them
  };

  // Starts scanning root at once.
  explicit LibraryScan(const std::string& root);
  // Stops the scan (a file being read stops at its next read) and waits for its thread.
  ~LibraryScan();
  LibraryScan(const LibraryScan&) = delete;
  LibraryScan& operator=(const LibraryScan&) = delete;

  // The music folder, canonical.
  const std::string& root() const { return m_Root; }
  Progress progress() const;
  // Milliseconds from the start of the scan to its end (while it runs, to now).
  long long elapsed_ms() const;

  // The tracks read since the last take, in the scan's file order.  The scan hands them over a
  // folder at a time (a large folder in parts of 64 files), so that an album rarely arrives in
  // parts.
  std::vector<Track> TakeReady();
  // The tracks of the scan's first `files` files (in the listing's order) not taken yet,
  // waiting for the scan to get there and for the listing to have found more files or ended:
  // the same tracks at the same point on every run, and a progress that tells whether files
  // are left.
  std::vector<Track> TakeFirst(std::size_t files);
  // Waits for the scan to end and takes the rest.
  std::vector<Track> TakeAll();

  // For tests: called on the scan's thread before each file is read, with its place in the
  // scan's order; a test holds the scan there to see the player while it scans.
  static void SetBeforeFileHook(std::function<void(std::size_t index, const std::string& path)> hook);

 private:
  struct Read {
    std::size_t file;  // the file's place in the scan's order
    Track track;
  };
  void Work();
  std::vector<Track> TakeLocked(std::size_t files);

  std::string m_Given;
  std::string m_Root;
  std::chrono::steady_clock::time_point m_Start;
  std::atomic<bool> m_Stop{false};
  mutable std::mutex m_Mutex;
  std::condition_variable m_Changed;
  Progress m_Progress;
  long long m_Elapsed_ms = -1;
  std::size_t m_Published = 0;  // files whose tracks are in m_Ready or taken
  std::vector<Read> m_Ready;
  std::thread m_Thread;
};

}  // namespace player
