#include "player/playback/PlayerSession.h"

#include <cstdio>

#include "player/library/LibraryScanner.h"

namespace player {

PlayerSession::PlayerSession(PluginHost& host, Visualizer& visualizer, const Library& library)
    : m_Host(host), m_Visualizer(visualizer), m_Listener(host), m_Playback(library, m_Listener) {
  m_Host.coverArt = [this](OSType* format) { return m_Playback.CoverArt(format); };
  // The plug-in asks for full screen from inside one of its messages: carried out next frame.
  m_Host.onSetFullScreen = [this](bool on) { Defer([this, on] { FullScreen(on); }); };
  RegisterScriptingInterface(*this);
}

PlayerSession::~PlayerSession() {
  UnregisterScriptingInterface();
  m_Host.coverArt = nullptr;
  m_Host.onSetFullScreen = nullptr;
}

void PlayerSession::FullScreen(bool on) {
  if (on && m_SmallWindow) SmallWindow(false);
  // Full screen is the visualizer's, and leaving it comes back to its view.
  if (on && m_View != kVisualizerView) SelectView(kVisualizerView);
  if (on && !m_Visualizer.enabled()) ShowVisualizer(true);
  if (windowFullScreen || !on) {
    if (windowFullScreen)
      windowFullScreen(on);
    else
      m_Visualizer.ExitFullScreen();
    // Back in the window, a view chosen meanwhile covers the visualizer's area.
    if (!on && !visualizerAreaShown()) m_Visualizer.Hide();
    return;
  }
  // Headless there is no display: the mode the plug-in asked for, else the window's size.
  int width = m_Host.fullScreenWidth(), height = m_Host.fullScreenHeight();
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    width = m_Visualizer.areaWidth();
    height = m_Visualizer.areaHeight() + m_Visualizer.topBarPixels();
  }
  m_Visualizer.EnterFullScreen(width, height);
}

void PlayerSession::SmallWindow(bool on) {
  if (on == m_SmallWindow) return;
  if (on && m_Visualizer.fullScreen()) FullScreen(false);
  m_SmallWindow = on;
  if (windowSmallForm) {
    windowSmallForm(on);
    return;
  }
  // The small form has no visualizer area: the plug-in is told it is hidden.
  if (on)
    m_Visualizer.Hide();
  else if (visualizerAreaShown())
    m_Visualizer.Show();
}

bool PlayerSession::visualizerAreaShown() const {
  return m_Visualizer.fullScreen() || (m_View == kVisualizerView && !m_SmallWindow);
}

void PlayerSession::ShowVisualizer(bool on) {
  if (on && m_SmallWindow) SmallWindow(false);
  if (!on && m_Visualizer.fullScreen()) FullScreen(false);
  if (on && m_View != kVisualizerView) SelectView(kVisualizerView);
  m_Visualizer.SetEnabled(on);
  if (!on && m_View == kVisualizerView) SelectView(m_LastBrowserView);
}

void PlayerSession::SelectView(int view) {
  if (view < 1 || view > 3) return;
  m_View = view;
  if (view != kVisualizerView) m_LastBrowserView = view;
  // The track list and the album grid cover the visualizer's area: the plug-in is told it is
  // hidden, as for the small form, and draws nothing meanwhile.
  // Before the window has given the area a size there is nothing to show yet.
  if (view != kVisualizerView && !m_Visualizer.fullScreen())
    m_Visualizer.Hide();
  else if (visualizerAreaShown() && m_Visualizer.windowPort())
    m_Visualizer.Show();
  if (windowSelectView) windowSelectView(view);
}

void PlayerSession::ChooseView(int view) {
  if (view == kVisualizerView && !m_Visualizer.enabled())
    ShowVisualizer(true);
  else
    SelectView(view);
}

void PlayerSession::Search(const std::string& text) {
  if (text == m_SearchText) return;
  m_SearchText = text;
  if (windowSearch) windowSearch(text);
}

void PlayerSession::EscapeKey() {
  if (m_Visualizer.fullScreen()) FullScreen(false);
}

void PlayerSession::SafeView() {
  if (m_Visualizer.fullScreen()) FullScreen(false);
  SmallWindow(false);
  SelectView(1);
}

void PlayerSession::StartScan(const std::string& folder, std::size_t filesPerFrame) {
  m_ScanFolder = folder;
  m_ScanFilesPerFrame = filesPerFrame;
  m_ScanFilesTaken = 0;
  m_ScanTaken = false;
  m_Scan = std::make_unique<LibraryScan>(folder);
  m_Playback.SetLibraryRoot(m_Scan->root());
}

void PlayerSession::TakeScanned() {
  if (!scanning()) return;
  std::vector<Track> tracks;
  const std::size_t before = m_Playback.queueSize();
  if (m_ScanFilesPerFrame == 0) {
    tracks = m_Scan->TakeReady();
  } else {
    m_ScanFilesTaken += m_ScanFilesPerFrame;
    tracks = m_Scan->TakeFirst(m_ScanFilesTaken);
  }
  m_Playback.AddTracks(std::move(tracks));
  const LibraryScan::Progress progress = m_Scan->progress();
  // Headless, the scan counts as done when this frame took its last file, not when the thread
  // got there: the same frame on every run.
  const bool done =
      m_ScanFilesPerFrame == 0 ? progress.finished : !progress.listing && m_ScanFilesTaken >= progress.found;
  if (m_PlayWhenTracksArrive && m_Playback.queueSize() > 0) {
    m_PlayWhenTracksArrive = false;
    m_Playback.PlayQueueIndex(0);
  }
  if (m_Playback.queueSize() != before) TryResume(false);
  if (done) {
    // Whatever the thread handed over since the take above.
    m_Playback.AddTracks(m_Scan->TakeAll());
    m_ScanTaken = true;
    TryResume(true);
    const Library& library = m_Playback.library();
    std::printf("marlivo-player: %s: %zu tracks in %zu albums, scanned in %lld ms\n", m_ScanFolder.c_str(),
                library.TrackCount(), library.albums.size(), m_Scan->elapsed_ms());
    std::fflush(stdout);
    if (library.TrackCount() == 0)
      std::fprintf(stderr, "marlivo-player: %s: no music found; the visualizer runs without tracks\n",
                   m_ScanFolder.c_str());
  }
}

void PlayerSession::FinishScan() {
  if (!scanning()) return;
  m_Playback.AddTracks(m_Scan->TakeAll());
  m_ScanFilesTaken = m_Scan->progress().found;
  TakeScanned();
}

void PlayerSession::ResumeWhenTrackArrives(const std::string& path, UInt32 position_ms, bool play) {
  m_Resume = std::make_unique<Resume>(Resume{path, position_ms, play});
  TryResume(!scanning() && m_Scan);
}

void PlayerSession::TryResume(bool scanDone) {
  if (!m_Resume) return;
  // A track chosen meanwhile (a click, a scenario's step) is what the user wants now.
  if (m_Playback.current()) {
    m_Resume.reset();
    return;
  }
  if (m_Playback.Select(m_Resume->path, m_Resume->position_ms)) {
    if (m_Resume->play) m_Playback.Play();
    m_Resume.reset();
    return;
  }
  if (!scanDone) return;
  std::fprintf(stderr, "marlivo-player: the track played last, %s, is no longer in the library\n",
               m_Resume->path.c_str());
  const bool play = m_Resume->play;
  m_Resume.reset();
  if (play && m_Playback.queueSize() > 0 && !m_Playback.current()) m_Playback.PlayQueueIndex(0);
}

void PlayerSession::PlayWhenTracksArrive() {
  if (m_Playback.queueSize() > 0)
    m_Playback.PlayQueueIndex(0);
  else
    m_PlayWhenTracksArrive = true;
}

const Track* PlayerSession::ScriptCurrentTrack() const {
  const Track* t = m_Playback.current();
  if (!t || !t->lyricsInFile) return t;
  if (m_ScriptTrack.path != t->path || m_ScriptTrack.duration_ms != t->duration_ms) {
    m_ScriptTrack = *t;
    m_ScriptTrack.lyrics = ReadLyrics(t->path);
  }
  return &m_ScriptTrack;
}

void PlayerSession::RunDeferred() {
  // Actions may queue further actions; those wait for the next frame.
  std::vector<std::function<void()>> now;
  now.swap(m_Deferred);
  for (auto& action : now) action();
}

void PlayerSession::ScriptSetVisualizer(bool on) {
  Defer([this, on] { ShowVisualizer(on); });
}
void PlayerSession::ScriptSetFullScreen(bool on) {
  Defer([this, on] { FullScreen(on); });
}
void PlayerSession::ScriptSetSmallWindow(bool on) {
  Defer([this, on] { SmallWindow(on); });
}
void PlayerSession::ScriptNextTrack() {
  Defer([this] { m_Playback.Next(); });
}
void PlayerSession::ScriptEscapeKey() {
  Defer([this] { EscapeKey(); });
}
void PlayerSession::ScriptSafeView() {
  Defer([this] { SafeView(); });
}

}  // namespace player
