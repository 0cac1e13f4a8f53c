#include "player/app/VisualizerView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSurfaceFormat>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "player/app/PlayerApp.h"
#include "player/app/WindowInput.h"
#include "toolbox/Events.h"
#include "toolbox/Timing.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"

namespace player {
namespace {

// The plug-in hears a key typed into the view as the same character it would from its own
// windows (the toolbox's translation); the player goes on with the key afterwards.
void SendKey(PlayerApp& app, const QKeyEvent& event) {
  const UInt8 code = toolbox::MacCharCode(event);
  if (!code || !app.visualizer().shown()) return;
  EventRecord record{};
  record.what = event.isAutoRepeat() ? autoKey : keyDown;
  // The plug-in compares the whole low 16 bits with the character code, so the key code byte
  // stays 0.
  record.message = code;
  record.when = TickCount();
  record.modifiers = EventModifiers(toolbox::CarbonModifiers(int(event.modifiers())));
  app.host().Event(record);
}

// In full screen a double click leaves it (the plug-in takes no double clicks there; in the
// window they are its own: the case's back, the lyrics).
bool LeaveFullScreenOnDoubleClick(PlayerApp& app, const QMouseEvent& event) {
  if (!app.visualizer().fullScreen() || event.button() != Qt::LeftButton) return false;
  ProcessHostCommand(FOUR_CHAR_CODE("full"));
  return true;
}

// The area of the port's image, one picture pixel for one device pixel: the logical rectangle
// that covers exactly as many device pixels as the picture has; black around it.
void PaintPortImage(PlayerApp& app, QWidget* view) {
  QPainter painter(view);
  const Rect r = app.visualizer().drawRect();
  const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
  const qreal ratio = app.visualizer().pixelRatio();
  const QRectF target(0, 0, area.width() / ratio, area.height() / ratio);
  if (!app.visualizer().shown()) {
    painter.fillRect(view->rect(), Qt::black);
    return;
  }
  // Straight from the port's picture: no copy of the area each frame.
  painter.drawImage(target, toolbox::PortImage(app.visualizer().port()), QRectF(area));
  if (target.width() < view->width() || target.height() < view->height()) {
    painter.fillRect(QRectF(target.width(), 0, view->width() - target.width(), view->height()), Qt::black);
    painter.fillRect(QRectF(0, target.height(), target.width(), view->height() - target.height()), Qt::black);
  }
}

bool IsSoftwareRenderer(const QString& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
    if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

ViewKind ChooseViewKind(std::string* why) {
  const char* asked = std::getenv("MARLIVO_PLAYER_VIEW");
  if (asked && std::string(asked) == "texture") {
    *why = "MARLIVO_PLAYER_VIEW=texture";
    return ViewKind::Texture;
  }
  if (asked && std::string(asked) == "image") {
    *why = "MARLIVO_PLAYER_VIEW=image";
    return ViewKind::Image;
  }
  if (asked && *asked)
    std::fprintf(stderr, "marlivo-player: MARLIVO_PLAYER_VIEW is \"texture\" or \"image\", not \"%s\"; ignored\n",
                 asked);
  // What renders: a context of the kind the plug-in's are, asked for its renderer.
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (QOpenGLContext* shared = QOpenGLContext::globalShareContext()) context.setShareContext(shared);
  if (!context.create() || !context.makeCurrent(&surface)) {
    *why = "no OpenGL context for the view";
    return ViewKind::Image;
  }
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  const QString renderer = QString::fromLatin1(name ? name : "");
  context.doneCurrent();
  const bool software = IsSoftwareRenderer(renderer);
  *why = (software ? "software renderer " : "renderer ") + renderer.toStdString();
  return software ? ViewKind::Image : ViewKind::Texture;
}

QWidget* NewVisualizerView(PlayerApp& app, QWidget* parent, ViewKind kind) {
  if (kind == ViewKind::Texture) return new GLVisualizerView(app, parent);
  return new VisualizerView(app, parent);
}

QSize DevicePixels(const QWidget* widget) {
  const qreal ratio = widget->devicePixelRatioF();
  return QSize(qRound(widget->width() * ratio), qRound(widget->height() * ratio));
}

void FollowViewSize(PlayerApp& app, const QWidget* view) {
  if (app.visualizer().fullScreen()) return;
  const QSize device = DevicePixels(view);
  app.visualizer().SetAreaSize(device.width(), device.height(), view->devicePixelRatioF());
}

VisualizerView::VisualizerView(PlayerApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(64, 64);
}

void VisualizerView::paintEvent(QPaintEvent*) { PaintPortImage(m_App, this); }

void VisualizerView::resizeEvent(QResizeEvent*) { FollowViewSize(m_App, this); }

void VisualizerView::keyPressEvent(QKeyEvent* event) {
  SendKey(m_App, *event);
  // The plug-in never consumes the event: the player goes on with it.
  QWidget::keyPressEvent(event);
}

void VisualizerView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!LeaveFullScreenOnDoubleClick(m_App, *event)) QWidget::mouseDoubleClickEvent(event);
}

GLVisualizerView::GLVisualizerView(PlayerApp& app, QWidget* parent) : QOpenGLWidget(parent), m_App(app) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(64, 64);
}

GLVisualizerView::~GLVisualizerView() {
  if (m_ReadFramebuffer && context()) {
    makeCurrent();
    context()->functions()->glDeleteFramebuffers(1, &m_ReadFramebuffer);
    doneCurrent();
  }
}

void GLVisualizerView::initializeGL() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  // A framebuffer copy (glBlitFramebuffer) is core in OpenGL 3.0 and OpenGL ES 3.0 and an
  // extension before them; the texture must come from a context this one shares with.
  const QSurfaceFormat f = context->format();
  const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  m_CanBlit = (f.majorVersion() >= 3 || context->hasExtension("GL_ARB_framebuffer_object") ||
               context->hasExtension("GL_EXT_framebuffer_blit")) &&
              shared && context->shareGroup() == shared->shareGroup();
  if (m_CanBlit) context->functions()->glGenFramebuffers(1, &m_ReadFramebuffer);
  if (!m_CanBlit || !m_ReadFramebuffer) {
    m_CanBlit = false;
    std::fprintf(stderr, "marlivo-player: the window's OpenGL cannot copy the plug-in's picture; it paints it\n");
  }
}

// The visualizer area of the port's texture, one pixel for one, into the view's framebuffer;
// the rest of the view black.
bool GLVisualizerView::DrawTexture() {
  if (!m_CanBlit) return false;
  int width = 0, height = 0;
  const GLuint texture = toolbox::PortTexture(m_App.visualizer().port(), &width, &height);
  if (!texture) return false;
  QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
  const Rect r = m_App.visualizer().drawRect();
  const QSize device = DevicePixels(this);
  const int w = std::min<int>(r.right - r.left, device.width()), h = std::min<int>(r.bottom - r.top, device.height());
  gl->glClearColor(0, 0, 0, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
  gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
  // Both run bottom to top: the area's top row is the texture's row height - top.
  gl->glBlitFramebuffer(r.left, height - r.top - h, r.left + w, height - r.top, 0, device.height() - h, w,
                        device.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
  return true;
}

void GLVisualizerView::paintGL() {
  m_DrewTexture = m_App.visualizer().shown() && DrawTexture();
  if (m_DrewTexture) return;
  QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
  gl->glClearColor(0, 0, 0, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  if (m_App.visualizer().shown()) PaintPortImage(m_App, this);
}

void GLVisualizerView::resizeEvent(QResizeEvent* event) {
  QOpenGLWidget::resizeEvent(event);
  FollowViewSize(m_App, this);
}

void GLVisualizerView::keyPressEvent(QKeyEvent* event) {
  SendKey(m_App, *event);
  QOpenGLWidget::keyPressEvent(event);
}

void GLVisualizerView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!LeaveFullScreenOnDoubleClick(m_App, *event)) QOpenGLWidget::mouseDoubleClickEvent(event);
}

}  // namespace player
