// The visualizer area of the player's window: what the plug-in presents in the visualizer's
// port, shown one picture pixel for one screen pixel, and the keys typed into it passed on.
#pragma once

#include <QOpenGLWidget>
#include <QWidget>
#include <string>

namespace player {

class PlayerApp;

// How the view gets the plug-in's picture onto the screen.
enum class ViewKind {
  // Painting the port's image, read back from the renderer: cheapest where the renderer is
  // software and frames live in main memory anyway (the window system copies the painted
  // window once more).
  Image,
  // Copying the port's texture into the view's GL framebuffer, in a context that shares with
  // the plug-in's: a frame goes from the drawing to the screen without a trip through main
  // memory, which is what a GPU wants (a read-back stalls it).
  Texture,
};

// Texture on a hardware renderer, Image on a software one (llvmpipe, softpipe, swrast: there
// the toolkit's GL composition of the window costs more than the copies it saves);
// MARLIVO_PLAYER_VIEW=texture or =image chooses.  `why` says what decided.
ViewKind ChooseViewKind(std::string* why);

// The view for the player's main window.
QWidget* NewVisualizerView(PlayerApp& app, QWidget* parent, ViewKind kind);
// The visualizer area follows the view's size in device pixels (at its screen's pixel ratio),
// unless it is full screen.
void FollowViewSize(PlayerApp& app, const QWidget* view);
// A widget's size in its screen's device pixels, as the toolkit sizes its buffers.
QSize DevicePixels(const QWidget* widget);

// Paints the port's image.
class VisualizerView : public QWidget {
  Q_OBJECT
 public:
  VisualizerView(PlayerApp& app, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  PlayerApp& m_App;
};

// Copies the port's texture with GL, or paints the image where this GL cannot copy.
class GLVisualizerView : public QOpenGLWidget {
  Q_OBJECT
 public:
  GLVisualizerView(PlayerApp& app, QWidget* parent);
  ~GLVisualizerView() override;
  // The last frame came from the port's texture (not from its image).
  bool drewTexture() const { return m_DrewTexture; }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool DrawTexture();

  PlayerApp& m_App;
  unsigned m_ReadFramebuffer = 0;
  bool m_CanBlit = false;
  bool m_DrewTexture = false;
};

}  // namespace player
