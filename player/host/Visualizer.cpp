#include "player/host/Visualizer.h"

#include <algorithm>
#include <cmath>

#include "toolbox/host/HostPort.h"

namespace player {

Visualizer::Visualizer(PluginHost& host) : m_Host(host) {}

Visualizer::~Visualizer() {
  toolbox::DisposeWindowPort(m_WindowPort);
  toolbox::DisposeWindowPort(m_FullScreenPort);
}

CGrafPtr Visualizer::port() const { return m_FullScreen ? m_FullScreenPort : m_WindowPort; }

Rect Visualizer::drawRect() const {
  if (m_FullScreen) return Rect{0, 0, SInt16(m_FullHeight), SInt16(m_FullWidth)};
  const int bar = topBarPixels();
  return Rect{SInt16(bar), 0, SInt16(bar + m_Height), SInt16(m_Width)};
}

int Visualizer::topBarPixels() const { return int(std::lround(kTopBarHeight * m_PixelRatio)); }

Point Visualizer::PortPoint(int x, int y) const {
  const Rect r = drawRect();
  return Point{SInt16(r.top + int(std::floor(y * m_PixelRatio))), SInt16(r.left + int(std::floor(x * m_PixelRatio)))};
}

void Visualizer::SetAreaSize(int width, int height, double pixelRatio) {
  // The port's coordinates are 16-bit: the area and the bar above it stay within them.
  if (!std::isfinite(pixelRatio) || pixelRatio <= 0) pixelRatio = 1.0;
  pixelRatio = std::min(pixelRatio, 16.0);
  width = std::max(1, std::min(width, 16000));
  height = std::max(1, std::min(height, 16000));
  if (width == m_Width && height == m_Height && pixelRatio == m_PixelRatio && m_WindowPort) return;
  m_Width = width;
  m_Height = height;
  m_PixelRatio = pixelRatio;
  if (!m_WindowPort) {
    m_WindowPort = toolbox::NewWindowPort(width, height + topBarPixels());
    toolbox::SetPortPresentedCallback(m_WindowPort, [this] { Presented(); });
    toolbox::SetPortReadsBack(m_WindowPort, m_ReadsBack);
  } else
    toolbox::ResizeWindowPort(m_WindowPort, width, height + topBarPixels());
  toolbox::SetPortPixelRatio(m_WindowPort, pixelRatio);
  if (m_Shown && !m_FullScreen && m_Enabled) m_Host.SetWindow(m_WindowPort, drawRect());
}

void Visualizer::SetReadsBack(bool on) {
  m_ReadsBack = on;
  toolbox::SetPortReadsBack(m_WindowPort, on);
  toolbox::SetPortReadsBack(m_FullScreenPort, on);
}

void Visualizer::SetPresentedCallback(std::function<void()> callback) { m_Presented = std::move(callback); }

void Visualizer::Presented() {
  if (!m_Host.inMessage()) ++m_OwnPresents;
  if (m_Presented) m_Presented();
}

void Visualizer::Show() {
  if (!m_Enabled || m_Shown) return;
  m_Shown = true;
  m_Host.Show(port(), drawRect(), m_FullScreen);
}

void Visualizer::Hide() {
  if (!m_Shown) return;
  m_Shown = false;
  m_Host.Hide();
}

void Visualizer::EnterFullScreen(int width, int height) {
  if (m_FullScreen) return;
  m_FullWidth = std::max(64, width);
  m_FullHeight = std::max(64, height);
  if (!m_FullScreenPort) {
    m_FullScreenPort = toolbox::NewWindowPort(m_FullWidth, m_FullHeight);
    toolbox::SetPortPresentedCallback(m_FullScreenPort, [this] { Presented(); });
    toolbox::SetPortReadsBack(m_FullScreenPort, m_ReadsBack);
  } else
    toolbox::ResizeWindowPort(m_FullScreenPort, m_FullWidth, m_FullHeight);
  toolbox::SetPortPixelRatio(m_FullScreenPort, m_PixelRatio);
  const bool wasShown = m_Shown;
  Hide();
  m_FullScreen = true;
  if (wasShown || m_Enabled) Show();
}

void Visualizer::ExitFullScreen() {
  if (!m_FullScreen) return;
  // The plug-in hears "hide" while still full screen, then "show" with the window's port.
  Hide();
  m_FullScreen = false;
  Show();
}

void Visualizer::SetEnabled(bool on) {
  if (on == m_Enabled) return;
  if (!on) {
    Hide();
    m_Enabled = false;
    m_Host.Disable();
  } else {
    m_Enabled = true;
    m_Host.Enable();
    Show();
  }
}

// The host's render policy.  A plug-in that drives its own frames (Marlivo's 1/120 s timer)
// presents between the host's messages; sending it a render message as well would draw every
// frame twice and move its animation two steps per frame.  So a render message goes only to a
// plug-in that has presented nothing of its own accord since the last frame: one that never
// draws on its own (the OpenGL level's square) gets one every frame, and one whose timer stops
// (removed while the host's preferences are open, say) is driven by the host again from the
// next frame on.  Pictures drawn while answering a message (the frame a show or resize draws at
// once) do not count: they are not the plug-in's own frames.
void Visualizer::Frame() {
  if (!m_Enabled) return;
  m_Host.Idle();
  if (m_Shown && m_OwnPresents == m_OwnPresentsAtLastFrame) {
    ++m_RenderMessages;
    m_Host.Render();
  }
  m_OwnPresentsAtLastFrame = m_OwnPresents;
}

QImage Visualizer::Picture() const {
  const QImage& image = toolbox::PortImage(port());
  const Rect r = drawRect();
  return image.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

UInt64 Visualizer::swapCount() const { return toolbox::PortSwapCount(port()); }

}  // namespace player
