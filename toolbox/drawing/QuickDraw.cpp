// Ports draw into their 32-bit A, R, G, B buffers directly; text goes through Qt's outline
// rasteriser into a coverage mask that is blended over the port's pixels.
#include "toolbox/QuickDraw.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <new>

#include "toolbox/internal/Drawable.h"
#include "toolbox/internal/FontsImpl.h"
#include "toolbox/internal/GrafPortImpl.h"
#include "toolbox/TextEncoding.h"

namespace {

// The port that is current when no other is: it has text settings but no pixels.
GrafPort& ScreenPort() {
  static GrafPort port;
  return port;
}

CGrafPtr g_current = nullptr;

GrafPort* Current() { return g_current ? g_current : &ScreenPort(); }

bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The port's pixel area: width and height of its bounds, pixels only for offscreen worlds.
int PortWidth(const GrafPort* port) { return port->bounds.right - port->bounds.left; }
int PortHeight(const GrafPort* port) { return port->bounds.bottom - port->bounds.top; }

// A rectangle of port pixels, clipped to the port; empty when nothing is left.
struct PixelBox {
  int x0, y0, x1, y1;  // x1, y1 exclusive
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelBox ClipToPort(const GrafPort* port, int left, int top, int right, int bottom) {
  PixelBox box{left - port->bounds.left, top - port->bounds.top, right - port->bounds.left, bottom - port->bounds.top};
  box.x0 = std::max(box.x0, 0);
  box.y0 = std::max(box.y0, 0);
  box.x1 = std::min(box.x1, PortWidth(port));
  box.y1 = std::min(box.y1, PortHeight(port));
  return box;
}

UInt8* PixelAt(const GrafPort* port, int x, int y) { return port->pixels + long(y) * port->rowBytes + long(x) * 4; }

void Fill(GrafPort* port, const Rect* r, const RGBColor& color) {
  if (!r || !port->pixels) return;
  PixelBox box = ClipToPort(port, r->left, r->top, r->right, r->bottom);
  if (box.Empty()) return;
  const UInt8 argb[4] = {0xFF, UInt8(color.red >> 8), UInt8(color.green >> 8), UInt8(color.blue >> 8)};
  for (int y = box.y0; y < box.y1; ++y) {
    UInt8* p = PixelAt(port, box.x0, y);
    for (int x = box.x0; x < box.x1; ++x, p += 4) std::copy(argb, argb + 4, p);
  }
}

// The outline of a text in the port's font, with the baseline's left end at the origin.
struct TextShape {
  QPainterPath path;
  qreal advance = 0;
};

TextShape Shape(const GrafPort* port, const void* bytes, int count) {
  TextShape shape;
  if (!bytes || count <= 0 || !HaveGuiApplication()) return shape;
  std::u32string codes;
  codes.reserve(std::size_t(count));
  const auto* text = static_cast<const UInt8*>(bytes);
  for (int i = 0; i < count; ++i) codes.push_back(toolbox::MacRomanToUnicode(text[i]));
  QString string = QString::fromUcs4(codes.data(), qsizetype(codes.size()));
  QFont font = toolbox::FontForFamily(port->textFont, port->textSize, port->textFace);
  shape.path.addText(QPointF(0, 0), font, string);
  shape.path.setFillRule(Qt::WindingFill);
  shape.advance = QFontMetricsF(font).horizontalAdvance(string);
  return shape;
}

// Whole pixels around the outline: anti-aliased drawing of the outline touches no pixel
// outside this box.
Rect InkBox(const TextShape& shape) {
  QRectF ink = shape.path.boundingRect();
  if (shape.path.isEmpty() || ink.isEmpty()) return Rect{0, 0, 0, 0};
  auto clamp16 = [](double v) { return SInt16(std::clamp(v, -32768.0, 32767.0)); };
  return Rect{clamp16(std::floor(ink.top())), clamp16(std::floor(ink.left())), clamp16(std::ceil(ink.bottom())),
              clamp16(std::ceil(ink.right()))};
}

void Blend(UInt8* p, const RGBColor& color, int coverage) {
  const int inverse = 255 - coverage;
  auto mix = [&](UInt8 dst, UInt16 src) { return UInt8(((src >> 8) * coverage + dst * inverse + 127) / 255); };
  p[0] = UInt8(p[0] + ((255 - p[0]) * coverage + 127) / 255);
  p[1] = mix(p[1], color.red);
  p[2] = mix(p[2], color.green);
  p[3] = mix(p[3], color.blue);
}

}  // namespace

QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, UInt32 pixelFormat, const Rect* boundsRect, CTabHandle, GDHandle,
                       GWorldFlags, Ptr buffer, SInt32 rowBytes) {
  if (!offscreenGWorld) return paramErr;
  *offscreenGWorld = nullptr;
  if (pixelFormat != k32ARGBPixelFormat || !boundsRect || !buffer) return paramErr;
  const int width = boundsRect->right - boundsRect->left;
  const int height = boundsRect->bottom - boundsRect->top;
  if (width <= 0 || height <= 0 || rowBytes < 4 * width) return paramErr;
  auto* port = new (std::nothrow) GrafPort;
  if (!port) return memFullErr;
  port->kind = PortKind::Offscreen;
  port->bounds = *boundsRect;
  port->pixels = reinterpret_cast<UInt8*>(buffer);
  port->rowBytes = rowBytes;
  *offscreenGWorld = port;
  return noErr;
}

void DisposeGWorld(GWorldPtr offscreenGWorld) {
  if (!offscreenGWorld || offscreenGWorld == &ScreenPort()) return;
  if (g_current == offscreenGWorld) g_current = nullptr;
  delete offscreenGWorld;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
  if (port) *port = Current();
  if (gdh) *gdh = nullptr;
}

void SetGWorld(CGrafPtr port, GDHandle) { g_current = port; }
void GetPort(GrafPtr* port) {
  if (port) *port = Current();
}
void SetPort(GrafPtr port) { g_current = port; }

void RGBForeColor(const RGBColor* color) {
  if (color) Current()->foreColor = *color;
}
void RGBBackColor(const RGBColor* color) {
  if (color) Current()->backColor = *color;
}
void GetForeColor(RGBColor* color) {
  if (color) *color = Current()->foreColor;
}
void GetBackColor(RGBColor* color) {
  if (color) *color = Current()->backColor;
}

void EraseRect(const Rect* r) { Fill(Current(), r, Current()->backColor); }
void PaintRect(const Rect* r) { Fill(Current(), r, Current()->foreColor); }

void FrameRect(const Rect* r) {
  if (!r || r->right <= r->left || r->bottom <= r->top) return;
  GrafPort* port = Current();
  const RGBColor color = port->foreColor;
  const Rect top{r->top, r->left, SInt16(r->top + 1), r->right};
  const Rect bottom{SInt16(r->bottom - 1), r->left, r->bottom, r->right};
  const Rect left{r->top, r->left, r->bottom, SInt16(r->left + 1)};
  const Rect right{r->top, SInt16(r->right - 1), r->bottom, r->right};
  Fill(port, &top, color);
  Fill(port, &bottom, color);
  Fill(port, &left, color);
  Fill(port, &right, color);
}

void MoveTo(SInt16 h, SInt16 v) { Current()->penLocation = Point{v, h}; }
void GetPen(Point* pt) {
  if (pt) *pt = Current()->penLocation;
}

void TextFont(SInt16 font) { Current()->textFont = font; }
void TextSize(SInt16 size) { Current()->textSize = size; }
void TextFace(Style face) { Current()->textFace = face; }

OSStatus QDTextBounds(SInt16 byteCount, const void* textAddr, Rect* bounds) {
  if (!bounds) return paramErr;
  *bounds = InkBox(Shape(Current(), textAddr, byteCount));
  return noErr;
}

SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
  if (!textBuf || firstByte < 0) return 0;
  const auto* bytes = static_cast<const char*>(textBuf) + firstByte;
  return SInt16(std::lround(Shape(Current(), bytes, byteCount).advance));
}

void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
  if (!textBuf || firstByte < 0 || byteCount <= 0) return;
  GrafPort* port = Current();
  const TextShape shape = Shape(port, static_cast<const char*>(textBuf) + firstByte, byteCount);
  const Point pen = port->penLocation;
  port->penLocation.h = SInt16(std::clamp<long>(pen.h + std::lround(shape.advance), -32768, 32767));
  if (!port->pixels || shape.path.isEmpty()) return;

  const Rect ink = InkBox(shape);
  PixelBox box = ClipToPort(port, pen.h + ink.left, pen.v + ink.top, pen.h + ink.right, pen.v + ink.bottom);
  if (box.Empty()) return;
  QImage mask(box.x1 - box.x0, box.y1 - box.y0, QImage::Format_ARGB32_Premultiplied);
  if (mask.isNull()) return;
  // The premultiplied format is the raster engine's own; an 8-bit alpha mask draws about three
  // times slower.  White glyphs leave their coverage in the alpha channel.
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(pen.h - port->bounds.left - box.x0, pen.v - port->bounds.top - box.y0);
    painter.fillPath(shape.path, Qt::white);
  }
  const RGBColor color = port->foreColor;
  for (int y = box.y0; y < box.y1; ++y) {
    const QRgb* coverage = reinterpret_cast<const QRgb*>(mask.constScanLine(y - box.y0));
    UInt8* p = PixelAt(port, box.x0, y);
    for (int x = 0; x < box.x1 - box.x0; ++x, p += 4)
      if (qAlpha(coverage[x])) Blend(p, color, qAlpha(coverage[x]));
  }
}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) { return reinterpret_cast<const BitMap*>(port); }

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle) {
  const auto* src = reinterpret_cast<const GrafPort*>(srcBits);
  auto* dst = reinterpret_cast<GrafPort*>(const_cast<BitMap*>(dstBits));
  if (!src || !dst || !srcRect || !dstRect || mode != srcCopy || !src->pixels) return;
  const int width = srcRect->right - srcRect->left;
  const int height = srcRect->bottom - srcRect->top;
  if (width <= 0 || height <= 0 || dstRect->right - dstRect->left != width || dstRect->bottom - dstRect->top != height)
    return;

  // Walk the source rectangle; pixels outside either port are skipped.
  QImage* window = nullptr;
  if (dst->kind == PortKind::Window) {
    if (!dst->drawable || dst->drawable->front.isNull()) return;
    window = &dst->drawable->ImageForWriting();
    if (window->format() != QImage::Format_ARGB32 && window->format() != QImage::Format_RGB32)
      *window = window->convertToFormat(QImage::Format_ARGB32);
  } else if (!dst->pixels) {
    return;
  }
  const int dstWidth = window ? window->width() : PortWidth(dst);
  const int dstHeight = window ? window->height() : PortHeight(dst);
  for (int row = 0; row < height; ++row) {
    const int sy = srcRect->top + row - src->bounds.top;
    const int dy = dstRect->top + row - dst->bounds.top;
    if (sy < 0 || sy >= PortHeight(src) || dy < 0 || dy >= dstHeight) continue;
    for (int col = 0; col < width; ++col) {
      const int sx = srcRect->left + col - src->bounds.left;
      const int dx = dstRect->left + col - dst->bounds.left;
      if (sx < 0 || sx >= PortWidth(src) || dx < 0 || dx >= dstWidth) continue;
      const UInt8* s = PixelAt(src, sx, sy);
      if (window) {
        // A window without an alpha channel keeps its pixels opaque.
        const int alpha = window->format() == QImage::Format_RGB32 ? 0xFF : s[0];
        reinterpret_cast<QRgb*>(window->scanLine(dy))[dx] = qRgba(s[1], s[2], s[3], alpha);
      } else {
        std::copy(s, s + 4, PixelAt(dst, dx, dy));
      }
    }
  }
}

OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle) {
  if (port && port->kind == PortKind::Window && port->drawable && port->drawable->presented)
    port->drawable->presented();
  return noErr;
}

void toolbox::PortDisposed(CGrafPtr port) {
  if (port && g_current == port) g_current = nullptr;
}

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  if (r) *r = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (!r) return;
  r->left = SInt16(r->left + dh);
  r->right = SInt16(r->right + dh);
  r->top = SInt16(r->top + dv);
  r->bottom = SInt16(r->bottom + dv);
}
