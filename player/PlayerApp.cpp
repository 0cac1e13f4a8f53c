#include "player/PlayerApp.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

#include "player/MainWindow.h"
#include "toolbox/Timing.h"

namespace player {
namespace {

// Frame n of a headless run starts at n/120 s exactly; steps alternate 8333 and 8334 us.
UInt64 FrameStartUs(int frame) { return UInt64(frame) * 1000000u / 120u; }

}  // namespace

PlayerApp::PlayerApp(Options options) : m_Options(std::move(options)), m_Visualizer(m_Host) {
  m_Transport = std::make_unique<Transport>(m_Host, BuiltInTracks());
}

PlayerApp::~PlayerApp() = default;

bool PlayerApp::Start() {
  if (m_Options.headless) toolbox::UseVirtualClock(0);
  const std::string bundle = FindBundle(m_Options.plugin);
  if (!m_Host.Load(bundle)) {
    m_Error = m_Host.error();
    return false;
  }
  if (m_Host.Init() != noErr) {
    m_Error = "plug-in " + m_Host.pluginName() + " failed its visual init";
    return false;
  }
  return true;
}

int PlayerApp::Run() { return m_Options.headless ? RunHeadless() : RunWindow(); }

void PlayerApp::Quit() {
  m_QuitAsked = true;
  if (!m_Options.headless) QApplication::quit();
}

void PlayerApp::HeadlessFrame() {
  const UInt64 step = FrameStartUs(m_Frame + 1) - FrameStartUs(m_Frame);
  ++m_Frame;
  toolbox::AdvanceVirtualClock(step);
  m_Transport->Advance(step);
  QCoreApplication::processEvents();
  m_Visualizer.Frame();
}

bool PlayerApp::Capture(const std::string& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  const QString path = QDir(QString::fromStdString(dir)).filePath(QString::fromLatin1(name));
  return m_Visualizer.Picture().save(path, "PNG");
}

int PlayerApp::RunHeadless() {
  if (!m_Options.captureDir.empty() && !QDir().mkpath(QString::fromStdString(m_Options.captureDir))) {
    std::fprintf(stderr, "marlivo-player: cannot make the capture folder %s\n", m_Options.captureDir.c_str());
    return 1;
  }
  m_Visualizer.SetAreaSize(m_Options.width, m_Options.height);
  m_Visualizer.Show();
  m_Transport->PlayTrack(0);
  while (m_Frame < m_Options.frames && !m_QuitAsked) {
    HeadlessFrame();
    if (!m_Options.captureDir.empty() && m_Frame % m_Options.captureEvery == 0) {
      if (!Capture(m_Options.captureDir, m_Frame)) {
        std::fprintf(stderr, "marlivo-player: cannot write frame %d into %s\n", m_Frame, m_Options.captureDir.c_str());
        return 1;
      }
      ++m_Captured;
    }
  }
  m_Visualizer.Hide();
  m_Host.PrepareToQuit();
  if (!m_Options.captureDir.empty())
    std::printf("marlivo-player: wrote %d frames to %s\n", m_Captured,
                QDir(QString::fromStdString(m_Options.captureDir)).absolutePath().toLocal8Bit().constData());
  return 0;
}

int PlayerApp::RunWindow() {
  MainWindow window(*this);
  window.show();
  m_Transport->PlayTrack(0);
  const int status = QApplication::exec();
  m_Visualizer.Hide();
  m_Host.PrepareToQuit();
  return status;
}

}  // namespace player
