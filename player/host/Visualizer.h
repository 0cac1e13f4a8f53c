// The visualizer area as the plug-in sees it: the window port and the draw rectangle inside
// it, shown, hidden, resized or full screen, and the frames that drive the plug-in.
#pragma once

#include <QImage>
#include <functional>

#include "player/host/PluginHost.h"

namespace player {

// Height of the player's top bar; the visualizer area starts below it.
constexpr int kTopBarHeight = 76;

class Visualizer {
 public:
  explicit Visualizer(PluginHost& host);
  ~Visualizer();

  // The visualizer area's size in the port's pixels, and the port's pixels per window pixel
  // (the screen's device pixel ratio: the plug-in draws at device pixels).  The port is the
  // window's content, top bar included, at that ratio.
  void SetAreaSize(int width, int height, double pixelRatio = 1.0);
  int areaWidth() const { return m_Width; }
  int areaHeight() const { return m_Height; }
  double pixelRatio() const { return m_PixelRatio; }
  // The top bar's height in the port's pixels: kTopBarHeight at the pixel ratio.
  int topBarPixels() const;
  // The port's point under a point of the area in window pixels (origin at the area's top left).
  Point PortPoint(int x, int y) const;

  void Show();
  void Hide();
  bool shown() const { return m_Shown; }

  // Full screen uses a port of its own, the size of the display (or of the asked-for mode) in
  // device pixels, at the window's pixel ratio.
  void EnterFullScreen(int width, int height);
  void ExitFullScreen();
  bool fullScreen() const { return m_FullScreen; }

  // Turning the visualizer off disables the plug-in; on enables it and shows it again.
  void SetEnabled(bool on);
  bool enabled() const { return m_Enabled; }

  // One frame: the idle message, then render, unless the plug-in has presented a picture of
  // its own since the last frame (see Frame in the source).
  void Frame();
  // Render messages sent so far, and pictures the plug-in presented into either port of its
  // own accord (from its own timer, outside any message of the host).
  UInt64 renderMessages() const { return m_RenderMessages; }
  UInt64 ownPresents() const { return m_OwnPresents; }

  // Called after every swap into either port (the window repaints from it).
  void SetPresentedCallback(std::function<void()> callback);
  // Swaps read each frame straight back into the ports' images, for a window that paints the
  // image every frame; otherwise frames stay in the renderer until a picture is asked for.
  void SetReadsBack(bool on);

  CGrafPtr port() const;
  // The port of the window (not of full screen); null until the area has a size.
  CGrafPtr windowPort() const { return m_WindowPort; }
  Rect drawRect() const;
  // The visualizer area of what the plug-in last presented.
  QImage Picture() const;
  UInt64 swapCount() const;

 private:
  // Every swap into either port.
  void Presented();

  PluginHost& m_Host;
  CGrafPtr m_WindowPort = nullptr;
  CGrafPtr m_FullScreenPort = nullptr;
  int m_Width = 0, m_Height = 0;
  double m_PixelRatio = 1.0;
  int m_FullWidth = 0, m_FullHeight = 0;
  bool m_Shown = false;
  bool m_FullScreen = false;
  bool m_Enabled = true;
  bool m_ReadsBack = false;
  std::function<void()> m_Presented;
  UInt64 m_RenderMessages = 0;
  UInt64 m_OwnPresents = 0;
  UInt64 m_OwnPresentsAtLastFrame = 0;
};

}  // namespace player
